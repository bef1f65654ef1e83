// Computer tasks: the running pieces of work of a computer player, one list each in
// the shared pool, run on the computer's task turns while it has an action left.
#include "computer/comptask.h"

#include <algorithm>
#include <cstring>

#include "computer/comptool.h"
#include "computer/compturn.h"
#include "computer/computer_internal.h"
#include "computer/computer_processes.h"
#include "creatures/hand.h"
#include "creatures/imptool.h"
#include "creatures/spells.h"
#include "core/STRUCTS.h"
#include "kernel/game_actions.h"
#include "core/report_error.h"
#include "rooms/DUNGEON.h"
#include "rooms/MAGIC.h"
#include "rooms/room_kinds.h"
#include "rooms/workshop.h"
#include "world/SLAB.h"

namespace {

constexpr const char* kModule = "comptask";
// Age limit in game turns, tested by too_old with a strict comparison: a task created on turn 1000
// still runs on turn 8500 and is given up from turn 8501.
constexpr int32_t kAbandonTurns = 7500;
// Caps every walk along a task list, so a damaged list whose links form a loop cannot hang the
// game.
constexpr int kMaxWalk = 99;

int32_t now() { return game_turn_now(); }
int me(const Computer& c) { return computer_player(c); }

// process_slot is one-based so that a zeroed task has no process: 0 gives null, 3 gives process 2.
// Callers must handle the null.
ComputerProcess* task_process(Computer& c, const ComputerTask& t) {
  return t.process_slot ? computer_process(c, t.process_slot - 1) : nullptr;
}

void mark_process_done_if_running(Computer& c, ComputerTask& t) {
  ComputerProcess* p = task_process(c, t);
  if (p != nullptr && (p->flags & kProcessRunning)) computer_process_mark_done(c, *p);
}

// Clears both flags directly, without computer_process_mark_done, for tasks given up because of
// age rather than because a dig failed.
void reenable_task_process(Computer& c, ComputerTask& t) {
  if (ComputerProcess* p = task_process(c, t)) p->flags &= ~(kProcessDone | kProcessRunning);
}

void reset_task_process(Computer& c, ComputerTask& t) {
  if (ComputerProcess* p = task_process(c, t)) computer_process_reset(c, *p);
}

// created_turn is set once by create_task and survives changes of kind, so the passage, the room
// digging and a wait for a bridge all use up the same allowance.
bool too_old(const ComputerTask& t) { return now() - t.created_turn > kAbandonTurns; }

CellPos route_pos(const ComputerTask& t) { return CellPos{t.route.pos_x, t.route.pos_y}; }

// One real dig step with the rules every dig kind shares.
int dig_step(Computer& c, ComputerTask& t, int mode) {
  // The flag is cleared here so that the starting place is remembered once. An attack dig goes on
  // remembering places while its route has fewer than five steps.
  if (t.flags & kTaskFirstStep) {
    t.flags &= ~kTaskFirstStep;
    computer_remember_defence_place(c, route_pos(t));
  } else if (t.kind == CTT_DIG_TO_ATTACK && t.route.steps < 5) {
    computer_remember_defence_place(c, route_pos(t));
  }
  const int result = computer_process_dig(c, t.route, false, mode);
  // A route stopped by a needed bridge parks the task in the waiting kind and keeps its real kind
  // in return_kind. From here on t.kind has changed, so callers must go by the returned result.
  if (result == kDigBridge) {
    t.return_kind = t.kind;
    t.kind = CTT_WAIT_FOR_BRIDGE;
  }
  return result;
}

bool room_slab_wanted(Computer& c, CellPos cell) {
  // The range test has to come before the divisions by 3: cell -1 would be rounded to slab 0 and
  // pass for a slab on the map.
  if (cell.x < 0 || cell.y < 0 || cell.x > 254 || cell.y > 254) return false;
  const SlabMap& s = slab_at_cell(cell.x, cell.y);
  if (s.slab == kSlabGem || !slab_kind_attributes(s.slab).diggable) return false;
  if (slab_is_enemy_of(me(c), cell.x / 3, cell.y / 3)) return false;
  // Imp jobs are looked up by the centre cell of the slab, packed as y * 256 + x. Cell (11, 6)
  // lies in slab (3, 2), whose centre is (10, 7), giving 7 * 256 + 10 = 1802. A negative answer
  // means no job is there yet.
  return find_imp_task_at(me(c), static_cast<uint16_t>((cell.y / 3 * 3 + 1) * 256 + cell.x / 3 * 3 + 1)) < 0;
}

int room_cells(const ComputerTask& t) { return t.width * t.height; }

// Every room stage walks the same slabs round t.place but keeps its position in t.route, so the
// spiral must be restarted whenever a stage hands over to the next. The shift by 8 turns map
// coordinates into cells.
void restart_spiral(ComputerTask& t) {
  spiral_start(t.route, CellPos{t.place.x >> 8, t.place.y >> 8}, room_cells(t));
}

// ---- kinds

int task_dig_room_passage(Computer& c, ComputerTask& t) {
  const int result = dig_step(c, t, 0);
  // Tested before failure and arrival because dig_step has already parked the task; it must stay
  // alive to resume the passage after the bridge is built.
  if (result == kDigBridge) return 4;
  if (dig_failed(result)) {
    mark_process_done_if_running(c, t);
    end_task(c, t);
    return 0;
  }
  if (result == kDigArrived) {
    computer_pick_creatures(c, CellPos{t.from.x >> 8, t.from.y >> 8}, 1);
    // Up to now t.route held the passage. It becomes the spiral over the room's slabs, which
    // task_dig_room reads from its next run.
    restart_spiral(t);
    t.kind = CTT_DIG_ROOM;
    return 1;
  }
  return 2;
}

// Tags the room's slabs for digging over as many runs as it takes. The spiral position stays in
// the task, so a run that stops early goes on with the following slab.
int task_dig_room(Computer& c, ComputerTask& t) {
  if (imp_jobs_full(c)) return 2;
  CellPos cell;
  for (int walked = 0; walked < room_cells(t) && spiral_next(t.route, cell); ++walked) {
    if (!room_slab_wanted(c, cell)) continue;
    // One refused tag gives up the whole room, since the next stage would otherwise wait for a
    // slab nobody is going to dig.
    if (computer_game_action(c, GA_TAG_SLAB2, 0, cell.x, cell.y, 0, 0) <= 0) {
      mark_process_done_if_running(c, t);
      end_task(c, t);
      return 0;
    }
    // The slab just tagged is already behind the spiral, so stopping here skips nothing. If it was
    // the last one, the next run finds the spiral finished and moves on.
    if (c.actions_left <= 0) return 2;
  }
  if (t.route.spiral_done >= t.route.spiral_count) {
    restart_spiral(t);
    t.kind = CTT_CHECK_ROOM_DUG;
    return 1;
  }
  return 2;
}

int task_check_room_dug(Computer& c, ComputerTask& t) {
  // Slabs may never become the player's own, for instance if another player takes them, so the
  // wait is bounded and the process is released for another try.
  if (too_old(t)) {
    reenable_task_process(c, t);
    end_task(c, t);
    return 0;
  }
  CellPos cell;
  while (spiral_next(t.route, cell)) {
    if (cell.x < 0 || cell.y < 0 || cell.x > 254 || cell.y > 254) continue;
    const SlabMap& s = slab_at_cell(cell.x, cell.y);
    // A place may reach over rock or water (three quarters suffice): only the slabs
    // that can still be dug and claimed are waited for.
    if ((s.slab != kSlabClaimed || slab_owner(s) != me(c)) && slab_may_become_floor(me(c), cell.x / 3, cell.y / 3)) {
      // One unready slab is enough to wait. The walk starts over next time, so that slabs checked
      // earlier are checked again and a loss in the meantime is noticed.
      restart_spiral(t);
      return 4;
    }
  }
  restart_spiral(t);
  t.kind = CTT_PLACE_ROOM;
  return 1;
}

int task_place_room(Computer& c, ComputerTask& t) {
  // Gold must exceed the price of one slab: with a price of 100, exactly 100 still waits. The test
  // is made once per run, not before each slab.
  if (room_slab_cost(t.room_kind) >= computer_dungeon(c).total_gold) return 0;
  CellPos cell;
  // The action count is tested first, because spiral_next moves on: the other way round, a slab
  // would be passed over without being built whenever the actions ran out.
  while (c.actions_left > 0 && spiral_next(t.route, cell)) {
    if (cell.x < 0 || cell.y < 0 || cell.x > 254 || cell.y > 254) continue;
    const SlabMap& s = slab_at_cell(cell.x, cell.y);
    // Rock, water and slabs of others are stepped over, so the finished room may have gaps where
    // the check stage allowed them.
    if (s.slab != kSlabClaimed || slab_owner(s) != me(c)) continue;
    computer_game_action(c, GA_BUILD_ROOM2, 0, cell.x, cell.y, 0, t.room_kind);
  }
  if (t.route.spiral_done >= t.route.spiral_count) {
    mark_process_done_if_running(c, t);
    end_task(c, t);
    return 1;
  }
  return 0;
}

// Looks at the four slabs sharing a side with the route's current slab; diagonal contact does not
// count.
bool next_to_room(const ComputerTask& t, int room) {
  static const int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const int sx = t.route.pos_x / 3, sy = t.route.pos_y / 3;
  for (const auto& s : kSides)
    if (slab_on_map(sx + s[0], sy + s[1]) && slab_at(sx + s[0], sy + s[1]).room == room) return true;
  return false;
}

int task_dig_to_entrance(Computer& c, ComputerTask& t) {
  // Asked before digging, so a route that already touches the room ends without tagging another
  // slab. value_128 holds the room's index.
  if (next_to_room(t, t.value_128)) {
    end_task(c, t);
    return kDigArrived;
  }
  const int result = dig_step(c, t, 0);
  if (dig_failed(result)) {
    // Records the failure in this player's own entry on the room, leaving the marks of other
    // players alone.
    if (Room* r = room_get(static_cast<uint32_t>(t.value_128))) r->computer_marks[me(c)] |= 2;
    end_task(c, t);
  } else if (result == kDigArrived) {
    end_task(c, t);
  }
  return result;
}

// A gold slab without a dig job among the 25 spiral cells round the last slab dug.
bool find_gold_nearby(Computer& c, const ComputerTask& t, CellPos& found) {
  // A separate route is used for the search so that the task's own route stays intact if no gold
  // is found. 25 cells of spiral cover a square of five by five slabs.
  DigRoute walk{};
  spiral_start(walk, CellPos{t.route.dug_x, t.route.dug_y}, 25);
  CellPos cell;
  while (spiral_next(walk, cell)) {
    if (cell.x < 0 || cell.y < 0 || cell.x > 254 || cell.y > 254) continue;
    if (slab_at_cell(cell.x, cell.y).slab != kSlabGold) continue;
    // Gold that already has a job is passed over, otherwise the route would be aimed again at a
    // slab that is merely waiting for an imp.
    if (find_imp_task_at(me(c), static_cast<uint16_t>((cell.y / 3 * 3 + 1) * 256 + cell.x / 3 * 3 + 1)) >= 0) continue;
    found = cell;
    return true;
  }
  return false;
}

// Starts a new route from the last slab dug, or from the route's position when dug_x and dug_y are
// still 0xFFFF, meaning none. It returns false with the old route unchanged if the trial dig
// fails.
bool reaim_gold(Computer& c, ComputerTask& t, CellPos target) {
  const CellPos from{t.route.dug_x != 0xFFFF ? t.route.dug_x : t.route.pos_x,
                     t.route.dug_y != 0xFFFF ? t.route.dug_y : t.route.pos_y};
  // A route that needs a bridge is accepted too, since dig_step can park the task until one is
  // built.
  const int sim = simulate_whole_dig(c, from, target, nullptr);
  if (sim != kDigArrived && sim != kDigBridge) return false;
  // Carried over the restart so that slabs dug before the change of aim still count toward the
  // batch in value_134.
  const int32_t gold = t.route.gold_dug;
  start_route(t.route, from, target);
  t.route.gold_dug = gold;
  return true;
}

// The task remembers the centre it was sent to (+118): once the gold round the route is
// dug out it ends there, and only an area whose centre has moved since (the map was
// analysed again) is dug toward afresh; going back to the old centre would send the
// route wandering round whatever has been dug out of it.
int end_gold_dig(Computer& c, ComputerTask& t, int result) {
  // value_128 is an index into the gold table; a task with an index outside it just ends, with no
  // area to aim at or to mark.
  GoldLookup* g = t.value_128 >= 0 && t.value_128 < kGoldLookupSlots ? &game.gold_lookup[t.value_128] : nullptr;
  if (g != nullptr && (g->flags & 1) && t.value_118 != pack_cell(gold_area_target(*g)) &&
      reaim_gold(c, t, gold_area_target(*g))) {
    t.value_118 = pack_cell(gold_area_target(*g));
    return 0;
  }
  // Only a dig that did not arrive marks the area for this player; a finished one leaves it
  // unmarked.
  if (g != nullptr && result != kDigArrived) g->player_marks[me(c)] |= 2;
  end_task(c, t);
  return 0;
}

int task_dig_to_gold(Computer& c, ComputerTask& t) {
  if (imp_jobs_full(c)) return 0;
  // Gold is tagged in batches of value_134 slabs, at least one. After a full batch the task pauses
  // while the last slab is still gold, until it is mined or count runs down; then a new batch
  // begins.
  if (t.route.gold_dug >= std::max(1, int{t.value_134})) {
    const bool last_is_gold = t.route.dug_x != 0xFFFF && slab_at_cell(t.route.dug_x, t.route.dug_y).slab == kSlabGold;
    if (last_is_gold && t.count > 0) {
      --t.count;
      return 0;
    }
    t.route.gold_dug = 0;
  }
  // At least 1, because it is used as a divisor below.
  const int interval = std::max(1, int{c.task_interval});
  const int result = dig_step(c, t, 1);
  // The pause is about 700 turns, counted in runs of this task: with a task interval of 10, count
  // becomes 70. It is refilled only when used up.
  if (t.route.gold_dug >= std::max(1, int{t.value_134}) && t.count <= 0) t.count = 700 / interval;
  if (result == kDigBridge || result == kDigProgress) return 0;
  CellPos gold;
  // The test for 0xFFFF keeps the search from starting at a cell off the map when nothing has been
  // dug.
  if (t.route.dug_x != 0xFFFF && find_gold_nearby(c, t, gold) && reaim_gold(c, t, gold)) return 0;
  return end_gold_dig(c, t, result);
}

int task_dig_to_attack(Computer& c, ComputerTask& t) {
  if (too_old(t)) {
    c.state = 2;
    end_task(c, t);
    return 0;
  }
  // The dig keeps pace with the claiming: no slab is tagged until the last one tagged (before
  // any, where the route stands) is the player's own, so the way back is own floor all along.
  const bool dug_any = t.route.dug_x != 0xFFFF;
  // Before the first slab is tagged there is no last one to look at, so the route's own position
  // stands in for it.
  const CellPos last = dug_any ? CellPos{t.route.dug_x, t.route.dug_y} : route_pos(t);
  if (slab_owner(slab_at_cell(last.x, last.y)) != me(c)) return 4;
  int result = dig_step(c, t, 0);
  // Touching land of the player in value_134 counts as arrival, even if the route's target lies
  // deeper inside. Only progress is raised to arrival this way, so failures and bridges keep their
  // own handling.
  if (result == kDigProgress) {
    static const int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const auto& s : kSides) {
      const int sx = t.route.pos_x / 3 + s[0], sy = t.route.pos_y / 3 + s[1];
      if (slab_on_map(sx, sy) && slab_owner(slab_at(sx, sy)) == t.value_134) result = kDigArrived;
    }
  }
  ComputerProcess* p = task_process(c, t);
  if (result == kDigArrived) {
    if (p != nullptr) {
      // The process gets this task's slot number before its completion handler runs. The task is
      // ended only afterwards, because a freed slot could be given out again by create_task inside
      // the handler.
      p->counter = static_cast<int32_t>(&t - game.computer_tasks);
      process_handler(c, *p, kHandlerComplete);
      computer_process_reset(c, *p);
    }
    end_task(c, t);
  } else if (dig_failed(result)) {
    c.state = 2;
    if (p != nullptr) computer_process_reset(c, *p);
    end_task(c, t);
  }
  return result == kDigBridge ? 4 : result;
}

CellPos task_place(const ComputerTask& t) { return CellPos{t.place.x >> 8, t.place.y >> 8}; }

// Runs in three states: 0 gathers creatures, 1 casts the call at the target, 2 holds it until time
// or numbers run out. t.count is the number of creatures wanted.
int task_call_to_arms(Computer& c, ComputerTask& t) {
  const CellPos target = task_place(t);
  switch (t.sub_state) {
    case 0: {
      if (now() - t.last_turn < t.interval) return 4;
      t.last_turn = now();
      // The first wait uses the interval set by the task's creator; from then on every wait is 18
      // turns.
      t.interval = 18;
      if (count_creatures_at_call_to_arms(c, false) >= t.count) {
        t.sub_state = 1;
        return 1;
      }
      // The fighter found is not used itself; it only shows that somebody could still join. While
      // the cast succeeds, the task stays in this state.
      if (Thing* f = computer_best_fighter(c, target, nullptr, true)) {
        if (computer_game_action(c, GA_CALL_TO_ARMS, 5, target.x, target.y, 0, 0) > 0) return 2;
        (void)f;
      }
      // With nobody more to gather, half the wanted number will do, rounded down: for a count of
      // 5, two creatures go on and one gives up.
      if (count_creatures_at_call_to_arms(c, false) < t.count / 2) {
        if (computer_dungeon(c).call_to_arms_start_turn != 0) computer_game_action(c, GA_CALL_TO_ARMS_OFF, 0, 0, 0, 0, 0);
        end_task(c, t);
        return 0;
      }
      t.sub_state = 1;
      return 1;
    }
    case 1:
      if (now() - t.last_turn < t.interval) return 4;
      if (computer_game_action(c, GA_CALL_TO_ARMS, 5, target.x, target.y, 0, 0) <= 0) {
        end_task(c, t);
        return 0;
      }
      t.sub_state = 2;
      t.last_turn = now();
      return 2;
    default:
      // The call holds while both conditions do: fewer than value_112 turns have passed and three
      // quarters remain, so a count of 5 needs 5 * 3 / 4 = 3 creatures.
      if (now() - t.last_turn < t.value_112 && count_creatures_at_call_to_arms(c, true) >= t.count * 3 / 4) return 1;
      computer_game_action(c, GA_CALL_TO_ARMS_OFF, 0, 0, 0, 0, 0);
      end_task(c, t);
      return 1;
  }
}

// Also forgets a held thing that no longer exists, so the hand counts as empty and the next pickup
// is not blocked.
Thing* held(Computer& c) {
  Thing* t = thing_get(c.held_thing);
  if (t == nullptr || !(t->flags & kThingInUse)) {
    c.held_thing = 0;
    return nullptr;
  }
  return t;
}

// Works in pairs of runs: one picks a fighter up, the next drops it at the route's target. Nothing
// happens until the target slab belongs to the player.
int task_pickup_for_attack(Computer& c, ComputerTask& t) {
  const CellPos target{t.route.target_x, t.route.target_y};
  if (too_old(t)) {
    end_task(c, t);
    return 0;
  }
  if (slab_owner(slab_at_cell(target.x, target.y)) != me(c)) return 4;
  if (Thing* h = held(c)) {
    computer_drop_thing(c, *h, target);
    return 2;
  }
  // Only runs with an empty hand use up count, so a count of 3 allows three pickups, and the last
  // creature is still dropped before the task ends.
  if (t.count-- <= 0) {
    end_task(c, t);
    return 0;
  }
  if (Thing* f = computer_best_fighter(c, target, nullptr, true)) computer_pick_up_thing(c, *f, target);
  return 2;
}

int task_move_to_room(Computer& c, ComputerTask& t) {
  if (Thing* h = held(c)) {
    computer_drop_thing(c, *h, task_place(t));
    return 2;
  }
  if (t.count-- <= 0) {
    end_task(c, t);
    return 1;
  }
  Room* room = t.value_128 ? room_get(static_cast<uint32_t>(t.value_128)) : nullptr;
  Thing* creature = nullptr;
  // With no room given, creature and room are chosen together; with a fixed room, the best
  // defender is sent there.
  if (room == nullptr) {
    creature = computer_choose_creature_and_room(c, room);
  } else {
    creature = computer_best_defender(c);
  }
  if (creature == nullptr || room == nullptr) {
    end_task(c, t);
    return 0;
  }
  const CellPos centre{room->centre_x, room->centre_y};
  // The destination is stored in the task because the drop happens in a later run, which reads
  // t.place and does not choose again.
  t.place = Coord3d{static_cast<uint16_t>(centre.x << 8), static_cast<uint16_t>(centre.y << 8), 0};
  computer_pick_up_thing(c, *creature, centre);
  return 2;
}

int task_move_to_pos(Computer& c, ComputerTask& t) {
  Thing* creature = task_thing(t);
  Thing* h = held(c);
  // Second half of the move: the creature was picked up by an earlier run. Any other mix, such as
  // a different thing in the hand or a creature that is gone, ends the task below.
  if (h != nullptr && creature != nullptr && h == creature) {
    const int dropped = computer_drop_thing(c, *h, task_place(t));
    end_task(c, t);
    return dropped ? 2 : 0;
  }
  if (creature != nullptr && h == nullptr && thing_is_pickable_by_player(*creature, me(c)) &&
      computer_pick_up_thing(c, *creature, task_place(t)))
    return 2;
  end_task(c, t);
  return 0;
}

int task_move_to_defend(Computer& c, ComputerTask& t) {
  if (Thing* h = held(c)) {
    if (computer_drop_thing(c, *h, task_place(t))) return 2;
    end_task(c, t);
    return 0;
  }
  // The interval spaces out pickups only; a creature already in the hand is dropped above without
  // waiting.
  if (now() - t.last_turn < t.interval) return 4;
  t.last_turn = now();
  if (t.count-- <= 0) {
    end_task(c, t);
    return 1;
  }
  Thing* d = computer_best_defender(c);
  if (d == nullptr) return 2;
  if (computer_pick_up_thing(c, *d, task_place(t))) return 2;
  end_task(c, t);
  return 0;
}

int task_slap_imps(Computer& c, ComputerTask& t) {
  if (t.count-- > 0) {
    // Imps that are carried, in limbo, already hastened or in another type of state are passed
    // over with false; true is returned after a slap.
    for_each_in_owner_list(computer_dungeon(c).imp_list, [&](Thing& imp) {
      if (imp.move_flags & kMoveCarriedOff) return false;
      if (imp.flags & kThingInLimbo) return false;
      if (get_spell_duration_left(imp, kPowerSpeed) > 0) return false;
      const Person* p = person_of(imp);
      if (p == nullptr || p->slap_haste_turns != 0 || creature_state_type_of(imp) != 1) return false;
      computer_game_action(c, GA_SLAP_THING, 0, 0, 0, imp.index, 0);
      return true;
    });
    return 2;
  }
  end_task(c, t);
  return 0;
}

int task_dig_to_neutral(Computer& c, ComputerTask& t) {
  const int result = dig_step(c, t, 0);
  // Arrival and failure are treated alike: either way the process is reset and the task is over. A
  // bridge wait keeps both alive.
  if (dig_failed(result) || result == kDigArrived) {
    reset_task_process(c, t);
    end_task(c, t);
  }
  return result == kDigBridge ? 4 : result;
}

// A single attempt: the task ends whether or not the spell was cast. A creature already under the
// speed spell is left alone.
int task_speed_up(Computer& c, ComputerTask& t) {
  Thing* creature = task_thing(t);
  const int level = std::clamp(int{t.value_112}, 0, kPowerMaxLevel);
  int result = 4;
  if (creature != nullptr && computer_able_to_use_power(c, kPowerSpeed, level, 2) == 1 &&
      get_spell_duration_left(*creature, kPowerSpeed) <= 0) {
    computer_game_action(c, GA_SPEED, level, 0, 0, creature->index, 0);
    result = 1;
  }
  end_task(c, t);
  return result;
}

int task_wait_for_bridge(Computer& c, ComputerTask& t) {
  if (too_old(t)) {
    reenable_task_process(c, t);
    end_task(c, t);
    return 0;
  }
  // return_kind later becomes the index into the table of handlers. 0 has no handler, and a wait
  // returning to itself would never get back to digging.
  if (t.return_kind == 0 || t.return_kind >= kTaskKinds || t.return_kind == CTT_WAIT_FOR_BRIDGE) {
    report_error(kModule, __LINE__, "Bridge wait without a kind to return to");
    end_task(c, t);
    return 0;
  }
  static const int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (const auto& s : kSides) {
    const int sx = t.route.pos_x / 3 + s[0], sy = t.route.pos_y / 3 + s[1];
    if (!slab_on_map(sx, sy)) continue;
    const uint8_t kind = slab_at(sx, sy).slab;
    if (kind != 12 && kind != 13) continue;
    // A slab is addressed by its centre cell, so slab 5 becomes cell 16. The first side where
    // building succeeds restores the old kind, and the dig resumes on the next run.
    if (computer_game_action(c, GA_BUILD_ROOM2, 0, sx * 3 + 1, sy * 3 + 1, 0, kRoomBridge) > 0) {
      t.kind = t.return_kind;
      return 1;
    }
  }
  return 4;
}

int task_attack_magic(Computer& c, ComputerTask& t) {
  Thing* target = task_thing(t);
  // Count falls on every run, including those where the power cannot be used yet, so the task
  // cannot wait forever for it.
  if (t.count-- > 0 && target != nullptr && target->health > 0) {
    const int level = std::clamp(int{t.value_112}, 0, kPowerMaxLevel);
    if (computer_able_to_use_power(c, t.value_134, level, 1) != 1) return 4;
    computer_game_action(c, t.value_128, level, target->pos.x >> 8, target->pos.y >> 8, target->index, 0);
    return 2;
  }
  end_task(c, t);
  return 1;
}

struct SaleItem {
  uint8_t thing_class;
  uint8_t kind;
};
// Order in which crates are offered for sale, as pairs of class and kind. value_134 of the task
// remembers the place in this ring between runs.
const SaleItem kSaleList[10] = {{9, 4}, {8, 1}, {8, 6}, {9, 3}, {8, 5}, {8, 4}, {9, 2}, {8, 3}, {9, 1}, {8, 2}};

// What one crate sells for: the selling price of its DOOR row (its third value) or of its
// TRAP row (its fifth), as when the player sells one placed.
int32_t sale_price(const SaleItem& item) {
  if (item.thing_class == kThingDoor) return game.settings.doors[item.kind].values[4];
  return game.settings.traps[item.kind].values[4];
}

int task_sell(Computer& c, ComputerTask& t) {
  Dungeon& d = computer_dungeon(c);
  // Selling stops once the task has earned more than count, or the dungeon holds more gold than
  // value_128.
  if (t.value_118 > t.count || d.total_gold > t.value_128) {
    end_task(c, t);
    return 0;
  }
  for (int tried = 0; tried < 11; ++tried) {
    // Brings any value into 0 to 9, negative ones too: -3 % 10 is -3, and adding 10 gives 7.
    const int pos = ((t.value_134 % 10) + 10) % 10;
    // Moved on before the crate is looked for, so the next run starts with the following item and
    // sales are spread over the kinds.
    t.value_134 = (pos + 1) % 10;
    const SaleItem& item = kSaleList[pos];
    const bool held_crate = item.thing_class == kThingDoor ? d.door_crates[item.kind] > 0 : d.trap_crates[item.kind] > 0;
    if (!held_crate) continue;
    const int32_t price = sale_price(item);
    if (remove_crate_from_dungeon(me(c), item.thing_class, item.kind))
      take_crate_from_workshop(me(c), crate_model_of(item.thing_class, item.kind));
    t.value_118 += price;
    d.total_gold += price;
    d.reserve_gold += price;
    // value_112 counts the sales still allowed; one crate is sold per run.
    if (--t.value_112 <= 0) end_task(c, t);
    return 1;
  }
  end_task(c, t);
  return 0;
}

using TaskFn = int (*)(Computer&, ComputerTask&);
struct TaskKindRow {
  const char* name;
  TaskFn run;
};
// Indexed by task kind, so the rows must stay in the order of the CTT_ values. Row 0 has no
// handler because a zeroed record has kind 0.
const TaskKindRow kTaskKindRows[kTaskKinds] = {
    {"", nullptr},
    {"COMPUTER_DIG_ROOM_PASSAGE", task_dig_room_passage},
    {"COMPUTER_DIG_ROOM", task_dig_room},
    {"COMPUTER_CHECK_ROOM_DUG", task_check_room_dug},
    {"COMPUTER_PLACE_ROOM", task_place_room},
    {"COMPUTER_DIG_TO_ENTRANCE", task_dig_to_entrance},
    {"COMPUTER_DIG_TO_GOLD", task_dig_to_gold},
    {"COMPUTER_DIG_TO_ATTACK", task_dig_to_attack},
    {"COMPUTER_MAGIC_CALL_TO_ARMS", task_call_to_arms},
    {"COMPUTER_PICKUP_FOR_ATTACK", task_pickup_for_attack},
    {"COMPUTER_MOVE_CREATURE_TO_ROOM", task_move_to_room},
    {"COMPUTER_MOVE_CREATURE_TO_POS", task_move_to_pos},
    {"COMPUTER_MOVE_CREATURES_TO_DEFEND", task_move_to_defend},
    {"COMPUTER_SLAP_IMPS", task_slap_imps},
    {"COMPUTER_DIG_TO_NEUTRAL", task_dig_to_neutral},
    {"COMPUTER_MAGIC_SPEED_UP", task_speed_up},
    {"COMPUTER_WAIT_FOR_BRIDGE", task_wait_for_bridge},
    {"COMPUTER_ATTACK_MAGIC", task_attack_magic},
    {"COMPUTER_SELL_TRAPS_AND_DOORS", task_sell},
};

// A task waiting for a bridge still counts as the work it will return to, so that counting and
// searching do not miss it and start the same work twice.
int effective_kind(const ComputerTask& t) { return t.kind == CTT_WAIT_FOR_BRIDGE ? t.return_kind : t.kind; }

}  // namespace

// Slot 0 is never given out: index 0 marks the end of a list, and the null returned for it is what
// stops the walks.
ComputerTask* computer_task(uint32_t index) {
  return index >= 1 && index < kComputerTaskSlots ? &game.computer_tasks[index] : nullptr;
}

// Wipes the pool shared by all computer players. The list heads kept in each Computer are not
// touched here.
void clear_computer_tasks() { std::memset(game.computer_tasks, 0, sizeof game.computer_tasks); }

// Returns null when the pool is full. The new record is linked at once but has kind 0, so the
// caller must set the kind before the next process_tasks. Tasks at the head get the first call on
// the turn's actions.
ComputerTask* create_task(Computer& c, bool at_head) {
  for (uint32_t i = 1; i < kComputerTaskSlots; ++i) {
    ComputerTask& t = game.computer_tasks[i];
    if (t.flags & kTaskInUse) continue;
    std::memset(&t, 0, sizeof t);
    t.flags = kTaskInUse;
    t.created_turn = now();
    ComputerTask* last = nullptr;
    int walked = 0;
    for (ComputerTask* n = computer_task(c.first_task); n != nullptr && walked < kMaxWalk; n = computer_task(n->next), ++walked)
      last = n;
    if (at_head || last == nullptr) {
      t.next = c.first_task;
      c.first_task = static_cast<uint16_t>(i);
    } else {
      last->next = static_cast<uint16_t>(i);
    }
    return &t;
  }
  return nullptr;
}

// Unlinks the task and frees its slot. The other fields stay readable until the slot is reused,
// but next is cleared. The task must belong to the pool, since its index is worked out from its
// address.
void end_task(Computer& c, ComputerTask& t) {
  const uint16_t index = static_cast<uint16_t>(&t - game.computer_tasks);
  if (c.first_task == index) {
    c.first_task = t.next;
  } else {
    int walked = 0;
    for (ComputerTask* n = computer_task(c.first_task); n != nullptr && walked < kMaxWalk; n = computer_task(n->next), ++walked)
      if (n->next == index) {
        n->next = t.next;
        break;
      }
  }
  t.flags &= ~kTaskInUse;
  t.next = 0;
}

// Slots of things are reused, so the creation turn is stored with the index. task_thing compares
// both and returns null if another thing has taken the slot.
void set_task_thing(ComputerTask& t, const Thing& thing) {
  t.value_118 = thing.index;
  t.thing_turn = thing.creation_turn;
}

Thing* task_thing(const ComputerTask& t) {
  Thing* thing = thing_get(static_cast<uint32_t>(t.value_118));
  if (thing == nullptr || !(thing->flags & kThingInUse) || thing->creation_turn != t.thing_turn) return nullptr;
  return thing;
}

int process_tasks(Computer& c) {
  int run = 0;
  uint32_t index = c.first_task;
  for (int walked = 0; walked < kMaxWalk && c.actions_left > 0 && index != 0; ++walked) {
    ComputerTask* t = computer_task(index);
    if (t == nullptr) {
      report_error(kModule, __LINE__, "Bad Computer Task State");
      break;
    }
    // Read before the handler runs, because a handler may end its own task and end_task clears
    // next.
    index = t->next;
    if (!(t->flags & kTaskInUse)) continue;
    // A broken record is reported and passed over; the tasks after it still run.
    if (t->kind == 0 || t->kind >= kTaskKinds) {
      report_error(kModule, __LINE__, "Bad Computer Task State");
      continue;
    }
    // The handler's return value is not used here: what a task does next depends on the kind,
    // counters and flags it has left in its record.
    kTaskKindRows[t->kind].run(c, *t);
    ++run;
  }
  return run;
}

int computer_count_tasks(Computer& c) {
  int n = 0, walked = 0;
  for (ComputerTask* t = computer_task(c.first_task); t != nullptr && walked < kMaxWalk; t = computer_task(t->next), ++walked) {
    const int kind = effective_kind(*t);
    // The range relies on the four room stages having consecutive values, from the passage to
    // placing the room.
    if ((t->flags & kTaskInUse) && kind >= CTT_DIG_ROOM_PASSAGE && kind <= CTT_PLACE_ROOM) ++n;
  }
  return n;
}

// Returns the first match in list order, or null if there is none.
ComputerTask* computer_find_task(Computer& c, int kind) {
  int walked = 0;
  for (ComputerTask* t = computer_task(c.first_task); t != nullptr && walked < kMaxWalk; t = computer_task(t->next), ++walked)
    if ((t->flags & kTaskInUse) && effective_kind(*t) == kind) return t;
  return nullptr;
}

ComputerTask* computer_find_attack_task(Computer& c) {
  int walked = 0;
  for (ComputerTask* t = computer_task(c.first_task); t != nullptr && walked < kMaxWalk; t = computer_task(t->next), ++walked) {
    const int kind = effective_kind(*t);
    // The range covers every kind from the attack dig to moving defenders, so tasks that carry
    // creatures to a room or a position count as well.
    if ((t->flags & kTaskInUse) && kind >= CTT_DIG_TO_ATTACK && kind <= CTT_MOVE_CREATURES_TO_DEFEND) return t;
  }
  return nullptr;
}
