// The player's tools on a started kit level, driven by scripted packets through
// process_packets: the real task list, doors, rooms and gold.
#include "kernel/work_states.h"

#include <gtest/gtest.h>

#include <utility>

#include "creatures/hand.h"
#include "gui/NEWGUI.h"
#include "gui/side_panel.h"
#include "creatures/imptool.h"
#include "creatures/player_instances.h"
#include "kernel/PACKET.h"
#include "kernel/player_views.h"
#include "rooms/doors.h"
#include "render/map_cursor.h"
#include "rooms/room_building.h"
#include "support/packed_value.h"
#include "tests/kernel/level_fixture.h"
#include "world/SLAB.h"

namespace {

class WorkStates : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    game.level_campaign.current_level = 1;
    game.players[0].kind = kPlayerKindGaoler;
    ASSERT_EQ(network_start_game(), 1);
  }

  Player& me() { return game.players[0]; }
  Dungeon& dungeon() { return game.dungeons[0]; }
  // One turn with the pointer over the middle of slab (sx, sy).
  void turn(int sx, int sy, uint16_t bits, uint8_t kind = 0, uint8_t flags = 0) {
    Packet& k = *player_packet(me());
    k.pointer_x = static_cast<uint16_t>((sx * 3 + 1) * 256 + 128);
    k.pointer_y = static_cast<uint16_t>((sy * 3 + 1) * 256 + 128);
    k.control_bits = static_cast<uint16_t>(bits | kControlMapPosition);
    k.flag_byte = static_cast<uint8_t>(flags | (kind << 1));
    process_packets();
  }
  void click(int sx, int sy, uint8_t kind) {
    turn(sx, sy, kControlLeftDown | kControlLeftHeld, kind);
    turn(sx, sy, kControlLeftReleased, kind);
  }
  static bool tagged(int sx, int sy) {
    return find_imp_task_at(0, static_cast<uint16_t>((sy * 3 + 1) * 256 + sx * 3 + 1)) >= 0;
  }
  // Player 0's first creature in thing order (the level's imp), or none.
  static Thing* first_own_creature() {
    for (int i = 1; i < kThingSlots; ++i)
      if ((game.things[i].flags & kThingInUse) && game.things[i].thing_class == kThingCreature && game.things[i].owner == 0)
        return &game.things[i];
    return nullptr;
  }
};

constexpr uint16_t kPressHold = kControlLeftDown | kControlLeftHeld;

TEST_F(WorkStates, HoldingTheButtonTagsEarthSlabByTurnUntilTheListIsFull) {
  turn(6, 5, kPressHold, 1);
  turn(7, 5, kControlLeftHeld, 1);
  EXPECT_TRUE(tagged(6, 5));
  EXPECT_TRUE(tagged(7, 5));
  dungeon().imp_task_length = 300;
  turn(8, 5, kControlLeftHeld, 1);
  EXPECT_FALSE(tagged(8, 5));
  turn(8, 5, kControlLeftReleased, 1);

  // A single click needs nine free slots.
  for (const auto& [length, tags] : {std::pair{292, true}, std::pair{293, false}}) {
    dungeon().imp_task_length = static_cast<uint16_t>(length);
    click(8, 6, 1);
    EXPECT_EQ(tagged(8, 6), tags) << length;
  }
}

TEST_F(WorkStates, ADragFromATaggedSlabUntagsAndOneFromAnUntaggedSlabOnlyTags) {
  click(6, 5, 1);
  click(8, 5, 1);
  ASSERT_TRUE(tagged(6, 5) && tagged(8, 5));
  turn(6, 5, kPressHold, 1);
  turn(7, 5, kControlLeftHeld, 1);
  turn(8, 5, kControlLeftHeld, 1);
  turn(8, 5, kControlLeftReleased, 1);
  EXPECT_FALSE(tagged(6, 5));
  EXPECT_FALSE(tagged(7, 5));
  EXPECT_FALSE(tagged(8, 5));

  click(8, 5, 1);
  turn(7, 5, kPressHold, 1);
  turn(8, 5, kControlLeftHeld, 1);
  turn(8, 5, kControlLeftReleased, 1);
  EXPECT_TRUE(tagged(7, 5));
  EXPECT_TRUE(tagged(8, 5));
}

TEST_F(WorkStates, TheOwnDoorLocksAndUnlocksOnThePress) {
  Thing* door = find_door_on_slab(12 * 3 + 1, 8 * 3 + 1);
  ASSERT_NE(door, nullptr);
  const uint8_t before = door_locked(*door);
  turn(12, 8, kPressHold, 2);
  EXPECT_NE(door_locked(*door), before);
  turn(12, 8, kControlLeftReleased, 2);
  EXPECT_NE(door_locked(*door), before);
  click(12, 8, 2);
  EXPECT_EQ(door_locked(*door), before);
}

TEST_F(WorkStates, TheChargeStopsAtTheLevelTheGoldPays) {
  const GameConfig& config = game.game_config;
  struct Case {
    int32_t gold;
    int highest_level;
  } cases[] = {{power_cost(config, 7, 3), 3}, {power_cost(config, 7, 0) - 1, -1}, {1 << 30, 8}};
  for (const Case& c : cases) {
    set_player_work_state(me(), 7, 0);
    dungeon().total_gold = c.gold;
    me().power_charge = 0;
    turn(8, 8, kPressHold);
    for (int i = 0; i < 60; ++i) {
      turn(8, 8, kControlLeftHeld);
      if (c.highest_level < 0) EXPECT_EQ(pv(me().power_charge), 0);
      else EXPECT_LE(power_level_of_charge(me().power_charge), c.highest_level);
    }
    if (c.highest_level >= 0) {
      EXPECT_EQ(power_level_of_charge(me().power_charge), c.highest_level);
    }
    turn(8, 8, 0);
    EXPECT_EQ(pv(me().power_charge), 0);
  }
}

TEST_F(WorkStates, ARightClickSlapsWithAnEmptyHandAndAFailedDropStaysPending) {
  dungeon().last_slap_turn = -100;  // no slap in the last 11 turns
  turn(6, 3, kControlRightDown | kControlRightHeld, 3);
  turn(6, 3, kControlRightReleased, 3);
  EXPECT_EQ(me().pressed_flag, 0);
  const Thing* slapped = thing_get(me().instance_target);  // the imp on that slab
  ASSERT_NE(slapped, nullptr);
  EXPECT_EQ(me().player_instance, 3);
  EXPECT_EQ(slapped->thing_class, kThingCreature);
  EXPECT_EQ(slapped->pos.x / 768, 6);
  EXPECT_EQ(slapped->pos.y / 768, 3);

  Thing* imp = first_own_creature();
  ASSERT_NE(imp, nullptr);
  ASSERT_NE(add_thing_to_hand(*imp, 0), 0);
  ASSERT_EQ(dungeon().hand_count, 1);
  turn(0, 0, kControlRightDown | kControlRightHeld, 3);  // the rock border takes nothing
  turn(0, 0, kControlRightReleased, 3);
  EXPECT_EQ(me().pressed_flag, 1);
  EXPECT_EQ(dungeon().hand_count, 1);
}

TEST_F(WorkStates, SellingARoomSlabRefundsHalfItsCostAndADoorItsPrice) {
  set_player_work_state(me(), 23, 0);
  // The reserve: the treasure room's hoard leaves the total with the slab.
  const int32_t gold = dungeon().reserve_gold;
  const int32_t room_cost = room_config_value(game.game_config, game.rooms[slab_at(12, 6).room].kind, 1);
  turn(12, 6, kControlLeftDown);
  EXPECT_EQ(pv(dungeon().reserve_gold), gold + room_cost / 2);
  EXPECT_EQ(slab_at(12, 6).room, 0);
  EXPECT_EQ(dungeon().placed_timer, 192);

  Thing* door = find_door_on_slab(12 * 3 + 1, 8 * 3 + 1);
  ASSERT_NE(door, nullptr);
  const int32_t price = game.settings.doors[door->model].values[4];
  const int32_t before = dungeon().total_gold;
  turn(12, 8, kControlLeftDown);
  EXPECT_EQ(find_door_on_slab(12 * 3 + 1, 8 * 3 + 1), nullptr);
  EXPECT_EQ(pv(dungeon().total_gold), before + price);
}

TEST_F(WorkStates, BuildingARoomPaysOnTheOwnPathAndNothingPastTheMap) {
  set_player_work_state(me(), 2, 2);
  const int32_t gold = dungeon().total_gold;
  turn(10, 5, kControlLeftDown);
  EXPECT_EQ(pv(dungeon().total_gold), gold - room_config_value(game.game_config, 2, 1));
  EXPECT_NE(slab_at(10, 5).room, 0);
  // A pointer cell past the map builds nothing, on every machine alike.
  Packet& k = *player_packet(me());
  k.pointer_x = k.pointer_y = 0xFF80;
  k.control_bits = kControlLeftDown | kControlMapPosition;
  const int32_t after = dungeon().total_gold;
  process_packets();
  EXPECT_EQ(pv(dungeon().total_gold), after);
}

// With every room record in use a slab that joins a room of its kind is still built, and
// paid for.
TEST_F(WorkStates, ARoomSlabJoiningARoomWithoutAFreeRecordIsPaidFor) {
  set_player_work_state(me(), 2, 2);
  turn(10, 5, kControlLeftDown);
  ASSERT_NE(slab_at(10, 5).room, 0);
  for (int r = 1; r < kRoomSlots; ++r) game.rooms[r].flags |= kRoomInUse;
  int sx = -1, sy = -1;
  for (const auto& [x, y] : {std::pair{9, 5}, {11, 5}, {10, 4}, {10, 6}})
    if (sx < 0 && cursor_test_build_room(0, x * 3 + 1, y * 3 + 1, 0)) sx = x, sy = y;
  ASSERT_GE(sx, 0) << "no free floor beside the new room";
  const int32_t gold = dungeon().total_gold;
  turn(sx, sy, kControlLeftDown);
  EXPECT_EQ(slab_at(sx, sy).room, slab_at(10, 5).room);
  EXPECT_EQ(pv(dungeon().total_gold), gold - room_config_value(game.game_config, 2, 1));
}

TEST_F(WorkStates, TheQueryAndPossessToolsPickTheNearestOwnCreature) {
  const Thing* imp = first_own_creature();
  ASSERT_NE(imp, nullptr);
  const int sx = imp->pos.x / 768, sy = imp->pos.y / 768;
  set_player_work_state(me(), 11, 0);
  turn(sx, sy, kControlLeftReleased);
  EXPECT_EQ(pv(me().instance_target), pv(imp->index));
  EXPECT_EQ(me().player_instance, 5);
}

// The pointer moved from a creature onto the panel leaves nothing under it.
TEST_F(WorkStates, NothingIsUnderThePointerOverThePanel) {
  const Thing* imp = first_own_creature();
  ASSERT_NE(imp, nullptr);
  const int sx = imp->pos.x / 768, sy = imp->pos.y / 768;
  set_player_work_state(me(), 12, 0);
  turn(sx, sy, 0);
  ASSERT_EQ(pv(me().pointer_thing), pv(imp->index));
  turn(sx, sy, kControlOverGui);
  EXPECT_EQ(pv(me().pointer_thing), 0);
}

// On the hand, a left click on an own creature picks it up; with Shift (flag bit 5) it is
// possessed and with the query binding (flag bit 6) queried instead.
TEST_F(WorkStates, ShiftAndTheQueryBindingPossessOrQueryInsteadOfPickingUp) {
  const Thing* imp = first_own_creature();
  ASSERT_NE(imp, nullptr);
  const int sx = imp->pos.x / 768, sy = imp->pos.y / 768;
  struct Case {
    const char* name;
    uint8_t flags;
    int work_state, instance;
  };
  const Case cases[] = {{"plain click", 0, 1, 1}, {"Shift", 0x20, 11, 5}, {"query binding", 0x40, 15, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_player_work_state(me(), 1, 0);
    me().player_instance = 0;
    turn(sx, sy, kPressHold, 3, c.flags);
    turn(sx, sy, kControlLeftReleased, 3, c.flags);
    EXPECT_EQ(pv(me().work_state), c.work_state);
    EXPECT_EQ(pv(me().player_instance), c.instance);
    EXPECT_EQ(pv(me().instance_target), pv(imp->index));
  }
}

// Querying an own creature selects the creature tab; a right click in the open query
// ends it, and the side panel shows that tab again instead of staying empty.
TEST_F(WorkStates, ARightClickEndsTheQueryAndBringsBackTheCreatureTab) {
  auto shown = [](int type) {
    const int slot = menu_slot_of_type(type);
    return slot >= 0 && (gui.menus[slot].state == kMenuOpening || gui.menus[slot].state == kMenuOn);
  };
  const Thing* imp = first_own_creature();
  ASSERT_NE(imp, nullptr);
  const int sx = imp->pos.x / 768, sy = imp->pos.y / 768;
  set_panel_tab(2);
  set_player_work_state(me(), 12, 0);
  turn(sx, sy, kControlLeftReleased);
  EXPECT_TRUE(shown(31));
  EXPECT_FALSE(shown(2));
  set_player_work_state(me(), 15, 0);  // as the query's instance leaves it
  me().player_instance = 0;
  turn(sx, sy, kControlRightReleased);
  EXPECT_EQ(pv(me().player_instance), 10);
  EXPECT_FALSE(shown(31));
  EXPECT_TRUE(shown(1));
  EXPECT_TRUE(shown(7));
}

// A creature chosen for possession or a query is the player instance's target together
// with its creation turn: the turn an earlier target left in the record does not void it.
TEST_F(WorkStates, APossessedOrQueriedCreatureIsTheInstanceTargetWhateverCameBefore) {
  const Thing* imp = first_own_creature();
  ASSERT_NE(imp, nullptr);
  const int sx = imp->pos.x / 768, sy = imp->pos.y / 768;
  struct Case {
    const char* name;
    int work_state;
    uint8_t kind, flags;
    bool query;
  };
  const Case cases[] = {{"possess tool", 11, 0, 0, false},
                        {"query tool", 12, 0, 0, true},
                        {"Shift on the hand", 1, 3, 0x20, false},
                        {"query binding on the hand", 1, 3, 0x40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_player_work_state(me(), c.work_state, 0);
    me().player_instance = 0;
    me().controlled_thing = 0;
    me().instance_target_turn = static_cast<int32_t>(imp->creation_turn) + 77;  // an earlier target's
    if (c.work_state == 1) turn(sx, sy, kPressHold, c.kind, c.flags);
    turn(sx, sy, kControlLeftReleased, c.kind, c.flags);
    EXPECT_EQ(player_instance_target(me()), imp);
    if (c.query) EXPECT_EQ(pv(me().controlled_thing), pv(imp->index));  // the query shows it
  }
}

}  // namespace
