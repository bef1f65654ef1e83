// Building, selling, splitting and capturing rooms.
#include "core/local_player.h"
#include "core/game_rules.h"
#include "core/map_coords.h"
#include "rooms/room_building.h"

#include <algorithm>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/creature_states.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/selection_and_discovery.h"
#include "core/STRUCTS.h"
#include "core/game_config.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "gui/minimap.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"
#include "rooms/ROOM.h"
#include "rooms/hatchery.h"
#include "rooms/lairs.h"
#include "rooms/room_storage.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "rooms/workshop.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"

namespace {

// Changes which slabs make up a room and who owns it, keeping slab lists, room records, dungeon
// counts and the things standing there in step. A slab that leaves a room is emptied first, by the
// room's kind; the slabs left over are then added afresh one by one, so that they fall into as
// many rooms as they now form. A claim wears down the room's health and then hands over record,
// contents and colours in that order. Records are freed last, since the earlier steps still read
// kind, owner and creatures from them.
constexpr const char* kModule = "ROOM";
constexpr int kRoomFlagModel = 25;
// The parent value of an object bound to no slab; hand_over_object sends such objects to
// hand_over_unbound.
constexpr uint16_t kNoSlab = 0xFFFF;
constexpr int kSacrificeStates[] = {kStateSinkInTemplePool, kStateBeingSacrificed};
constexpr int kRefundElement = 41;
constexpr int kClaimSample = 116;

uint32_t slab_number(int sx, int sy) { return static_cast<uint32_t>(sy * kSlabsPerSide + sx); }

template <typename Fn>
void for_each_slab_cell(int sx, int sy, Fn fn) {
  for (int c = 0; c < 9; ++c) fn(sx * 3 + c % 3, sy * 3 + c / 3);
}

bool is_floor_cell(int cx, int cy) { return get_floor_height(cell_centre(cx, cy)) == 256; }

bool is_lair_totem(const Thing& t) {
  return t.thing_class == kThingObject && ((t.model >= 57 && t.model <= 85) || t.model == 125 || t.model == 126);
}

// ---- what stands on a slab that leaves its room ----

void remove_totem_lair(Thing& totem, Room& room) {
  // The link is checked both ways: the totem's data names a creature, and that creature's
  // lair_totem must name the totem back. If either fails, it is reported and the lair is left
  // alone.
  Thing* creature = thing_get(thing_data_u16(totem, 0));
  Person* person = creature ? person_of(*creature) : nullptr;
  if (!person) {
    report_error(kModule, __LINE__, "This lair has no owner!!!");
  } else if (person->lair_totem != totem.index) {
    report_error(kModule, __LINE__, "Lair thinks it belongs to a creature, but the creature disagrees.");
  } else {
    lair_remove_creature(*creature, &room);
  }
}

// Moves a stored item elsewhere in its room or to another room of the kind; false
// when there is no place for it.
bool move_stored_item(Thing& item, Room& room, uint32_t slab) {
  Coord3d pos{};
  Room* target = nullptr;
  // The slab being given up is ruled out as a place in the item's own room; only when that search
  // fails is another room of the kind tried.
  if (find_random_point_in_room_avoiding_slab(item, room, &pos, slab)) {
    target = &room;
  } else if (find_point_in_another_room_of_kind(item, room, &pos)) {
    target = room_at_coord(pos);
  } else {
    return false;
  }
  move_thing_in_map(item, pos);
  if (target && target != &room) {
    // Reached only when the item went to a different room, whose stored contents have changed; a
    // kind may lack either function.
    const RoomKind& row = room_kind_row(target->kind);
    if (row.storage_fn) row.storage_fn(*target);
    if (row.worker_fn) row.worker_fn(*target);
  }
  create_effect(pos, 56, static_cast<uint16_t>(room.owner));
  return true;
}

void clear_cell_creatures(Room& room, int cx, int cy) {
  for_each_thing_on_cell(cx, cy, [&](Thing& t) {
    if (t.thing_class != kThingCreature) return true;
    // This test comes before the owner test, so a creature in one of these states is killed
    // whoever owns it. Of the others, only the room owner's creatures have their state reset.
    for (int state : kSacrificeStates) {
      if (t.state == state) {
        kill_creature(t, nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
        return true;
      }
    }
    if (t.owner == room.owner) initialise_creature_state(t);
    return true;
  });
}

void clear_cell_objects(Room& room, uint32_t slab, int cx, int cy) {
  for_each_thing_on_cell(cx, cy, [&](Thing& t) {
    if (t.thing_class != kThingObject) return true;
    switch (room.kind) {
      case kRoomTreasure:
        if (thing_is_gold_hoard(t) && is_floor_cell(cx, cy)) {
          // The amount is read before the hoard is emptied, because the pile is made afterwards
          // from this copy. A hoard of 0 is deleted and leaves no pile.
          const int32_t gold = thing_gold(t);
          const Coord3d pos = cell_centre(cx, cy);
          if (remove_gold_from_hoard(t, room, gold) < gold || gold == 0) delete_thing(t);
          if (gold > 0) add_gold_to_pile_at(gold, pos);
        }
        break;
      case kRoomResearch:
        if (thing_is_stored_spellbook(t) && !move_stored_item(t, room, slab)) {
          // The power is looked up from the book's model, so this has to come before the book is
          // deleted. It is reached only when no room of the kind could take the book.
          if (!is_neutral_number(room.owner)) player_remove_spell(object_class_entry(object_power_kind, t.model), room.owner);
          delete_thing(t);
        }
        break;
      case kRoomWorkshop:
        if (thing_is_stored_crate(t) && !move_stored_item(t, room, slab)) {
          remove_crate_from_dungeon(room.owner, object_class_entry(object_box_class, t.model), object_class_entry(object_workshop_kind, t.model));
          delete_thing(t);
        }
        break;
      case kRoomHatchery:
        if (t.model == 9 || t.model == 10 || (t.model >= 40 && t.model <= 42)) delete_thing(t);
        break;
      case kRoomLair:
        if (is_lair_totem(t)) remove_totem_lair(t, room);
        break;
      default: break;
    }
    return true;
  });
}

// The refund is shown for every owner; only a player's dungeon has totals to take it.
void refund_half_cost(int owner, int kind, int sx, int sy) {
  // Whole numbers only: a cost of 125 refunds 62.
  const int32_t amount = room_config_value(game.game_config, kind, 1) / 2;
  // A slab is 768 units wide and a cell 256, so this is the middle of the slab's first cell: slab
  // 2 gives 1664, the middle of cell 6. The last slab, 84, gives 64640, which still fits 16 bits.
  const Coord3d pos{static_cast<uint16_t>(sx * 768 + 128), static_cast<uint16_t>(sy * 768 + 128), 384};
  if (Thing* element = create_effect_element(pos, kRefundElement, owner)) set_thing_data_u32(*element, 0, static_cast<uint32_t>(amount));
  if (Dungeon* dungeon = is_neutral_number(owner) ? nullptr : dungeon_get(owner)) {
    dungeon->total_gold += amount;
    dungeon->reserve_gold += amount;
  }
}

// ---- capture ----

void link_to_new_owner(Room& room, int owner) {
  // The owner is written first because link_room_to_owner is given nothing but the room. Health
  // starts again in full for the new owner: 9 slabs at 10 each would give 90.
  room.owner = static_cast<int8_t>(owner);
  room.health = static_cast<uint16_t>(room.slab_count * game_rules::room_health_per_slab());
  link_room_to_owner(room);
}

void recolour_room(Room& room, int new_owner) {
  // No owner is handed to the recolouring, only the cell, so the slabs must already carry the new
  // owner; take_over sees to that by calling change_room_contents_owner first.
  for_each_room_slab(room, [&](uint32_t slab) {
    for_each_slab_cell(slab_number_x(slab), slab_number_y(slab), [](int cx, int cy) {
      const uint32_t column = map_column_index(map_element_at(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)));
      // The column number is passed negated: column 40 goes in as -40.
      recolour_column_for_owner(static_cast<int16_t>(-static_cast<int32_t>(column)), cx, cy);
    });
    return true;
  });
  // A second walk, so that walls are looked at once the whole room has been recoloured.
  for_each_room_slab(room, [&](uint32_t slab) {
    claim_neighbour_walls(new_owner, slab_number_x(slab), slab_number_y(slab));
    return true;
  });
}

void announce_capture(const Room& room, int old_owner) {
  // Must run after the takeover, as room.owner is read as the new owner. For an entrance both the
  // loser (38) and the taker (37) hear a message; for other kinds only the taker does, 18 when the
  // room was neutral and 17 when it was another player's.
  const int local = local_player_number;
  int message = 0;
  if (room.kind == kRoomEntrance)
    message = old_owner == local ? 38 : room.owner == local ? 37 : 0;
  else if (room.owner == local)
    message = is_neutral_number(old_owner) ? 18 : 17;
  if (message) play_announcer_message(message, 0, 1);
}

void take_over(Room& room, Thing& claimer, int old_owner) {
  // From here the record names the new owner while the slabs still name the old one.
  // change_room_contents_owner depends on that gap to find the old owner, and recolour_room on the
  // slabs having been changed by it. The measures come last, when the contents have settled.
  link_to_new_owner(room, claimer.owner);
  change_room_contents_owner(room, claimer.owner);
  recolour_room(room, claimer.owner);
  create_event(room.centre_x * 256 + 128, room.centre_y * 256 + 128, 15, claimer.owner, room.kind);
  update_room_efficiency(room);
  update_room_capacity(room, 0);
  (void)old_owner;
}

// ---- ownership of what stands in a room ----

uint16_t guard_flag_model(int owner) {
  // Indexed by owner: 0 to 3 give 115 to 118 and 5 gives 119. Owner 4, like a number outside the
  // table, gives 0, and then no flag is made.
  static constexpr uint16_t kModels[6] = {115, 116, 117, 118, 0, 119};
  return owner >= 0 && owner < 6 ? kModels[owner] : 0;
}

void hand_over_unbound(Room& room, Thing& t, int old_owner, int new_owner) {
  // What counts in a dungeon's books moves with the thing: a book's power, a crate and a hoard's
  // gold are taken from the old owner and given to the new one, with the neutral owner passed over
  // where the code tests for it.
  if (room.kind == kRoomResearch && object_is_spellbook(t)) {
    t.owner = static_cast<int8_t>(new_owner);
    if (!is_neutral_number(old_owner)) player_remove_spell(object_class_entry(object_power_kind, t.model), old_owner);
    if (!is_neutral_number(new_owner)) player_add_spell(object_class_entry(object_power_kind, t.model), new_owner);
  } else if (room.kind == kRoomWorkshop && object_is_workshop_box(t)) {
    t.owner = static_cast<int8_t>(new_owner);
    remove_crate_from_dungeon(old_owner, object_class_entry(object_box_class, t.model), object_class_entry(object_workshop_kind, t.model));
    add_crate_to_dungeon(new_owner, object_class_entry(object_box_class, t.model), object_class_entry(object_workshop_kind, t.model));
  } else if (room.kind == kRoomTreasure && thing_is_gold_hoard(t)) {
    dungeon_add_total_gold(new_owner, thing_gold(t));
    if (!is_neutral_number(old_owner)) dungeon_add_total_gold(old_owner, -thing_gold(t));
    t.owner = static_cast<int8_t>(new_owner);
  } else if (room.kind == kRoomLair && is_lair_totem(t)) {
    // A lair is not handed over: the creature that slept here loses it.
    remove_totem_lair(t, room);
  } else {
    // Rule 2 removes the object, with model 10 going through food_thing_remove; the other rules up
    // to 3 change its owner; higher ones leave it as it is.
    const int category = object_model_slab_change_rule(t.model);
    if (category == 2) {
      if (t.model == 10) food_thing_remove(t);
      else delete_thing(t);
    } else if (category <= 3) {
      t.owner = static_cast<int8_t>(new_owner);
    }
  }
}

void hand_over_object(Room& room, uint32_t slab, Thing& t, int old_owner, int new_owner) {
  if (room.kind == kRoomGuardPost && t.model >= 115 && t.model <= 119) {
    // Each owner has its own flag model, so the flag is replaced rather than given a new owner.
    // The position is copied out because the old flag must not be read once it is deleted.
    const Coord3d pos = t.pos;
    delete_thing(t);
    if (const uint16_t model = guard_flag_model(new_owner)) create_object(pos, model, static_cast<uint16_t>(new_owner), static_cast<int32_t>(slab));
  } else if (t.parent == slab) {
    // An object bound to this very slab just changes owner. One whose parent names some other slab
    // matches neither branch and is left alone.
    t.owner = static_cast<int8_t>(new_owner);
  } else if (t.parent == kNoSlab) {
    hand_over_unbound(room, t, old_owner, new_owner);
  }
}

// Walls do not count as land here, only claimed, room and animating slabs. Otherwise a row of
// walls would hold on to one another in claim_neighbour_walls with no land behind them.
bool is_land_of(int owner, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return false;
  const SlabMap& s = slab_at(sx, sy);
  const uint8_t category = slab_kind_attributes(s.slab).category;
  return slab_owner(s) == owner &&
         (category == kSlabCategoryClaimed || category == kSlabCategoryRoom || category == kSlabCategoryAnimating);
}

// The four slabs that share a side; diagonal ones are not neighbours here.
constexpr int kSide[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

}  // namespace

// ---- the room flag ----

void place_room_flag(Room& room) {
  // These four kinds carry no flag, and a room without slabs has nowhere to put one.
  if (room.kind == kRoomEntrance || room.kind == kRoomHeart || room.kind == kRoomBridge ||
      room.kind == kRoomGuardPost || room.first_slab == 0)
    return;
  // The flag stands on the middle cell of the first slab: slab column 10 gives cell 31, and
  // position 31 * 256 + 128 = 8064.
  const int cx = slab_number_x(room.first_slab) * 3 + 1;
  const int cy = slab_number_y(room.first_slab) * 3 + 1;
  Thing* flag = find_thing_on_cell(kThingObject, kRoomFlagModel, static_cast<uint16_t>(cx), static_cast<uint16_t>(cy));
  if (!flag) {
    const Coord3d pos{static_cast<uint16_t>(cx * 256 + 128), static_cast<uint16_t>(cy * 256 + 128), 512};
    flag = create_object(pos, kRoomFlagModel, static_cast<uint16_t>(room.owner), -1);
  }
  if (!flag) {
    report_error(kModule, __LINE__, "Cannot create room_flag");
    return;
  }
  // Written for a flag found standing as well as for a new one, so calling this again makes the
  // flag name the current room without adding a second.
  set_thing_data_u16(*flag, 0, room.index);
}

void delete_room_flag_at(uint32_t slab) {
  // Slab 0 stands for "none" in the slab lists, so an empty room's first_slab can be passed in and
  // does nothing.
  if (slab == 0 || slab >= kSlabCount) return;
  const int cx = slab_number_x(slab) * 3 + 1;
  const int cy = slab_number_y(slab) * 3 + 1;
  if (Thing* flag = find_thing_on_cell(kThingObject, kRoomFlagModel, static_cast<uint16_t>(cx), static_cast<uint16_t>(cy)))
    delete_thing(*flag);
}

void recompute_room(Room& room) {
  // The centre is not worked out here; rebuild_rest does that separately beforehand.
  update_room_efficiency(room);
  update_room_capacity(room, 0);
}

void move_room_creatures(Room& from, Room& to) {
  for_each_room_creature(from, [&](Thing& creature) {
    // The creature leaves the one room's list before it joins the other's.
    remove_creature_from_given_room(creature, from);
    add_creature_to_room(creature, to);
    return true;
  });
  if (from.kind != kRoomEntrance && from.kind != kRoomHeart) delete_room_flag_at(from.first_slab);
}

// ---- building and selling ----

namespace {
// The rooms beside a new room slab, each measured once; the slab's own room is measured
// whole after them.
void update_other_rooms_around_slab(const Room& built, int sx, int sy) {
  // Five places are enough: the built room and at most one for each of the four sides. A room that
  // touches on two sides is found in the list the second time and skipped.
  uint16_t done[5] = {built.index};
  int count = 1;
  for (const auto& d : kSide) {
    if (!slab_on_map(sx + d[0], sy + d[1])) continue;
    const SlabMap& n = slab_at(sx + d[0], sy + d[1]);
    if (slab_kind_attributes(n.slab).category != kSlabCategoryRoom) continue;
    const uint16_t index = n.room;
    Room* r = room_get(index);
    if (r == nullptr || std::find(done, done + count, index) != done + count) continue;
    done[count++] = index;
    update_room_efficiency(*r);
    update_room_capacity(*r, 1);
  }
}

bool room_record_available(int player, int kind, int sx, int sy) {
  // There are three ways to have a record: one is free, the slab's present room has only this slab
  // and so frees its own, or a room of the same player and kind beside it can take the slab in.
  if (free_room_index() != 0) return true;
  const Room* own = room_of_slab(slab_number(sx, sy));
  if (own && own->slab_count == 1) return true;
  for (const auto& d : kSide) {
    if (!slab_on_map(sx + d[0], sy + d[1])) continue;
    const Room* r = room_get(slab_at(sx + d[0], sy + d[1]).room);
    // The slab's present room does not count as such a neighbour, because delete_room_slab frees
    // its record and moves its other slabs into new rooms.
    if (r && r != own && r->owner == player && r->kind == kind) return true;
  }
  return false;
}
}  // namespace

bool room_record_for_slab(int player, int kind, int x, int y) {
  // x and y are cells, not slabs: cell 31 lies on slab 10. Nothing is changed, so a caller can ask
  // before it commits to place_room_slab.
  return slab_on_map(x / 3, y / 3) && room_record_available(player, kind, x / 3, y / 3);
}

Room* place_room_slab(int player, int kind, int x, int y) {
  const int sx = x / 3;
  const int sy = y / 3;
  if (!slab_on_map(sx, sy) || kind <= 0 || kind >= kRoomKinds) return nullptr;
  // Asked before anything is touched: once the old room has given up the slab, a refusal would
  // come too late to bring it back.
  if (!room_record_available(player, kind, sx, sy)) return nullptr;
  game.level_values.routes_changed = 1;
  const uint32_t s = slab_number(sx, sy);
  if (room_of_slab(s) == nullptr) {
    if (!is_neutral_number(player)) {
      subtract_dungeon_area(player, 1);
      add_dungeon_counters(player, 1);
    }
  } else {
    // A slab has one room number and one next_slab link, so it must be out of its old room's list
    // before create_room puts it into another.
    delete_room_slab(sx, sy, 0);
  }
  Room* room = create_room(player, kind, x, y);
  if (!room) return nullptr;
  delete_slab_objects_of_kind(s);
  const int slab_kind = room_kind_row(kind).slab_kind;
  if (kind == kRoomBridge || kind == kRoomGuardPost)
    place_animating_slab_type_on_map(slab_kind, 0, sx * 3, sy * 3, player);
  else
    place_slab_type_on_map(slab_kind, sx * 3, sy * 3, player, 0);
  update_other_rooms_around_slab(*room, sx, sy);
  recompute_room(*room);
  if (Dungeon* dungeon = is_neutral_number(player) ? nullptr : dungeon_get(player)) dungeon->room_slabs_built += 1;
  panmap_update_area(sx * 3, sy * 3, 3, 3);
  return room;
}

void clear_room_slab_contents(int owner, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return;
  SlabMap& slab = slab_at(sx, sy);
  Room* room = room_get(slab.room);
  // The number is wiped before the things are dealt with, so a lookup of this slab meanwhile finds
  // no room. The pointer taken above still gives the kind and owner that the clearing needs.
  slab.room = 0;
  if (!room) return;
  (void)owner;
  for_each_slab_cell(sx, sy, [&](int cx, int cy) {
    clear_cell_creatures(*room, cx, cy);
    clear_cell_objects(*room, slab_number(sx, sy), cx, cy);
  });
}

void restore_slab_floor(const Room& room, int sx, int sy, int owner, int to_dug_path) {
  // Kind 11 is the owner's own floor and the only case that adds to a player's area. A bridge goes
  // back to its liquid whatever to_dug_path says, variant 1 as kind 12 and others as 13; both it
  // and the dug path (10) become neutral.
  int kind = 11;
  if (room.kind == kRoomBridge) {
    const int liquid = slab_floor_variant(slab_at(sx, sy));
    if (liquid != 1 && liquid != 2) report_error(kModule, __LINE__, "Bridge slab without a liquid under it");
    kind = liquid == 1 ? 12 : 13;
    owner = neutral_player();
  } else if (to_dug_path) {
    kind = 10;
    owner = neutral_player();
  } else if (!is_neutral_number(owner)) {
    add_dungeon_area(owner, 1);
  }
  place_slab_type_on_map(kind, sx * 3, sy * 3, owner, 0);
}

void remove_slab_from_room(Room& room, int sx, int sy, int to_dug_path) {
  // For a room that is being broken up as a whole: neither the slab before this one in the list
  // nor slab_count is changed. next_slab is wiped at the end, so a caller walking the list must
  // read it first, as rebuild_rest does.
  const int owner = room.owner;
  if (!is_neutral_number(owner)) subtract_dungeon_counters(owner, 1);
  // The slab still names the dying record so that its contents are cleared by kind.
  slab_at(sx, sy).room = static_cast<uint8_t>(room.index);
  clear_room_slab_contents(owner, sx, sy);
  restore_slab_floor(room, sx, sy, owner, to_dug_path);
  game.slab_map[slab_number(sx, sy)].next_slab = 0;
}

namespace {

void delete_last_slab(Room& room, int sx, int sy, int owner, int to_dug_path) {
  const uint32_t s = slab_number(sx, sy);
  delete_room_flag_at(s);
  restore_slab_floor(room, sx, sy, owner, to_dug_path);
  game.slab_map[s].next_slab = 0;
  delete_room_flag_at(s);
  // The record is freed only now because restore_slab_floor reads the kind from it. The rooms
  // around are updated when this one is gone.
  unlink_and_free_room(room);
  update_rooms_around_slab(sx, sy);
}

void take_slab_out_of_list(Room& room, uint32_t s) {
  // The flag stands on the first slab, so it is taken down and put up again on the next one. If no
  // slab follows, first_slab becomes 0 and place_room_flag does nothing.
  if (room.first_slab == s) {
    delete_room_flag_at(s);
    room.first_slab = game.slab_map[s].next_slab;
    place_room_flag(room);
    return;
  }
  // With the list 200, 201, 286, taking out 201 finds 200 and links it to 286; taking out 286
  // finds 201, which becomes the last slab. 0 means not found, and the list then stays as it was.
  uint32_t prev = 0;
  for_each_room_slab(room, [&](uint32_t slab) {
    if (game.slab_map[slab].next_slab == s) prev = slab;
    return prev == 0;
  });
  if (prev == 0) return;
  game.slab_map[prev].next_slab = game.slab_map[s].next_slab;
  if (room.last_slab == s) room.last_slab = static_cast<uint16_t>(prev);
}

// The parts are recomputed once each when the rebuild is done: recounting a part while
// it is still growing would find its stored books, crates and gold over a capacity it
// is about to outgrow, and delete or drop them.
void rebuild_rest(Room& old, int owner, int to_dug_path) {
  const int kind = old.kind;
  uint32_t h = old.first_slab;
  bool part_of[kRoomSlots] = {};
  // Every slab forgets the old room before the first is added again, so none still names the
  // record that is about to go. The next_slab links are kept, as the loop below follows them.
  for_each_room_slab(old, [](uint32_t slab) { return game.slab_map[slab].room = 0, true; });
  for (int n = 0; h != 0 && h < kSlabCount && n < kMaxSlabWalk; ++n) {
    // Read before the slab is added to a part or removed, since either can rewrite its link. The
    // walk is also bounded by kMaxSlabWalk, so a list that loops still ends.
    const uint32_t next = game.slab_map[h].next_slab;
    const int hx = slab_number_x(h);
    const int hy = slab_number_y(h);
    // In a row of three slabs whose middle one was removed, the two ends share no side and become
    // two parts.
    if (Room* part = add_slab_to_room(owner, kind, hx * 3, hy * 3)) {
      part_of[part->index] = true;
    } else {
      // No part could take the slab, so it is lost as a room slab: its contents are cleared, its
      // floor restored and half its cost given back.
      remove_slab_from_room(old, hx, hy, to_dug_path);
      slab_at(hx, hy).room = 0;
      refund_half_cost(owner, kind, hx, hy);
    }
    h = next;
  }
  // The in-use bit is tested again because a part noted early in the walk need not still exist at
  // its end.
  auto is_part = [&](int r) { return part_of[r] && r != old.index && (game.rooms[r].flags & kRoomInUse); };
  for (int r = 1; r < kRoomSlots; ++r)
    if (is_part(r)) recompute_room_centre(game.rooms[r]);
  for (int r = 1; r < kRoomSlots; ++r)
    if (is_part(r)) recompute_room(game.rooms[r]);
}

}  // namespace

void delete_room_slab(int sx, int sy, int to_dug_path) {
  if (!slab_on_map(sx, sy)) return;
  const uint32_t s = slab_number(sx, sy);
  Room* room = room_of_slab(s);
  if (!room) {
    report_error(kModule, __LINE__, "This is not a room slab");
    return;
  }
  const int owner = room->owner;
  // Counts only the slab named by the caller; slabs lost during the rebuild are taken off in
  // remove_slab_from_room.
  if (!is_neutral_number(owner)) subtract_dungeon_counters(owner, 1);
  clear_room_slab_contents(owner, sx, sy);
  if (room->slab_count <= 1) {
    delete_last_slab(*room, sx, sy, owner, to_dug_path);
    return;
  }
  // The slab's own next_slab is needed to close the gap in the list, so it is wiped only after
  // this.
  take_slab_out_of_list(*room, s);
  restore_slab_floor(*room, sx, sy, owner, to_dug_path);
  game.slab_map[s].next_slab = 0;
  rebuild_rest(*room, owner, to_dug_path);
  // The order matters: creatures are placed by the room they now stand in, so the parts must
  // exist, and they are taken off the old record, so that must not be freed yet.
  reassign_room_creatures(*room);
  unlink_and_free_room(*room);
  game.slab_map[s].next_slab = 0;
}

void reassign_room_creatures(Room& old_room) {
  if (is_neutral_number(old_room.owner)) return;
  // First every worker is marked, then the list of all creatures is walked to deal with the marked
  // ones. This way the room's own list is not being followed while creatures are taken off it.
  for_each_room_creature(old_room, [](Thing& creature) {
    person_of(creature)->work_room = kWorkRoomPending;
    return true;
  });
  const ThingList* creatures = thing_list_get(kListCreatures);
  Thing* t = creatures ? thing_get(static_cast<uint32_t>(creatures->head)) : nullptr;
  for (int n = 0; t && n < kThingSlots; ++n) {
    // Fetched ahead, since resetting or moving the creature may change what it is linked to. The
    // count up to kThingSlots ends the walk even if the list loops.
    Thing* next = thing_get(t->class_next);
    Person* person = person_of(*t);
    if (person && person->work_room == kWorkRoomPending) {
      // A creature standing in one of the new parts goes on working there. Any other loses its
      // room, has the pending mark wiped and starts from a fresh state.
      if (Room* here = room_at_thing_position(*t); here && here != &old_room) {
        remove_creature_from_given_room(*t, old_room);
        add_creature_to_room(*t, *here);
      } else {
        remove_creature_from_given_room(*t, old_room);
        person->work_room = 0;
        initialise_creature_state(*t);
      }
    }
    t = next;
  }
}

// ---- capture ----

void room_claim_step(Room& room, Thing& claimer) {
  // Each call takes one point and stops at 1: a room with health 3 goes to 2, then 1, and the
  // third call claims it.
  if (room.health > 1) {
    room.health = static_cast<uint16_t>(room.health - 1);
    return;
  }
  if (is_neutral_number(room.owner)) {
    claim_neutral_room(room, claimer);
    return;
  }
  // The event goes to the owner about to lose the room, so it must be made before the claim
  // overwrites room.owner.
  create_event_or_update_nearby(room.centre_x * 256 + 128, room.centre_y * 256 + 128, 22, room.owner, 0);
  claim_enemy_room(room, claimer);
}

int claim_neutral_room(Room& room, Thing& claimer) {
  // Gives 0 and changes nothing unless the room is neutral and the claimer is not.
  if (!is_neutral_number(room.owner) || is_neutral_number(claimer.owner)) return 0;
  const int old_owner = room.owner;
  take_over(room, claimer, old_owner);
  thing_play_sample(claimer, kClaimSample, 100, 0, 3, 0, 2, 256);
  announce_capture(room, old_owner);
  return 1;
}

int claim_enemy_room(Room& room, Thing& claimer) {
  const int old_owner = room.owner;
  if (claimer.owner == old_owner || is_neutral_number(claimer.owner)) return 0;
  // The old owner's workers are sent off while the record is still theirs; none are carried over
  // to the new owner.
  for_each_room_creature(room, [&](Thing& creature) {
    initialise_creature_state(creature);
    remove_creature_from_given_room(creature, room);
    return true;
  });
  // Must come before take_over, which writes the new owner into the record that this call has to
  // find under the old one.
  unlink_room_from_owner(room);
  take_over(room, claimer, old_owner);
  announce_capture(room, old_owner);
  return 1;
}

void change_room_contents_owner(Room& room, int new_owner) {
  // take_over has already put the new owner in the record, so the old one is read from the first
  // slab, and before the loop below overwrites it. Only a room without slabs falls back on the
  // record.
  const int old_owner = room.first_slab ? slab_owner(game.slab_map[room.first_slab]) : room.owner;
  if (!is_neutral_number(old_owner)) subtract_dungeon_counters(old_owner, room.slab_count);
  if (!is_neutral_number(new_owner)) add_dungeon_counters(new_owner, room.slab_count);
  for_each_room_slab(room, [&](uint32_t slab) {
    const int sx = slab_number_x(slab);
    const int sy = slab_number_y(slab);
    reveal_slab_for_player(new_owner, sx, sy);
    slab_set_owner(game.slab_map[slab], static_cast<uint32_t>(new_owner));
    for_each_slab_cell(sx, sy, [&](int cx, int cy) {
      for_each_thing_on_cell(cx, cy, [&](Thing& t) {
        if (t.thing_class == kThingObject) hand_over_object(room, slab, t, old_owner, new_owner);
        return true;
      });
    });
    panmap_update_area(sx * 3, sy * 3, 3, 3);
    return true;
  });
}

void claim_neighbour_walls(int player, int sx, int sy) {
  for (const auto& d : kSide) {
    const int wx = sx + d[0];
    const int wy = sy + d[1];
    if (!slab_on_map(wx, wy) || slab_kind_category(wx, wy) != 4) continue;
    SlabMap& wall = slab_at(wx, wy);
    const int owner = slab_owner(wall);
    if (owner == player) continue;
    bool touches = false;
    // A wall stays with its owner while any of its four sides is still that owner's land. A wall
    // between player 0's new room and player 1's claimed floor is therefore left to player 1.
    for (const auto& e : kSide) touches = touches || is_land_of(owner, wx + e[0], wy + e[1]);
    if (touches) continue;
    // The same kind of slab is placed again, only under the new owner.
    place_slab_type_on_map(wall.slab, wx * 3, wy * 3, player, 0);
  }
}
