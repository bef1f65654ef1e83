// Kit level 18 through the runner with the hand script: both Gaolers of a network game
// possess a creature until it burns to death, ride along in a chicken, and pick up,
// drop and slap a creature, only through packets that reach the real work states and
// player instances. What each step did is looked at in the game between turns; two
// processes and a replay of the same script are in lockstep_test.cpp.
#include <gtest/gtest.h>

#include "creatures/creature_states.h"
#include "creatures/creature_kinds.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/objects.h"
#include "rooms/ROOM.h"
#include "rooms/room_kinds.h"
#include "support/packed_value.h"
#include "support/temp_dir.h"
#include "tools/datakit/kit_levels.h"
#include "tools/runner/runner.h"
#include "world/MAPWHO.h"

namespace {

constexpr uint32_t kTurns = runner::kHandSlap + 20;
constexpr int kBurningKind = 5;
constexpr int kHandledKind = 2;

const Thing* own_creature(int player, int kind) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == player && t.model == kind) return &t;
  }
  return nullptr;
}

// What the level shows before the given turn's update, per player.
struct Seen {
  int view_possessing = 0, swipes_possessing = -1, swipes_wanted = 0;
  int possessed_dies_turn = -1;      // the first turn the controlled thing is a corpse
  int view_on_corpse = 0, view_after_leaving = 0;
  int view_riding = 0, ridden_class = 0, view_after_riding = 0;
  int held_after_pick_up = 0, held_after_low_drop = -1, held_after_pick_up_again = 0, held_after_high_drop = -1;
  // The turn after each drop: the floor under the creature and its height above it.
  int32_t low_drop_floor = -1, low_drop_height = -1, high_drop_height = -1;
  bool slapped = false;
  // What the level holds at the start: its rooms by kind, the treasury's gold, food, and
  // the ceilings above the floor at the two drop places.
  uint32_t room_kinds = 0;
  int32_t treasury_gold = 0;
  int food = 0;
  int32_t low_ceiling = -1, high_ceiling = -1;
  int lairs = 0;  // at the end, the player's lair totems whose creature names them back
};

int32_t height_above_floor(const Thing* t) {
  if (t == nullptr) return -1;
  return int32_t{t->pos.z} - int32_t(get_floor_height(t->pos));
}

int32_t ceiling_above_floor(int player, const int slab[2], int row) {
  const int sx = player == 0 ? slab[0] : datakit::kPossessionAndHandWidth - 1 - slab[0];
  const Coord3d at{uint16_t((sx * 3 + 1) * 256 + 128), uint16_t((slab[1] * 3 + row) * 256 + 128), 0};
  return int32_t(get_ceiling_height(at)) - int32_t(get_floor_height(at));
}

void look_at_the_level(int p, Seen& s) {
  for (const Room& r : game.rooms) {
    if (!(r.flags & 1) || r.owner != p) continue;
    s.room_kinds |= 1u << r.kind;
    if (r.kind == kRoomTreasure) s.treasury_gold += room_stored_total(r);
  }
  for (const Thing& t : game.things)
    if ((t.flags & kThingInUse) && t.thing_class == kThingObject && t.model == 10 && t.owner == p) ++s.food;
  const datakit::PossessionAndHandPlaces places;
  s.low_ceiling = ceiling_above_floor(p, places.low_drop, 0);  // the row under the rock
  s.high_ceiling = ceiling_above_floor(p, places.high_drop, 1);
}

void look(uint32_t turn, Seen seen[2]) {
  for (int p = 0; p < 2; ++p) {
    Seen& s = seen[p];
    const Player& player = game.players[p];
    const Dungeon& d = game.dungeons[p];
    const Thing* controlled = player.controlled_thing ? &game.things[player.controlled_thing] : nullptr;
    if (s.possessed_dies_turn < 0 && controlled && controlled->thing_class == kThingDeadCreature)
      s.possessed_dies_turn = static_cast<int>(turn);
    const Thing* handled = own_creature(p, kHandledKind);
    if (turn == 1) look_at_the_level(p, s);
    if (turn == 30) {
      s.view_possessing = player.view_type;
      if (p == 0) s.swipes_possessing = swipe_graphics_set();
      s.swipes_wanted = creature_model_info(kBurningKind).swipe_set;
    }
    if (turn == runner::kHandLeavePossession - 1) {
      s.view_on_corpse = controlled && controlled->thing_class == kThingDeadCreature ? player.view_type : 0;
    }
    if (turn == runner::kHandRideAlong - 1) s.view_after_leaving = player.view_type;
    if (turn == runner::kHandLeaveRideAlong - 1) {
      s.view_riding = player.view_type;
      s.ridden_class = controlled ? controlled->thing_class : 0;
    }
    if (turn == runner::kHandPickUp - 3) s.view_after_riding = player.view_type;
    if (turn == runner::kHandLowDrop - 1) s.held_after_pick_up = d.hand_count;
    if (turn == runner::kHandLowDrop + 2) {
      s.held_after_low_drop = d.hand_count;
      s.low_drop_floor = handled ? int32_t(get_floor_height(handled->pos)) : -1;
      s.low_drop_height = height_above_floor(handled);
    }
    if (turn == runner::kHandHighDrop - 1) s.held_after_pick_up_again = d.hand_count;
    if (turn == runner::kHandHighDrop + 2) {
      s.held_after_high_drop = d.hand_count;
      s.high_drop_height = height_above_floor(handled);
    }
    if (turn > runner::kHandSlap && handled && handled->state == kStateSlapped) s.slapped = true;
    if (turn == kTurns - 1) {
      for (const Thing& t : game.things) {
        if (!(t.flags & kThingInUse) || t.thing_class != kThingCreature || t.owner != p) continue;
        const Person* person = person_of(t);
        const Thing* totem = person && person->lair_totem ? &game.things[person->lair_totem] : nullptr;
        if (totem && (totem->flags & kThingInUse) && totem->thing_class == kThingObject && object_is_lair(totem->model) &&
            person->lair_room != 0 && game.rooms[person->lair_room].kind == kRoomLair)
          ++s.lairs;
      }
    }
  }
}

TEST(HandScenario, PossessionRidingAlongAndTheHandWorkThroughPackets) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  runner::Options o;
  o.data_dir = dir.path();
  o.level = datakit::kPossessionAndHandLevel;
  o.humans = 3;
  o.clock_start_ms = 1000;
  Seen seen[2];
  const runner::Result result = runner::run(o, kTurns, [&](uint32_t turn, int player, Packet& packet) {
    if (player == 0) look(turn, seen);
    runner::hand_packet(turn, player, packet);
  });
  ASSERT_TRUE(result.started);
  ASSERT_EQ(result.turns.size(), kTurns);
  EXPECT_EQ(result.out_of_sync_reports, 0);
  for (int p = 0; p < 2; ++p) {
    const Seen& s = seen[p];
    SCOPED_TRACE(p);
    for (int kind : {kRoomTreasure, kRoomPrison, kRoomTorture, kRoomHatchery, kRoomLair})
      EXPECT_NE(s.room_kinds & (1u << kind), 0u) << kind;
    EXPECT_GT(s.treasury_gold, 0);
    EXPECT_GT(s.food, 0);
    EXPECT_EQ(s.low_ceiling, 512);  // the level's "500": ceilings are whole cubes
    EXPECT_GT(s.high_ceiling, 768);
    EXPECT_EQ(s.view_possessing, 2);
    EXPECT_GT(s.possessed_dies_turn, 30);  // burnt while possessed
    EXPECT_LT(s.possessed_dies_turn, static_cast<int>(runner::kHandLeavePossession));
    EXPECT_EQ(s.view_on_corpse, 2);  // the view stays on the corpse
    EXPECT_EQ(s.view_after_leaving, 1);
    EXPECT_EQ(s.view_riding, 3);
    EXPECT_EQ(s.ridden_class, kThingObject);
    EXPECT_EQ(s.view_after_riding, 1);
    EXPECT_EQ(s.held_after_pick_up, 1);
    EXPECT_EQ(s.held_after_low_drop, 0);
    EXPECT_EQ(s.held_after_pick_up_again, 1);
    EXPECT_EQ(s.held_after_high_drop, 0);
    // Under the raised floor's low ceiling the creature is put down two cubes up and the
    // ceiling holds it on the floor at once; under the full height it is put down three
    // cubes up and still falls.
    EXPECT_EQ(s.low_drop_floor, 3 * 256);
    EXPECT_EQ(s.low_drop_height, 0);
    EXPECT_EQ(s.high_drop_height, 768);
    EXPECT_TRUE(s.slapped);
    EXPECT_GT(s.lairs, 0);
  }
  EXPECT_EQ(seen[0].swipes_possessing, seen[0].swipes_wanted);  // the local player's swipes
}

}  // namespace
