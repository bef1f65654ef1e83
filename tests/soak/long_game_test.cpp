// "Four realms" with its computers, played by one human past the turn where a computer's
// hand once took a chicken through a task made for a creature that had died, and linked
// it into two cells: the structure's lists stay whole all the way (checked every 100
// turns as a load checks them), and a save made just before that turn loads and plays on
// as the game that did not stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/runner_process.h"
#include "support/temp_dir.h"

namespace {

constexpr int kTurns = 19300;
constexpr int kSaveTurn = 19200;

// The turn lines without their structure hash (a load clears the local hand's animation,
// which the hash sees until the hand next changes).
std::vector<std::string> checksums_of(std::vector<std::string>::const_iterator from,
                                      std::vector<std::string>::const_iterator to) {
  std::vector<std::string> lines;
  for (; from != to; ++from) lines.push_back(from->substr(0, from->rfind(' ')));
  return lines;
}

TEST(LongGame, FourRealmsKeepsItsListsWholeAndALateSaveLoadsAndPlaysOnAlike) {
  TempDir dir;
  ASSERT_EQ(run_runner_program(GH_RUNNER, "--data " + dir.path() + " --write-kit --turns 0").status, 0);
  const std::string saved = dir / "late.sav";
  const std::string game = "--data " + dir.path() + " --check-lists 100";
  const RunnerOutput whole = run_runner_program(
      GH_RUNNER, game + " --level 8 --turns " + std::to_string(kTurns) + " --save " + std::to_string(kSaveTurn) + " " + saved);
  ASSERT_EQ(whole.status, 0) << "a list broke (exit code 3) or the game did not start";
  ASSERT_EQ(whole.turns.size(), size_t{kTurns});

  const RunnerOutput loaded =
      run_runner_program(GH_RUNNER, game + " --load " + saved + " --turns " + std::to_string(kTurns - kSaveTurn));
  ASSERT_EQ(loaded.status, 0) << "the save was refused or a list broke after the load";
  EXPECT_EQ(checksums_of(loaded.turns.begin(), loaded.turns.end()),
            checksums_of(whole.turns.begin() + kSaveTurn, whole.turns.end()));
}

}  // namespace
