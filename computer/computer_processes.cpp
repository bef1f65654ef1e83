// Computer processes: choosing a plan by priority and history, and the plan families
// (build rooms, dig to an entrance or to gold, sight of evil, attack).
#include "computer/computer_processes.h"

#include <algorithm>

#include "computer/comptask.h"
#include "computer/comptool.h"
#include "computer/compturn.h"
#include "computer/computer_internal.h"
#include "core/STRUCTS.h"
#include "kernel/game_actions.h"
#include "core/random.h"
#include "rooms/MAGIC.h"
#include "rooms/room_kinds.h"
#include "sound/announcer.h"
#include "world/SLAB.h"

namespace {

// Picks one process from a computer player's list and runs its check, then its setup, through a
// table of handlers per family. The answers steer what follows: 1 goes ahead, 4 stamps
// waiting_turn, 0 stamps failed_turn, and 2 from a setup means the stamps stay as the setup left
// them. Room and digging setups hand their work to a ComputerTask carrying the process's slot plus
// one, while sight of evil and attacks answer 1 and put the player in state 3. The flags and turn
// stamps kept in the process copy decide when it may be chosen again.
constexpr int kWaitTurns = 100;
constexpr int kFailTurns = 150;
// One of these flags is enough to keep a process out of the choice, whatever its priority or
// stamps.
constexpr uint32_t kNotEligible = kProcessFinished | kProcessGivenUp | kProcessDone | kProcessBit4 | kProcessRunning;

int32_t now() { return game_turn_now(); }

// The flag is tested first, so the family lookup, which reports a bad reference, is not made for a
// proper end mark. A bad reference also ends the scan, hiding the slots after it.
bool end_of_list(const ComputerProcess& p) {
  return (p.flags & kProcessListEnd) || process_family(p) == kFamilyNone;
}

// A tie keeps current, so the order in which candidates are passed in matters: other wins only
// with a strictly higher priority.
ComputerProcess* better(ComputerProcess* current, ComputerProcess* other) {
  if (other == nullptr) return current;
  if (current == nullptr || other->priority > current->priority) return other;
  return current;
}

// ---- common handlers

int complete_done(Computer& c, ComputerProcess& p) {
  c.state = 2;
  p.last_done_turn = now();
  return 1;
}

int pause_process(Computer& c, ComputerProcess&) {
  c.state = 2;
  return 1;
}

int task_nothing(Computer&, ComputerProcess&) { return 1; }

// ---- build a room

int build_room_check(Computer& c, ComputerProcess& p) {
  const int kind = p.param[2];
  const int flag = computer_room_kind_flag(c, kind);
  // Flag 0 rules the kind out for good, since a given-up process is not chosen again. Flag 4 below
  // only makes it wait.
  if (flag == 0) {
    p.flags |= kProcessGivenUp;
    return 0;
  }
  if (flag == 4 || computer_count_tasks(c) >= c.max_room_tasks) return 4;
  if (player_room_count(computer_player(c), kind) == 0) return 1;
  // One hatchery is enough for this family; further ones are not planned on capacity.
  if (kind == kRoomHatchery) return 4;
  int32_t total = 0;
  for (Room* r = first_room_of(computer_player(c), kind); r != nullptr; r = next_room_of(*r)) total += r->total_capacity;
  const int32_t free_capacity = computer_room_need(c, kind);
  // Another room is wanted when the figure from computer_room_need is under a tenth of the total
  // capacity. With a total of 60, a figure of 5 gives 50 < 60 and answers 1, while 6 gives 60 and
  // waits.
  return free_capacity * 10 < total ? 1 : 4;
}

// One slab smaller, the longer side first; 0 when a side of 2 would have to shrink.
int shrink_room(ComputerProcess& p) {
  // Equal sides shrink the second one, so 4x4 goes to 4x3, 3x3, 3x2 and 2x2 on successive
  // failures, and then 0 is returned.
  const int longer = p.param[0] > p.param[1] ? 0 : 1;
  if (p.param[longer] <= 2) return 0;
  p.param[longer] = p.param[longer] - 1;
  // With both stamps at zero and the answer 2, computer_process_run adds no new stamp, so the
  // process competes on priority again at once with the smaller size instead of sitting out a
  // delay.
  p.failed_turn = 0;
  p.waiting_turn = 0;
  p.flags &= ~kProcessRunning;
  p.last_done_turn = now();
  return 2;
}

int build_room_setup(Computer& c, ComputerProcess& p) {
  ComputerTask* t = computer_find_room_place(c, p.param[2], p.param[0], p.param[1], p.param[3]);
  if (t == nullptr) return shrink_room(p);
  t->process_slot = static_cast<uint16_t>(process_slot(c, p) + 1);
  p.flags |= kProcessRunning;
  // Sets the done flag, which for this family stays on and keeps the process from being chosen
  // again; it also clears the running flag set just above.
  computer_process_mark_done(c, p);
  return 2;
}

// Whether a room of the kind is already planned and on its way (a room task).
bool room_kind_planned(Computer& c, int kind) {
  // An index outside 1..99 gives no task and ends the walk. The cap of 99 steps stops it even if
  // the links form a loop.
  int walked = 0;
  for (ComputerTask* t = computer_task(c.first_task); t != nullptr && walked < 99; t = computer_task(t->next), ++walked)
    if (task_plans_room(*t) && t->room_kind == kind) return true;
  return false;
}

// A kind whose room is still being dug counts as present: when more than one room task
// may run at once, it would otherwise be planned a second time.
int build_all_check(Computer& c, ComputerProcess& p) {
  if (computer_count_tasks(c) >= c.max_room_tasks) return 4;
  for (const RoomProcess& row : kRoomProcessRows) {
    // The table's order is the building order: the first kind that is absent, unplanned and
    // flagged 1 wins.
    if (player_room_count(computer_player(c), row.room_kind) != 0 || room_kind_planned(c, row.room_kind)) continue;
    if (computer_room_kind_flag(c, row.room_kind) != 1) continue;
    // The setup reads the kind from here, so the check must have answered 1 just before it.
    p.param[2] = row.room_kind;
    return 1;
  }
  return 4;
}

int build_all_setup(Computer& c, ComputerProcess& p) {
  const int near = p.param[3] >= 0 ? p.param[3] : -1;
  ComputerTask* t = computer_find_room_place(c, p.param[2], p.param[0], p.param[1], near);
  if (t == nullptr) return shrink_room(p);
  t->process_slot = static_cast<uint16_t>(process_slot(c, p) + 1);
  p.flags |= kProcessRunning;
  computer_process_mark_done(c, p);
  // This process serves many room kinds, so it must not stay done: with the flag left on it would
  // stop after its first room.
  p.flags &= ~kProcessDone;
  return 2;
}

int build_all_complete(Computer& c, ComputerProcess& p) {
  p.flags &= ~kProcessDone;
  c.state = 2;
  return 1;
}

// ---- dig to an entrance

struct EntranceCounts {
  int own;
  int neutral;
  int best_player;  // -1 none
  int best;
};

// The check weighs every entrance the player holds; the setup leaves out those it once
// targeted itself, as it does for the rivals' and the neutral ones.
EntranceCounts count_entrances(Computer& c, bool own_unmarked) {
  // Player 5 stands for the neutral entrances. Among rivals, one must hold at least one unmarked
  // entrance and no fewer than the player's own count; on a tie the later player number wins.
  const int me = computer_player(c);
  const int own = own_unmarked ? computer_count_unmarked_entrances(c, me) : player_room_count(me, kRoomEntrance);
  EntranceCounts e{own, computer_count_unmarked_entrances(c, 5), -1, 0};
  for (int p = 0; p < kPlayerCount; ++p) {
    if (p == me) continue;
    const int n = computer_count_unmarked_entrances(c, p);
    if (n >= 1 && n >= e.own && n >= e.best) {
      e.best = n;
      e.best_player = p;
    }
  }
  return e;
}

// Looks only at mark bit 1, set when a dig is actually queued. Bit 2, set when a simulated dig
// fails, does not count as a target here.
bool targets_foreign_entrance(Computer& c) {
  const int me = computer_player(c);
  for (int p = 0; p <= 5; ++p) {
    if (p == me) continue;
    for (Room* r = first_room_of(p, kRoomEntrance); r != nullptr; r = next_room_of(*r))
      if (r->computer_marks[me] & 1) return true;
  }
  return false;
}

// The more entrances there are to gain, the shorter the wait. With param[0] at 1000 and a divisor
// of 4, 250 turns since the last completion are enough; a divisor of zero or less means the full
// 1000.
bool entrance_time(const ComputerProcess& p, int divisor) {
  const int32_t waited = std::min(now() - p.last_done_turn, int32_t{p.param[0]});
  return waited >= p.param[0] / std::max(1, divisor);
}

int dig_entrance_check(Computer& c, ComputerProcess& p) {
  if (computer_find_task(c, CTT_DIG_TO_ENTRANCE) != nullptr) return 4;
  // An entrance already targeted holds back a further dig until 2000 turns after the last
  // completion.
  if (targets_foreign_entrance(c) && now() - p.last_done_turn < 2000) return 4;
  const EntranceCounts e = count_entrances(c, false);
  if (e.best_player >= 0 && e.own < e.best) return 1;
  // With 2 own entrances, 5 neutral ones give 5 / 2 = 2 and wait, while 6 give 3 and go on to the
  // time test with divisor 4. A player with none skips this limit.
  if (e.own != 0 && e.neutral / 2 <= e.own) return 4;
  return entrance_time(p, e.neutral - e.own) ? 1 : 0;
}

int dig_entrance_setup(Computer& c, ComputerProcess& p) {
  const EntranceCounts e = count_entrances(c, true);
  // Before its time no entrance is measured, and with none the setup fails.
  if (!entrance_time(p, e.best + e.neutral - e.own)) return 0;
  CellPos start{}, nstart{};
  Room* entrance = nullptr;
  Room* neutral = nullptr;
  int d = 0, nd = 0;
  if (e.best_player >= 0 && e.own < e.best) d = computer_find_nearest_entrance(c, start, entrance, e.best_player);
  if (e.neutral != 0) nd = computer_find_nearest_entrance(c, nstart, neutral, 5);
  // The neutral entrance is taken when no rival one was found, when it is nearer, or when the
  // rival has more creatures. The null test on entrance comes first because best_player may be -1
  // when there is none.
  if (neutral != nullptr &&
      (entrance == nullptr || nd < d || owned_creature_count(computer_player(c)) < owned_creature_count(e.best_player))) {
    entrance = neutral;
    start = nstart;
  }
  if (entrance == nullptr) return 0;
  const int me = computer_player(c);
  // Rounds to the slab's corner cell, three cells to a slab: 50 becomes 48.
  const CellPos target{entrance->centre_x / 3 * 3, entrance->centre_y / 3 * 3};
  start = CellPos{start.x / 3 * 3, start.y / 3 * 3};
  if (c.simulate_digs && dig_failed(simulate_whole_dig(c, start, target, nullptr))) {
    entrance->computer_marks[me] |= 2;
    return 0;
  }
  ComputerTask* t = create_task(c, true);
  // No mark has been set on the entrance yet, so a full task list leaves it open for a later try.
  if (t == nullptr) return 4;
  t->kind = CTT_DIG_TO_ENTRANCE;
  t->flags |= kTaskFirstStep;
  start_route(t->route, start, target);
  t->value_128 = entrance->index;
  t->process_slot = static_cast<uint16_t>(process_slot(c, p) + 1);
  entrance->computer_marks[me] |= 1;
  // The complete handler is called directly, not through computer_process_mark_done, so the done
  // flag stays off. The reset then stamps waiting_turn, and the process can be chosen again after
  // its wait.
  process_handler(c, p, kHandlerComplete);
  computer_process_reset(c, p);
  computer_pick_creatures(c, start, 1);
  return 2;
}

// ---- dig to gold

int dig_gold_check(Computer& c, ComputerProcess& p) {
  if (player_room_count(computer_player(c), kRoomTreasure) == 0) return 4;
  if (computer_money_after_wages(c) >= p.param[0]) return 4;
  return computer_find_task(c, CTT_DIG_TO_GOLD) == nullptr ? 1 : 4;
}

int dig_gold_setup(Computer& c, ComputerProcess& p) {
  CellPos start{};
  int area = -1;
  const int d = computer_choose_gold_area(c, start, area);
  // No gold area to go for ends this process for good, unlike a distance that is merely too great
  // for now.
  if (d < 0 || area < 0) {
    p.flags |= kProcessGivenUp;
    return 0;
  }
  const int32_t per_unit = std::max(1, int{p.param[1]});
  // The reach grows with the game's age. At turn 6000, with param[1] at 100 and param[3] at 20, a
  // distance up to 80 is allowed. The floor of 1 on the divisor prevents a division by zero.
  const int32_t allowed = now() / per_unit + p.param[3];
  if (d > allowed) return 4;
  GoldLookup& g = game.gold_lookup[area];
  const int me = computer_player(c);
  const CellPos from{start.x / 3 * 3, start.y / 3 * 3};
  const CellPos to = gold_area_target(g);
  if (c.simulate_digs) {
    int steps = 0;
    if (dig_failed(simulate_whole_dig(c, from, to, &steps))) {
      g.player_marks[me] |= 2;
      return 0;
    }
    // The route walked in simulation can be longer than the estimate d, so its steps are held to
    // the same limit. The area is not marked, and a later turn with a larger limit may accept it.
    if (steps > allowed) return 0;
  }
  ComputerTask* t = create_task(c, false);
  if (t == nullptr) return 4;
  t->kind = CTT_DIG_TO_GOLD;
  t->flags |= kTaskFirstStep;
  start_route(t->route, from, to);
  t->value_118 = pack_cell(to);
  t->value_134 = p.param[2];
  t->value_128 = area;
  t->process_slot = static_cast<uint16_t>(process_slot(c, p) + 1);
  g.player_marks[me] |= 1;
  process_handler(c, p, kHandlerComplete);
  computer_process_reset(c, p);
  c.state = 2;
  return 2;
}

// ---- sight of evil

int sight_check(Computer& c, ComputerProcess& p) {
  if (now() <= p.param[2]) return 4;
  const int able = computer_able_to_use_power(c, kPowerSight, std::clamp(int{p.param[0]}, 0, kPowerMaxLevel), 5);
  // The sight is open while its object stands; the turn it was cast outlives it.
  if (able == 1) return computer_dungeon(c).sight_thing != 0 ? 4 : 1;
  if (able == 0) {
    p.flags |= kProcessGivenUp;
    return 0;
  }
  return 4;
}

int sight_setup(Computer& c, ComputerProcess& p) {
  // Counts the castings: with param[1] at 3, the first three setups answer 1 and the fourth
  // finishes the process. computer_process_reset leaves counter alone, so the count carries over
  // from one casting to the next.
  if (++p.counter <= p.param[1]) return 1;
  p.flags |= kProcessFinished;
  computer_process_mark_done(c, p);
  c.state = 2;
  return 0;
}

// The next unvisited spot from a random start, marked visited; -1 when all are.
int next_sight_spot(Computer& c) {
  // The 64 spots form an 8x8 grid, one bit each in sight_visited. From a start of 60 the search
  // goes 60 to 63 and then wraps to 0; spot 13 is bit 5 of byte 1.
  const int start = static_cast<int>(game_random(64));
  for (int i = 0; i < 64; ++i) {
    const int n = (start + i) % 64;
    if (!(c.sight_visited[n / 8] & (1u << (n % 8)))) {
      c.sight_visited[n / 8] = static_cast<uint8_t>(c.sight_visited[n / 8] | (1u << (n % 8)));
      return n;
    }
  }
  return -1;
}

int sight_task(Computer& c, ComputerProcess& p) {
  if (c.actions_left <= 0) return 4;
  const int me = computer_player(c);
  int n;
  for (;;) {
    n = next_sight_spot(c);
    if (n < 0) {
      p.flags |= kProcessGivenUp;
      return 3;
    }
    // A spot on the player's own land is skipped but stays marked visited, so the loop ends after
    // at most 64 spots. Spot 13 is column 5, row 1, which is slab 44, 12.
    if (slab_owner(slab_at(4 + 8 * (n % 8), 4 + 8 * (n / 8))) != me) break;
  }
  const int level = std::clamp(int{p.param[0]}, 0, kPowerMaxLevel);
  // The same spot in cells, 24 to a grid step: spot 13 gives 132, 36, which lies in slab 44, 12.
  const int x = 24 * (n % 8) + 12, y = 24 * (n / 8) + 12;
  if (computer_game_action(c, GA_SIGHT, level, x, y, 0, 0) > 0) computer_remember_enemy_places(c, x, y, 12 * level);
  process_handler(c, p, kHandlerComplete);
  computer_process_reset(c, p);
  return 1;
}

// ---- attacks

int attack_check(Computer& c, ComputerProcess& p, bool safe) {
  const Dungeon& d = computer_dungeon(c);
  const int me = computer_player(c);
  const int creatures = owned_creature_count(me);
  // The first test is the share of the creature limit in use, in percent; the zero test guards the
  // division. The last asks whether param[0] percent of the free creatures reaches param[1]: at 50
  // percent, 9 free creatures count as 4.
  if (d.max_creatures != 0 && int64_t{creatures} * 100 / d.max_creatures >= p.param[2] &&
      computer_find_attack_task(c) == nullptr &&
      computer_count_free_creatures(c, nullptr) * p.param[0] / 100 >= p.param[1]) {
    AttackTarget ranked[5];
    computer_rank_attack_targets(c, ranked);
    for (const AttackTarget& t : ranked) {
      if (t.player < 0 || t.place < 0) continue;
      // The safe form wants a margin over the rival. Against 10 creatures with param[0] at 50, the
      // player needs more than 15.
      if (safe && owned_creature_count(t.player) * (100 + p.param[0]) / 100 >= creatures) continue;
      Coord3d& place = c.opponents[t.player].places[t.place];
      if (computer_start_attack(c, p, CellPos{place.x >> 8, place.y >> 8}, t.player)) {
        // The remembered place is used up once an attack on it starts, so a later check does not
        // pick it again.
        place = Coord3d{};
        return 1;
      }
      // Only the best-ranked target that passes the tests is tried. If its attack cannot start,
      // the process is reset and waits.
      break;
    }
  }
  computer_process_reset(c, p);
  return 4;
}

int attack_plain_check(Computer& c, ComputerProcess& p) { return attack_check(c, p, false); }
int attack_safe_check(Computer& c, ComputerProcess& p) { return attack_check(c, p, true); }

// The attack was already started by the check; this announces it with one of messages 110 to 117.
// Answering 1 makes the process the current one.
int attack_setup(Computer&, ComputerProcess&) {
  play_announcer_message(110 + static_cast<int>(game_random(8)), 500, 1);
  return 1;
}

int attack_complete(Computer& c, ComputerProcess& p) {
  c.state = 2;
  const int me = computer_player(c);
  const int n = p.param[0] * owned_creature_count(me) / 100;
  // For attacks, counter is read as the index of the dig task, not as a count. An index outside
  // the valid range gives no task and ends here.
  ComputerTask* dig = computer_task(static_cast<uint32_t>(p.counter));
  if (dig == nullptr) return 4;
  const CellPos target{dig->route.pos_x, dig->route.pos_y};
  const int target_player = dig->value_134;
  // If the slab the dig aimed at still belongs to the rival, creatures are carried there by hand;
  // otherwise call to arms is tried.
  if (slab_owner(slab_at_cell(dig->route.target_x, dig->route.target_y)) == target_player) {
    ComputerTask* t = create_task(c, true);
    if (t == nullptr) return 4;
    t->kind = CTT_PICKUP_FOR_ATTACK;
    // Creatures are dropped where the dig ended, once that end is claimed: the rival's
    // own slab it was aimed at never becomes a place the hand may drop on.
    t->route.target_x = static_cast<uint16_t>(target.x);
    t->route.target_y = static_cast<uint16_t>(target.y);
    t->count = n;
    return 1;
  }
  if (n >= p.param[1] && computer_able_to_use_power(c, kPowerCallToArms, 5, 2) == 1 &&
      computer_call_to_arms_state(c) != 0) {
    ComputerTask* t = create_task(c, true);
    if (t == nullptr) return 4;
    t->kind = CTT_MAGIC_CALL_TO_ARMS;
    t->sub_state = 0;
    // Turns cells back into map coordinates with 256 units to a cell, the reverse of the shift by
    // 8 in attack_check.
    t->place = Coord3d{static_cast<uint16_t>(target.x << 8), static_cast<uint16_t>(target.y << 8), 0};
    t->count = n;
    t->interval = 25;
    t->last_turn = now();
    t->value_112 = 2500;
    return 1;
  }
  return 4;
}

using Handler = int (*)(Computer&, ComputerProcess&);
struct FamilyRow {
  Handler check, setup, task, complete, pause;
};

// Indexed by process family, with the columns in FamilyRow's order. Row 0 has no handlers, so a
// call through it gives 0.
const FamilyRow kFamilies[kProcessFamilies] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {build_all_check, build_all_setup, task_nothing, build_all_complete, pause_process},
    {build_room_check, build_room_setup, task_nothing, complete_done, pause_process},
    {dig_entrance_check, dig_entrance_setup, task_nothing, complete_done, pause_process},
    {dig_gold_check, dig_gold_setup, task_nothing, complete_done, pause_process},
    {sight_check, sight_setup, sight_task, complete_done, pause_process},
    {attack_plain_check, attack_setup, task_nothing, attack_complete, pause_process},
    {attack_safe_check, attack_setup, task_nothing, attack_complete, pause_process},
};

}  // namespace

int family_handler(ProcessFamily family, ProcessHandler which, Computer& c, ComputerProcess& p) {
  // A family outside the table falls back to the empty row. The array below must keep the order of
  // ProcessHandler, as which indexes it directly.
  const FamilyRow& row = kFamilies[family < kProcessFamilies ? family : 0];
  const Handler handlers[] = {row.check, row.setup, row.task, row.complete, row.pause};
  return handlers[which] != nullptr ? handlers[which](c, p) : 0;
}

ComputerProcess* computer_choose_process(Computer& c) {
  ComputerProcess* by_priority = nullptr;
  ComputerProcess* waiting = nullptr;
  ComputerProcess* failed = nullptr;
  // Waiting and failed processes return only after more than 100 and 150 turns. A wait stamped at
  // turn 1000 is still passed over at 1100 and counts from 1101.
  int32_t longest_wait = kWaitTurns, longest_fail = kFailTurns;
  for (int slot = 0; slot < 20; ++slot) {
    ComputerProcess& p = c.processes[slot];
    if (end_of_list(p)) break;
    if (p.flags & kNotEligible) continue;
    // Zero means no stamp, so only processes with neither stamp compete on priority directly. The
    // other two groups each put forward their longest-standing member, not their most important
    // one.
    if (p.waiting_turn != 0) {
      if (now() - p.waiting_turn > longest_wait) {
        longest_wait = now() - p.waiting_turn;
        waiting = &p;
      }
    } else if (p.failed_turn != 0) {
      if (now() - p.failed_turn > longest_fail) {
        longest_fail = now() - p.failed_turn;
        failed = &p;
      }
    } else if (by_priority == nullptr || p.priority > by_priority->priority) {
      by_priority = &p;
    }
  }
  // On equal priority the unstamped process beats the waiting one, and either beats the failed
  // one.
  return better(better(by_priority, waiting), failed);
}

int computer_process_run(Computer& c) {
  ComputerProcess* p = computer_choose_process(c);
  if (p == nullptr) return 0;
  int result = process_handler(c, *p, kHandlerCheck);
  if (result == 1) {
    // Stored as slot plus one, so that 0 can mean no current process. It is set before the setup
    // runs and cleared below unless the setup answers 1.
    c.current_process = static_cast<uint16_t>(process_slot(c, *p) + 1);
    result = process_handler(c, *p, kHandlerSetup);
    if (result == 1) {
      p->last_started_turn = now();
      c.state = 3;
    }
  }
  // One stamp is cleared when the other is set, so a process is either waiting or failed, not
  // both. An answer of 2 touches neither.
  if (result == 4) {
    p->waiting_turn = now();
    p->failed_turn = 0;
  } else if (result == 0) {
    p->failed_turn = now();
    p->waiting_turn = 0;
  }
  if (result != 1) c.current_process = 0;
  return result;
}

void computer_process_mark_done(Computer& c, ComputerProcess& p) {
  // The flag must be set before the complete handler runs, because build_all_complete takes it off
  // again to keep its process in use.
  p.flags |= kProcessDone;
  p.flags &= ~kProcessRunning;
  p.last_done_turn = now();
  process_handler(c, p, kHandlerComplete);
}

void computer_process_reset(Computer&, ComputerProcess& p) {
  p.flags &= ~kProcessRunning;
  p.failed_turn = 0;
  // Stamping the wait makes the process sit out more than 100 turns before computer_choose_process
  // considers it again. The done flag and counter are left as they are.
  p.waiting_turn = now();
  p.last_done_turn = now();
}
