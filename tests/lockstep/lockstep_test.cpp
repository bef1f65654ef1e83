// Lock step across processes: the runner is started as a separate program for every
// machine, each with its own clock, display seed and local player.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "support/lockstep_runs.h"
#include "support/runner_process.h"
#include "support/temp_dir.h"

namespace {

RunnerOutput run_runner(const std::string& arguments) { return run_runner_program(GH_RUNNER, arguments); }

int out_of_sync_reports(const RunnerOutput& run) {
  int reports = -1, out_of_sync = -1;
  std::sscanf(run.summary.c_str(), "reports %d out_of_sync %d", &reports, &out_of_sync);
  return out_of_sync;
}

int samples_started(const RunnerOutput& run) {
  int reports = -1, out_of_sync = -1, samples = -1;
  std::sscanf(run.summary.c_str(), "reports %d out_of_sync %d samples %d", &reports, &out_of_sync, &samples);
  return samples;
}

// Creature-turns in the walk pose within hearing of the machine's own camera.
int walking_near_camera(const RunnerOutput& run) {
  int reports = -1, out_of_sync = -1, samples = -1, walking = -1;
  std::sscanf(run.summary.c_str(), "reports %d out_of_sync %d samples %d walking %d", &reports, &out_of_sync, &samples,
              &walking);
  return walking;
}

size_t first_difference(const RunnerOutput& a, const RunnerOutput& b) { return ::first_difference(a.turns, b.turns); }

class Lockstep : public ::testing::Test {
 protected:
  void SetUp() override {
    const RunnerOutput kit = run_runner("--data " + dir_.path() + " --write-kit --turns 0");
    ASSERT_EQ(kit.status, 0);
  }
  std::string data() const { return "--data " + dir_.path(); }
  TempDir dir_;
};

TEST_F(Lockstep, RecordedGameReplaysInAFreshProcessWithTheSameChecksums) {
  const std::string file = dir_ / "game.pkt";
  const RunnerOutput recorded = run_runner(data() + " --level 1 --turns 600 --hash-every 50 --clock 1000 --display-seed 7 --record " + file);
  ASSERT_EQ(recorded.status, 0);
  ASSERT_EQ(recorded.turns.size(), 600u);
  const RunnerOutput replayed = run_runner(data() + " --turns 5000 --hash-every 50 --clock 987654321 --display-seed 99991 --replay " + file);
  ASSERT_EQ(replayed.status, 0);
  EXPECT_EQ(replayed.turns.size(), 600u);  // the recording's end ends the replay
  EXPECT_EQ(first_difference(recorded, replayed), recorded.turns.size());
  EXPECT_EQ(out_of_sync_reports(replayed), 0) << replayed.summary;
}

void patch(const std::string& file, std::streamoff at, uint8_t value) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  const char byte = static_cast<char>(value);
  f.write(&byte, 1);
}

TEST_F(Lockstep, AlteredRecordingsDivergeWhereTheyWereAltered) {
  const std::string file = dir_ / "game.pkt";
  const std::string original = dir_ / "original.pkt";
  const RunnerOutput recorded = run_runner(data() + " --level 1 --turns 120 --hash-every 10 --record " + original);
  ASSERT_EQ(recorded.status, 0);
  struct Case {
    std::streamoff at;  // byte of the recording changed
    uint8_t value;
    size_t first_bad_turn;
    int out_of_sync;  // -1: at least one turn
  } const cases[] = {
      {15 + 72 * 50 + 4, 0x00, 120, 1},  // turn 50's checksum byte of slot 0: reported, nothing else
      // turn 49's camera cell: the structure differs from there on. The hash sees it at
      // once; the checksum sees it once the zooms that follow run for other numbers of
      // turns or the room sparkles the camera allows draw other randoms.
      {15 + 72 * 49 + 6, 17, 49, -1},
  };
  for (const Case& c : cases) {
    std::filesystem::copy_file(original, file, std::filesystem::copy_options::overwrite_existing);
    patch(file, c.at, c.value);
    const RunnerOutput replayed = run_runner(data() + " --turns 120 --hash-every 10 --replay " + file);
    ASSERT_EQ(replayed.status, 0);
    EXPECT_EQ(replayed.turns.size(), 120u);
    EXPECT_EQ(first_difference(recorded, replayed), c.first_bad_turn) << c.at;
    if (c.out_of_sync < 0)
      EXPECT_GT(out_of_sync_reports(replayed), 0) << replayed.summary;
    else
      EXPECT_EQ(out_of_sync_reports(replayed), c.out_of_sync) << replayed.summary;
  }
}

// A network game of two runner processes with different local players, each with its own
// switches; with `replay` set, a one-player game of the same script is recorded alongside
// and replays identically in a fresh process with these switches.
struct TwoMachineGame {
  const char* name;
  const char* game;  // the level or scenario and the hash interval
  unsigned turns;
  const char* first;   // machine 0's own switches
  const char* second;  // machine 1's
  bool only_first_hears = false;  // and creatures walk within hearing of both cameras
  const char* replay = nullptr;
};

const TwoMachineGame kTwoMachineGames[] = {
    // One machine plays sound, the other has it switched off: what it hears is its own.
    // It also changes its palette and tints, which stay machine-local.
    {"DifferentLocalPlayersSoundAndTints", "--level 10 --hash-every 50", 5000,
     "--local 0 --clock 5 --display-seed 1",
     "--local 1 --clock 77777 --display-seed 424242 --nosound --tint-every 7", true},
    // Drawing every frame on one machine changes nothing the other sees.
    {"DrawingEveryFrame", "--level 2 --hash-every 20", 2000,
     "--local 0 --clock 5 --display-seed 1 --draw", "--local 1 --clock 777 --display-seed 9"},
    // One machine draws player 0's first-person view, the other player 1's dungeon view.
    {"FirstPersonAndIsometricDrawing", "--level 2 --first-person --hash-every 20", 2000,
     "--local 0 --clock 5 --display-seed 1 --draw", "--local 1 --clock 4242 --display-seed 77 --draw"},
    // Player 0 fades into the map and out, and possesses lens creatures, drawn on one machine.
    {"MapFadesAndLensCreaturesDrawn", "--level 12 --map-lens --hash-every 20", 2000,
     "--local 0 --clock 5 --display-seed 1 --draw", "--local 1 --clock 999 --display-seed 5"},
    {"PowersCastByPacket", "--level 4 --powers --hash-every 25", 1500,
     "--local 0 --clock 5 --display-seed 3", "--local 1 --clock 90001 --display-seed 65537"},
    // Kit level 11's tools script: every work state and hand action of the script reaches
    // the real code on both machines.
    {"ToolsByPacketAndReplay", "--tools --hash-every 50", 5000,
     "--local 0 --clock 5 --display-seed 3", "--local 1 --clock 4242 --display-seed 99 --nosound",
     false, "--turns 6000 --hash-every 50 --clock 31337 --display-seed 5"},
    // Kit level 18's hand script: possession until the creature burns, riding along, and
    // the hand's pick-ups, drops and slap; only one machine loads the swipes.
    {"HandAndPossessionByPacketAndReplay", "--hand --hash-every 10", 600,
     "--local 0 --clock 5 --display-seed 3", "--local 1 --clock 4242 --display-seed 99 --nosound",
     false, "--turns 5000 --hash-every 10 --clock 31337 --display-seed 5"},
};

void PrintTo(const TwoMachineGame& g, std::ostream* os) { *os << g.name; }

class TwoMachines : public Lockstep, public ::testing::WithParamInterface<TwoMachineGame> {};

TEST_P(TwoMachines, AgreeEveryTurn) {
  const TwoMachineGame& g = GetParam();
  const std::string game = data() + " " + g.game + " --turns " + std::to_string(g.turns);
  const std::string file = dir_ / "alone.pkt";
  std::future<RunnerOutput> alone;
  if (g.replay)
    alone = std::async(std::launch::async, [&] {
      return run_runner(game + " --clock 77 --display-seed 12 --record " + file);
    });
  const TwoRuns runs = run_two_machines(GH_RUNNER, game + " --humans 3", g.first, g.second);
  const RunnerOutput& a = runs.first;
  const RunnerOutput& b = runs.second;
  EXPECT_TRUE(same_turn_lines(runs, g.turns));
  EXPECT_EQ(out_of_sync_reports(a), 0) << a.summary;
  EXPECT_EQ(out_of_sync_reports(b), 0) << b.summary;
  if (g.only_first_hears) {
    EXPECT_GT(samples_started(a), 0) << a.summary;
    EXPECT_EQ(samples_started(b), 0) << b.summary;
    EXPECT_GT(walking_near_camera(a), 100) << a.summary;
    EXPECT_GT(walking_near_camera(b), 100) << b.summary;
  }
  if (!g.replay) return;
  const RunnerOutput recorded = alone.get();
  ASSERT_EQ(recorded.status, 0);
  ASSERT_EQ(recorded.turns.size(), g.turns);
  const RunnerOutput replayed = run_runner(data() + " " + g.replay + " --replay " + file);
  ASSERT_EQ(replayed.status, 0);
  EXPECT_EQ(first_difference(recorded, replayed), g.turns);
  EXPECT_EQ(out_of_sync_reports(replayed), 0) << replayed.summary;
}

// ctest names each case by the name PrintTo gives it.
INSTANTIATE_TEST_SUITE_P(Lockstep, TwoMachines, ::testing::ValuesIn(kTwoMachineGames));

TEST_F(Lockstep, GuiClicksOnTheGuiLevelReplayWithAnotherClockAndDisplaySeed) {
  const std::string file = dir_ / "clicks.pkt";
  const RunnerOutput recorded =
      run_runner(data() + " --level 9 --gui-clicks --turns 700 --hash-every 10 --clock 40 --display-seed 5 --record " + file);
  ASSERT_EQ(recorded.status, 0);
  ASSERT_EQ(recorded.turns.size(), 700u);
  const RunnerOutput replayed =
      run_runner(data() + " --turns 5000 --hash-every 10 --clock 7777777 --display-seed 424242 --replay " + file);
  ASSERT_EQ(replayed.status, 0);
  EXPECT_EQ(replayed.turns.size(), 700u);
  EXPECT_EQ(first_difference(recorded, replayed), recorded.turns.size());
  EXPECT_EQ(out_of_sync_reports(replayed), 0) << replayed.summary;
}

}  // namespace
