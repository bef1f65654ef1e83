#pragma once
// What the computer players' modules share among themselves: the record accessors,
// the process, task, check and event machinery and the tools.
#include <cstdint>
#include <cstdlib>

#include "core/records/computer.h"
#include "computer/computer_types.h"
#include "core/GameStructure.h"

// ---- records (compturn)
Computer& computer_of(int player);  // players 0..4; others read player 0's
int computer_player(const Computer& c);
Dungeon& computer_dungeon(const Computer& c);
int32_t game_turn_now();
// The slot's process copy (0..20), or none.
ComputerProcess* computer_process(Computer& c, int slot);
int process_slot(const Computer& c, const ComputerProcess& p);
// The process's family, or kFamilyNone (with a report) when its reference is bad.
ProcessFamily process_family(const ComputerProcess& p);
// Calls one of the process's handlers: 0 check, 1 setup, 2 task, 3 complete, 4 pause.
enum ProcessHandler { kHandlerCheck = 0, kHandlerSetup, kHandlerTask, kHandlerComplete, kHandlerPause };
int process_handler(Computer& c, ComputerProcess& p, ProcessHandler which);
// The gold-refresh turn kept in the unused task record 0.
int32_t gold_refresh_turn();
void set_gold_refresh_turn(int32_t turn);

// ---- processes
int computer_process_run(Computer& c);
ComputerProcess* computer_choose_process(Computer& c);
void computer_process_mark_done(Computer& c, ComputerProcess& p);
void computer_process_reset(Computer& c, ComputerProcess& p);
int family_handler(ProcessFamily family, ProcessHandler which, Computer& c, ComputerProcess& p);

// ---- tasks (comptask)
enum ComputerTaskKind : uint8_t {
  CTT_NONE = 0, CTT_DIG_ROOM_PASSAGE, CTT_DIG_ROOM, CTT_CHECK_ROOM_DUG, CTT_PLACE_ROOM,
  CTT_DIG_TO_ENTRANCE, CTT_DIG_TO_GOLD, CTT_DIG_TO_ATTACK, CTT_MAGIC_CALL_TO_ARMS,
  CTT_PICKUP_FOR_ATTACK, CTT_MOVE_CREATURE_TO_ROOM, CTT_MOVE_CREATURE_TO_POS,
  CTT_MOVE_CREATURES_TO_DEFEND, CTT_SLAP_IMPS, CTT_DIG_TO_NEUTRAL, CTT_MAGIC_SPEED_UP,
  CTT_WAIT_FOR_BRIDGE, CTT_ATTACK_MAGIC, CTT_SELL_TRAPS_AND_DOORS,
};
inline constexpr int kTaskKinds = 19;
ComputerTask* computer_task(uint32_t index);  // 1..99 in range, else none
ComputerTask* create_task(Computer& c, bool at_head);
void end_task(Computer& c, ComputerTask& t);
int process_tasks(Computer& c);
int computer_count_tasks(Computer& c);
ComputerTask* computer_find_task(Computer& c, int kind);
ComputerTask* computer_find_attack_task(Computer& c);
void clear_computer_tasks();

// ---- checks and events (compevnt)
int computer_process_checks(Computer& c);
void computer_process_events(Computer& c);
void reenable_process(ComputerProcess& p);

// ---- tools (comptool)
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
struct CellPos {
  int x;
  int y;
};
inline int cell_distance(CellPos a, CellPos b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }
// Distance to the nearest unmarked entrance of the player (5 the neutral player), or 0.
int computer_find_nearest_entrance(Computer& c, CellPos& start, Room*& entrance, int player);
int computer_choose_gold_area(Computer& c, CellPos& start, int& area);
// A gold area's centre as a dig target (rounded to its slab's corner), and that cell
// packed into a task's 32-bit field as x | y << 16.
CellPos gold_area_target(const GoldLookup& g);
inline int32_t pack_cell(CellPos p) { return p.x | (p.y << 16); }
// A slab the player's imps can still make into its own floor: earth and gold it may dig,
// open floor that is not a room. Rock, gems, water, lava and rooms never become one.
bool slab_may_become_floor(int player, int sx, int sy);
enum DigResult { kDigProgress = 0, kDigArrived = -1, kDigFailed = -2, kDigFailed3 = -3, kDigBridge = -5 };
// A route that cannot get through; a stop for a bridge is not one.
inline bool dig_failed(int result) { return result == kDigFailed || result == kDigFailed3; }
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
struct AttackTarget {
  int player;
  int32_t hate;
  int place;  // index in the player's ring, -1 none
};
void computer_rank_attack_targets(Computer& c, AttackTarget out[5]);
bool computer_start_attack(Computer& c, ComputerProcess& p, CellPos target, int target_player);
int computer_pick_up_thing(Computer& c, Thing& thing, CellPos pos);
int computer_drop_thing(Computer& c, Thing& thing, CellPos pos);
bool computer_drop_allowed(Computer& c, CellPos& pos);
Room* computer_find_room_nearest(Computer& c, CellPos pos);
uint32_t next_thing_in_owner_list(const Thing& t);
int imp_job_count(int player);
bool imp_jobs_full(Computer& c);
Thing* computer_best_fighter(Computer& c, CellPos pos);
Thing* computer_best_defender(Computer& c);
Thing* computer_choose_creature_and_room(Computer& c, Room*& room);
int creature_state_of(const Thing& creature);
int creature_state_type_of(const Thing& creature);
bool creature_fighting(const Thing& creature);
int count_creatures_at_call_to_arms(Computer& c, bool answering_only);
bool slab_is_enemy_of(int player, int sx, int sy);
void spiral_start(DigRoute& r, CellPos centre, int count);
// The spiral's current cell, then one step on; false when all cells are visited.
bool spiral_next(DigRoute& r, CellPos& cell);
