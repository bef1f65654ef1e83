#pragma once
// Stand-ins note their calls so that tests can see which operation was reached. A game
// left running calls them every turn, so each journal stops taking calls once it holds
// this many; tests clear it before they look.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr size_t kStandinJournalLimit = 4096;

template <typename Call>
void note_standin_call(std::vector<Call>& journal, Call call) {
  if (journal.size() < kStandinJournalLimit) journal.push_back(std::move(call));
}

// The journal of the action stand-ins of every folder: which operation was reached, with
// up to four of its arguments, in order.
struct StandinActionCall {
  std::string what;
  int32_t a, b, c, d;
};
std::vector<StandinActionCall>& standin_action_calls();
void note_standin_action(const char* what, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
