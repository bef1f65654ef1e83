#pragma once
// The two agreements every lock-step scenario shows: two runs of one game in this process
// give the same checksums turn by turn, and two runner processes of a network game, each
// with its own local player, clock and display seed (one of them silent), print the same
// turn lines.
#include <gtest/gtest.h>

#include <cstddef>
#include <future>
#include <string>
#include <vector>

#include "support/runner_process.h"
#include "tools/runner/runner.h"

inline ::testing::AssertionResult same_turns(const runner::Result& a, const runner::Result& b) {
  if (a.turns.size() != b.turns.size())
    return ::testing::AssertionFailure() << "the runs played " << a.turns.size() << " and " << b.turns.size()
                                         << " turns";
  for (size_t i = 0; i < a.turns.size(); ++i) {
    const runner::Turn& x = a.turns[i];
    const runner::Turn& y = b.turns[i];
    if (x.checksum != y.checksum || x.things_checksum != y.things_checksum || x.sync_hash != y.sync_hash)
      return ::testing::AssertionFailure() << "turn line " << i << " differs: checksum " << x.checksum << "/"
                                           << y.checksum << ", things " << x.things_checksum << "/"
                                           << y.things_checksum << ", sync " << x.sync_hash << "/" << y.sync_hash;
  }
  return ::testing::AssertionSuccess();
}

// The switches each machine of a two-machine game adds: its local player, clock and
// display seed, and anything else that must not change what the game does.
inline constexpr const char* kFirstMachine = "--local 0 --clock 5 --display-seed 1";
inline constexpr const char* kSecondMachine = "--local 1 --clock 9999 --display-seed 777 --nosound";

struct TwoRuns {
  RunnerOutput first, second;
};

// The two runner processes of one network game, played at once: `arguments` name what
// both share (the data, the level or scenario, the turns and the humans), `first` and
// `second` each machine's own switches.
inline TwoRuns run_two_machines(const std::string& program, const std::string& arguments,
                                const std::string& first = kFirstMachine,
                                const std::string& second = kSecondMachine) {
  auto a = std::async(std::launch::async, [&] { return run_runner_program(program, arguments + " " + first); });
  auto b = std::async(std::launch::async, [&] { return run_runner_program(program, arguments + " " + second); });
  TwoRuns runs;
  runs.first = a.get();
  runs.second = b.get();
  return runs;
}

// Both runs ended well and printed `lines` identical turn lines.
inline ::testing::AssertionResult same_turn_lines(const TwoRuns& runs, size_t lines) {
  const std::vector<std::string> none;
  const std::vector<std::string>& la = runs.first.status == 0 ? runs.first.turns : none;
  const std::vector<std::string>& lb = runs.second.status == 0 ? runs.second.turns : none;
  if (la.size() != lines || lb.size() != lines)
    return ::testing::AssertionFailure() << "the processes printed " << la.size() << " and " << lb.size()
                                         << " turn lines, not " << lines;
  const size_t at = first_difference(la, lb);
  if (at != lines)
    return ::testing::AssertionFailure() << "line " << at << " differs: \"" << la[at] << "\" / \"" << lb[at] << "\"";
  return ::testing::AssertionSuccess();
}

// `lines` is the number of turn lines each process must print.
inline ::testing::AssertionResult two_machines_agree(const std::string& program, const std::string& arguments,
                                                     size_t lines) {
  return same_turn_lines(run_two_machines(program, arguments), lines);
}
