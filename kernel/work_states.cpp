// One turn of a player's tool. Pointer cells come from peers and files: a cell outside
// 0..254 is never tagged, built on, placed on or sold, on every machine alike.
#include "kernel/work_states.h"

#include <algorithm>

#include "core/player.h"
#include "creatures/creature_kinds.h"
#include "creatures/hand.h"
#include "creatures/imptool.h"
#include "creatures/player_instances.h"
#include "creatures/selection_and_discovery.h"
#include "gui/NEWGUI.h"
#include "gui/side_panel.h"
#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "kernel/cell_things.h"
#include "kernel/game_support.h"
#include "kernel/objects.h"
#include "kernel/player_views.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_picking.h"
#include "render/map_cursor.h"
#include "rooms/DUNGEON.h"
#include "rooms/HAND.h"
#include "rooms/MAGIC_casts.h"
#include "rooms/MAGIC_gather.h"
#include "rooms/SIGHT.h"
#include "rooms/doors.h"
#include "rooms/room_building.h"
#include "rooms/traps.h"
#include "rooms/workshop.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// Passed to report_error as the source of the message.
constexpr const char* kModule = "POWER";
// A single click tags only while the task list still has at least this many free slots; a drag
// keeps tagging until the list is full.
constexpr int kClickFreeTaskSlots = 9;
constexpr int kPriceElement = 41;
constexpr int kPlacedTimer = 192;
// Any of the three bits means the left button is in play this turn, so the hand's drag is still
// alive.
constexpr uint16_t kLeftButtonBits = kControlLeftDown | kControlLeftHeld | kControlLeftReleased;
constexpr uint32_t kWallLike = 0x29;  // slab attribute bits of solid and wall-like slabs

// One turn's view of the player and its packet.
struct Turn {
  int player;
  // Player, packet and dungeon are references, so what a step changes here is the real state and
  // outlives the turn.
  Player& p;
  Packet& packet;
  Dungeon& dungeon;
  // A tool needs both this and cell_ok before it changes the map: this says the packet carries a
  // map position, cell_ok that the cell is not past 254.
  bool valid;  // the pointer lies on the map
  int cx, cy;  // the pointer's map cell
  // Sounds, announcements and menus depend on this, while game state must change the same way
  // whether it is set or not.
  bool local;

  // True when at least one of the given bits is set, so a combined mask such as kLeftButtonBits
  // asks for any of them.
  bool bit(uint16_t b) const { return (packet.control_bits & b) != 0; }
  // Clearing a bit marks the click as used, so later code that reads the same packet does not act
  // on it again.
  void clear(uint16_t b) { packet.control_bits = static_cast<uint16_t>(packet.control_bits & ~b); }
  bool cell_ok() const { return cx <= 254 && cy <= 254; }
  // The level comes from the charge as it stands after update_charges, which is why that has to
  // run before the tool's step.
  int level() const { return power_level_of_charge(p.power_charge); }
  void sample(int s) const {
    if (local) play_non_3d_sample(s);
  }
  void announce(int message) const {
    if (local) play_announcer_message(message, 500, 1);
  }
  Thing* pointer_thing() const { return p.pointer_thing != 0 ? thing_get(p.pointer_thing) : nullptr; }
  // The player stores an index, not a pointer, and index 0 means no thing.
  void set_pointer_thing(const Thing* t) { p.pointer_thing = t != nullptr ? t->index : 0; }
  // The thing a player instance is to act on, with the creation turn that tells it is
  // still the same thing when the instance gets to it.
  void target(const Thing& thing) {
    p.instance_target = thing.index;
    p.instance_target_turn = static_cast<int32_t>(thing.creation_turn);
  }
};

// ---- the power charge ----

struct LevelledPower {
  uint8_t work_state;
  uint8_t power;
};
// Pairs a work state with the power whose cost limits the charge; for example work state 8 charges
// power 5.
constexpr LevelledPower kLevelledPowers[] = {{6, 6}, {7, 7}, {8, 5}, {17, 10}, {19, 11}, {20, 12}, {21, 13}, {22, 8}};

// Returns 0 for a work state with no row, and update_charges then counts the charge up without
// looking at the gold.
int levelled_power(int work_state) {
  for (const LevelledPower& row : kLevelledPowers)
    if (row.work_state == work_state) return row.power;
  return 0;
}

// The charge drops to the highest level the gold pays for.
int32_t capped_charge(int32_t charge, int power, int32_t gold) {
  // With charge 17 the level is 4. If the gold pays only for level 2, the loop stops there and the
  // result is 2 * 4 + 1 = 9.
  int level = power_level_of_charge(charge);
  bool dropped = false;
  while (level >= 0 && power_cost(game.game_config, power, level) > gold) {
    --level;
    dropped = true;
  }
  // Not even level 0 can be paid, so the charge stays at nothing.
  if (level < 0) return 0;
  // A charge whose level is affordable passes through unchanged. A lowered one lands just inside
  // its level, so while the button stays held it climbs from 9 to 11, reaches 12, and falls back
  // to 9.
  return dropped ? level * 4 + 1 : charge;
}

// A charge grows while its button is held, survives the turn of the release so that the cast can
// still read its level, and is zeroed on the first turn with neither bit set.
void update_charges(Turn& t) {
  if (t.bit(kControlLeftHeld)) {
    const int power = levelled_power(t.p.work_state);
    // While a call to arms is already running the charge is pinned to its level: level 3 gives 12,
    // which power_level_of_charge turns back into 3.
    if (power == 6 && t.dungeon.call_to_arms_start_turn != 0) t.p.power_charge = t.dungeon.call_to_arms_level * 4;
    else if (power != 0) t.p.power_charge = capped_charge(t.p.power_charge + 1, power, t.dungeon.total_gold);
    else t.p.power_charge += 1;
  } else if (!t.bit(kControlLeftReleased)) {
    t.p.power_charge = 0;
  }
  if (t.bit(kControlRightHeld)) t.p.right_charge += 1;
  else if (!t.bit(kControlRightReleased)) t.p.right_charge = 0;
}

// ---- slab facts ----

bool own_door_slab(int x, int y, int player) {
  // Slab kinds 42 to 47 count as doors here, and the slab's owner has to be this player.
  const SlabMap& s = slab_at_cell(uint32_t(x), uint32_t(y));
  return s.slab >= 42 && s.slab <= 47 && slab_owner(s) == player;
}

// One matching bit out of kWallLike is enough.
bool wall_like(int x, int y) { return (slab_kind_attributes(slab_at_cell(uint32_t(x), uint32_t(y)).slab).tall_flags & kWallLike) != 0; }

// What the hand digs through: the unrevealed, and solid ground that is not the own door.
bool diggable_for_hand(int x, int y, int player) {
  // The revealed test comes first, so an unrevealed cell is diggable whatever lies there and the
  // player learns nothing about it from the result.
  return !cell_revealed(x, y, player) || (!own_door_slab(x, y, player) && wall_like(x, y));
}

// Packs the middle cell of the slab as y * 256 + x. Cell (11, 6) lies on slab (3, 2), whose centre
// is cell (10, 7), so the result is 7 * 256 + 10 = 1802. The masks keep both table lookups within
// 256 entries.
uint16_t slab_centre_cell(int x, int y) {
  const int sx = map_to_slab[x & 0xFF], sy = map_to_slab[y & 0xFF];
  return static_cast<uint16_t>((sy * 3 + 1) * 256 + sx * 3 + 1);
}

// Dig tasks are looked up by the slab's centre cell, so the pointer may be on any cell of the
// slab.
bool slab_tagged(const Turn& t) { return find_imp_task_at(t.player, slab_centre_cell(t.cx, t.cy)) >= 0; }

// The mode is chosen once, when a drag starts, and drag_tag and the release then follow it for the
// rest of the drag.
void set_untag_mode(Turn& t, bool on) {
  t.p.flags = static_cast<uint8_t>(on ? (t.p.flags | kPlayerUntagMode) : (t.p.flags & ~kPlayerUntagMode));
}

void show_price(Turn& t, Coord3d pos, int32_t amount) {
  // The price is only a visual effect; when no element can be created the sale or purchase still
  // stands.
  if (Thing* e = create_effect_element(pos, kPriceElement, t.player)) set_thing_gold(*e, amount);
}

void refund(Turn& t, int32_t amount) {
  // Both totals rise by the same amount, so they stay in step with each other.
  t.dungeon.total_gold += amount;
  t.dungeon.reserve_gold += amount;
}

Coord3d slab_centre_of_cell(int x, int y, uint16_t z) {
  const int sx = map_to_slab[x & 0xFF], sy = map_to_slab[y & 0xFF];
  // A slab is 3 cells of 256 units, so 768 wide, and 384 is its middle. Slab 3 gives 3 * 768 + 384
  // = 2688, and 2688 >> 8 is cell 10, the slab's centre cell.
  return Coord3d{static_cast<uint16_t>(sx * 768 + 384), static_cast<uint16_t>(sy * 768 + 384), z};
}

// ---- the hand ----

void drag_tag(Turn& t, bool wall_only) {
  if (!t.cell_ok()) return;
  // Untagging comes before the wall test and the full-list test, because neither matters when a
  // tag is being removed.
  if (t.p.flags & kPlayerUntagMode) {
    untag_slab_with_sound(t.cx, t.cy, t.player);
    return;
  }
  // Set for drags that began on a target of kind 3, so that such a drag tags only what the hand
  // could dig.
  if (wall_only && !diggable_for_hand(t.cx, t.cy, t.player)) return;
  if (t.dungeon.imp_task_length >= kImpTaskSlots) t.announce(101);
  else tag_slab_for_digging(t.cx, t.cy, t.player);
}

void free_hand_object(Player& p) {
  Thing* hand = p.hand_thing != 0 ? thing_get(p.hand_thing) : nullptr;
  // The in-use test keeps a stale index from deleting a slot that is already free; the index is
  // reset in either case.
  if (hand != nullptr && (hand->flags & kThingInUse)) delete_thing(*hand);
  p.hand_thing = 0;
}

Thing* first_held(const Turn& t) {
  // Only slot 0 of the hand is looked at; an empty hand or a slot no longer in use gives null.
  Thing* held = t.dungeon.hand_count > 0 ? thing_get(t.dungeon.hand_things[0]) : nullptr;
  return held != nullptr && (held->flags & kThingInUse) ? held : nullptr;
}

void hand_highlight(Turn& t, const Thing& held) {
  const bool imp = held.thing_class == kThingCreature && held.model == kImpKind;
  // Dropping wins over digging: the dig highlight appears only where the held thing cannot be
  // dropped and the ground can be dug. Imps are passed on as a separate case because the drop test
  // takes that into account.
  if (!can_drop_thing_at_cell(t.cx, t.cy, t.player, imp) && diggable_for_hand(t.cx, t.cy, t.player)) {
    t.p.flags2 |= kPlayerDigHighlight;
    cursor_test_dig(t.player, t.cx, t.cy, t.p.hand_active);
  } else {
    cursor_test_drop_thing(t.player, t.cx, t.cy, imp, t.p.hand_active);
  }
}

void hand_look(Turn& t) {
  // Instances 1 to 4 keep their own hand animation, so the look is left alone while one of them
  // runs.
  if (t.p.player_instance >= 1 && t.p.player_instance <= 4) return;
  Thing* held = first_held(t);
  // The held thing is shown only while the pointer is over nothing; over another thing the hand
  // goes idle and the held one is hidden.
  if (t.p.pointer_thing == 0 && held != nullptr) {
    set_player_hand_animation(t.p, object_is_gold(*held) ? kAnimHandHoldingGold : kAnimHandHold, 256);
    held->draw_flags = static_cast<uint8_t>(held->draw_flags & ~kDrawHidden);
  } else {
    set_player_hand_animation(t.p, kAnimHandIdle, 256);
    if (held != nullptr) held->draw_flags |= kDrawHidden;
  }
}

void hand_hover(Turn& t) {
  // During a drag of kind 1 or 2 the hand object is removed and no thing is searched for. The
  // pointer thing stays 0 from the start of the turn, so releasing such a drag cannot act on a
  // creature it happens to end over.
  if (t.p.drag_state == 1 || t.p.drag_state == 2) {
    if (t.p.player_instance != 1) free_hand_object(t.p);
    return;
  }
  if (t.p.hand_thing == 0) create_player_hand_thing(t.p);
  t.set_pointer_thing(find_nearest_selectable_thing_around(t.player, t.packet.pointer_x, t.packet.pointer_y));
  // The highlight must follow the pointer search and precede nothing else that needs it; hand_look
  // then reads the pointer thing just found.
  if (const Thing* held = first_held(t)) hand_highlight(t, *held);
  hand_look(t);
}

void hand_left_press(Turn& t) {
  t.p.pressed_x = static_cast<uint16_t>(t.cx);
  t.p.pressed_y = static_cast<uint16_t>(t.cy);
  t.p.pressed_flag = 1;
  // The kind under the pointer at the press fixes what the drag does; later turns act only while
  // the pointer is over that same kind.
  t.p.drag_state = t.p.pointer_target_kind;
  switch (t.p.pointer_target_kind) {
    // Starting on a tagged slab makes the whole drag untag, starting on an untagged one makes it
    // tag, so slabs do not flip back and forth along the way.
    case 1: set_untag_mode(t, slab_tagged(t)); break;
    case 2:
      // A press on a door toggles its lock at once, without waiting for the release.
      if (Thing* door = find_door_on_slab(t.cx, t.cy)) {
        if (door_locked(*door)) unlock_door(*door);
        else lock_door(*door);
      }
      break;
    case 3:
      // With no thing to pick up, a press on kind 3 may become a tagging drag; the flag set here
      // is what lets hand_left_held tag for this kind.
      if (t.p.pointer_thing == 0) {
        set_untag_mode(t, slab_tagged(t));
        t.p.flags2 |= kPlayerDragFromThing;
      }
      break;
    default: break;
  }
}

void hand_left_held(Turn& t) {
  // The drag has no kind yet, so it takes the one now under the pointer and, for digging, picks
  // tag or untag from that slab.
  if (t.p.drag_state == 0) {
    t.p.drag_state = t.p.pointer_target_kind;
    if (t.p.drag_state == 1) set_untag_mode(t, slab_tagged(t));
  }
  if (t.p.pressed_flag && t.p.pointer_target_kind == t.p.drag_state) {
    if (t.p.drag_state == 1) drag_tag(t, false);
    else if (t.p.drag_state == 3 && (t.p.flags2 & kPlayerDragFromThing)) drag_tag(t, true);
  }
  // When one packet carries both held and released, held wins; step_hand tests the release
  // afterwards and must not end the drag this turn.
  t.clear(kControlLeftReleased);
}

// Shift possesses and the query binding queries an own creature instead of picking it up.
bool hand_click_on_creature(Turn& t, Thing& thing) {
  // The possess binding is tested first, so it wins when both bindings are held.
  if (t.p.binding27_held && own_thing_is_pickable_by_player(thing, t.player)) {
    t.target(thing);
    set_player_work_state(t.p, 11, 0);
    set_player_instance(t.p, 5, 0);
    return true;
  }
  if (t.p.binding28_held && own_creature_can_be_handled(thing, t.player)) {
    // A creature that is already the controlled one starts nothing new, but the click still counts
    // as handled, so it is not picked up.
    if (t.p.controlled_thing != thing.index) {
      if (t.local) {
        close_all_panel_menus();
        open_menu_by_index(31);
      }
      t.target(thing);
      set_player_work_state(t.p, 12, 0);
      set_player_instance(t.p, 9, 0);
    }
    return true;
  }
  return false;
}

void hand_left_release(Turn& t) {
  if (t.p.drag_state == 0) t.p.drag_state = t.p.pointer_target_kind;
  if (!t.p.pressed_flag) return;
  Thing* under = t.pointer_thing();
  // The thing in the hand may itself be found under the pointer, and a click must not act on it.
  const bool other_than_held = under != nullptr && under != first_held(t);
  // The creature bindings get the first say; otherwise the release acts only if the pointer is
  // still over the kind the drag started on.
  if (!(other_than_held && hand_click_on_creature(t, *under)) && t.p.pointer_target_kind == t.p.drag_state) {
    if (t.p.drag_state == 1 && t.cell_ok()) {
      if (t.p.flags & kPlayerUntagMode) untag_slab_with_sound(t.cx, t.cy, t.player);
      else if (t.dungeon.imp_task_length <= kImpTaskSlots - kClickFreeTaskSlots) tag_slab_for_digging(t.cx, t.cy, t.player);
      else t.announce(101);
    } else if (t.p.drag_state == 3 && under != nullptr) {
      process_hand_pick_up(t.player, under->index);
    }
  }
  // Resetting all three here lets the next press start without leftovers from this drag.
  t.p.pressed_flag = 0;
  t.p.drag_state = 0;
  t.p.flags2 = static_cast<uint8_t>(t.p.flags2 & ~kPlayerDragFromThing);
}

void hand_right_release(Turn& t) {
  // An empty hand slaps, and only over a target of kind 3; a full one tries to drop. A refused
  // drop leaves the pressed flag set.
  if (t.dungeon.hand_count == 0) {
    if (t.p.pointer_target_kind == 3) cast_slap_at(t.player, t.cx, t.cy);
    t.p.pressed_flag = 0;
  } else if (drop_thing_from_hand(t.player, t.cx, t.cy, 1)) {
    t.p.pressed_flag = 0;
  }
}

// The order matters: the target kind is decoded first, hovering finds the pointer thing, and
// press, held and release then use both. The release bits are tested last because the held steps
// may clear them.
void step_hand(Turn& t) {
  if (!t.bit(kLeftButtonBits)) t.p.drag_state = 0;
  // The kind travels in bits 1 to 4 of the flag byte; a byte of 6 gives kind 3.
  t.p.pointer_target_kind = static_cast<uint8_t>((t.packet.flag_byte >> 1) & 0x0F);
  t.p.flags2 = static_cast<uint8_t>(t.p.flags2 & ~kPlayerDigHighlight);
  hand_hover(t);
  if (t.valid && t.local && !t.bit(kControlOverGui) && t.p.pointer_target_kind == 1)
    cursor_test_dig(t.player, t.cx, t.cy, t.p.hand_active);
  if (t.bit(kControlLeftDown)) hand_left_press(t);
  if (t.bit(kControlRightDown)) {
    t.p.pressed_x = static_cast<uint16_t>(t.cx);
    t.p.pressed_y = static_cast<uint16_t>(t.cy);
    t.p.pressed_flag = 1;
  }
  if (t.bit(kControlLeftHeld)) hand_left_held(t);
  // As with the left button, a right button that is still held puts off its release.
  if (t.bit(kControlRightHeld) && t.p.pressed_flag) t.clear(kControlRightReleased);
  if (t.bit(kControlLeftReleased)) hand_left_release(t);
  if (t.bit(kControlRightReleased) && t.p.pressed_flag) hand_right_release(t);
}

// ---- building, placing and selling ----

void step_build_room(Turn& t) {
  if (!t.valid) return;
  // Runs on each turn with a valid pointer, not only on a click, because it also drives the
  // cursor; the click then uses its answer.
  const int allowed = cursor_test_build_room(t.player, t.cx, t.cy, t.p.hand_active);
  if (!t.bit(kControlLeftDown) || !t.cell_ok()) return;
  // The press is used up before the checks below, so a refused or unpaid attempt counts as handled
  // too.
  t.clear(kControlLeftDown);
  if (!allowed) {
    t.sample(119);
    return;
  }
  const int kind = t.p.room_kind;
  // The room kind is clamped to the configuration rows before it is used as an index.
  const int32_t cost = room_config_value(game.game_config, std::clamp(kind, 0, kRoomConfigRows - 1), 1);
  if (room_record_for_slab(t.player, kind, t.cx, t.cy) && take_money_from_dungeon(t.player, cost, 1) < 0) {
    t.announce(87);
    return;
  }
  const Coord3d centre = slab_centre_of_cell(t.cx, t.cy, 384);
  // The centre is in map units and the call wants cells, hence the shift by 8. The counter, timer,
  // sound and price follow only when a room slab was really placed.
  if (place_room_slab(t.player, kind, centre.x >> 8, centre.y >> 8) == nullptr) return;
  if (kind == kRoomBridge) t.dungeon.bridges_built += 1;
  t.dungeon.placed_timer = kPlacedTimer;
  t.sample(77);
  show_price(t, centre, cost);
}

void step_place_trap(Turn& t) {
  if (!t.valid) return;
  const Coord3d at = slab_centre_of_cell(t.cx, t.cy, 0);
  const int allowed = cursor_test_place_trap(t.player, t.cx, t.cy);
  const int model = t.p.trap_model;
  // The model range is tested before trap_crates is indexed with it. Without a crate of this model
  // the press is left in the packet and nothing happens.
  if (!t.bit(kControlLeftDown) || !t.cell_ok() || model < 1 || model > 6 || t.dungeon.trap_crates[model] == 0) return;
  t.clear(kControlLeftDown);
  if (!allowed) {
    t.sample(119);
    return;
  }
  // The argument is the slab's index, counted row by row; the slab's objects of that kind go
  // before the trap is created.
  delete_slab_objects_of_kind(uint32_t(map_to_slab[t.cy]) * kSlabsPerSide + map_to_slab[t.cx]);
  Thing* trap = create_trap(at, model, t.player);
  if (trap == nullptr) return;
  // The trap is created at height 0 and then set on its proper height, which can be worked out
  // only once the thing exists.
  trap->pos.z = static_cast<uint16_t>(get_thing_height_at(*trap, trap->pos));
  // The trap counts as placed only when a crate was actually taken for it.
  if (remove_crate_from_dungeon(t.player, kThingTrap, model)) t.dungeon.traps_placed += 1;
  t.dungeon.placed_timer = kPlacedTimer;
  t.sample(117);
}

void step_place_door(Turn& t) {
  if (!t.valid) return;
  const int allowed = cursor_test_place_door(t.player, t.cx, t.cy);
  if (!t.bit(kControlLeftDown) || !t.cell_ok()) return;
  t.clear(kControlLeftDown);
  delete_slab_objects_of_kind(uint32_t(map_to_slab[t.cy]) * kSlabsPerSide + map_to_slab[t.cx]);
  // The cursor's verdict is handed on to place_door rather than decided here, unlike for rooms and
  // traps.
  place_door(t.cx, t.cy, t.player, t.p.door_model, allowed);
}

void sell_room(Turn& t, const SlabMap& slab) {
  const Room* room = slab.room != 0 ? room_get(slab.room) : nullptr;
  // A room flag on the cell is not enough; the slab has to point to a room record that is in use.
  if (room == nullptr || !(room->flags & kRoomInUse)) {
    report_error(kModule, __LINE__, "No room here to delete");
    return;
  }
  // Read before the slab is deleted, since that call can change the room. Half the configured
  // value is paid back, rounded down: 75 gives 37.
  const int32_t price = room_config_value(game.game_config, std::clamp<int>(room->kind, 0, kRoomConfigRows - 1), 1) / 2;
  // Neutral rooms have no dungeon whose losses could be counted.
  if (room->owner != kNeutralPlayer)
    if (Dungeon* owner = dungeon_get(room->owner)) owner->lost_room_slabs += 1;
  delete_room_slab(map_to_slab[t.cx], map_to_slab[t.cy], 0);
  t.dungeon.placed_timer = kPlacedTimer;
  t.sample(115);
  show_price(t, slab_centre_of_cell(t.cx, t.cy, 384), price);
  refund(t, price);
}

void sell_traps(Turn& t) {
  const int sx = map_to_slab[t.cx], sy = map_to_slab[t.cy];
  // Walks the 3 by 3 cells of the slab, so a trap is found wherever on the slab the pointer is.
  for (int y = sy * 3; y < sy * 3 + 3; ++y)
    for (int x = sx * 3; x < sx * 3 + 3; ++x)
      walk_cell_things(x, y, [&t](Thing& trap) {
        if (trap.thing_class != kThingTrap || trap.model < 1 || trap.model > 6) return false;
        // A trap with no shots left that lacks the show-empty bit also takes a crate of its box
        // model from the workshop.
        if (trap_shots(trap) == 0 && !(thing_data_u8(trap, kTrapDisplayByte) & kTrapShowEmpty))
          take_crate_from_workshop(t.player, trap_box_model[trap.model]);
        const int32_t price = game.settings.traps[trap.model].values[4];
        if (price != 0) {
          show_price(t, trap.pos, price);
          refund(t, price);
        }
        // Comes last, because the price display still needs the trap's position and the lookup its
        // model.
        destroy_trap(trap);
        return false;
      });
  t.sample(115);
  t.dungeon.placed_timer = kPlacedTimer;
}

void step_sell(Turn& t) {
  if (!t.valid || !t.bit(kControlLeftDown) || !t.cell_ok()) return;
  const SlabMap& slab = slab_at_cell(uint32_t(t.cx), uint32_t(t.cy));
  // Only the player's own slabs can be sold; elsewhere the press stays unused.
  if (slab_owner(slab) != t.player) return;
  t.clear(kControlLeftDown);
  const bool room_cell = (map_element_at(uint32_t(t.cx), uint32_t(t.cy)).flags & kCellRoom) != 0;
  // Slab kinds 14 and 26 are never sold as rooms, even with the room flag set; they fall through
  // to the door and trap cases.
  if (room_cell && slab.slab != 14 && slab.slab != 26) {
    sell_room(t, slab);
  } else if (Thing* door = find_door_on_slab(t.cx, t.cy)) {
    t.dungeon.placed_timer = kPlacedTimer;
    t.sample(115);
    // The model is copied and the price worked out before destroy_door, after which the door must
    // not be read. A model outside 0 to 4 sells for 0.
    const int model = door->model;
    const int32_t price = model >= 0 && model < 5 ? game.settings.doors[model].values[4] : 0;
    destroy_door(*door);
    show_price(t, slab_centre_of_cell(t.cx, t.cy, 384), price);
    refund(t, price);
  } else {
    sell_traps(t);
  }
}

// ---- powers and the query ----

using PositionCast = int (*)(int player, int x, int y, int level);
using ThingCast = int (*)(int player, Thing& creature, int x, int y, int level);

int call_to_arms_unforced(int player, int x, int y, int level) { return cast_call_to_arms(player, x, y, level, 0); }
// Fits cast_imp, which has no level, to the PositionCast signature so that cast_at_release can
// call it.
int imp_at(int player, int x, int y, int) { return cast_imp(player, x, y); }

// The cast happens on the release, not the press, so that the time the button was held sets the
// level. The cast's result is not used, so the release is spent even if the cast fails.
void cast_at_release(Turn& t, PositionCast cast) {
  if (t.bit(kControlLeftReleased) && t.valid) {
    t.clear(kControlLeftReleased);
    cast(t.player, t.cx, t.cy, t.level());
  }
}

void cast_on_thing(Turn& t, CreatureFilter filter, ThingCast cast) {
  // The search runs on turns without a click as well, which keeps the pointer thing up to date for
  // hovering. A release with no target leaves its bit set.
  t.set_pointer_thing(find_nearest_thing_filtered(t.packet.pointer_x, t.packet.pointer_y, filter, t.player));
  Thing* target = t.pointer_thing();
  if (t.bit(kControlLeftReleased) && target != nullptr) {
    t.clear(kControlLeftReleased);
    cast(t.player, *target, t.cx, t.cy, t.level());
  }
}

void step_possess(Turn& t) {
  t.set_pointer_thing(find_nearest_player_thing(t.player, t.packet.pointer_x, t.packet.pointer_y));
  if (t.bit(kControlLeftReleased) && t.pointer_thing() != nullptr) {
    t.clear(kControlLeftReleased);
    t.target(*t.pointer_thing());
    set_player_instance(t.p, 5, 0);
  }
  // Right click goes back to the earlier tool, but not while instance 5, which a possession
  // starts, is under way.
  if (t.bit(kControlRightReleased) && t.p.player_instance != 5) {
    t.clear(kControlRightReleased);
    set_player_work_state(t.p, t.p.previous_work_state, 0);
  }
}

void query_choose(Turn& t) {
  t.set_pointer_thing(find_nearest_thing_filtered(t.packet.pointer_x, t.packet.pointer_y, creature_query_filter, t.player));
  // Clicking the creature already being controlled does nothing, so its query is not started over.
  if (!t.bit(kControlLeftReleased) || t.pointer_thing() == nullptr || t.p.pointer_thing == t.p.controlled_thing) return;
  t.clear(kControlLeftReleased);
  if (t.local) {
    close_all_panel_menus();
    set_panel_tab(31);
    open_menu_by_index(31);
  }
  t.target(*t.pointer_thing());
  set_player_instance(t.p, 9, 0);
}

void step_query(Turn& t) { query_choose(t); }

void step_query_open(Turn& t) {
  query_choose(t);
  // Falls back to null for index 0; the dead test below then stays false instead of reading a
  // missing thing.
  const Thing* queried = t.p.controlled_thing != 0 ? thing_get(t.p.controlled_thing) : nullptr;
  const bool dead = queried != nullptr && queried->health < 0;
  // The query ends on a right click or when the creature's health drops below 0. Only the right
  // click restores the main panel here, while instance 10 starts in both cases.
  if (t.bit(kControlRightReleased) || dead) {
    // The query panel took the side panel's place; the main panel comes back, on the
    // creature tab the query selected.
    if (t.bit(kControlRightReleased) && t.local) {
      close_menu_by_type(31);
      open_main_panel();
    }
    t.clear(kControlRightReleased);
    set_player_instance(t.p, 10, 0);
  }
}

void step_call_to_arms(Turn& t) { cast_at_release(t, call_to_arms_unforced); }
void step_cave_in(Turn& t) { cast_at_release(t, cast_cave_in); }
void step_sight(Turn& t) { cast_at_release(t, cast_sight); }
void step_lightning(Turn& t) { cast_at_release(t, cast_lightning); }
void step_imp(Turn& t) { cast_at_release(t, imp_at); }
void step_destroy_walls(Turn& t) { cast_at_release(t, cast_destroy_walls); }
void step_speed(Turn& t) { cast_on_thing(t, creature_query_filter, cast_speed_on_creature); }
void step_protect(Turn& t) { cast_on_thing(t, creature_query_filter, cast_protect_on_creature); }
void step_conceal(Turn& t) { cast_on_thing(t, creature_query_filter, cast_conceal_on_creature); }
void step_heal(Turn& t) { cast_on_thing(t, creature_query_filter, cast_heal_on_creature); }
void step_disease(Turn& t) { cast_on_thing(t, disease_target_filter, cast_disease_on_creature); }
void step_chicken(Turn& t) { cast_on_thing(t, chicken_target_filter, cast_chicken_on_creature); }

using Step = void (*)(Turn&);
struct WorkStateRow {
  uint8_t work_state;
  Step step;
  bool release_ends_press;  // a left release ends the pressed flag
};
// A work state without a row here has no step, and run_step does nothing for it.
constexpr WorkStateRow kWorkStates[] = {
    {1, step_hand, false},           {2, step_build_room, true},   {6, step_call_to_arms, false},
    {7, step_cave_in, false},        {8, step_sight, false},       {11, step_possess, false},
    {12, step_query, false},         {15, step_query_open, false}, {16, step_place_trap, true},
    {17, step_lightning, false},     {18, step_place_door, true},  {19, step_speed, false},
    {20, step_protect, false},       {21, step_conceal, false},    {22, step_heal, false},
    {23, step_sell, true},           {24, step_imp, false},        {25, step_destroy_walls, false},
    {26, step_disease, false},       {27, step_chicken, false},
};

void run_step(Turn& t) {
  for (const WorkStateRow& row : kWorkStates) {
    if (row.work_state != t.p.work_state) continue;
    // Read before the step runs, because a step may clear the release bit.
    const bool released = t.bit(kControlLeftReleased);
    row.step(t);
    if (row.release_ends_press && released) t.p.pressed_flag = 0;
    return;
  }
}

// The work states in which holding a button marks the player's creatures near the pointer.
bool marks_creatures(int work_state) {
  switch (work_state) {
    case 1: case 9: case 10: case 11: case 12: case 13: case 15: case 19: case 20: case 21: case 22: case 27:
      return true;
    default: return false;
  }
}

}  // namespace

// Four turns of charge make a level: 0 to 3 is level 0, 4 to 7 is level 1, and from 32 on it stays
// at 8.
int power_level_of_charge(int32_t charge) { return std::clamp(charge / 4, 0, 8); }

// Runs a player's turn: build the view from the packet, update the charges, run the tool's step,
// then fill in the pointer thing and mark creatures. Pointer positions are in units of 256 per
// cell, so 2688 becomes cell 10. A player without a packet or dungeon is skipped.
void process_player_work_state(int player) {
  Player* p = player_get(player);
  Packet* packet = p != nullptr ? player_packet(*p) : nullptr;
  Dungeon* dungeon = dungeon_get(player);
  if (packet == nullptr || dungeon == nullptr) return;
  Turn t{player, *p, *packet, *dungeon, (packet->control_bits & kControlMapPosition) != 0,
         packet->pointer_x >> 8, packet->pointer_y >> 8, player == local_player_number};
  // Over the panel nothing on the map is under the pointer: last turn's thing goes too.
  p->pointer_thing = 0;
  p->hand_active = 1;
  // Over the panel the charges are neither raised nor reset, and no tool runs.
  if (t.bit(kControlOverGui)) return;
  update_charges(t);
  run_step(t);
  // A fallback for when the step found nothing; it must come after run_step, or the tool's own
  // choice would be replaced.
  if (p->pointer_thing == 0 && t.valid)
    t.set_pointer_thing(find_nearest_object_model(packet->pointer_x, packet->pointer_y, player));
  // Dragging kinds 1 and 2 marks no creatures, since the held button then means digging or a door.
  if (t.bit(kControlLeftHeld | kControlRightHeld) && marks_creatures(p->work_state) &&
      (p->drag_state == 0 || p->drag_state == 3))
    mark_player_creatures_around(player, t.cx, t.cy);
}
