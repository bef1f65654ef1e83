// The searches that send an imp to work: things to fetch near it, slabs to claim,
// convert, dig or reinforce around it or around its last work, and the nearest job of a
// sort on the job stack. Each routes the imp and sets the state it enters on arrival.
#include "creatures/imp_searches.h"

#include <climits>
#include <cstdlib>

#include "creatures/imp_common.h"
#include "creatures/imp_job_internal.h"
#include "creatures/imp_predicates.h"
#include "creatures/imp_tasks.h"
#include "creatures/impset.h"
#include "creatures/imptool.h"
#include "creatures/selection_and_discovery.h"
#include "core/distance.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "sound/announcer.h"
#include "world/MOVE.h"

using namespace imp;

namespace {

constexpr const char* kModule = "impset";

// North, east, south, west.
constexpr int kDir[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// A negative range switches the distance test off. Otherwise the range itself is excluded: a thing
// exactly range away is out of reach.
bool within_reach(const Thing& imp, const Thing& t, int32_t range) {
  return range < 0 || chebyshev_distance_2d(imp.pos, t.pos) < range;
}

// The test goes by cell rather than by thing, so two things lying on one cell are both passed over
// once that cell is a target.
bool busy(const Thing& imp, const Thing& t) { return imp_targets_position(imp, thing_cell_x(t), thing_cell_y(t)) != 0; }

bool route_to_thing(Thing& imp, const Thing& t, int pending) {
  return route_imp_to(imp, thing_cell_x(t), thing_cell_y(t), pending);
}

// Called after the search for a reachable room has failed. It looks again without regard to the
// imp's position, so a room that has space but can't be reached keeps the message silent. With
// only_if_available, a player who can't have the room kind hears nothing either.
void announce_if_none(Thing& imp, int kind, int message, bool only_if_available, bool storage) {
  if (imp.owner != local_player_number) return;
  if (only_if_available && !room_kind_available(imp.owner, kind)) return;
  const bool any = storage ? find_room_with_spare_storage(imp.owner, kind) != nullptr
                           : find_room_with_free_space(imp.owner, kind, 1) != nullptr;
  if (!any) play_announcer_message(message, 1000, 0);
}

// Map-cell Chebyshev distance between two cells.
int cell_distance(int ax, int ay, int bx, int by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }

// The 8 slabs around (sx, sy), from the orthogonal neighbour in direction d, turning on.
void ring_slabs(int sx, int sy, int d, int out[8][2]) {
  // With d = 0 the walk starts at (0,-1), steps east to (1,-1), south to (1,0) and (1,1), west to
  // (0,1) and (-1,1), then north to (-1,0) and (-1,-1). No bounds are checked here, so callers
  // must test each slab for being on the map.
  int x = sx + kDir[d][0], y = sy + kDir[d][1], n = 0;
  out[n][0] = x, out[n][1] = y, ++n;
  // The first side has one step because the walk starts in its middle; 1 + 1 + 2 + 2 + 2 gives the
  // 8 slabs.
  const int steps[4] = {1, 2, 2, 2};
  for (int k = 0; k < 4; ++k) {
    const int dir = (d + 1 + k) % 4;
    for (int s = 0; s < steps[k] && n < 8; ++s) {
      x += kDir[dir][0], y += kDir[dir][1];
      out[n][0] = x, out[n][1] = y, ++n;
    }
  }
}

// The imp is sent to the slab's middle cell: slab 5 covers cells 15 to 17, so its centre is 3 * 5
// + 1 = 16. The pending state, 73 to convert or 9 to claim, is what tells the two jobs apart on
// arrival.
bool try_claim_slab(Thing& imp, int sx, int sy, bool convert) {
  if (!slab_on_map(sx, sy)) return false;
  const int x = 3 * sx + 1, y = 3 * sy + 1;
  if (convert) {
    if (!slab_is_convertible(imp, sx, sy) || worker_targets_slab(imp, x, y)) return false;
    return route_imp_to(imp, x, y, 73);
  }
  if (!slab_is_claimable_path(imp, sx, sy) || imp_targets_position(imp, x, y)) return false;
  return route_imp_to(imp, x, y, 9);
}

// The random first direction varies which neighbour is tried first; the imp's own slab is not part
// of the ring. The first slab that passes its test and can be routed to wins.
int claim_ring(Thing& imp, bool convert) {
  int slabs[8][2];
  ring_slabs(thing_slab_x(imp), thing_slab_y(imp), int(game_random(0) & 3), slabs);
  for (const auto& s : slabs)
    if (try_claim_slab(imp, s[0], s[1], convert)) return 1;
  return 0;
}

// Tries the slab underfoot, then the ring, then the slabs behind the owner's doors. A door at (sx
// + 1, sy) leads to a try at (sx + 2, sy), which the ring doesn't reach; this lets work carry on
// through a doorway.
int here_or_ring(Thing& imp, bool convert) {
  const int sx = thing_slab_x(imp), sy = thing_slab_y(imp);
  if (try_claim_slab(imp, sx, sy, convert)) return 1;
  if (claim_ring(imp, convert)) return 1;
  for (const auto& d : kDir) {
    if (!slab_is_own_door(imp.owner, sx + d[0], sy + d[1])) continue;
    if (try_claim_slab(imp, sx + 2 * d[0], sy + 2 * d[1], convert)) return 1;
  }
  return 0;
}

// Dig tasks are looked up by the slab's centre cell, and a negative slot means there is none to
// take. Off-map slabs are refused first, as callers pass neighbours without checking them.
bool dig_at_slab(Thing& imp, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return false;
  const uint16_t cell = slab_centre_cell(sx, sy);
  const int slot = find_imp_task_not_kind3(imp.owner, cell);
  return slot >= 0 && send_to_dig(imp, slot, cell);
}

// Tries the four orthogonal neighbours clockwise from a random one; diagonals are left out. With d
// = 2 the order is south, west, north, east.
int dig_around(Thing& imp, int sx, int sy) {
  const int d = int(game_random(0) & 3);
  for (int k = 0; k < 4; ++k)
    if (dig_at_slab(imp, sx + kDir[(d + k) % 4][0], sy + kDir[(d + k) % 4][1])) return 1;
  return 0;
}

// Demanding exactly 1 also rejects -1, a wall tagged for digging, so imps don't strengthen what is
// to be dug out. Pass new_wall as false to go on with the same wall without losing its progress.
bool reinforce_slab(Thing& imp, int sx, int sy, bool new_wall = true) {
  if (!slab_on_map(sx, sy) || slab_is_reinforceable_wall(imp, sx, sy) != 1) return false;
  return send_to_reinforce(imp, slab_centre_cell(sx, sy), new_wall);
}

// The direction (0 north .. 3 west) a table of the imp's place in its slab gives.
int place_direction(const Thing& imp, const int table[3][3]) {
  // Tables are indexed by row, then column: cell (16, 15) is column 1, row 0 of its slab and reads
  // table[0][1].
  return table[thing_cell_y(imp) % 3][thing_cell_x(imp) % 3];
}

void set_mode(Thing& imp, WorkMode mode) { set_imp_work_mode(*person_of(imp), mode); }

// Also used for bodies and books, not just crates. Targets are written after the route succeeds,
// so a failed try leaves the imp's earlier ones alone. Without a trap, work_target keeps its old
// value.
bool carry_off(Thing& imp, Thing& crate, Thing* trap, int pending) {
  if (!route_to_thing(imp, crate, pending)) return false;
  Person& p = *person_of(imp);
  p.carry_target = crate.index;
  if (trap) p.work_target = trap->index;
  return true;
}

}  // namespace

namespace imp {

// On failure pending_state is untouched, so callers can go on to another candidate. The state is
// stored in 8 bits and must stay below 256.
bool route_imp_to(Thing& imp, int x, int y, int pending) {
  if (!setup_person_move_to_cell(imp, x, y, 0)) return false;
  imp.pending_state = uint8_t(pending);
  return true;
}

// Slot and task cell are stored last, once both the approach and the walk have succeeded. A false
// return can still leave a route started by find_dig_approach, but never a half-recorded task.
bool send_to_dig(Thing& imp, int slot, uint16_t task_cell) {
  uint16_t stand = 0;
  if (!find_dig_approach(imp, task_cell, stand)) return false;
  const int pending = imp_task_kind(imp.owner, slot) == kTaskMine ? 3 : 2;
  if (!route_imp_to(imp, cell_x(stand), cell_y(stand), pending)) return false;
  Person& p = *person_of(imp);
  set_imp_task_slot(p, uint16_t(slot));
  set_creature_task_cell(p, task_cell);
  return true;
}

bool send_to_reinforce(Thing& imp, uint16_t wall_centre, bool new_wall) {
  uint16_t stand = 0;
  if (!find_reinforce_approach(imp, wall_centre, stand)) return false;
  if (!route_imp_to(imp, cell_x(stand), cell_y(stand), 97)) return false;
  Person& p = *person_of(imp);
  set_imp_wall_cell(p, wall_centre);
  if (new_wall) set_imp_reinforce_progress(p, 0);
  return true;
}

bool reachable_room_with_space(Thing& imp, int kind, int message, bool only_if_available) {
  if (find_nearest_room_with_free_space(imp, imp.owner, kind, 0, 1)) return true;
  announce_if_none(imp, kind, message, only_if_available, false);
  return false;
}

bool reachable_room_with_storage(Thing& imp, int kind, int message, bool only_if_available) {
  if (find_nearest_room_with_spare_storage(imp, imp.owner, kind, 0)) return true;
  announce_if_none(imp, kind, message, only_if_available, true);
  return false;
}

// A trap box can also count as a workshop box, so it has to be tested first to get its own event
// kind. Objects matching none of the tests raise no event.
void raise_carry_event(const Thing& imp, const Thing& object) {
  int kind = 0;
  if (object_is_spellbook(object)) kind = 14;
  else if (object_is_special_box(object)) kind = 26;
  else if (object_is_trap_box(object)) kind = 24;
  else if (object_is_workshop_box(object)) kind = 25;
  if (kind == 0) return;
  // Turns the cell into the coordinate of its middle, at 256 units a cell: cell 10 becomes 10 *
  // 256 + 128 = 2688.
  create_event_or_update_nearby(thing_cell_x(object) * 256 + 128, thing_cell_y(object) * 256 + 128, kind, imp.owner,
                                object.index);
}

int crate_trap_kind(const Thing& crate) { return object_class_entry(object_workshop_kind, crate.model); }

}  // namespace imp

// ---- things near the imp ----

int imp_near_prisoner(Thing& imp, int32_t range) {
  const Dungeon* d = dungeon_get(imp.owner);
  // Without a prison the search ends here, before the room check below could play its message.
  if (!d || !d->first_room_of_kind[kRoomPrison]) return 0;
  if (!reachable_room_with_space(imp, kRoomPrison, 26, true)) return 0;
  int got = 0;
  // The callback returns true to go on to the next thing and false to stop, so the first creature
  // that can be reached is taken, not the nearest. The other list searches here work the same way.
  for_each_of_class(kListCreatures, [&](Thing& t) {
    if (t.owner == imp.owner || t.state != 67 || thing_is_held(t) || !within_reach(imp, t, range) || busy(imp, t))
      return true;
    if (route_to_thing(imp, t, 68)) {
      person_of(imp)->captive_target = t.index;
      got = 1;
    }
    return !got;
  });
  return got;
}

// The graveyard must have space and be reachable before any body is looked at, so the imp doesn't
// pick up something it has nowhere to put.
int imp_near_body(Thing& imp, int32_t range) {
  const Dungeon* d = dungeon_get(imp.owner);
  if (!d || !d->first_room_of_kind[kRoomGraveyard]) return 0;
  if (!reachable_room_with_space(imp, kRoomGraveyard, 32, true)) return 0;
  int got = 0;
  for_each_of_class(kListDeadCreatures, [&](Thing& t) {
    if (thing_is_held(t) || t.state != 2 || thing_data_u8(t, 1) != 0 || !dead_creature_not_held(t)) return true;
    if (!within_reach(imp, t, range) || busy(imp, t)) return true;
    got = carry_off(imp, t, nullptr, 102);
    return !got;
  });
  return got;
}

// Takes books and special boxes that lie on the owner's land but don't yet belong to the owner.
// The event is raised only once the imp is on its way.
int imp_near_book(Thing& imp, int32_t range) {
  const Dungeon* d = dungeon_get(imp.owner);
  if (!d || !d->first_room_of_kind[kRoomResearch]) return 0;
  if (!reachable_room_with_storage(imp, kRoomResearch, 25, true)) return 0;
  int got = 0;
  for_each_of_class(kListObjects, [&](Thing& t) {
    if (!(object_is_spellbook(t) || object_is_special_box(t)) || t.owner == imp.owner || thing_is_held(t)) return true;
    if (owner_of_cell_slab(thing_cell_x(t), thing_cell_y(t)) != imp.owner) return true;
    if (!within_reach(imp, t, range) || busy(imp, t)) return true;
    got = carry_off(imp, t, nullptr, 100);
    if (got) raise_carry_event(imp, t);
    return !got;
  });
  return got;
}

// A crate goes to a matching unarmed trap if there is one, and to workshop storage otherwise. The
// trap is tried before storage is checked, so full workshops don't stop traps from being armed.
int imp_near_workshop_crate(Thing& imp, int32_t range) {
  const Dungeon* d = dungeon_get(imp.owner);
  if (!d || !d->first_room_of_kind[kRoomWorkshop]) return 0;
  int got = 0;
  bool no_workshop = false;
  for_each_of_class(kListObjects, [&](Thing& t) {
    if (!object_is_workshop_box(t) || thing_is_held(t) || !within_reach(imp, t, range)) return true;
    if (owner_of_cell_slab(thing_cell_x(t), thing_cell_y(t)) != imp.owner) return true;
    const Room* here = room_at_thing_position(t);
    // Crates in a workshop count as stored and are skipped; crate_in_own_workshop handles taking
    // them out again for a trap.
    if (here && here->kind == kRoomWorkshop) return true;
    if (object_is_trap_box(t)) {
      if (Thing* trap = find_unarmed_trap_of_kind(imp, crate_trap_kind(t))) {
        got = carry_off(imp, t, trap, 11);
        // When a trap was found but the crate can't be reached, the search moves to the next crate
        // without trying storage for this one.
        return !got;
      }
    }
    if (!find_nearest_room_with_spare_storage(imp, imp.owner, kRoomWorkshop, 0)) {
      // Only noted here, since a later crate may still suit a trap. The message is then considered
      // once, after the loop, and only if no crate was taken.
      no_workshop = true;
      return true;
    }
    if (crate_is_being_fetched(imp.owner, t)) return true;
    got = carry_off(imp, t, nullptr, 13);
    if (got) raise_carry_event(imp, t);
    return !got;
  });
  if (!got && no_workshop) announce_if_none(imp, kRoomWorkshop, 29, true, true);
  return got;
}

// An imp already at its gold limit doesn't search. Gold counts on own or neutral slabs, and only
// where the owner has revealed the cell. No target is stored on the imp, just the walk and pending
// state 70.
int imp_near_gold(Thing& imp, int32_t range) {
  if (gold_carried(imp) >= gold_limit(imp)) return 0;
  int got = 0;
  for_each_of_class(kListObjects, [&](Thing& t) {
    if (t.thing_class != kThingObject || thing_is_held(t) || !object_is_gold(t)) return true;
    const int x = thing_cell_x(t), y = thing_cell_y(t), owner = owner_of_cell_slab(x, y);
    if (!cell_revealed(x, y, imp.owner) || (owner != imp.owner && !is_neutral(owner))) return true;
    if (!within_reach(imp, t, range) || busy(imp, t)) return true;
    got = route_to_thing(imp, t, 70);
    return !got;
  });
  return got;
}

int imp_fetch_crate_for_trap(Thing& imp, Thing& trap) {
  // Guards the index into trap_box_model; models outside 1 to 6 have no crate to look for.
  if (trap.model < 1 || trap.model > 6) return 0;
  const int model = trap_box_model[trap.model];
  int got = 0;
  // There is no distance limit: the first free crate of the right model on the owner's land that
  // can be reached is used, however far it lies from imp or trap.
  for_each_of_class(kListObjects, [&](Thing& t) {
    if (t.model != model || thing_is_held(t)) return true;
    if (owner_of_cell_slab(thing_cell_x(t), thing_cell_y(t)) != imp.owner || crate_is_being_fetched(imp.owner, t))
      return true;
    got = carry_off(imp, t, &trap, 11);
    return !got;
  });
  return got;
}

// ---- claiming and converting ----

int imp_claim_ring(Thing& imp, int) { return claim_ring(imp, false); }
int imp_convert_ring(Thing& imp, int) { return claim_ring(imp, true); }
int imp_claim_here_or_ring(Thing& imp) { return here_or_ring(imp, false); }
int imp_convert_here_or_ring(Thing& imp) { return here_or_ring(imp, true); }

// Finds the nearest claim or convert job less than 28 cells away: from cell (40, 40), a job at
// (67, 41) is 27 away and counts, one at (68, 41) is not. Distance is tested before the slab,
// other imps and the route, which keeps route searches to closer candidates. On equal distance the
// earlier entry stays.
int imp_nearest_claim_job(Thing& imp) {
  Dungeon* d = dungeon_get(imp.owner);
  if (!d) return 0;
  int best = -1, best_distance = 28;
  for (int i = 0; i < job_stack_count(*d); ++i) {
    const int kind = job_stack_kind(*d, i);
    if (kind != kJobClaimPath && kind != kJobConvert) continue;
    const uint16_t cell = job_stack_cell(*d, i);
    const int distance = cell_distance(thing_cell_x(imp), thing_cell_y(imp), cell_x(cell), cell_y(cell));
    if (distance >= best_distance) continue;
    const int sx = map_to_slab[cell_x(cell)], sy = map_to_slab[cell_y(cell)];
    if (!(kind == kJobConvert ? slab_is_convertible(imp, sx, sy) : slab_is_claimable_path(imp, sx, sy))) {
      // Stale jobs are dropped as they are met, but those too far away are not examined. Since
      // best is an index into the same stack, dropping must not move the other entries.
      drop_job_stack_entry(*d, i);
      continue;
    }
    if (imp_targets_position(imp, cell_x(cell), cell_y(cell))) continue;
    if (!init_creature_route_to(imp, cell_centre(cell_x(cell), cell_y(cell)), 0)) continue;
    best = i, best_distance = distance;
  }
  if (best < 0) return 0;
  const uint16_t cell = job_stack_cell(*d, best);
  // The move is set up afresh because the loop may since have tried routes to other jobs.
  if (!setup_person_move_to_coord(imp, cell_centre(cell_x(cell), cell_y(cell)), 0)) {
    report_error(kModule, __LINE__, "IMP CAN NAVIGATE BUT NOT MOVE TO??");
    return 0;
  }
  imp.pending_state = job_stack_kind(*d, best) == kJobConvert ? 73 : 9;
  return 1;
}

// ---- digging ----

int imp_next_dig_beside(Thing& imp) {
  // Starts from the slab last worked on, not from where the imp stands, so digging carries on
  // along the same tunnel.
  const uint16_t last = creature_task_cell(*person_of(imp));
  return dig_around(imp, map_to_slab[cell_x(last)], map_to_slab[cell_y(last)]);
}

int imp_dig_beside_self(Thing& imp) { return dig_around(imp, thing_slab_x(imp), thing_slab_y(imp)); }

// Distance is measured from the last task cell rather than from the imp, and must be below 24.
// Tag-only tasks are skipped.
int imp_nearest_dig_task(Thing& imp) {
  const uint16_t last = creature_task_cell(*person_of(imp));
  int best = -1, best_distance = 24;
  uint16_t best_stand = 0;
  for (int i = 0; i < imp_task_used_length(imp.owner); ++i) {
    const int kind = imp_task_kind(imp.owner, i);
    if (kind != kTaskDig && kind != kTaskMine) continue;
    const uint16_t cell = imp_task_cell(imp.owner, i);
    const int distance = cell_distance(cell_x(last), cell_y(last), cell_x(cell), cell_y(cell));
    uint16_t stand = 0;
    // The approach is sought only for closer tasks, as it starts a route each time it succeeds.
    // That is also why the walk to best_stand is set up again after the loop.
    if (distance >= best_distance || !find_dig_approach(imp, cell, stand)) continue;
    best = i, best_distance = distance, best_stand = stand;
  }
  if (best < 0) return 0;
  const int pending = imp_task_kind(imp.owner, best) == kTaskMine ? 3 : 2;
  if (!route_imp_to(imp, cell_x(best_stand), cell_y(best_stand), pending)) return 0;
  set_imp_task_slot(*person_of(imp), uint16_t(best));
  set_creature_task_cell(*person_of(imp), imp_task_cell(imp.owner, best));
  return 1;
}

// For an imp that already holds a task: the stored slot and task cell stay as they are, and only
// the walk is renewed.
int imp_dig_again(Thing& imp, uint16_t task_cell) {
  uint16_t stand = 0;
  if (!find_dig_approach(imp, task_cell, stand)) return 0;
  return route_imp_to(imp, cell_x(stand), cell_y(stand), 2);
}

// ---- reinforcing ----

int imp_reinforce_ring(Thing& imp, int) {
  // Clockwise from north and always in this order, unlike claim_ring, which starts at a random
  // side.
  constexpr int kRing[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (const auto& r : kRing)
    if (reinforce_slab(imp, thing_slab_x(imp) + r[0], thing_slab_y(imp) + r[1])) return 1;
  return 0;
}

int imp_reinforce_onward(Thing& imp) {
  // Gives the direction running along the wall the imp faces. In the top middle cell, table[0][1]
  // is 1, east, so for a wall to the north the next ones tried are east and then west of it.
  static const int kPlace[3][3] = {{0, 1, 1}, {0, 1, 2}, {3, 3, 2}};
  Person& p = *person_of(imp);
  const uint16_t wall = imp_wall_cell(p);
  const int wx = map_to_slab[cell_x(wall)], wy = map_to_slab[cell_y(wall)];
  // A wall cell of 0 means no wall is remembered. One more than two slabs away on either axis is
  // ignored, and the imp looks around itself instead.
  if (wall != 0 && std::abs(thing_slab_x(imp) - wx) <= 2 && std::abs(thing_slab_y(imp) - wy) <= 2) {
    // The same wall comes first and keeps its progress; moving on to a neighbour restarts it.
    if (reinforce_slab(imp, wx, wy, false)) return 1;
    const int d = place_direction(imp, kPlace);
    if (reinforce_slab(imp, wx + kDir[d][0], wy + kDir[d][1])) return 1;
    if (reinforce_slab(imp, wx - kDir[d][0], wy - kDir[d][1])) return 1;
    // Forgets the wall once neither it nor its two neighbours can be worked, so the next call goes
    // straight to the ring.
    set_imp_wall_cell(p, 0);
  }
  return imp_reinforce_ring(imp, 1);
}

// Works like imp_nearest_claim_job, with the same limit of 28 cells, but a job also needs a cell
// to stand on. If none is found the entry is kept, as the wall itself is still valid.
int imp_nearest_reinforce_job(Thing& imp) {
  Dungeon* d = dungeon_get(imp.owner);
  if (!d) return 0;
  int best = -1, best_distance = 28;
  uint16_t best_stand = 0;
  for (int i = 0; i < job_stack_count(*d); ++i) {
    if (job_stack_kind(*d, i) != kJobReinforce) continue;
    const uint16_t cell = job_stack_cell(*d, i);
    const int distance = cell_distance(thing_cell_x(imp), thing_cell_y(imp), cell_x(cell), cell_y(cell));
    if (distance >= best_distance) continue;
    // A wall since tagged for digging gives -1 and loses its job here too.
    if (slab_is_reinforceable_wall(imp, map_to_slab[cell_x(cell)], map_to_slab[cell_y(cell)]) != 1) {
      drop_job_stack_entry(*d, i);
      continue;
    }
    uint16_t stand = 0;
    if (!find_reinforce_approach(imp, cell, stand)) continue;
    best = i, best_distance = distance, best_stand = stand;
  }
  if (best < 0) return 0;
  // Wall cell and progress are written only after this succeeds, so a failure leaves the wall
  // remembered before.
  if (!setup_person_move_to_coord(imp, cell_centre(cell_x(best_stand), cell_y(best_stand)), 0)) return 0;
  imp.pending_state = 97;
  set_imp_wall_cell(*person_of(imp), job_stack_cell(*d, best));
  set_imp_reinforce_progress(*person_of(imp), 0);
  return 1;
}

int imp_reinforce_again(Thing& imp, uint16_t slab_cell) { return send_to_reinforce(imp, slab_cell, false); }

// ---- work within three cells ----

namespace {

// The near range applies to the trap, not the crate: a trap close by can send the imp across the
// map for its crate. Traps with a nonzero first data byte, or already being armed, are passed
// over.
bool fetch_trap_crates_near(Thing& imp) {
  int got = 0;
  for_each_of_class(kListTraps, [&](Thing& trap) {
    if (trap.owner != imp.owner || thing_data_u8(trap, 0) != 0 || !within_reach(imp, trap, kNearRange)) return true;
    if (trap_is_being_armed(trap)) return true;
    got = imp_fetch_crate_for_trap(imp, trap);
    return !got;
  });
  return got;
}

bool reinforce_beside(Thing& imp) {
  // Points to the slab edge nearest the imp, so the wall next to it is tried first. In the right
  // middle cell, table[1][2] is 1, giving east, south, west, north.
  static const int kPlace[3][3] = {{3, 0, 0}, {3, 0, 1}, {2, 2, 1}};
  const int d = place_direction(imp, kPlace);
  for (int k = 0; k < 4; ++k) {
    const int dir = (d + k) % 4;
    if (reinforce_slab(imp, thing_slab_x(imp) + kDir[dir][0], thing_slab_y(imp) + kDir[dir][1])) return true;
  }
  return false;
}

// Takes trap crates out of the workshop the imp stands in, the ones imp_near_workshop_crate leaves
// alone. A crate without a matching unarmed trap stays stored.
bool crate_in_own_workshop(Thing& imp) {
  const Room* room = room_at_thing_position(imp);
  if (!room || room->kind != kRoomWorkshop || room->owner != imp.owner) return false;
  int got = 0;
  for_each_of_class(kListObjects, [&](Thing& t) {
    if (!object_is_trap_box(t) || thing_is_held(t) || room_at_thing_position(t) != room) return true;
    Thing* trap = find_unarmed_trap_of_kind(imp, crate_trap_kind(t));
    if (!trap || crate_is_being_fetched(imp.owner, t)) return true;
    got = carry_off(imp, t, trap, 11);
    return !got;
  });
  return got;
}

}  // namespace

// The order of calls is the order of priority: fetching, digging, converting, claiming, gold,
// reinforcing, and last crates from the workshop. Dig, claim and reinforce set the work mode; the
// fetching searches leave it as it was, and finding nothing clears it. The check for a person
// comes first because the searches use person_of without testing it.
int imp_find_job_near(Thing& imp) {
  if (!person_of(imp)) return 0;
  if (imp_near_prisoner(imp, kNearRange) || imp_near_body(imp, kNearRange) || imp_near_book(imp, kNearRange) ||
      imp_near_workshop_crate(imp, kNearRange) || fetch_trap_crates_near(imp))
    return 1;
  if (imp_dig_beside_self(imp)) {
    set_mode(imp, kModeDig);
    return 1;
  }
  if (imp_convert_here_or_ring(imp) || imp_claim_here_or_ring(imp)) {
    set_mode(imp, kModeClaim);
    return 1;
  }
  if (imp_near_gold(imp, kNearRange)) return 1;
  if (reinforce_beside(imp)) {
    set_mode(imp, kModeReinforceNear);
    return 1;
  }
  if (crate_in_own_workshop(imp)) return 1;
  set_mode(imp, kModeNone);
  return 0;
}
