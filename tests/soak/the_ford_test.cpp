// Four computer players play "The ford", a level whose script has ordinary start money and
// no SET_COMPUTER line, for 20,000 turns in four processes with their own clocks, display
// seeds and sound: every turn's checksums agree, and so does the whole structure's hash
// each second of play; its lists stay whole (checked every 100 turns). Every realm has a
// gold seam a few slabs from its heart, so by turn 10,000 each has mined gold and brought
// it home and drawn creatures to a lair, and by the end it has grown a hatchery too. Which
// rooms a computer builds first follows its processes' order and where a room finds its
// place, so the hatchery is asked for by the end of the game, not by a given turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "support/runner_process.h"
#include "support/temp_dir.h"

namespace {

constexpr int kLevel = 15;
constexpr int kTurns = 20000;
constexpr int kCheckTurn = 10000;
constexpr int kRoomTreasure = 2, kRoomHatchery = 13, kRoomLair = 14;

struct Realm {
  int player = -1, creatures = -1, gold = -1, mined = -1, dug = -1, kills = -1, deaths = -1;
  std::set<int> room_kinds;
};

Realm parse_realm(const std::string& line) {
  Realm r;
  int imps = 0, kinds = 0;
  char rooms[256] = {};
  std::sscanf(line.c_str(), "player %d creatures %d imps %d room_kinds %d rooms %255s gold %d mined %d dug %d kills %d deaths %d",
              &r.player, &r.creatures, &imps, &kinds, rooms, &r.gold, &r.mined, &r.dug, &r.kills, &r.deaths);
  // "kind:count,kind:count,..."
  for (const char* p = rooms; *p != '\0';) {
    int kind = 0, count = 0, used = 0;
    if (std::sscanf(p, "%d:%d%n", &kind, &count, &used) != 2) break;
    if (count > 0) r.room_kinds.insert(kind);
    p += used;
    if (*p == ',') ++p;
  }
  return r;
}

std::vector<Realm> realms_of(const RunnerOutput& run) {
  std::vector<Realm> realms;
  for (const std::string& line : run.players) realms.push_back(parse_realm(line));
  return realms;
}

TEST(TheFord, FourProcessesAgreeForTwentyThousandTurnsAndEveryRealmMinesItsGold) {
  TempDir dir;
  ASSERT_EQ(run_runner_program(GH_RUNNER, "--data " + dir.path() + " --write-kit --turns 0").status, 0);
  const std::string game =
      "--data " + dir.path() + " --level " + std::to_string(kLevel) + " --hash-every 20 --check-lists 100";
  const char* const kMachines[4] = {"--clock 1000 --display-seed 7", "--clock 987654 --display-seed 4242 --nosound",
                                    "--clock 31337 --display-seed 99", "--clock 5 --display-seed 123456"};
  std::vector<std::future<RunnerOutput>> runs;
  for (const char* machine : kMachines)
    runs.push_back(std::async(std::launch::async, [&, machine] {
      return run_runner_program(GH_RUNNER, game + " --turns " + std::to_string(kTurns) + " " + machine);
    }));
  const RunnerOutput halfway =
      run_runner_program(GH_RUNNER, game + " --turns " + std::to_string(kCheckTurn) + " --clock 77");
  std::vector<RunnerOutput> ends;
  for (auto& run : runs) ends.push_back(run.get());

  for (const RunnerOutput& end : ends) {
    ASSERT_EQ(end.status, 0);
    ASSERT_EQ(end.turns.size(), size_t{kTurns});
    EXPECT_EQ(first_difference(end.turns, ends[0].turns), size_t{kTurns});
    EXPECT_EQ(end.players, ends[0].players);
    int reports = -1, out_of_sync = -1;
    std::sscanf(end.summary.c_str(), "reports %d out_of_sync %d", &reports, &out_of_sync);
    EXPECT_EQ(reports, 0) << end.summary;
    EXPECT_EQ(out_of_sync, 0) << end.summary;
  }

  // By turn 10,000 every realm has dug, mined gold into its treasury and grown on it.
  ASSERT_EQ(halfway.status, 0);
  ASSERT_EQ(first_difference(halfway.turns, ends[0].turns), size_t{kCheckTurn});
  const std::vector<Realm> at_check = realms_of(halfway);
  ASSERT_EQ(at_check.size(), 4u);
  for (size_t i = 0; i < at_check.size(); ++i) {
    const Realm& r = at_check[i];
    EXPECT_GT(r.dug, 0) << halfway.players[i];
    EXPECT_TRUE(r.room_kinds.count(kRoomTreasure)) << halfway.players[i];
    EXPECT_GT(r.mined, 0) << halfway.players[i];
    EXPECT_TRUE(r.room_kinds.count(kRoomLair)) << halfway.players[i];
    EXPECT_GT(r.creatures, 0) << halfway.players[i];
  }
  const std::vector<Realm> at_end = realms_of(ends[0]);
  ASSERT_EQ(at_end.size(), 4u);
  // By the end every realm has built a hatchery, unless a war spent its treasury first: a
  // realm that lost creatures in fights and is left with less than 1,000 gold cannot pay
  // for one.
  for (size_t i = 0; i < at_end.size(); ++i) {
    const Realm& r = at_end[i];
    const bool broke_by_war = r.deaths > 0 && r.gold < 1000;
    EXPECT_TRUE(r.room_kinds.count(kRoomHatchery) || broke_by_war) << ends[0].players[i];
  }
}

}  // namespace
