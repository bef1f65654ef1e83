// Computer checks and events: the short periodic rules and the reactions to the
// dungeon's events, both run at the start of every acting turn.
#include "computer/compevnt.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "computer/comptask.h"
#include "computer/comptool.h"
#include "computer/compturn.h"
#include "computer/computer_internal.h"
#include "creatures/imptool.h"
#include "creatures/spells.h"
#include "core/STRUCTS.h"
#include "core/records/creature_stats.h"
#include "kernel/game_actions.h"
#include "core/random.h"
#include "core/report_error.h"
#include "rooms/doors.h"
#include "rooms/MAGIC.h"
#include "rooms/MAGIC_casts.h"
#include "rooms/room_kinds.h"
#include "sound/announcer.h"
#include "world/SLAB.h"

namespace {

// Decides what a computer player does next by walking two tables held in its Computer record.
// computer_process_checks runs periodic rules through kCheckFns, and computer_process_events
// either matches rows against the game's event slots or runs timed tests. Handlers rarely do
// lasting work themselves: they queue a ComputerTask through new_task, or issue a single action
// through computer_game_action. Both walks store the turn of the last run in the row, which paces
// the later ones. In most handlers 1 means something was started, and 0 or 4 that nothing was.
constexpr const char* kModule = "compevnt";
constexpr int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

int me(const Computer& c) { return computer_player(c); }
int32_t now() { return game_turn_now(); }

bool in_fight(Computer& c) { return computer_dungeon(c).creatures_in_fights != 0; }

// Can return null when create_task yields no task, so callers test the result before filling in
// the rest.
ComputerTask* new_task(Computer& c, bool at_head, uint8_t kind) {
  ComputerTask* t = create_task(c, at_head);
  if (t != nullptr) t->kind = kind;
  return t;
}

// x and y are cells and become map coordinates by a shift of 8, so cell 10 is stored as 2560. z is
// stored as given, without the shift.
void set_place(ComputerTask& t, int x, int y, int z = 0) {
  t.place = Coord3d{static_cast<uint16_t>(x << 8), static_cast<uint16_t>(y << 8), static_cast<uint16_t>(z)};
}

bool gaoler_in_use(int player) {
  const Player* p = player_get(player);
  return p != nullptr && (p->flags & kPlayerInUse) && p->kind == kPlayerKindGaoler;
}

bool mutual_allies(int a, int b) { return players_are_mutual_allies(a, b); }
bool has_room_kind(Computer& c, int kind) { return first_room_of(me(c), kind) != nullptr; }

// Queues at most one sale at a time. The sum aimed at is one and a half times the wage bill,
// rounded down: a bill of 1001 gives 1501.
int create_sale(Computer& c) {
  if (computer_find_task(c, CTT_SELL_TRAPS_AND_DOORS) != nullptr) return 0;
  ComputerTask* t = new_task(c, false, CTT_SELL_TRAPS_AND_DOORS);
  if (t == nullptr) return 0;
  const int32_t bill = computer_dungeon(c).wage_bill;
  t->value_112 = 5;
  t->count = bill * 3 / 2;
  t->value_128 = bill * 3 / 2;
  return 1;
}

// ---- checks

int check_hates(Computer& c, ComputerCheck& k) {
  // Hate only grows here. A rival can gain 1 each for creatures, imps and rooms and 5 for
  // entrances, so at most 8 in one run. The margin of a sixth is a whole-number division: with 12
  // imps of our own a rival needs 15, while below 6 imps one more is enough.
  const Dungeon& d = computer_dungeon(c);
  const int a = count_creatures_in_list(d), b = count_imps_in_list(d);
  const int e = computer_count_unmarked_entrances(c, me(c));
  for (int p = 0; p < kPlayerCount; ++p) {
    if (p == me(c) || !gaoler_in_use(p) || mutual_allies(p, me(c))) continue;
    const Dungeon& o = game.dungeons[p];
    int32_t hate = c.opponents[p].hate;  // a copy: the packed record's field may sit unaligned
    const int32_t before = hate;
    if (o.creature_count >= a) ++hate;
    if (o.imp_count > b + b / 6) ++hate;
    if (o.room_total > d.room_total + d.room_total / 6) ++hate;
    if (computer_count_unmarked_entrances(c, p) > e) hate += 5;
    // A rival that gave no other reason still gains a point about one time in five, once the turn
    // in param[0] has passed. The random number is drawn only when the first two tests hold.
    if (hate == before && now() > k.param[0] && game_random(100) < 20) ++hate;
    c.opponents[p].hate = hate;
  }
  return 4;
}

// room may be null; the task then carries room number 0 and no place is set.
int move_to_room(Computer& c, int n, Room* room) {
  ComputerTask* t = new_task(c, false, CTT_MOVE_CREATURE_TO_ROOM);
  if (t == nullptr) return 4;
  t->count = n;
  t->value_128 = room ? room->index : 0;
  if (room) set_place(*t, room->centre_x, room->centre_y);
  return 1;
}

int check_best_room(Computer& c, ComputerCheck& k) {
  // param[0] is a percentage rounded down, so 15 percent of 6 creatures is 0 and nothing is
  // queued.
  const int n = computer_dungeon(c).creature_count * k.param[0] / 100;
  if (n == 0 || computer_find_task(c, CTT_MOVE_CREATURE_TO_ROOM) != nullptr) return 4;
  return move_to_room(c, n, nullptr);
}

// The room kind comes from param[1], and the first such room with free capacity is taken. The
// guard ends the walk after kRoomSlots rooms even if the list were to loop.
int check_training(Computer& c, ComputerCheck& k) {
  const int n = computer_dungeon(c).creature_count * k.param[0] / 100;
  if (n == 0) return 4;
  int guard = 0;
  for (Room* r = first_room_of(me(c), k.param[1]); r != nullptr && guard < kRoomSlots; r = next_room_of(*r), ++guard)
    if (r->used_capacity < r->total_capacity) return move_to_room(c, n, r);
  return 4;
}

// param[0] is the number of imps to reach. If the power cannot be used, the answer of
// computer_able_to_use_power is passed on as the result.
int check_imps(Computer& c, ComputerCheck& k) {
  const Dungeon& d = computer_dungeon(c);
  if (d.imp_count >= k.param[0]) return 4;
  const int able = computer_able_to_use_power(c, kPowerImp, 0, 1);
  if (able != 1) return able;
  const Thing* heart = thing_get(d.heart_thing);
  if (heart == nullptr) return 1;
  const int x = heart->pos.x >> 8, y = heart->pos.y >> 8;
  // The imp action counts as taken even when the cast is refused, so a heart cell that is
  // solid or not the player's would use up the computer's action for nothing.
  if (is_open_cell_of_player(me(c), x, y)) computer_game_action(c, GA_CREATE_IMP, 0, x, y, 0, 0);
  return 1;
}

// Acts only when the waiting imp jobs exceed a percentage of the owned area: with an area of 200
// and param[0] at 10, 20 jobs are not enough but 21 are.
int check_pretty(Computer& c, ComputerCheck& k) {
  const Dungeon& d = computer_dungeon(c);
  const int jobs = imp_job_count(me(c));
  if (jobs == 0 || jobs <= d.owned_area * k.param[0] / 100) return 4;
  const int used = std::min<int>(d.imp_task_length, 300);
  if (used <= 0) return 4;
  // A random start with wrap-around visits each of the used entries at most once without always
  // favouring the front of the list.
  const int start = static_cast<int>(game_random(static_cast<uint32_t>(used)));
  for (int i = 0; i < used; ++i) {
    const int n = (start + i) % used;
    if (d.imp_tasks[n * 3] != 1) continue;
    // A job takes three entries: its type, then the low and high parts of its cell. Values 40 and
    // 50 make 12840, which splits back into x 40 and y 50.
    const int cell = d.imp_tasks[n * 3 + 1] | d.imp_tasks[n * 3 + 2] << 8;
    const int x = cell & 0xFF, y = cell >> 8;
    Thing* imp = computer_find_imp_for_job(c, x, y);
    if (imp == nullptr) return 4;
    ComputerTask* t = new_task(c, false, CTT_MOVE_CREATURE_TO_POS);
    if (t == nullptr) return 4;
    set_task_thing(*t, *imp);
    set_place(*t, x, y);
    return 1;
  }
  return 4;
}

int check_quick_attack(Computer& c, ComputerCheck& k) {
  const int n = computer_dungeon(c).creature_count * k.param[0] / 100;
  // param[2] serves as three thresholds: the size of the attack, the hate towards the target and
  // the number of free creatures must each exceed it.
  if (k.param[2] >= n || computer_able_to_use_power(c, kPowerCallToArms, 1, 3) != 1 ||
      computer_call_to_arms_state(c) != 1 || computer_find_attack_task(c) != nullptr)
    return 4;
  AttackTarget ranked[5];
  computer_rank_attack_targets(c, ranked);
  for (const AttackTarget& t : ranked) {
    if (t.player < 0 || t.place < 0 || t.hate <= k.param[2]) continue;
    Room* room = computer_pick_rival_room(c, t.player);
    if (room == nullptr) continue;
    const CellPos centre{room->centre_x, room->centre_y};
    // Too few free creatures ends the whole check; targets further down the ranking are not tried.
    if (computer_count_free_creatures(c, &centre) <= k.param[2]) return 4;
    play_announcer_message(110 + static_cast<int>(game_random(8)), 500, 1);
    ComputerTask* task = new_task(c, false, CTT_MAGIC_CALL_TO_ARMS);
    if (task == nullptr) return 4;
    set_place(*task, centre.x, centre.y, 256);
    task->count = n;
    task->interval = 25;
    // Setting the last turn back by one interval makes the task due at once.
    task->last_turn = now() - 25;
    task->value_112 = k.param[1];
    return 1;
  }
  return 4;
}

int check_speed_up(Computer& c, ComputerCheck& k) {
  // Research stands in the table twice, so a random start begins with it two times in five. A
  // non-zero param[0] fixes the start instead, clamped to the table.
  static const int kKinds[5] = {kRoomResearch, kRoomResearch, kRoomWorkshop, kRoomTraining, kRoomScavenger};
  if (computer_able_to_use_power(c, kPowerSpeed, 8, 3) != 1) return 4;
  const int first = k.param[0] != 0 ? std::clamp(int{k.param[0]}, 0, 4) : static_cast<int>(game_random(5));
  for (int i = 0; i < 5; ++i) {
    const int kind = kKinds[(first + i) % 5];
    Thing* found = nullptr;
    // The callback returns true to end the walk at the first creature that works in a room of this
    // kind, is not already sped up and whose state is of type 1.
    for_each_in_owner_list(computer_dungeon(c).creature_list, [&](Thing& t) {
      const Person* p = person_of(t);
      if (p == nullptr || p->work_room == 0) return false;
      const Room* r = room_get(p->work_room);
      if (r == nullptr || r->kind != kind || get_spell_duration_left(t, kPowerSpeed) > 0) return false;
      if (creature_state_type_of(t) != 1) return false;
      found = &t;
      return true;
    });
    if (found != nullptr) {
      computer_game_action(c, GA_SPEED, 8, 0, 0, found->index, 0);
      return 1;
    }
  }
  return 4;
}

// The count is a percentage of the imps, and no second task is queued while one exists.
int check_slap_imp(Computer& c, ComputerCheck& k) {
  if (computer_find_task(c, CTT_SLAP_IMPS) != nullptr) return 4;
  ComputerTask* t = new_task(c, false, CTT_SLAP_IMPS);
  if (t == nullptr) return 4;
  t->count = computer_dungeon(c).imp_count * k.param[0] / 100;
  return 1;
}

// Compares whole cells, so the position within a cell does not matter.
bool remembered(const ComputerOpponent& o, int x, int y) {
  for (const Coord3d& p : o.places)
    if ((p.x >> 8) == x && (p.y >> 8) == y) return true;
  return false;
}

// The places form a ring: once it is full, the newest overwrites the oldest. The remainder is also
// taken when indexing, which keeps the write inside the array whatever next_place held.
void remember_place(ComputerOpponent& o, int x, int y) {
  o.places[o.next_place % kOpponentPlaces] = Coord3d{static_cast<uint16_t>(x << 8), static_cast<uint16_t>(y << 8), 0};
  o.next_place = static_cast<uint16_t>((o.next_place + 1) % kOpponentPlaces);
  o.last_seen_turn = now();
}

// The neutral player is nobody's ally: its entrances go to its own ring, where CHECK FOR
// NEUTRAL PLACES finds them to dig to.
int check_enemy_entrances(Computer& c, ComputerCheck&) {
  int result = 4;
  for (int p = 0; p <= kNeutralPlayer; ++p) {
    if (p == me(c) || mutual_allies(p, me(c))) continue;
    ComputerOpponent& ring = p == kNeutralPlayer ? c.neutral : c.opponents[p];
    int guard = 0;
    for (Room* r = first_room_of(p, kRoomEntrance); r != nullptr && guard < kRoomSlots; r = next_room_of(*r), ++guard) {
      // Entrances already in the ring are passed over, so the result is 2 only when a new one was
      // stored. A place that check_neutral_places has cleared counts as new again.
      if (remembered(ring, r->centre_x, r->centre_y)) continue;
      remember_place(ring, r->centre_x, r->centre_y);
      result = 2;
    }
  }
  return result;
}

// The map test must come first, as callers step over the map edge and slab_at is then not asked.
bool claimed_own(Computer& c, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return false;
  const SlabMap& s = slab_at(sx, sy);
  return s.slab == kSlabClaimed && slab_owner(s) == me(c);
}

int check_door(Computer& c, ComputerCheck& k) {
  const Dungeon& d = computer_dungeon(c);
  for (int door = 1; door <= 4; ++door) {
    if (d.door_crates[door] == 0) continue;
    // With param[0] at 0 the room kind rotates through 0 to 16. The counter lives in param[1] and
    // moves on for each door kind in stock, so the next run continues where this one stopped.
    const int kind = k.param[0] != 0 ? k.param[0] : (k.param[1] = (k.param[1] + 1) % 17);
    int guard = 0;
    for (Room* r = first_room_of(me(c), std::clamp(kind, 0, kRoomKinds - 1)); r != nullptr && guard < kRoomSlots;
         r = next_room_of(*r), ++guard) {
      // One random direction is tried per room. The first loop steps from the centre until it
      // leaves the room, and the second tries up to three of the player's claimed slabs beyond it.
      const int dir = static_cast<int>(game_random(4));
      int sx = r->centre_x / 3, sy = r->centre_y / 3;
      for (int steps = 0; steps < 85 && slab_on_map(sx, sy) && slab_at(sx, sy).room == r->index; ++steps) {
        sx += kSides[dir][0];
        sy += kSides[dir][1];
      }
      for (int steps = 0; steps < 3 && claimed_own(c, sx, sy); ++steps) {
        if (find_door_on_slab(sx * 3 + 1, sy * 3 + 1) == nullptr) {
          // sx * 3 + 1 is the middle cell of the slab: slab 10 covers cells 30 to 32 and gives 31.
          if (computer_game_action(c, GA_PLACE_DOOR, 0, sx * 3 + 1, sy * 3 + 1, door, 0) > 0) return 1;
        }
        sx += kSides[dir][0];
        sy += kSides[dir][1];
      }
    }
  }
  return 4;
}

// Digs from the nearest room toward the remembered neutral place closest to any room.
int check_neutral_places(Computer& c, ComputerCheck&) {
  Coord3d* best = nullptr;
  Room* from = nullptr;
  int best_distance = INT_MAX;
  for (Coord3d& place : c.neutral.places) {
    // A place at 0, 0 is an empty entry of the ring.
    if (place.x == 0 && place.y == 0) continue;
    const CellPos at{place.x >> 8, place.y >> 8};
    Room* room = computer_find_room_nearest(c, at);
    if (room == nullptr) continue;
    const int d = cell_distance(at, CellPos{room->centre_x, room->centre_y});
    // The strict comparison keeps the earlier place when two are equally far.
    if (d < best_distance) {
      best_distance = d;
      best = &place;
      from = room;
    }
  }
  if (best == nullptr) return 4;
  // If no task can be had, the place stays in the ring for a later run; it is cleared only after
  // the route has been started.
  ComputerTask* t = new_task(c, false, CTT_DIG_TO_NEUTRAL);
  if (t == nullptr) return 4;
  t->flags |= kTaskFirstStep;
  const CellPos target{best->x >> 8, best->y >> 8};
  // Both ends are rounded down to the first cell of their slab, so cell 32 becomes 30.
  start_route(t->route, CellPos{from->centre_x / 3 * 3, from->centre_y / 3 * 3}, CellPos{target.x / 3 * 3, target.y / 3 * 3});
  *best = Coord3d{};
  return 1;
}

int check_trap(Computer& c, ComputerCheck& k) {
  const Dungeon& d = computer_dungeon(c);
  // Only kinds the workshop may make count: crates of any other kind are not spent on
  // defence places.
  const int asked = std::clamp(int{k.param[1]}, 0, 6);
  int kinds_with_crates[7], count = 0, most = 0;
  bool asked_missing = false;
  for (int t = 1; t <= 6; ++t) {
    if (d.trap_buildable[t] == 0) continue;
    if (d.trap_crates[t] > 0) kinds_with_crates[count++] = t;
    else if (t == asked) asked_missing = true;
    most = std::max<int>(most, d.trap_crates[t]);
  }
  // An asked kind that can be built but has no crates stops the check. With param[0] at 0, some
  // buildable kind must have at least two crates.
  if (asked_missing || (most <= 1 && k.param[0] == 0)) return 4;
  if (asked == 0 && count == 0) return 4;
  // When no kind was asked for, one of the kinds in stock is drawn, each with the same chance.
  const int kind = asked != 0 ? asked : kinds_with_crates[game_random(static_cast<uint32_t>(count))];
  for (Coord3d& place : c.defence_places) {
    if (place.x == 0 && place.y == 0) continue;
    const int x = place.x >> 8, y = place.y >> 8;
    // A place is cleared once its trap is set, or when its slab is neither claimed nor path and no
    // imp job is queued there. Jobs are looked up by the slab's middle cell: for cell 40, 50 that
    // is 40, 49, packed as 49 * 256 + 40 = 12584. A refused trap leaves the place for another run.
    const SlabMap& s = slab_at_cell(x, y);
    if (s.slab == kSlabClaimed && slab_owner(s) == me(c)) {
      if (computer_game_action(c, GA_PLACE_TRAP, 0, x, y, kind, 0) > 0) {
        place = Coord3d{};
        return 1;
      }
    } else if (s.slab != kSlabClaimed && s.slab != kSlabPath &&
               find_imp_task_at(me(c), static_cast<uint16_t>((y / 3 * 3 + 1) * 256 + x / 3 * 3 + 1)) < 0) {
      // Floor of another player may be claimed back; rock nobody digs never becomes floor.
      place = Coord3d{};
    }
  }
  return 4;
}

// A room of this kind stops growing once it has this many slabs.
struct RoomLimit {
  int kind;
  int slabs;
};
// The order is the priority: kinds are tried from the front, and the first successful extension
// ends the check.
constexpr RoomLimit kRoomLimits[] = {{2, 45}, {14, 45}, {13, 45}, {3, 45}, {6, 35}, {8, 45},
                                     {9, 30}, {4, 30}, {10, 25}, {5, 35}, {11, 30}, {12, 35}};

int check_expand_room(Computer& c, ComputerCheck&) {
  if (computer_find_task(c, CTT_PLACE_ROOM) != nullptr) return 0;
  for (const RoomLimit& limit : kRoomLimits) {
    int guard = 0;
    for (Room* r = first_room_of(me(c), limit.kind); r != nullptr && guard < kRoomSlots; r = next_room_of(*r), ++guard) {
      if (r->slab_count >= limit.slabs) continue;
      int slab = r->first_slab, walked = 0;
      // Slab number 0 ends the chain, and the step limit stops a chain that never reaches it.
      while (slab != 0 && slab < kSlabCount && walked++ < 400) {
        // Slab numbers run row by row: on a map 85 slabs wide, number 1000 is column 65 of row 11.
        const int sx = slab % kSlabsPerSide, sy = slab / kSlabsPerSide;
        const int first = static_cast<int>(game_random(4));
        int found = 0;
        for (int i = 0; i < 4; ++i) {
          const int dir = (first + i) % 4;
          if (!claimed_own(c, sx + kSides[dir][0], sy + kSides[dir][1])) continue;
          // A slab needs two claimed neighbours before building is tried, and the second one found
          // is the one built on. There is one attempt per slab.
          if (++found == 2) {
            if (computer_game_action(c, GA_BUILD_ROOM2, 0, (sx + kSides[dir][0]) * 3 + 1, (sy + kSides[dir][1]) * 3 + 1, 0,
                                     limit.kind) > 0)
              return 1;
          }
        }
        slab = game.slab_map[slab].next_slab;
      }
    }
  }
  return 0;
}

// Reacts in three steps as money runs short: gold digging gains priority, then traps and doors are
// sold, and creatures in state 33 are carried to the lair. With a wage bill of 1000 the sale needs
// gold below 1000, the carrying gold below 1500.
int check_money(Computer& c, ComputerCheck& k) {
  int result = 4;
  const int32_t after = computer_money_after_wages(c);
  // Falling below either limit is enough, so the larger of the two decides.
  if (after < k.param[0] || after < k.param[1]) {
    for (ComputerProcess& p : c.processes) {
      if (p.flags & kProcessListEnd) break;
      if (p.handler[kHandlerSetup] != kFamilyDigGold) continue;
      // Every run in this condition raises the priority by one more. A process that has waited at
      // least 21 turns is also released from its wait.
      ++p.priority;
      if (p.waiting_turn != 0 && now() - p.waiting_turn >= 21) p.waiting_turn = 0;
    }
  }
  const Dungeon& d = computer_dungeon(c);
  if (d.total_gold < d.wage_bill && has_room_kind(c, kRoomWorkshop) && create_sale(c)) result = 1;
  const Room* lair = first_room_of(me(c), kRoomLair);
  // Widening to 64 bits keeps both products from overflowing.
  if (int64_t{d.total_gold} * 2 < int64_t{d.wage_bill} * 3 && lair != nullptr) {
    int carried = 0;
    // Returns true to stop the walk, either after three creatures or when no task can be created.
    // The counter is shared, so creatures and imps together make up the three.
    auto carry = [&](Thing& t) {
      if (creature_state_of(t) != 33) return false;
      ComputerTask* task = new_task(c, false, CTT_MOVE_CREATURE_TO_POS);
      if (task == nullptr) return true;
      set_task_thing(*task, t);
      set_place(*task, lair->centre_x, lair->centre_y);
      result = 1;
      return ++carried >= 3;
    };
    for_each_in_owner_list(d.creature_list, carry);
    if (carried < 3) for_each_in_owner_list(d.imp_list, carry);
  }
  return result;
}

using CheckFn = int (*)(Computer&, ComputerCheck&);
// The position in the table is the handler number stored in a ComputerCheck: 1 is check_hates and
// 14 is check_money. Reordering it would change what existing rows do. Entry 0 is never called, as
// computer_process_checks rejects handler 0.
const CheckFn kCheckFns[kCheckFunctions + 1] = {
    nullptr, check_hates, check_best_room, check_training, check_imps, check_pretty, check_quick_attack,
    check_speed_up, check_slap_imp, check_enemy_entrances, check_door, check_neutral_places, check_trap,
    check_expand_room, check_money,
};

// ---- events

int event_battle(Computer& c, ComputerEvent& row, int x, int y, int call_level) {
  if (x == 0 || y == 0) return 0;
  const int a = computer_count_creatures(c);
  if (a == 0) return 0;
  // At least one creature is sent: 10 percent of 7 rounds down to 0 and is raised to 1.
  const int n = std::max(1, a * row.param[0] / 100);
  CellPos at{x, y};
  if (!computer_drop_allowed(c, at)) return 0;
  // Bit 2 of param[1] allows another defence task while one is already queued. The task goes to
  // the head of the list, unlike the others created here.
  if (computer_find_task(c, CTT_MOVE_CREATURES_TO_DEFEND) == nullptr || (row.param[1] & 2)) {
    ComputerTask* t = new_task(c, true, CTT_MOVE_CREATURES_TO_DEFEND);
    if (t == nullptr) return 0;
    set_place(*t, at.x, at.y);
    t->count = n;
    t->value_134 = row.param[1];
    t->interval = c.fight_interval;
    return 1;
  }
  // Reached only when a defence task already exists and bit 2 is clear; a call to arms is then the
  // second means.
  if (computer_able_to_use_power(c, kPowerCallToArms, call_level, 1) == 1 &&
      (computer_find_task(c, CTT_MAGIC_CALL_TO_ARMS) == nullptr || (row.param[1] & 2)) &&
      computer_call_to_arms_state(c) != 0) {
    ComputerTask* t = new_task(c, false, CTT_MAGIC_CALL_TO_ARMS);
    if (t == nullptr) return 0;
    set_place(*t, at.x, at.y);
    t->count = n;
    t->interval = 25;
    // The interval counts from now, whereas check_quick_attack makes its task due immediately.
    t->last_turn = now();
    t->value_112 = 2500;
    return 1;
  }
  return 0;
}

// Lets finished processes of one template run again by clearing their end flags and their wait.
// Returns 1 if at least one process matched, even if it was not finished.
int reenable_template(Computer& c, int template_ref) {
  int any = 0;
  for (ComputerProcess& p : c.processes) {
    if (p.flags & kProcessListEnd) break;
    if (static_cast<int>(p.template_ref) != template_ref) continue;
    p.flags &= ~(kProcessFinished | kProcessDone);
    p.waiting_turn = 0;
    any = 1;
  }
  return any;
}

int react(Computer& c, ComputerEvent& row, const Event& e) {
  // Row names are stored one higher than the event constants because 0 marks the end of the rows.
  // The caller looks only for a result of 1; 0 and 4 are treated alike.
  switch (row.name - 1) {
    case kEventBreach:
    case kEventRoomAttack:
    case kEventHeartAttack:
    case kEventFight:
      return event_battle(c, row, e.x >> 8, e.y >> 8, 1);
    case kEventTreasureFull:
    case kEventLivingFull:
      return reenable_template(c, static_cast<int>(row.process));
    case kEventPayDay: {
      const Dungeon& d = computer_dungeon(c);
      return d.wage_bill >= d.total_gold && create_sale(c) ? 1 : 4;
    }
    default:
      return 0;
  }
}

// Finds a fighting imp, or failing that another fighting creature, and defends its cell. The call
// level is 8 here, against 1 when an event sets off the reaction.
int test_fight(Computer& c, ComputerEvent& row) {
  if (!in_fight(c)) return 0;
  Thing* found = nullptr;
  auto fighting = [&](Thing& t) {
    if (creature_fighting(t)) found = &t;
    return found != nullptr;
  };
  for_each_in_owner_list(computer_dungeon(c).imp_list, fighting);
  if (found == nullptr) for_each_in_owner_list(computer_dungeon(c).creature_list, fighting);
  return found ? event_battle(c, row, found->pos.x >> 8, found->pos.y >> 8, 8) : 0;
}

// Queues a speed-up for the creature rated best for that power. param[0] is the level, clamped to
// the valid range before the power is tested and again used for the task.
int test_check_fighters(Computer& c, ComputerEvent& row) {
  const int level = std::clamp(int{row.param[0]}, 0, kPowerMaxLevel);
  if (!in_fight(c) || computer_able_to_use_power(c, kPowerSpeed, level, 1) != 1) return 0;
  Thing* t = computer_best_creature(c, kPowerSpeed);
  if (t == nullptr) return 0;
  ComputerTask* task = new_task(c, false, CTT_MAGIC_SPEED_UP);
  if (task == nullptr) return 0;
  set_task_thing(*task, *t);
  task->value_112 = level;
  return 1;
}

// spell: the lasting effect the power leaves on its target (0: none, a strike).
struct AttackSpell {
  int power, action;
  // When set, the power is used only while the target stands on the player's own land.
  bool own_land;
  // A negative level is replaced by param[1] of the row and a negative count by param[0]. margin
  // is handed to computer_able_to_use_power.
  int level, count, margin;
  int spell;
};
constexpr AttackSpell kAttackSpells[4] = {
    {kPowerDisease, GA_DISEASE, true, 1, 2, 4, 26},
    {kPowerLightning, GA_LIGHTNING, false, 1, 8, 2, 0},
    {kPowerChicken, GA_CHICKEN, true, 1, 2, 1, 27},
    {kPowerLightning, GA_LIGHTNING, false, -1, 1, 1, 0},
};

// Gives null for a creature without a person record, without a target, or whose target's slot is
// no longer in use.
Thing* target_of(const Thing& creature) {
  const Person* p = person_of(creature);
  Thing* t = p ? thing_get(fight_target(*p)) : nullptr;
  return t != nullptr && (t->flags & kThingInUse) ? t : nullptr;
}

int test_magic_foe(Computer& c, ComputerEvent& row) {
  if (!in_fight(c)) return 0;
  // The target is whatever the best creature is fighting, and it must still have health left.
  Thing* best = computer_best_creature(c, 0);
  Thing* target = best ? target_of(*best) : nullptr;
  if (target == nullptr || target->health <= 0) return 0;
  const bool on_own_land = slab_owner(slab_at_cell(target->pos.x >> 8, target->pos.y >> 8)) == me(c);
  for (int i = 0; i < 4; ++i) {
    // Brings any stored row into 0 to 3, negative ones too: -1 becomes 3.
    const int r = ((row.row + i) % 4 + 4) % 4;
    const AttackSpell& s = kAttackSpells[r];
    const int level = std::clamp(s.level < 0 ? int32_t{row.param[1]} : int32_t{s.level}, 0, kPowerMaxLevel);
    // A target still under the spell's effect is not hit with it again; the next row is tried
    // instead.
    if (s.spell != 0 && get_spell_duration_left(*target, s.spell) > 0) continue;
    if (s.own_land && !on_own_land) continue;
    if (computer_able_to_use_power(c, s.power, level, s.margin) != 1) continue;
    ComputerTask* t = new_task(c, false, CTT_ATTACK_MAGIC);
    if (t == nullptr) return 0;
    set_task_thing(*t, *target);
    t->value_112 = level;
    t->count = s.count < 0 ? row.param[0] : s.count;
    t->value_128 = s.action;
    t->value_134 = s.power;
    // The row that worked is remembered, so the next test starts with the same spell.
    row.row = r;
    return 1;
  }
  return 0;
}

int test_rooms_full(Computer& c, ComputerEvent&) {
  int any = 0;
  // A room kind without further need gets its process enabled again. The + 1 turns the template
  // index into the one-based reference that processes store.
  for (const RoomProcess& rp : kRoomProcessRows)
    if (computer_room_need(c, rp.room_kind) <= 0) any |= reenable_template(c, rp.process_template + 1);
  return any;
}

// A creature whose four melee places are all held by imps is rescued whatever its health.
bool beset_by_imps(const Person& p) {
  uint16_t attackers[4];
  // Copying the bytes out works whatever the alignment of the field.
  std::memcpy(attackers, p.melee_attackers, sizeof attackers);
  for (const uint16_t attacker : attackers) {
    const Thing* a = thing_get(attacker);
    if (a == nullptr || a->model != kImpKind) return false;
  }
  return true;
}

// Walks the creature list, not the imp list, and queues a move to the dungeon heart for every
// fighter in trouble. Creatures in limbo or in states 67 and 91 are left alone.
int test_save_imps(Computer& c, ComputerEvent&) {
  if (!in_fight(c)) return 0;
  const Thing* heart = thing_get(computer_dungeon(c).heart_thing);
  if (heart == nullptr) return 0;
  int any = 0;
  for_each_in_owner_list(computer_dungeon(c).creature_list, [&](Thing& t) {
    if (!creature_fighting(t) || (t.flags & kThingInLimbo)) return false;
    const int state = creature_state_of(t);
    if (state == 67 || state == 91) return false;
    const Person* p = person_of(t);
    const int full = std::max<int>(1, p ? p->max_health : 1);
    // Creatures with at least half their health stay: of 100, 50 stays and 49 is moved. Being held
    // by four imps overrides this.
    if (t.health * 2 >= full && (p == nullptr || !beset_by_imps(*p))) return false;
    ComputerTask* task = new_task(c, false, CTT_MOVE_CREATURE_TO_POS);
    if (task == nullptr) return true;
    set_task_thing(*task, t);
    set_place(*task, heart->pos.x >> 8, heart->pos.y >> 8);
    any = 1;
    return false;
  });
  return any;
}

// The test is chosen by the row's name alone; the mode only marks the row as a timed one.
int run_test(Computer& c, ComputerEvent& row) {
  switch (row.name - 1) {
    case kEventFightTest: return test_fight(c, row);
    case kEventCheckFighters: return test_check_fighters(c, row);
    case kEventMagicFoe: return test_magic_foe(c, row);
    case kEventRoomsFull: return test_rooms_full(c, row);
    case kEventSaveImps: return test_save_imps(c, row);
    default:
      report_error(kModule, __LINE__, "Unhandled Event Type");
      return 0;
  }
}

}  // namespace

// Runs the checks in table order until the actions are used up, so earlier rows take precedence.
// The remaining actions are read again before each row because a check may have spent some. A bad
// handler number ends the walk.
int computer_process_checks(Computer& c) {
  for (ComputerCheck& k : c.checks) {
    if (c.actions_left <= 0 || (k.flags & kCheckListEnd)) break;
    if (k.flags & kCheckOff) continue;
    if (k.handler == 0 || k.handler > kCheckFunctions) {
      report_error(kModule, __LINE__, "Bad computer check reference");
      break;
    }
    // More than a full period must have passed: with a last run in turn 100 and a period of 50,
    // the next is in turn 151. The subtraction is done in 64 bits so it cannot overflow.
    if (int64_t{now()} - k.last_run_turn <= k.period) continue;
    kCheckFns[k.handler](c, k);
    // Set whatever the check returned, so a check that found nothing also waits a full period.
    k.last_run_turn = now();
  }
  return 1;
}

namespace {

// The event slots in use for one player, in slot order: each reacting row of a computer
// would otherwise read all the slots. Taken again after anything that may change the
// events (a reaction or a test).
static_assert(kEventSlots <= 256, "a slot number fits a byte");
// With them, which event kinds they hold: most reacting rows ask after a kind the player
// has no event of, and need not look at the slots.
struct PlayerEvents {
  uint8_t slot[kEventSlots];
  int count = -1;  // -1: to be taken
  // One bit for each of 256 kinds: kind 70 is bit 6 of word 1.
  uint64_t kinds[4];

  void take(int player) {
    count = 0;
    kinds[0] = kinds[1] = kinds[2] = kinds[3] = 0;
    // Slot 0 is left out, so the search starts at 1.
    for (int i = 1; i < kEventSlots; ++i) {
      const Event& e = game.events[i];
      if (!(e.flags & 1) || e.player != player) continue;
      slot[count++] = uint8_t(i);
      kinds[e.kind >> 6] |= uint64_t{1} << (e.kind & 63);
    }
  }
  // Kinds outside 0 to 255 are answered with false before the array is touched.
  bool holds_kind(int32_t kind) const {
    return kind >= 0 && kind < 256 && ((kinds[kind >> 6] >> (kind & 63)) & 1) != 0;
  }
};

bool event_suits(const Computer& c, const ComputerEvent& row, const Event& e) {
  // The lifetime must match exactly, so a row reacts to an event only while the event's lifetime
  // equals the row's value.
  return (e.flags & 1) && e.player == me(c) && e.kind == row.kind && e.lifetime == row.lifetime_or_period;
}

// A reacting row: every slot in use whose event suits the row, in slot order. From the
// first reaction on, the events may change, so the rest of the slots are read afresh.
void react_to_events(Computer& c, ComputerEvent& row, PlayerEvents& mine) {
  if (mine.count < 0) mine.take(me(c));
  if (!mine.holds_kind(row.kind)) return;
  for (int k = 0; k < mine.count; ++k) {
    const int first = mine.slot[k];
    if (!event_suits(c, row, game.events[first])) continue;
    // The list is dropped before the first reaction, which may add or remove events. The loop
    // below therefore reads the live slots from the first match onward, and the next reacting row
    // takes a new list.
    mine.count = -1;
    for (int i = first; i < kEventSlots; ++i) {
      const Event& e = game.events[i];
      if (!event_suits(c, row, e)) continue;
      if (react(c, row, e) == 1) row.last_turn = now();
    }
    return;
  }
}

}  // namespace

// Rows run in table order up to the first one without a name. The list of events lives for this
// call only and is built when the first reacting row needs it.
void computer_process_events(Computer& c) {
  PlayerEvents mine;
  for (ComputerEvent& row : c.events) {
    if (row.name == 0) break;
    if (row.name > kEventRows) {
      report_error(kModule, __LINE__, "Bad computer event reference");
      break;
    }
    if (row.mode == 0) {
      react_to_events(c, row, mine);
    } else if (row.mode >= 1 && row.mode <= 4) {
      // A timed row is due as soon as the period has passed: last run in turn 100 with a period of
      // 50 means turn 150, one turn earlier than for a check.
      if (int64_t{now()} < int64_t{row.last_turn} + row.lifetime_or_period) continue;
      run_test(c, row);
      mine.count = -1;
      // The turn is stored whether or not the test led to anything, while reacting rows store it
      // only after a result of 1.
      row.last_turn = now();
    } else {
      report_error(kModule, __LINE__, "Unhandled Event Type");
    }
  }
}
