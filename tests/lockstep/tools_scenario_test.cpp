// Kit level 11 through the runner with the tools script: both Gaolers of a network game
// dig, build and sell, cast, pick up and drop, and possess, only through packets that
// reach the real work states and actions. What each tool did is looked at in the game
// between turns; the lock-step runs of the same script are in lockstep_test.cpp.
#include <gtest/gtest.h>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "support/packed_value.h"
#include "support/temp_dir.h"
#include "tools/runner/runner.h"
#include "world/SLAB.h"

namespace {

constexpr uint32_t kTurns = 480;  // two rounds of the script: build, then sell
constexpr int kCreature = 14;

int own_creatures(int player, int kind) {
  int n = 0;
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    n += (t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == player && t.model == kind;
  }
  return n;
}

int mirrored(int sx, int player) { return player == 0 ? sx : 25 - sx; }

// What the level shows before the given turn's update, per player.
struct Seen {
  int imps_before_cast = 0, imps_after_cast = 0;
  int32_t gold_before_build = 0, gold_after_build = 0;
  int slab_after_build = -1, slab_after_sell = -1;
  int held_after_packet_pick_up = 0, held_model = 0, held_after_packet_drop = -1;
  int held_after_hand_pick_up = 0, held_after_right_drop = -1;
  int view_while_possessing = 0, view_after_leaving = 0;
  int tasks_before_dig = 0, tasks_after_dig = 0;
  int dug_slabs = 0;  // of the click and drag targets, at the end
};

void look(uint32_t turn, Seen seen[2]) {
  for (int p = 0; p < 2; ++p) {
    Seen& s = seen[p];
    const Dungeon& d = game.dungeons[p];
    const int lair_x = mirrored(5, p);
    switch (turn) {
      case 9: s.tasks_before_dig = pv(d.imp_task_length); break;
      case 18: s.tasks_after_dig = pv(d.imp_task_length); break;
      case 31: s.gold_before_build = pv(d.total_gold); break;
      case 40:
        s.gold_after_build = pv(d.total_gold);
        s.slab_after_build = slab_at(lair_x, 1).slab;
        break;
      case 240 + 40:
        s.slab_after_sell = slab_at(lair_x, 1).slab;
        break;
      case 61: s.imps_before_cast = own_creatures(p, kImpKind); break;
      case 64: s.imps_after_cast = own_creatures(p, kImpKind); break;
      case 122:
        s.held_after_packet_pick_up = d.hand_count;
        s.held_model = d.hand_count > 0 ? game.things[pv(d.hand_things[0])].model : 0;
        break;
      case 132: s.held_after_packet_drop = d.hand_count; break;
      case 148: s.held_after_hand_pick_up = d.hand_count; break;
      case 156: s.held_after_right_drop = d.hand_count; break;
      case 200: s.view_while_possessing = game.players[p].view_type; break;
      case 232: s.view_after_leaving = game.players[p].view_type; break;
      case kTurns - 1:
        for (int x : {9, 10, 11, 12}) s.dug_slabs += slab_at(mirrored(x, p), 7).slab >= 10;
        s.dug_slabs += slab_at(mirrored(9, p), 3).slab >= 10;
        break;
      default: break;
    }
  }
}

TEST(ToolsScenario, EachGaolersToolsWorkThroughPackets) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  runner::Options o;
  o.data_dir = dir.path();
  o.level = 11;
  o.humans = 3;
  o.clock_start_ms = 1000;
  Seen seen[2];
  const runner::Result result = runner::run(o, kTurns, [&](uint32_t turn, int player, Packet& packet) {
    if (player == 0) look(turn, seen);
    runner::tools_packet(turn, player, packet);
  });
  ASSERT_TRUE(result.started);
  ASSERT_EQ(result.turns.size(), kTurns);
  EXPECT_EQ(result.out_of_sync_reports, 0);
  for (int p = 0; p < 2; ++p) {
    const Seen& s = seen[p];
    SCOPED_TRACE(p);
    EXPECT_EQ(s.slab_after_build, 38);  // a lair slab on the claimed floor ...
    EXPECT_LT(s.gold_after_build, s.gold_before_build);
    EXPECT_EQ(s.slab_after_sell, 11);   // ... sold again: claimed floor
    EXPECT_EQ(s.imps_after_cast, s.imps_before_cast + 1);
    EXPECT_EQ(s.held_after_packet_pick_up, 1);
    EXPECT_EQ(s.held_model, kCreature);
    EXPECT_EQ(s.held_after_packet_drop, 0);
    EXPECT_EQ(s.held_after_hand_pick_up, 1);
    EXPECT_EQ(s.held_after_right_drop, 0);
    EXPECT_EQ(s.view_while_possessing, 2);
    EXPECT_EQ(s.view_after_leaving, 1);
    EXPECT_EQ(s.tasks_after_dig, s.tasks_before_dig + 5);  // one click and a drag over four slabs
    EXPECT_GE(s.dug_slabs, 1);  // and the imps dig what was tagged
  }
}

}  // namespace
