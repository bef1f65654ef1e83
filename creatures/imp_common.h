#pragma once
// Small helpers the imps' task list, job stack, job choice and carrying states share:
// cells and slabs, revealed bits, bounded walks over class lists and a player's imps,
// and the gold an imp carries.
#include <cstdint>

#include "core/local_player.h"
#include "core/map_coords.h"
#include "creatures/creature_kinds.h"
#include "core/records/creature_stats.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/player.h"
#include "rooms/room_kinds.h"
#include "core/records/room_record.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace imp {

inline constexpr int32_t kNearRange = 768;
inline constexpr uint32_t kTreasuryRetryTurns = 128;

inline uint16_t cell_number(int x, int y) { return uint16_t(((y & 0xFF) << 8) | (x & 0xFF)); }
inline int cell_x(uint16_t cell) { return cell & 0xFF; }
inline int cell_y(uint16_t cell) { return cell >> 8; }
inline uint16_t slab_centre_cell(int sx, int sy) { return cell_number(3 * sx + 1, 3 * sy + 1); }
inline int thing_cell_x(const Thing& t) { return t.pos.x >> 8; }
inline int thing_cell_y(const Thing& t) { return t.pos.y >> 8; }
inline int thing_slab_x(const Thing& t) { return map_to_slab[t.pos.x >> 8]; }
inline int thing_slab_y(const Thing& t) { return map_to_slab[t.pos.y >> 8]; }

inline bool slab_centre_revealed_to(int sx, int sy, int player) {
  return cell_revealed(3 * sx + 1, 3 * sy + 1, player);
}
inline int slab_owner_at(int sx, int sy) { return slab_owner(slab_at(uint32_t(sx), uint32_t(sy))); }
inline int slab_kind_at(int sx, int sy) { return slab_at(uint32_t(sx), uint32_t(sy)).slab; }
inline int owner_of_cell_slab(int x, int y) { return slab_owner(slab_at_cell(uint32_t(x), uint32_t(y))); }

// Allied each way, both Gaolers and neither the neutral player.
inline bool gaolers_allied_each_way(int a, int b) {
  const int heroes = game.player_numbers.hero_player_number;
  if (a >= heroes || b >= heroes || is_neutral(a) || is_neutral(b)) return false;
  const Player* pa = player_get(a);
  const Player* pb = player_get(b);
  return pa && pb && (pa->alliances & (1u << b)) && (pb->alliances & (1u << a));
}

// Claimed floor, or a slab of a room that is not a heart: room floors, and also the
// guard posts and bridges, whose slabs animate.
inline bool floor_or_room_slab(int sx, int sy) {
  const SlabMap& s = slab_at(uint32_t(sx), uint32_t(sy));
  if (s.slab == kSlabClaimed) return true;
  const Room* room = room_get(s.room);
  return room && room->kind != kRoomHeart;
}

// Calls fn(thing) over a class list, reading the next link first; fn returns false to stop.
template <typename Fn>
void for_each_of_class(int list, Fn fn) {
  const ThingList* l = thing_list_get(list);
  Thing* t = l ? thing_get(uint32_t(l->head)) : nullptr;
  for (int n = 0; t && n < kThingSlots; ++n) {
    Thing* next = thing_get(t->class_next);
    if (!fn(*t)) return;
    t = next;
  }
}

// Calls fn(thing) for each thing on a map cell, reading the next link first; fn returns
// false to stop. Cells off the map have none.
template <typename Fn>
void for_each_thing_on_cell_of(int x, int y, Fn fn) {
  if (x < 0 || y < 0 || x > 255 || y > 255) return;
  Thing* t = thing_get(map_first_thing(map_element_at(uint32_t(x), uint32_t(y))));
  for (int n = 0; t && n < kMaxThingsInUse; ++n) {
    Thing* next = thing_get(t->mapwho_next);
    if (!fn(*t)) return;
    t = next;
  }
}

// Calls fn(imp) over the player's digger list; fn returns false to stop.
template <typename Fn>
void for_each_digger(int player, Fn fn) {
  const Dungeon* d = dungeon_get(player);
  Thing* t = d ? thing_get(d->imp_list) : nullptr;
  for (int n = 0; t && n < kPersonSlots; ++n) {
    const Person* p = person_of(*t);
    if (!p || t->thing_class != kThingCreature) return;
    Thing* next = thing_get(p->owner_list_next);
    if (!fn(*t)) return;
    t = next;
  }
}

// The imp's gold, and its kind's limit.
inline int32_t gold_carried(const Thing& t) { return int32_t(thing_data_u32(t, 0)); }
inline void set_gold_carried(Thing& t, int32_t v) { set_thing_data_u32(t, 0, uint32_t(v)); }
inline int32_t gold_limit(const Thing& t) { return creature_stats_of(t.model).gold_hold; }

// The move target's map cell (+46, +48).
inline int move_target_x(const Person& p) { return p.move_target.x >> 8; }
inline int move_target_y(const Person& p) { return p.move_target.y >> 8; }
inline bool on_target_cell(const Thing& t) {
  const Person* p = person_of(t);
  return p && thing_cell_x(t) == move_target_x(*p) && thing_cell_y(t) == move_target_y(*p);
}

// The pending state a moving creature enters on arrival (states 14 and 71).
inline bool heading_for(const Thing& t, int state) {
  return t.state == state || ((t.state == 14 || t.state == 71) && t.pending_state == state);
}

// Held in a hand, carried off, or being dragged.
inline bool thing_is_held(const Thing& t) {
  return (t.flags & (kThingInLimbo | kThingDragged)) || (t.move_flags & (kMoveBeingDragged | kMoveCarriedOff));
}

}  // namespace imp
