#pragma once
// Stand-ins note their calls so that tests can see which operation was reached. A game
// left running calls them every turn, so each journal stops taking calls once it holds
// this many; tests clear it before they look.
#include <cstddef>
#include <utility>
#include <vector>

constexpr size_t kStandinJournalLimit = 4096;

template <typename Call>
void note_standin_call(std::vector<Call>& journal, Call call) {
  if (journal.size() < kStandinJournalLimit) journal.push_back(std::move(call));
}
