// What an annoyed creature does about it: telling its owner, the temple, sulking, and
// the anger jobs of very annoyed creatures with the states that carry them out.
#include "creatures/angtool.h"

#include <algorithm>
#include <cstdlib>

#include "core/player.h"
#include "creatures/Anger.h"
#include "creatures/combat_choice.h"
#include "creatures/combat_states.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/group.h"
#include "creatures/imp_predicates.h"
#include "creatures/instances.h"
#include "creatures/life_helpers.h"
#include "core/records/person.h"
#include "creatures/possession_and_hand.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/turning_and_sight.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "rooms/ROOM.h"
#include "rooms/doors.h"
#include "rooms/room_kinds.h"
#include "rooms/room_workers.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"

namespace {

using creature_life::turn;
using creature_life::turns_since_above;

// Turns a creature's annoyance into behaviour. angry_creature_turn checks that the creature may
// act, tells a local owner the reason, then tries an anger job, the temple and the lair in that
// order. choose_anger_job draws from the kind's job mask and calls an entry of kAngerJobs; the
// jobs that need a walk set a state and a movement target and leave the follow-up in
// pending_state. The state functions and move checks registered at the end carry the job on,
// sharing job_room, target_slab and the count of gang recruits wanted in the person record.
constexpr const char* kModule = "angtool";
constexpr uint8_t kActionsBarred = kCreatureChicken | kCreatureNoAnger;

bool owner_is_local(const Thing& c) { return c.owner == local_player_number; }
void tell_owner(const Thing& c, int message) {
  if (owner_is_local(c)) play_announcer_message(message, 500, 0);
}
// The pending state counts too, so a creature still walking towards one of the states is treated
// as being in it.
bool in_states(const Thing& c, std::initializer_list<int> states) {
  for (int s : states)
    if (c.state == s || c.pending_state == s) return true;
  return false;
}
bool may_enter(const Thing& c, int state) { return can_change_creature_state(c, c.state, state) != 0; }

// A random point of the room and a route to it; the point is given back.
bool route_into_room_possible(Thing& c, const Room& room, int ignore_doors) {
  Coord3d point{};
  return find_random_point_in_room_for_creature(c, &room, &point) && creature_has_path_to(c, point, ignore_doors);
}

// Enters the state, then routes into the room; the pending state and job room follow.
int start_room_trip(Thing& c, int state, Room& room, int ignore_doors, int pending) {
  // The state changes before the routing, so a routing failure leaves the creature in the new
  // state. pending_state and job_room are written last, where neither call can overwrite them.
  if (!external_set_creature_state(c, state)) return 0;
  if (!setup_move_into_room(c, room, ignore_doors)) {
    report_error(kModule, __LINE__, "Could not route into the room after changing state");
    return 0;
  }
  c.pending_state = uint8_t(pending);
  person_of(c)->job_room = room.index;
  return 1;
}

int anger_message_for(const Thing& c, int reason) {
  switch (reason) {
    case 1: return 3;
    case 2: return 4;
    // Reason 3 has two messages: 1 for a creature with a lair totem, the same as reason 4, and 2
    // for one without.
    case 3: return person_of(c)->lair_totem != 0 ? 1 : 2;
    case 4: return 1;
    default: return 0;
  }
}

int job_seek_fight(Thing& c) { return may_enter(c, kStateAngrySeekFight) && external_set_creature_state(c, kStateAngrySeekFight); }

int job_damage_room(Thing& c) {
  if (!anger_goto_damage_room(c)) return 0;
  tell_owner(c, 5);
  return 1;
}

int job_leave(Thing& c) {
  if (!may_enter(c, kStateLeaveThroughEntrance)) return 0;
  Room* entrance = find_nearest_room_of_kind(c, c.owner, kRoomEntrance, 0);
  if (entrance == nullptr || !start_room_trip(c, kStateLeaveThroughEntrance, *entrance, 0, kStateLeaveThroughEntrance))
    return 0;
  tell_owner(c, 6);
  return 1;
}

int job_steal_gold(Thing& c) { return anger_goto_steal_gold(c); }

int job_damage_walls(Thing& c) {
  Coord3d pos{};
  // Permission is asked for the wall damage state, which is the goal, while the state entered
  // below is the seek state, whose move check picks the actual wall.
  if (!may_enter(c, kStateAngryDamageWall) || !get_random_dungeon_position(c.owner, 1, pos)) return 0;
  if (!external_set_creature_state(c, kStateAngrySeekWall)) return 0;
  if (!setup_person_move_to_coord(c, pos, 0)) return 0;
  c.pending_state = kStateAngrySeekWall;
  tell_owner(c, 5);
  return 1;
}

int job_wander(Thing& c) {
  if (!external_set_creature_state(c, kStateAngryWander)) return 0;
  Person* p = person_of(c);
  p->creature_flags |= kCreatureWandersInAnger;
  // Zero leaves no recruit count behind from an earlier job_form_gang.
  set_gang_recruits_wanted(*p, 0);
  return 1;
}

int job_form_gang(Thing& c) {
  const Dungeon* d = dungeon_get(c.owner);
  if (person_of(c)->experience_level < 6 || !may_enter(c, kStateAngryFormGroup) || d == nullptr || d->creature_count == 0)
    return 0;
  // The draw gives 1 up to the smaller of creature_count and 5: with 3 creatures game_random
  // yields 0 to 2, so 1 to 3 recruits; with 12 creatures it is 1 to 5. angry_form_group_move_check
  // treats a count above 5 as an error.
  const uint32_t n = std::min<uint32_t>(d->creature_count, 5);
  const uint8_t wanted = uint8_t(game_random(n) + 1);
  if (external_set_creature_state(c, kStateAngryFormGroup)) {
    set_gang_recruits_wanted(*person_of(c), wanted);
    return 1;
  }
  // Reached when the tests passed but the state change was refused: the creature tries to leave
  // alone instead.
  return job_leave(c);
}

int job_defect(Thing& c) {
  // The first player in number order that passes wins, not the nearest one. It must be in use, of
  // the gaoler kind, and have a heart that is not in state 3 and can be walked to.
  for (int p = 0; p <= 4; ++p) {
    const Player* player = player_get(p);
    if (p == c.owner || player == nullptr || !(player->flags & kPlayerInUse) || player->kind != kPlayerKindGaoler) continue;
    Thing* heart = thing_get(dungeon_get(p)->heart_thing);
    if (heart == nullptr || heart->state == 3 || !creature_has_path_to(c, heart->pos, 0)) continue;
    change_creature_owner(c, p);
    // Anger is cleared after the change of owner, so the creature does not carry its old grievance
    // into the new dungeon.
    set_creature_anger_all(c, 0);
    return 1;
  }
  return 0;
}

using AngerJob = int (*)(Thing&);
// Entry i belongs to bit i of anger_job_mask, so the order is tied to the creature data. A mask of
// 0x05 allows entries 0 and 2, job_seek_fight and job_leave.
constexpr AngerJob kAngerJobs[8] = {job_seek_fight, job_damage_room,  job_leave,     job_steal_gold,
                                    job_damage_walls, job_wander, job_form_gang, job_defect};

// Gives the position of the highest set bit plus one: 0x05 gives 3, and 0 gives 0. The mask must
// stay below bit 31, as the shift count may not reach 32; choose_anger_job passes 8 bits.
int bit_length(uint32_t mask) {
  int n = 0;
  while (mask >> n) ++n;
  return n;
}

// The bit at which r set bits of the mask have been counted, from bit 0 upward.
int nth_set_bit(uint32_t mask, uint32_t r) {
  uint32_t counted = 0;
  // The scan wraps, so an r above the number of set bits goes round again: mask 0x05 with r = 3
  // counts bit 0, bit 2 and bit 0 once more, and returns 0. A zero mask would never end the loop,
  // which is why choose_anger_job returns early on it.
  for (int i = 0;; i = (i + 1) & 31)
    if (((mask >> i) & 1) && ++counted == r) return i;
}

Thing* random_owned_creature(const Thing& c) {
  const Dungeon* d = dungeon_get(c.owner);
  if (d == nullptr || d->creature_count == 0) return nullptr;
  uint32_t n = game_random(d->creature_count);
  uint32_t index = d->creature_list;
  // The guard ends the walk after kThingSlots steps should the list loop back on itself. A list
  // shorter than creature_count can run out before the drawn position and gives nullptr.
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(index);
    if (t == nullptr) return nullptr;
    if (n-- == 0) return t;
    index = person_of(*t)->owner_list_next;
  }
  return nullptr;
}

int walk_to_random_creature(Thing& c, int pending) {
  // Nothing here leaves c out of the draw, so the target can be the creature itself.
  const Thing* target = random_owned_creature(c);
  if (target == nullptr || !setup_person_move_to_coord(c, target->pos, 0)) return 0;
  c.pending_state = uint8_t(pending);
  return 1;
}

// Visits the creatures on the 3 × 3 cells of the creature's slab.
template <typename Visit>
void for_creatures_on_slab(const Thing& c, Visit visit) {
  // pos holds 256 units to a cell, so the shift gives the cell and map_to_slab its slab. Slab 4
  // covers cells 12 to 14, and j runs over its 9 cells row by row.
  const int sx = map_to_slab[c.pos.x >> 8], sy = map_to_slab[c.pos.y >> 8];
  for (int j = 0; j < 9; ++j) {
    uint32_t index = map_first_thing(map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3)));
    for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
      Thing* t = thing_get(index);
      if (t == nullptr) break;
      // The link is read before the visit, so the walk can go on even if the visitor changes t's
      // place in the chain.
      index = t->mapwho_next;
      // A visitor returning true ends the whole slab, not just this cell. The creature itself and
      // imps are passed over.
      if (t->thing_class == kThingCreature && t != &c && t->model != kImpKind && visit(*t)) return;
    }
  }
}

bool is_own_wall_cell(const Thing& c, int x, int y) {
  // Must come first, as x and y index map_to_slab below and callers pass cells that can lie off
  // the map.
  if (x < 0 || y < 0 || x > 255 || y > 255) return false;
  const SlabMap& s = slab_at_cell(uint32_t(x), uint32_t(y));
  // The middle cell stands for the whole slab: for slab 4 that is cell 13.
  const int cx = 3 * map_to_slab[x] + 1, cy = 3 * map_to_slab[y] + 1;
  return (map_element_at(uint32_t(cx), uint32_t(cy)).flags & kCellSolid) && slab_owner(s) == c.owner &&
         slab_kind_attributes(s.slab).category == kSlabCategoryWall;
}

int door_blocks_move_check(Thing& c) {
  const Person* p = person_of(c);
  if (p == nullptr || p->blocking_door_cell == 0) return 0;
  // blocking_door_cell packs the cell x in the low byte and y in the high byte; 0 means no door is
  // in the way.
  Thing* door = find_door_on_slab(p->blocking_door_cell & 0xFF, p->blocking_door_cell >> 8);
  return door != nullptr && start_door_combat(c, *door);
}

}  // namespace

int creature_anger_allowed(const Thing& c) {
  const Person* p = person_of(c);
  const Dungeon* d = dungeon_get(c.owner);
  if (p == nullptr || (p->creature_flags & kActionsBarred)) return 0;
  // A non-zero obey_start_turn holds back the anger of the whole dungeon. A creature without a
  // dungeon is not barred by this.
  if (d != nullptr && d->obey_start_turn != 0) return 0;
  if ((c.flags & kThingInLimbo) || (c.move_flags & kMoveCarriedOff)) return 0;
  return creature_is_player_controlled(c) ? 0 : 1;
}

int angry_creature_turn(Thing& c, const CreatureStats& stats) {
  Person* p = person_of(c);
  if (p == nullptr || stats.annoy_level == 0 || !creature_anger_allowed(c) || !creature_is_annoyed(c)) return 0;
  const int reason = get_creature_anger_reason(c);
  // The owner is told before any action is chosen, so the message does not depend on one
  // succeeding. Annoyance with reason 0 is a contradiction and is reported instead.
  if (owner_is_local(c)) {
    if (reason == 0)
      report_error(kModule, __LINE__, "Hurrah, mental instability error - creature has a psychosis. It is angry but has no motive.");
    else
      play_announcer_message(anger_message_for(c, reason), 500, 0);
  }
  // Creatures in a state of type 10 still announce their anger but take no action.
  if (get_creature_state_row(c).state_type == 10) return 0;
  // Adding the index spreads the creatures over the turns, so each gets a try once in 64: index 5
  // has its try on turns 59, 123 and so on. When no job accepts, the temple and the lair are still
  // considered.
  if (creature_is_very_annoyed(c) && (turn() + c.index) % 64 == 0 && choose_anger_job(c)) return 1;
  if (stats.temple_value < 0 && count_player_rooms_of_kind(c.owner, kRoomTemple) > 0 &&
      turns_since_above(life_stamp(*p, kStampTemple), 128) && !in_states(c, {kStateArriveAtTemple, kStatePray})) {
    // Stamped before the outcome is known, so a failed attempt also has to wait out the interval.
    set_life_stamp(*p, kStampTemple, turn());
    Room* temple = find_nearest_room_with_free_space(c, c.owner, kRoomTemple, 0, 1);
    if (temple == nullptr) {
      tell_owner(c, 31);
    } else if (creature_kind_lacks_room_job(c, *temple) && may_enter(c, kStateArriveAtTemple)) {
      // The old state is gone once this has run, so if the job setup fails the creature must be
      // given a fresh state. Control then falls through to the lair check.
      cleanup_creature_state(c);
      if (setup_creature_job_in_room(c, temple)) return 1;
      initialise_creature_state(c);
      report_error(kModule, __LINE__, "Tried sending creature to Temple, could not get there. Cleaned up old state.");
    }
  }
  if (p->lair_room != 0 && stats.lair_size != 0 && turns_since_above(life_stamp(*p, kStampSulk), 128)) {
    set_life_stamp(*p, kStampSulk, turn());
    // Reason 3 sends the creature to its lair to sleep, the other reasons send it to sulk.
    return external_set_creature_state(c, reason == 3 ? kStateGoToLairToSleep : kStateGoToLairToSulk);
  }
  return 0;
}

int choose_anger_job(Thing& c) {
  const uint32_t mask = creature_stats_of(c.model).anger_job_mask & 0xFF;  // higher bits name no job
  if (mask == 0) return 0;
  const int n = bit_length(mask);
  // The draw runs over the bit length, not the number of jobs, so masks with gaps favour the low
  // bits: 0x05 has length 3, and draws 1, 2 and 3 give bits 0, 2 and 0.
  int bit = nth_set_bit(mask, game_random(uint32_t(n)) + 1);
  // Starts at the drawn bit and wraps through all eight, so each allowed job gets one try until
  // one accepts.
  for (int tries = 0; tries < 8; ++tries, bit = (bit + 1) & 7)
    if (((mask >> bit) & 1) && kAngerJobs[bit](c)) return 1;
  return 0;
}

int anger_goto_damage_room(Thing& c) {
  if (!may_enter(c, kStateAngryDamageRoom)) return 0;
  Room* room = find_nearest_room_except_kinds(c, c.owner, kRoomHeart, kRoomEntrance, 1);
  // The route is tested before start_room_trip changes the state. The 1 ignores doors when
  // routing; door_blocks_move_check then fights a door that stands in the way.
  if (room == nullptr || !route_into_room_possible(c, *room, 1)) return 0;
  return start_room_trip(c, kStateAngryDamageRoom, *room, 1, kStateAngryDamageRoom);
}

int anger_goto_steal_gold(Thing& c) {
  // A creature already carrying its gold_hold has no room for more and refuses the job.
  if (!may_enter(c, kStateAngryStealGold) || thing_gold(c) >= creature_stats_of(c.model).gold_hold) return 0;
  Room* room = find_nearest_room_with_used_capacity(c, c.owner, kRoomTreasure, 1, 1);
  if (room == nullptr || !route_into_room_possible(c, *room, 1)) return 0;
  // The go-to state is left pending, so on arrival angry_go_to_steal_gold_state first picks a
  // hoard, and only after the walk to it does angry_steal_gold_state take gold.
  return start_room_trip(c, kStateAngryStealGold, *room, 1, kStateAngryGoToStealGold);
}

// ---- the anger states ----

int angry_seek_fight_state(Thing& c) {
  const Dungeon* d = dungeon_get(c.owner);
  if (d == nullptr || d->creature_count < 2 || !walk_to_random_creature(c, kStateAngrySeekFight))
    initialise_creature_state(c);
  return 1;
}

int angry_seek_fight_move_check(Thing& c) {
  Thing* enemy = nullptr;
  int type = 0;
  // The visit stops at the first creature in reach, so type still holds the value found for enemy.
  // The visitor does not compare owners, so housemates are candidates too.
  for_creatures_on_slab(c, [&](Thing& t) {
    type = creature_can_attack_from_here(c, t, get_combat_distance(c, t), 0, 0);
    if (type > 0) enemy = &t;
    return enemy != nullptr;
  });
  // The fight keeps the way of attacking found here: a fight engaged with none would be
  // given up on the fighter's next turn.
  return enemy != nullptr && creature_add_till_death_fight(c, *enemy, type);
}

int angry_go_to_steal_gold_state(Thing& c) {
  Room* room = room_at_thing_position(c);
  Thing* hoard = room != nullptr ? find_random_reachable_hoard_in_room(c, *room) : nullptr;
  // Without a reachable hoard the creature drops the theft and gets a fresh state.
  if (hoard != nullptr && setup_person_move_to_coord(c, hoard->pos, 0)) {
    c.pending_state = kStateAngryStealGold;
    return 1;
  }
  initialise_creature_state(c);
  return 1;
}

int angry_go_to_steal_gold_move_check(Thing& c) { return door_blocks_move_check(c); }

int angry_damage_room_state(Thing& c) {
  person_of(c)->job_room = 0;
  const Room* room = room_at_thing_position(c);
  if (room == nullptr) {
    initialise_creature_state(c);
  } else if (room->kind != kRoomEntrance && room->kind != kRoomHeart && room->kind != kRoomBridge &&
             !creature_is_using_instance(c)) {
    // Started only when no instance is running, so a blow under way is not restarted each turn.
    set_creature_instance(c, 37, 1, nullptr);
  }
  return 1;
}

int angry_damage_room_move_check(Thing& c) { return door_blocks_move_check(c); }

int angry_steal_gold_state(Thing& c) {
  Room* room = room_at_thing_position(c);
  if (room != nullptr && room->kind == kRoomTreasure) {
    uint32_t index = map_first_thing(map_element_of(c.pos));
    for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
      Thing* t = thing_get(index);
      if (t == nullptr) break;
      index = t->mapwho_next;
      // Only objects whose model is listed in hoard_model_by_size count as gold hoards; other
      // things on the cell are skipped.
      if (t->thing_class != kThingObject || std::find(std::begin(hoard_model_by_size), std::end(hoard_model_by_size),
                                                      t->model) == std::end(hoard_model_by_size))
        continue;
      // Clamped at 0 for a creature already above its limit: a gold_hold of 500 with 600 carried
      // gives 0, not -100.
      const int32_t room_for = std::max<int32_t>(creature_stats_of(c.model).gold_hold - thing_gold(c), 0);
      const int32_t taken = remove_gold_from_hoard(*t, *room, room_for);
      // Adds what the hoard really gave up, which can be less than there was room for. One hoard
      // is handled per run, then the state ends.
      set_thing_gold(c, thing_gold(c) + taken);
      if (Thing* element = create_effect_element(c.pos, 41, c.owner)) set_thing_gold(*element, taken);
      break;
    }
  }
  initialise_creature_state(c);
  return 1;
}

int angry_steal_gold_move_check(Thing& c) { return door_blocks_move_check(c); }

int angry_damage_wall_state(Thing& c) {
  Person* p = person_of(c);
  // target_slab holds a cell despite its name: the middle cell of the wall slab, x in the low byte
  // and y in the high byte, as stored by angry_seek_wall_move_check.
  const int x = p->target_slab & 0xFF, y = p->target_slab >> 8;
  // Checked on every run, so the work ends once the wall is gone or belongs to someone else.
  if (p->target_slab == 0 || !is_own_wall_cell(c, x, y)) {
    initialise_creature_state(c);
    return 1;
  }
  // The middle of the cell in position units: cell 13 gives 13 * 256 + 128 = 3456.
  const Coord3d centre{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0};
  creature_turn_to_pos(c, centre);
  if (!creature_is_using_instance(c)) set_creature_instance(c, 38, 1, nullptr);
  return 1;
}

int angry_seek_wall_state(Thing& c) {
  Coord3d pos{};
  // Each run heads for another random position; the wall itself is found on the way by
  // angry_seek_wall_move_check.
  if (external_set_creature_state(c, kStateAngrySeekWall) && get_random_dungeon_position(c.owner, 1, pos) &&
      setup_person_move_to_coord(c, pos, 0)) {
    c.pending_state = kStateAngrySeekWall;
    return 1;
  }
  initialise_creature_state(c);
  return 1;
}

int angry_seek_wall_move_check(Thing& c) {
  static const int kLook[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const int cx = c.pos.x >> 8, cy = c.pos.y >> 8;
  for (const auto& look : kLook) {
    // Three cells are one slab, so this looks at the four neighbouring slabs.
    const int x = cx + 3 * look[0], y = cy + 3 * look[1];
    if (!is_own_wall_cell(c, x, y)) continue;
    const int wx = 3 * map_to_slab[x] + 1, wy = 3 * map_to_slab[y] + 1;
    const int dx = cx - wx, dy = cy - wy;
    // Picks the wall side facing the creature, as an index into kLook. From cell (10, 13) with the
    // wall centre at (13, 13), dx is -3 and dy 0, so side is 3, the lower x side.
    int side = std::abs(dx) > std::abs(dy) ? (dx > 0 ? 1 : 3) : (dy > 0 ? 2 : 0);
    for (int tries = 0; tries < 4; ++tries, side = (side + 1) & 3) {
      // Two cells from the wall centre is the cell just outside the wall: for centre x 13 and side
      // 3 that is 11, the last cell of the slab before it. The other sides follow in turn if this
      // one is not own floor or cannot be reached.
      const int gx = wx + 2 * kLook[side][0], gy = wy + 2 * kLook[side][1];
      if (gx < 0 || gy < 0 || gx > 254 || gy > 254 || !slab_is_own_floor(c.owner, map_to_slab[gx], map_to_slab[gy]))
        continue;
      if (!setup_person_move_to_cell(c, gx, gy, 0)) continue;
      c.pending_state = kStateAngryDamageWall;
      person_of(c)->target_slab = uint16_t((wy << 8) | wx);
      return 1;
    }
    // Only the first own wall in look order is tried on this call.
    return 0;
  }
  return 0;
}

int angry_form_group_state(Thing& c) {
  const Dungeon* d = dungeon_get(c.owner);
  if (gang_recruits_wanted(*person_of(c)) > 0 && d != nullptr && d->creature_count > 1 &&
      walk_to_random_creature(c, kStateAngryFormGroup))
    return 1;
  // Reached when the gang is complete, and also when nobody is left to recruit or no walk could be
  // set up.
  group_leave_dungeon(c);
  return 1;
}

int angry_form_group_move_check(Thing& c) {
  Person* p = person_of(c);
  if (gang_recruits_wanted(*p) > 5) {
    report_error(kModule, __LINE__, "Gang recruits out of range");
    set_gang_recruits_wanted(*p, 0);
  }
  if (gang_recruits_wanted(*p) == 0) return 0;
  // A creature belonging to someone else's group must be out of it before it gathers its own.
  if (group_leader_index(*p) != 0 && !creature_is_group_leader(c)) disband_group(c);
  const bool led_at_start = creature_is_group_leader(c);
  for_creatures_on_slab(c, [&](Thing& t) {
    const Person* tp = person_of(t);
    if (t.owner != c.owner || tp == nullptr || group_leader_index(*tp) == c.index) return false;
    // The recruit leaves its old group first, so it is not in two groups at once.
    remove_creature_from_group(t);
    const int joined = led_at_start ? add_creature_to_group(t, c) : add_creature_to_group_as_leader(c, t);
    // The count drops only for a recruit that really joined, and the test keeps the unsigned value
    // from wrapping below 0.
    if (joined && gang_recruits_wanted(*p) > 0) set_gang_recruits_wanted(*p, uint8_t(gang_recruits_wanted(*p) - 1));
    return false;
  });
  return 0;
}

int hero_go_to_steal_gold_state(Thing& c) { return angry_go_to_steal_gold_state(c); }

void register_anger_states() {
  register_creature_state(59, angry_seek_fight_state, nullptr, nullptr, angry_seek_fight_move_check);
  register_creature_state(112, angry_go_to_steal_gold_state, nullptr, nullptr, angry_go_to_steal_gold_move_check);
  register_creature_state(113, angry_damage_room_state, nullptr, nullptr, angry_damage_room_move_check);
  register_creature_state(114, angry_steal_gold_state, nullptr, nullptr, angry_steal_gold_move_check);
  register_creature_state(117, angry_damage_wall_state, nullptr, nullptr, nullptr);
  register_creature_state(118, angry_seek_wall_state, nullptr, nullptr, angry_seek_wall_move_check);
  register_creature_state(119, angry_form_group_state, nullptr, nullptr, angry_form_group_move_check);
  // Runs the same theft step as row 112 but registers no move check, so this row does not start
  // door fights.
  register_creature_state(131, hero_go_to_steal_gold_state, nullptr, nullptr, nullptr);
}
