#pragma once
// Computer tools: the game action, counters and finders over the player's rooms and
// creatures, room places, the dig route, the hand and the creature choices.
#include <cstdint>

#include "computer/computer_internal.h"
#include "core/records/computer.h"
#include "core/STRUCTS.h"
#include "core/thing.h"

int count_slab_steps_to_target(const Thing& creature, const Coord3d& target, int limit);

int computer_game_action(Computer& c, int action, int level, int x, int y, int param, int room_kind);
int computer_room_kind_flag(Computer& c, int kind);
int32_t computer_room_need(Computer& c, int kind);
int32_t computer_money_after_wages(Computer& c);
int computer_able_to_use_power(Computer& c, int power, int level, int margin);
int computer_count_unmarked_entrances(Computer& c, int player);
int player_room_count(int player, int kind);
Room* first_room_of(int player, int kind);
Room* next_room_of(const Room& room);
int owned_creature_count(int player);
ComputerTask* computer_find_room_place(Computer& c, int kind, int width, int height, int near);
// A room task (kinds 1-4, or a bridge wait that returns to one) holding a planned room.
bool task_plans_room(const ComputerTask& t);

// Distance to the nearest unmarked entrance of the player (5 the neutral player), or 0.
int computer_find_nearest_entrance(Computer& c, CellPos& start, Room*& entrance, int player);
int computer_choose_gold_area(Computer& c, CellPos& start, int& area);
// A gold area's centre as a dig target (rounded to its slab's corner), and that cell
// packed into a task's 32-bit field as x | y << 16.
CellPos gold_area_target(const GoldLookup& g);

// A slab the player's imps can still make into its own floor: earth and gold it may dig,
// open floor that is not a room. Rock, gems, water, lava and rooms never become one.
bool slab_may_become_floor(int player, int sx, int sy);

void start_route(DigRoute& r, CellPos from, CellPos to);
int computer_process_dig(Computer& c, DigRoute& r, bool simulate, int mode);
// Walks a whole route in simulation: the answer of its last call.
int simulate_whole_dig(Computer& c, CellPos from, CellPos to, int* steps);
int computer_pick_creatures(Computer& c, CellPos pos, int count);
int computer_count_free_creatures(Computer& c, const CellPos* pos);
int computer_count_creatures(Computer& c);
int computer_call_to_arms_state(Computer& c);
int computer_remember_enemy_places(Computer& c, int x, int y, int size);
bool computer_remember_defence_place(Computer& c, CellPos pos);

void computer_rank_attack_targets(Computer& c, AttackTarget out[5]);
bool computer_start_attack(Computer& c, ComputerProcess& p, CellPos target, int target_player);
int computer_pick_up_thing(Computer& c, Thing& thing, CellPos pos);
int computer_drop_thing(Computer& c, Thing& thing, CellPos pos);
bool computer_drop_allowed(Computer& c, CellPos& pos);
Room* computer_find_room_nearest(Computer& c, CellPos pos);
uint32_t next_thing_in_owner_list(const Thing& t);
// Calls fn(creature) along an owner's creature or imp list from its head until fn gives
// true; a damaged list that loops ends after as many steps as there are thing slots.
template <typename Fn>
void for_each_in_owner_list(uint16_t head, Fn fn) {
  Thing* t = thing_get(head);
  for (int n = 0; t != nullptr && n < kThingSlots; ++n, t = thing_get(next_thing_in_owner_list(*t)))
    if (fn(*t)) return;
}
int imp_job_count(int player);
bool imp_jobs_full(Computer& c);
// The creature to carry to pos: facing foe, the one best suited to fight it; else one
// more than a map cell from pos, with near the best fighter of them.
Thing* computer_best_fighter(Computer& c, CellPos pos, const Thing* foe, bool near);
// The imp to carry to a job at cell (x, y): the nearest not busy with a job of its own
// (state type 1), else the nearest.
Thing* computer_find_imp_for_job(Computer& c, int x, int y);
Thing* computer_best_defender(Computer& c);
// Of the creatures in a fight (then the imps in one), the best fighter not yet under spell
// (any when spell is 0); the first met on ties.
Thing* computer_best_creature(Computer& c, int spell);
// A rival's room to strike at: the first kind it has, from a random one of treasure,
// research, prison and heart onward; its first room of that kind.
Room* computer_pick_rival_room(Computer& c, int player);
Thing* computer_choose_creature_and_room(Computer& c, Room*& room);
int creature_state_of(const Thing& creature);
int creature_state_type_of(const Thing& creature);
bool creature_fighting(const Thing& creature);
int count_creatures_at_call_to_arms(Computer& c, bool answering_only);
// The length of the dungeon's creature list, and of its imp list.
int count_creatures_in_list(const Dungeon& d);
int count_imps_in_list(const Dungeon& d);
// An own creature on the map, not unconscious, that may be called away now and could answer a
// call to arms: the first in the list, or with best the highest fighting score (the
// first on ties); none when no creature qualifies.
Thing* find_free_fighter_for_call(Computer& c, bool best);
bool slab_is_enemy_of(int player, int sx, int sy);
void spiral_start(DigRoute& r, CellPos centre, int count);
// The spiral's current cell, then one step on; false when all cells are visited.
bool spiral_next(DigRoute& r, CellPos& cell);
// Asks the test of each cell of a square spiral of count cells from pos, passing over cells
// off the map untested. At the first non-zero answer pos becomes that cell and the number of
// cells walked is returned (negated for -1); else count.
int computer_spiral_search(CellPos& pos, int player, int count, int (*test)(int player, CellPos cell));
// Whether a room of width x height slabs at the slab-centre cell keeps clear of every room
// the computer has planned.
bool computer_room_place_clear(Computer& c, CellPos at, int width, int height);

// Slab steps + 1 from the creature's slab to the target's within the limit, 0 when
// not reached, -1 when the walk round an obstacle fails.
int count_slab_steps_to_target(const Thing& creature, const Coord3d& target, int limit);
