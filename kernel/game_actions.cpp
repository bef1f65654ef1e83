// Game actions: a computer player's direct acts on the world.
#include "kernel/game_actions.h"

#include <cstdio>

#include "creatures/hand.h"
#include "core/GameStructure.h"
#include "core/game_config.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/PACKET.h"
#include "kernel/player_views.h"
#include "core/report_error.h"
#include "render/map_cursor.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "rooms/MAGIC.h"
#include "rooms/MAGIC_casts.h"
#include "rooms/MAGIC_gather.h"
#include "rooms/SIGHT.h"
#include "rooms/room_building.h"
#include "rooms/workshop.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// Cells run 0 to 254, so the slab division gives 0 to 84 (254 / 3) and a slab's centre cell is at
// most 84 × 3 + 1 = 253.
constexpr int kMaxCell = 254;

// The 16-bit arguments of execute_game_action widened to int. They can't be negative, which is why
// the checks on cell and level test the upper bound alone.
struct ActionArgs {
  int player;
  int level;
  int x;
  int y;
  int param;
  int room_kind;
};

using ActionFn = int (*)(const ActionArgs& a);

// What an action needs checked before it runs, like a packet's parameters.
enum Needs : uint8_t { kNothing = 0, kCell = 1, kCreature = 2 };

struct ActionRow {
  int power;  // the power the dungeon must hold, 0 none
  uint8_t needs;
  ActionFn run;
};

// Resolves the parameter to a creature, or null. The in-use flag is tested as well as the pointer,
// because a slot can be found for an index whose thing is no longer alive.
Thing* param_creature(const ActionArgs& a) {
  Thing* t = thing_get(static_cast<uint32_t>(a.param));
  return t != nullptr && (t->flags & kThingInUse) && t->thing_class == kThingCreature ? t : nullptr;
}

// Dereferences without a test: a row that uses this must carry kCreature, so that args_valid has
// already refused a bad parameter. The cell comes from the creature's own position (256 units per
// cell), not from the action's x and y, and the cast's result is dropped, so 1 means attempted.
int creature_cast(const ActionArgs& a, int (*cast)(int, Thing&, int, int, int)) {
  Thing& c = *param_creature(a);
  cast(a.player, c, c.pos.x >> 8, c.pos.y >> 8, a.level);
  return 1;
}

int act_none(const ActionArgs&) { return 0; }
int act_pick_up(const ActionArgs& a) {
  return pick_up_thing_by_hand(static_cast<uint16_t>(a.param), a.player) ? 1 : -1;
}
int act_drop(const ActionArgs& a) { return drop_thing_from_hand(a.player, a.x, a.y, 0) ? 1 : -1; }
int act_imp(const ActionArgs& a) {
  cast_imp(a.player, a.x, a.y);
  return 1;
}
int act_slap(const ActionArgs& a) { return cast_slap_at(a.player, a.x, a.y); }
int act_sight(const ActionArgs& a) { return cast_sight(a.player, a.x, a.y, a.level); }
int act_obey(const ActionArgs& a) {
  toggle_obey(a.player);
  return 1;
}
int act_heal(const ActionArgs& a) { return creature_cast(a, cast_heal_on_creature); }
int act_call_to_arms(const ActionArgs& a) { return cast_call_to_arms(a.player, a.x, a.y, a.level, 1); }
int act_cave_in(const ActionArgs& a) {
  cast_cave_in(a.player, a.x, a.y, a.level);
  return 1;
}
int act_call_to_arms_off(const ActionArgs& a) {
  turn_off_call_to_arms(a.player);
  return 1;
}
// The dungeon pointer needs no test here or in the other actions, since args_valid refuses a
// player without a dungeon before a row runs.
int act_hold_audience_off(const ActionArgs& a) {
  dungeon_get(a.player)->hold_audience_start_turn = 0;
  return 1;
}

// Lava and water are not dug: the slab turns to path at once and the rooms around it are updated.
// For other slabs the cell is rounded down to the slab's first cell, so x = 101 gives 99, and a
// result of 0 or less from the tagging becomes 0.
int act_tag_slab(const ActionArgs& a) {
  const SlabMap& s = slab_at_cell(a.x, a.y);
  if (s.slab == kSlabLava || s.slab == kSlabWater) {
    place_slab_type_on_map(kSlabPath, a.x, a.y, a.player, 0);
    update_rooms_around_slab(a.x / 3, a.y / 3);
    return 1;
  }
  return tag_slab_for_digging(a.x / 3 * 3, a.y / 3 * 3, a.player) > 0 ? 1 : 0;
}

// Success gives the room's index, not 1, so a caller must test for non-zero. The kind is checked
// first because it selects the configuration row the cost is read from.
int act_build_room(const ActionArgs& a) {
  if (a.room_kind <= 0 || a.room_kind >= kDungeonRoomKinds) return 0;
  // The order matters: the && takes the gold only when room_record_for_slab answers non-zero, and
  // a negative result from the payment stops the action before the slab is placed.
  if (room_record_for_slab(a.player, a.room_kind, a.x, a.y) &&
      take_money_from_dungeon(a.player, room_slab_cost(a.room_kind), 1) < 0) {
    if (a.player == local_player_number) play_announcer_message(87, 0, 1);
    return 0;
  }
  Room* room = place_room_slab(a.player, a.room_kind, a.x, a.y);
  return room != nullptr ? room->index : 0;
}

// The tendency word is cut to its low byte, so a parameter of 0x0103 stores 3.
int act_tendencies(const ActionArgs& a) {
  dungeon_get(a.player)->tendencies = static_cast<uint8_t>(a.param);
  return 1;
}

// Trap models are 1 to 6, and the range test must come before the crate count is indexed with the
// model.
int act_place_trap(const ActionArgs& a) {
  if (a.param <= 0 || a.param >= 7 || dungeon_get(a.player)->trap_crates[a.param] == 0) return 0;
  // The middle of the slab's centre cell: for x = 101 the centre cell is 33 × 3 + 1 = 100, and 100
  // × 256 + 128 gives 25728. The height is filled in afterwards because it is looked up from this
  // x and y.
  Coord3d pos{static_cast<uint16_t>(((a.x / 3 * 3 + 1) << 8) + 128),
              static_cast<uint16_t>(((a.y / 3 * 3 + 1) << 8) + 128), 0};
  pos.z = static_cast<uint16_t>(get_floor_height(pos));
  create_trap(pos, a.param, a.player);
  Dungeon& dungeon = *dungeon_get(a.player);
  // A trap counts as placed only when a crate really left the dungeon, which keeps the counter in
  // step with the stock.
  if (remove_crate_from_dungeon(a.player, kThingTrap, a.param)) dungeon.traps_placed += 1;
  dungeon.placed_timer = 192;
  if (a.player == local_player_number) play_non_3d_sample(117);
  return 1;
}

// Door models are 1 to 4. The cursor's placement test supplies the last argument of place_door, so
// computer and pointer share one rule for where a door fits.
int act_place_door(const ActionArgs& a) {
  if (a.param <= 0 || a.param >= 5) return 0;
  return place_door(a.x, a.y, a.player, a.param, cursor_test_place_door(a.player, a.x, a.y));
}

int act_lightning(const ActionArgs& a) {
  cast_lightning(a.player, a.x, a.y, a.level);
  return 1;
}
int act_speed(const ActionArgs& a) { return creature_cast(a, cast_speed_on_creature); }
int act_protect(const ActionArgs& a) { return creature_cast(a, cast_protect_on_creature); }
int act_conceal(const ActionArgs& a) { return creature_cast(a, cast_conceal_on_creature); }
int act_hold_audience(const ActionArgs& a) {
  cast_hold_audience(a.player);
  return 0;
}
int act_disease(const ActionArgs& a) { return creature_cast(a, cast_disease_on_creature); }
int act_chicken(const ActionArgs& a) { return creature_cast(a, cast_chicken_on_creature); }
int act_slap_thing(const ActionArgs& a) { return cast_slap_on_thing(a.player, *param_creature(a)); }

// Rows by action number 0..28; a row without a function is an unknown action.
const ActionRow kActions[] = {
    {0, kNothing, nullptr},                            // 0
    {0, kNothing, act_none},                           // 1
    {kPowerHand, kNothing, act_pick_up},               // 2
    {kPowerHand, kCell, act_drop},                     // 3
    {kPowerImp, kCell, act_imp},                       // 4
    {kPowerSlap, kCell, act_slap},                     // 5
    {kPowerSight, kCell, act_sight},                   // 6
    {kPowerObey, kNothing, act_obey},                  // 7
    {kPowerHeal, kCreature, act_heal},                 // 8
    {kPowerCallToArms, kCell, act_call_to_arms},       // 9
    {kPowerCaveIn, kCell, act_cave_in},                // 10
    {0, kNothing, act_call_to_arms_off},               // 11
    {0, kNothing, act_hold_audience_off},              // 12
    {0, kCell, act_tag_slab},                          // 13
    {0, kCell, act_tag_slab},                          // 14
    {0, kCell, act_build_room},                        // 15
    {0, kCell, act_build_room},                        // 16
    {0, kNothing, act_tendencies},                     // 17
    {0, kCell, act_place_trap},                        // 18
    {0, kCell, act_place_door},                        // 19
    // 20 to 26 ask no power of the dungeon: the casts check the place and take the cost.
    {0, kCell, act_lightning},                         // 20
    {0, kCreature, act_speed},                         // 21
    {0, kCreature, act_protect},                       // 22
    {0, kCreature, act_conceal},                       // 23
    {0, kNothing, act_hold_audience},                  // 24
    {0, kCreature, act_disease},                       // 25
    {0, kCreature, act_chicken},                       // 26
    {0, kNothing, nullptr},                            // 27
    {kPowerSlap, kCreature, act_slap_thing},           // 28
};
// Taken from the table itself, 29 rows for actions 0 to 28. Since the row's position is the action
// number, a new action goes at its own index and gaps need a row with a null function.
constexpr int kActionRows = sizeof kActions / sizeof kActions[0];

// The dungeon and level tests hold for every action, even one that ignores the level; the cell and
// creature tests apply only where the row asks for them.
bool args_valid(const ActionRow& row, const ActionArgs& a) {
  if (dungeon_get(a.player) == nullptr || a.level > kPowerMaxLevel) return false;
  if ((row.needs & kCell) && (a.x > kMaxCell || a.y > kMaxCell)) return false;
  if ((row.needs & kCreature) && param_creature(a) == nullptr) return false;
  return true;
}

}  // namespace

// An unknown kind costs 0 rather than reading outside the configuration. Kind 0 passes here,
// although act_build_room refuses it.
int32_t room_slab_cost(int kind) {
  if (kind < 0 || kind >= kDungeonRoomKinds) return 0;
  return room_config_value(game.game_config, kind, 1);
}

// Runs one action through its table row. The checks go from cheap to specific: a known action,
// valid arguments, the power held, then the row's function, whose result is returned as it stands.
int16_t execute_game_action(int player, uint16_t action, uint16_t level, uint16_t x, uint16_t y,
                            uint16_t param, uint16_t room_kind) {
  // The bound is tested before the row is read: action 29 stops at the first half, action 27 at
  // the null function.
  if (action >= kActionRows || kActions[action].run == nullptr) {
    std::snprintf(packet_message, sizeof packet_message, "UNKNOWN GAME ACTION -%d", int{action});
    report_error("GAME_ACTIONS", __LINE__, packet_message);
    return 0;
  }
  const ActionRow& row = kActions[action];
  const ActionArgs a{player, level, x, y, param, room_kind};
  if (!args_valid(row, a)) return 0;
  // Power 0 marks an action that needs none, so player_has_power is not asked about it.
  if (row.power != 0 && !player_has_power(player, row.power)) return 0;
  return static_cast<int16_t>(row.run(a));
}
