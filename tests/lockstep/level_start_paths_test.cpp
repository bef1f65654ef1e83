// A level started by the headless runner and by the program's own loop (front end,
// level entry, one frame) on the same demo data: every slab has its kind's health from
// the creature data, and the synchronised bytes agree after turn 1 once the runner sends
// what the program's event bar sends on its first frame: the pending objective opened.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/FRONTEND.h"
#include "gui/mouse_clicks.h"
#include "host/null/fake_clock.h"
#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "platform/Kywin.h"
#include "rooms/EVENTS.h"
#include "support/temp_dir.h"
#include "tools/runner/runner.h"
#include "world/SLAB.h"

namespace {

// Slabs whose health is not their kind's, and how many kinds have a health at all.
struct SlabHealth {
  int wrong = 0;
  int healthy = 0;
};

SlabHealth slab_health() {
  SlabHealth h;
  for (const SlabMap& s : game.slab_map) {
    const uint8_t expected = slab_health_for_kind(s.slab);
    h.wrong += s.health != expected;
    h.healthy += expected != 0;
  }
  return h;
}

// The objective event in the player's bar, which the bar opens by packet while the
// script's objective is pending; 0 none.
uint16_t objective_event(int player) {
  for (const uint8_t slot : game.dungeons[player].event_slots)
    if (const Event* e = event_get(slot); e != nullptr && e->kind == kEventKindObjective) return slot;
  return 0;
}

// The level through the runner, sending only what the program's GUI sends on the first
// frame; slab health at turn 0.
uint64_t runner_turn_one(const std::string& dir, SlabHealth* health) {
  runner::Options o;
  o.data_dir = dir;
  o.level = 1;
  o.hash_every = 1;
  o.clock_start_ms = 1000;
  const runner::Result r = runner::run(o, 1, [&](uint32_t turn, int player, Packet& packet) {
    if (turn != 0) return;
    *health = slab_health();
    if (const uint16_t e = objective_event(player)) set_packet_action(packet, PCKT_SHOW_EVENT, e, 0);
  });
  EXPECT_TRUE(r.started);
  return r.turns.size() == 1 ? r.turns[0].sync_hash : 0;
}

// The level as the program's loop starts it: set-up, the front end, level entry, one
// frame.
uint64_t program_turn_one(TempDir& dir, SlabHealth* health) {
  dir.enter();
  std::memset(&game, 0, sizeof game);  // as a fresh process has it
  quit_game = leave_level = false;
  host::null::fake_clock_install(1000);
  std::string words[] = {dir.path() + "/gloomhold_xp", "-nointro", "-nosound"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
  EXPECT_EQ(game_start(3, argv), kStartReady);
  mouse_update_clicks();
  game.header.flags12 |= kStartWithoutFrontEnd;  // start without the front end
  frontend_loop();
  game.header.flags12 &= uint8_t(~kStartWithoutFrontEnd);
  EXPECT_FALSE(quit_game);
  enter_level();
  *health = slab_health();
  game_loop_frame();
  const uint32_t turn = game.game_turn;
  EXPECT_EQ(turn, 1u);
  const uint64_t hash = runner::sync_hash();
  end_level_cleanup();
  game_end();
  KyReleaseWindow();
  host::null::fake_clock_uninstall();
  return hash;
}

TEST(LevelStartPaths, SlabHealthIsTheKindsAndTurnOneAgrees) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  SlabHealth by_runner, by_program;
  const uint64_t runner_hash = runner_turn_one(dir.path(), &by_runner);
  const uint64_t program_hash = program_turn_one(dir, &by_program);
  EXPECT_EQ(by_runner.wrong, 0);
  EXPECT_EQ(by_program.wrong, 0);
  EXPECT_GT(by_runner.healthy, 0);  // the creature data gave the kinds their health
  EXPECT_GT(by_program.healthy, 0);
  EXPECT_NE(runner_hash, 0u);
  EXPECT_EQ(runner_hash, program_hash);
}

}  // namespace
