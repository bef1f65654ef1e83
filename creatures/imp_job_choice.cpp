// What an imp does next: more of the work of its current mode near where it last worked,
// else the dungeon's job stack read from where it stopped, else gold to the treasury.
#include "creatures/imp_job_choice.h"

#include "creatures/imp_common.h"
#include "creatures/imp_job_internal.h"
#include "creatures/imp_predicates.h"
#include "creatures/imp_searches.h"
#include "creatures/imp_tasks.h"
#include "creatures/impset.h"
#include "creatures/imptool.h"
#include "creatures/selection_and_discovery.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/room_storage.h"
#include "rooms/room_workers.h"
#include "rooms/training.h"
#include "sound/announcer.h"

using namespace imp;

namespace {

// Picks an imp's next job in two tiers. imp_state_job_loop carries on with the work mode stored on
// the Person and clears that mode when it yields nothing; imp_state_find_job then refreshes the
// job stack and hands its entries, one at a time, to a taker chosen by job kind. A taker answers
// taken, next job or failed, and that answer decides whether the reading goes on. The read index,
// stack turn and treasury turn kept on the Person carry over from one call to the next.
constexpr const char* kModule = "impset";

enum Taken : int { kFailed = -1, kNextJob = 0, kTaken = 1 };

bool treasury_due(const Person& p) { return game.game_turn - imp_treasury_turn(p) > kTreasuryRetryTurns; }

// The turn is stamped whether or not the trip started, so a failed attempt also waits out
// kTreasuryRetryTurns before the next one.
void try_treasury(Thing& imp, Person& p) {
  imp_take_gold_to_treasury(imp);
  set_imp_treasury_turn(p, game.game_turn);
}

// Only a slab that fails its test loses its entry here; a slab another imp is already heading for
// is passed over with the entry kept. A failed route returns kFailed, and the caller then drops
// the entry.
int take_claim(Thing& imp, Dungeon& d, int i, uint16_t cell, bool convert) {
  const int sx = map_to_slab[cell_x(cell)], sy = map_to_slab[cell_y(cell)];
  const int valid = convert ? slab_is_convertible(imp, sx, sy) : slab_is_claimable_path(imp, sx, sy);
  if (!valid) {
    drop_job_stack_entry(d, i);
    return kNextJob;
  }
  if (imp_targets_position(imp, cell_x(cell), cell_y(cell))) return kNextJob;
  if (!route_imp_to(imp, cell_x(cell), cell_y(cell), convert ? 73 : 9)) return kFailed;
  set_imp_work_mode(*person_of(imp), kModeClaim);
  return kTaken;
}

int take_claim_path(Thing& imp, Dungeon& d, int i, uint16_t cell) { return take_claim(imp, d, i, cell, false); }
int take_convert(Thing& imp, Dungeon& d, int i, uint16_t cell) { return take_claim(imp, d, i, cell, true); }

int take_reinforce(Thing& imp, Dungeon& d, int i, uint16_t cell) {
  Person& p = *person_of(imp);
  if (treasury_due(p)) {
    try_treasury(imp, p);
    // The caller has already moved the index on to i + 1, so it is set back and this wall is
    // offered again at the next read: with i = 4, the stored 5 becomes 4.
    set_imp_read_index(p, uint8_t(i));
    return kTaken;
  }
  // The test gives -1 for a wall that has a dig task, which would pass as true, so the result is
  // compared with 1.
  if (slab_is_reinforceable_wall(imp, map_to_slab[cell_x(cell)], map_to_slab[cell_y(cell)]) != 1) {
    drop_job_stack_entry(d, i);
    return kNextJob;
  }
  if (!send_to_reinforce(imp, cell)) return kFailed;
  set_imp_work_mode(p, kModeReinforceStack);
  return kTaken;
}

// Routes the imp to a thing found on the cell, with the pending state; none or busy fails.
bool fetch(Thing& imp, Thing* target, uint16_t cell, int pending) {
  if (!target || imp_targets_position(imp, cell_x(cell), cell_y(cell))) return false;
  return route_imp_to(imp, cell_x(cell), cell_y(cell), pending);
}

// Without a prison, or with the lowest tendencies bit clear, the entry is passed over but kept; a
// failure after that makes the caller drop it. fetch rejects a null captive, so the pointer is
// valid where its index is stored.
int take_prisoner(Thing& imp, Dungeon& d, int, uint16_t cell) {
  if (!d.first_room_of_kind[kRoomPrison] || !(d.tendencies & 1)) return kNextJob;
  if (!reachable_room_with_space(imp, kRoomPrison, 26)) return kFailed;
  Thing* captive = cell_unconscious_enemy(imp, cell_x(cell), cell_y(cell));
  if (!fetch(imp, captive, cell, 68)) return kFailed;
  person_of(imp)->captive_target = captive->index;
  return kTaken;
}

int take_body(Thing& imp, Dungeon& d, int, uint16_t cell) {
  if (!d.first_room_of_kind[kRoomGraveyard]) return kNextJob;
  if (!reachable_room_with_space(imp, kRoomGraveyard, 32)) return kFailed;
  Thing* body = cell_body_to_carry(imp, cell_x(cell), cell_y(cell));
  if (!fetch(imp, body, cell, 102)) return kFailed;
  person_of(imp)->carry_target = body->index;
  return kTaken;
}

int take_book(Thing& imp, Dungeon& d, int, uint16_t cell) {
  if (!d.first_room_of_kind[kRoomResearch]) return kNextJob;
  if (!reachable_room_with_storage(imp, kRoomResearch, 25)) return kFailed;
  Thing* book = cell_item_to_carry(imp, cell_x(cell), cell_y(cell));
  if (!fetch(imp, book, cell, 100)) return kFailed;
  // Raised only once the route has started, so a failed attempt reports nothing.
  raise_carry_event(imp, *book);
  person_of(imp)->carry_target = book->index;
  return kTaken;
}

int take_trap_crate(Thing& imp, Dungeon& d, int i, uint16_t cell) {
  Thing* crate = cell_workshop_box(imp, cell_x(cell), cell_y(cell));
  if (!crate) {
    drop_job_stack_entry(d, i);
    return kNextJob;
  }
  Thing* trap = object_is_trap_box(*crate) ? find_unarmed_trap_of_kind(imp, crate_trap_kind(*crate)) : nullptr;
  // The crate itself is still a valid job when no trap wants it, so its entry stays and the next
  // one is tried.
  if (!trap || imp_targets_position(imp, cell_x(cell), cell_y(cell))) return kNextJob;
  if (!route_imp_to(imp, cell_x(cell), cell_y(cell), 11)) return kFailed;
  person_of(imp)->carry_target = crate->index;
  // trap_is_being_armed matches on this index, which makes find_unarmed_trap_of_kind pass over the
  // trap for other imps.
  person_of(imp)->work_target = trap->index;
  return kTaken;
}

int take_workshop_crate(Thing& imp, Dungeon& d, int, uint16_t cell) {
  if (!d.first_room_of_kind[kRoomWorkshop]) return kNextJob;
  if (!reachable_room_with_storage(imp, kRoomWorkshop, 29)) return kFailed;
  Thing* crate = cell_workshop_box(imp, cell_x(cell), cell_y(cell));
  if (!fetch(imp, crate, cell, 13)) return kFailed;
  raise_carry_event(imp, *crate);
  person_of(imp)->carry_target = crate->index;
  return kTaken;
}

int take_dig(Thing& imp, Dungeon&, int, uint16_t cell) {
  // The entry gives only a cell, so the task slot is looked up now; a negative slot means no
  // matching task is left.
  const int slot = find_imp_task_not_kind3(imp.owner, cell);
  if (slot < 0 || !send_to_dig(imp, slot, cell)) return kFailed;
  set_imp_work_mode(*person_of(imp), kModeDig);
  return kTaken;
}

int take_gold(Thing& imp, Dungeon& d, int i, uint16_t cell) {
  Person& p = *person_of(imp);
  if (gold_carried(imp) >= gold_limit(imp)) {
    if (treasury_due(p)) try_treasury(imp, p);
    return kTaken;
  }
  if (!cell_loose_gold(imp, cell_x(cell), cell_y(cell))) {
    drop_job_stack_entry(d, i);
    return kNextJob;
  }
  if (imp_targets_position(imp, cell_x(cell), cell_y(cell))) return kNextJob;
  return route_imp_to(imp, cell_x(cell), cell_y(cell), 70) ? kTaken : kFailed;
}

using JobTaker = int (*)(Thing& imp, Dungeon& d, int index, uint16_t cell);
// Indexed by job kind, so the order must follow the kinds up to kJobCollectGold, the highest that
// imp_take_job_from_stack lets through. Slot 0 has no taker and must not be called.
constexpr JobTaker kJobTakers[] = {nullptr,        take_claim_path, take_convert,        take_reinforce,
                                   take_prisoner,  take_body,       take_book,           take_trap_crate,
                                   take_workshop_crate, take_dig,   take_gold};

// ---- the work modes' loops ----

bool own_slab_then_ring(Thing& imp, bool convert) {
  const int sx = thing_slab_x(imp), sy = thing_slab_y(imp);
  // A slab is three cells wide, so slab 4 covers cells 12 to 14 and its centre is 3 * 4 + 1 = 13.
  const int x = 3 * sx + 1, y = 3 * sy + 1;
  const int valid = convert ? slab_is_convertible(imp, sx, sy) : slab_is_claimable_path(imp, sx, sy);
  if (valid && !imp_targets_position(imp, x, y) && route_imp_to(imp, x, y, convert ? 73 : 9)) return true;
  return convert ? imp_convert_ring(imp, 1) : imp_claim_ring(imp, 1);
}

// Converting is tried before claiming path, and both close to the imp first. The stack is
// refreshed only when that fails, just before the wider search.
bool claim_work(Thing& imp) {
  if (own_slab_then_ring(imp, true) || own_slab_then_ring(imp, false)) return true;
  imp_stack_update(imp);
  return imp_nearest_claim_job(imp) != 0;
}

int loop_digging(Thing& imp, Person& p) {
  if (imp_next_dig_beside(imp) || imp_nearest_dig_task(imp)) return 1;
  if (!claim_work(imp)) return 0;
  // The mode follows the kind of work found, so the next call starts with claiming; loop_claiming
  // makes the opposite switch.
  set_imp_work_mode(p, kModeClaim);
  return 1;
}

int loop_claiming(Thing& imp, Person& p) {
  if (claim_work(imp)) return 1;
  if (!imp_nearest_dig_task(imp)) return 0;
  set_imp_work_mode(p, kModeDig);
  return 1;
}

int loop_reinforcing_from_stack(Thing& imp, Person& p) {
  const Dungeon* d = dungeon_get(imp.owner);
  imp_stack_update(imp);
  // The refresh must come before this comparison. If the stack is newer than the one the imp last
  // read and no longer starts with a reinforce job, the mode ends and the imp goes back to reading
  // the stack.
  const bool unchanged = uint32_t(d->job_stack_turn) == imp_stack_turn_read(p);
  if (!unchanged && job_stack_kind(*d, 0) != kJobReinforce) return 0;
  return imp_reinforce_onward(imp) || imp_nearest_reinforce_job(imp);
}

// The training mode lasts one walk: the room sets it again when the imp trains. A walk
// that started is work given, so that the idle state does not send the imp elsewhere in
// the same turn and lose it.
int loop_training(Thing& imp, Person& p) {
  int routed = 0;
  if (creature_can_train(imp) && dungeon_can_pay_training(imp)) {
    if (Room* room = find_nearest_room_with_free_space(imp, imp.owner, kRoomTraining, 0, 1)) {
      if (setup_move_into_room(imp, *room, 0)) {
        imp.pending_state = 32;
        p.job_room = room->index;
        routed = 1;
      }
    } else if (imp.owner == local_player_number && !find_room_with_free_space(imp.owner, kRoomTraining, 1)) {
      // Played only if the second search finds no training room with space either; a room that has
      // space but was not found by the first search causes no message.
      play_announcer_message(28, 0, 0);
    }
  }
  set_imp_work_mode(p, kModeNone);
  return routed;
}

int loop_reinforcing_near(Thing& imp, Person&) { return imp_reinforce_onward(imp) || imp_nearest_reinforce_job(imp); }

}  // namespace

int imp_state_job_loop(Thing& imp) {
  Person* p = person_of(imp);
  if (!p) return 0;
  int got = 0;
  switch (imp_work_mode(*p)) {
    case kModeDig: got = loop_digging(imp, *p); break;
    case kModeClaim: got = loop_claiming(imp, *p); break;
    case kModeReinforceStack: got = loop_reinforcing_from_stack(imp, *p); break;
    case kModeTrain: got = loop_training(imp, *p); break;
    case kModeReinforceNear: got = loop_reinforcing_near(imp, *p); break;
    default: break;
  }
  if (!got) set_imp_work_mode(*p, kModeNone);
  return got;
}

int imp_state_find_job(Thing& imp) {
  Person* p = person_of(imp);
  if (!p) return 0;
  imp_stack_update(imp);
  // A result of -1 counts as well: the entry was dropped, and the imp waits for its next turn
  // instead of going on to the treasury.
  if (imp_take_job_from_stack(imp) != 0) return 1;
  if (!treasury_due(*p)) return 0;
  try_treasury(imp, *p);
  return 1;
}

int imp_take_job_from_stack(Thing& imp) {
  Person* p = person_of(imp);
  Dungeon* d = dungeon_get(imp.owner);
  if (!p || !d) return 0;
  // A rebuilt stack makes the old position meaningless, so reading restarts at entry 0. While the
  // turn is unchanged, entries already passed are not read again.
  if (uint32_t(d->job_stack_turn) != imp_stack_turn_read(*p)) {
    set_imp_stack_turn_read(*p, uint32_t(d->job_stack_turn));
    set_imp_read_index(*p, 0);
  }
  while (imp_read_index(*p) < job_stack_count(*d)) {
    const int i = imp_read_index(*p);
    // Stored before the taker runs, because take_reinforce may set it back. With 3 entries and
    // index 1, entry 1 is tried and 2 is stored; once the index is 3, the loop ends at once until
    // the stack changes.
    set_imp_read_index(*p, uint8_t(i + 1));
    const int kind = job_stack_kind(*d, i);
    if (kind == kJobDropped) continue;
    // Guards the table lookup below; a bad kind is reported and skipped.
    if (kind < 0 || kind > kJobCollectGold) {
      report_error(kModule, __LINE__, "INVALID STACK TYPE");
      continue;
    }
    const int result = kJobTakers[kind](imp, *d, i, job_stack_cell(*d, i));
    if (result == kTaken) return 1;
    if (result == kFailed) {
      drop_job_stack_entry(*d, i);
      return -1;
    }
  }
  return 0;
}

int imp_random_idle(Thing& imp) {
  // Passes only when the low six bits are all zero, which is one value in 64.
  if ((game_random(0) & 63) != 0) return 0;
  Person* p = person_of(imp);
  if (!p || !internal_set_creature_state(imp, 69)) return 0;
  // State 69 switches to this state when its timer has run down.
  imp.pending_state = 1;
  p->state_timer = 200;
  return 1;
}

int imp_take_gold_to_treasury(Thing& imp) {
  if (gold_carried(imp) <= 0) return 0;
  if (Room* room = find_nearest_room_with_free_space(imp, imp.owner, kRoomTreasure, 0, 1)) {
    if (!find_treasure_slab_with_space(imp, *room)) return 0;
    imp.pending_state = kStateImpTakesGoldToTreasury;
    return 1;
  }
  const bool local = imp.owner == local_player_number;
  const Dungeon* d = dungeon_get(imp.owner);
  // The failure decides the notice. A treasure room with space that could not be used gives a
  // message alone, full rooms give a message and event 11, and no treasure room gives a message
  // and event 20. Messages are for the local player only, while events go to whichever player owns
  // the imp.
  if (d && d->first_room_of_kind[kRoomTreasure]) {
    if (find_room_with_free_space(imp.owner, kRoomTreasure, 1)) {
      if (local) play_announcer_message(35, 1000, 0);
      return 0;
    }
    if (local) play_announcer_message(24, 1000, 0);
    create_event_or_update_nearby(0, 0, 11, imp.owner, 0);
    return 0;
  }
  if (local) play_announcer_message(39, 1000, 0);
  create_event_or_update_nearby(0, 0, 20, imp.owner, 0);
  return 0;
}
