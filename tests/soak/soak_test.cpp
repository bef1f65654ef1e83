// Four computer players play "Four realms" for 5,000 turns: the same start gives the
// same game in every process, whatever its clock, display seed and local player and
// whether it saves on the way; a game saved halfway and loaded in a fresh process plays
// on as the unbroken one; and every player digs, builds, attracts creatures and fights.
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "support/runner_process.h"
#include "support/temp_dir.h"

namespace {

constexpr int kTurns = 5000;
constexpr int kSaveTurn = 2500;

RunnerOutput run_runner(const std::string& arguments) { return run_runner_program(GH_RUNNER, arguments); }

struct TableRow {
  int player = -1, creatures = -1, imps = -1, room_kinds = -1, gold = -1, mined = -1, dug = -1, kills = -1,
      deaths = -1, heart = -1;
};

TableRow parse_row(const std::string& line) {
  TableRow r;
  char rooms[256] = {};
  std::sscanf(line.c_str(),
              "player %d creatures %d imps %d room_kinds %d rooms %255s gold %d mined %d dug %d kills %d deaths %d "
              "heart %d",
              &r.player, &r.creatures, &r.imps, &r.room_kinds, rooms, &r.gold, &r.mined, &r.dug, &r.kills, &r.deaths,
              &r.heart);
  return r;
}

class Soak : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(run_runner("--data " + dir_.path() + " --write-kit --turns 0").status, 0); }
  std::string game(int turns) const {
    return "--data " + dir_.path() + " --level 8 --hash-every 1 --turns " + std::to_string(turns);
  }
  TempDir dir_;
};

// A turn line without its structure hash.
std::string checksums_of(const std::string& line) { return line.substr(0, line.rfind(' ')); }

TEST_F(Soak, TheSameStartPlaysTheSameGameWhateverTheClockAndWhetherItSavesOrLoads) {
  const std::string saved = dir_ / "half.sav";
  auto first = std::async(std::launch::async, [&] {
    return run_runner(game(kTurns) + " --clock 1000 --display-seed 7 --save " + std::to_string(kSaveTurn) + " " + saved);
  });
  const RunnerOutput second = run_runner(game(kTurns) + " --clock 987654 --display-seed 4242");
  const RunnerOutput a = first.get();
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(a.turns.size(), size_t{kTurns});
  EXPECT_EQ(first_difference(a.turns, second.turns), size_t{kTurns});
  EXPECT_EQ(a.players, second.players);
  // Nobody stalls at the start: each of the four dug and built a room of its own.
  ASSERT_EQ(a.players.size(), 4u);
  for (const std::string& line : a.players) {
    const TableRow r = parse_row(line);
    EXPECT_GT(r.dug, 0) << line;
    EXPECT_GE(r.room_kinds, 1) << line;
  }

  // The saved game, loaded in a fresh process, plays on as the unbroken one. The load
  // clears the local player's hand animation, hold turn and power charge, so only the
  // structure hash may differ until the hand next moves; the game ends identical.
  const RunnerOutput loaded = run_runner("--data " + dir_.path() + " --hash-every 1 --clock 5 --turns " +
                                         std::to_string(kTurns - kSaveTurn) + " --load " + saved);
  ASSERT_EQ(loaded.status, 0);
  ASSERT_EQ(loaded.turns.size(), size_t{kTurns - kSaveTurn});
  for (size_t i = 0; i < loaded.turns.size(); ++i)
    ASSERT_EQ(checksums_of(loaded.turns[i]), checksums_of(a.turns[kSaveTurn + i])) << "turn " << kSaveTurn + i;
  EXPECT_EQ(loaded.turns.back(), a.turns.back());
  EXPECT_EQ(loaded.players, a.players);
}

// A game that stalls fails here: each realm must have dug, built three kinds of room,
// drawn creatures through its entrance and fought by turn 5,000.
TEST_F(Soak, EveryComputerDigsBuildsAttractsCreaturesAndFights) {
  const RunnerOutput a = run_runner(game(kTurns));
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(a.players.size(), 4u);
  for (const std::string& line : a.players) {
    const TableRow r = parse_row(line);
    EXPECT_GT(r.dug, 0) << line;
    EXPECT_GE(r.room_kinds, 3) << line;
    EXPECT_GT(r.creatures, 0) << line;
    EXPECT_GT(r.kills + r.deaths, 0) << line;
  }
}

TEST_F(Soak, TwoMachinesInLockStepAgreeOnEveryTurn) {
  auto other = std::async(std::launch::async, [&] {
    return run_runner(game(kTurns) + " --humans 3 --local 1 --clock 31337 --display-seed 99 --nosound");
  });
  const RunnerOutput mine = run_runner(game(kTurns) + " --humans 3 --local 0 --clock 1000 --display-seed 7");
  const RunnerOutput theirs = other.get();
  ASSERT_EQ(mine.status, 0);
  ASSERT_EQ(theirs.status, 0);
  ASSERT_EQ(mine.turns.size(), size_t{kTurns});
  EXPECT_EQ(first_difference(mine.turns, theirs.turns), size_t{kTurns});
  EXPECT_EQ(mine.players, theirs.players);
  int reports = -1, out_of_sync = -1;
  std::sscanf(mine.summary.c_str(), "reports %d out_of_sync %d", &reports, &out_of_sync);
  EXPECT_EQ(out_of_sync, 0) << mine.summary;
}

}  // namespace
