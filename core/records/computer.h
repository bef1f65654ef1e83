#pragma once
// The computer players' records in the game structure: one `Computer` per player, the
// shared pool of `ComputerTask`s and the `GoldLookup` areas of the gold analysis. The
// copies of processes, checks and events hold 32-bit indices into the static tables
// of computer/computer_types.h (0 none), never addresses, so saves and peers agree.
#include <cstdint>

#include "core/layout.h"
#include "core/thing.h"

#pragma pack(push, 1)

// A copy of a process template (72 bytes).
struct ComputerProcess {
  uint32_t name;  // template index + 1
  int32_t priority;
  int32_t param[4];
  uint32_t handler[5];  // check, setup, task, complete, pause: process family + 1
  uint32_t template_ref;  // template index + 1
  int32_t last_started_turn;
  int32_t last_done_turn;
  int32_t failed_turn;
  int32_t waiting_turn;
  int32_t counter;  // runs, or the task an attack waits on
  uint32_t flags;
};
GH_ASSERT_SIZE(ComputerProcess, 72);
GH_ASSERT_OFFSET(ComputerProcess, handler, 24);
GH_ASSERT_OFFSET(ComputerProcess, template_ref, 44);
GH_ASSERT_OFFSET(ComputerProcess, flags, 68);

inline constexpr uint32_t kProcessFinished = 0x01;
inline constexpr uint32_t kProcessListEnd = 0x02;
inline constexpr uint32_t kProcessGivenUp = 0x04;
inline constexpr uint32_t kProcessDone = 0x08;
inline constexpr uint32_t kProcessBit4 = 0x10;
inline constexpr uint32_t kProcessRunning = 0x20;

// A copy of a check row (32 bytes).
struct ComputerCheck {
  uint32_t name;  // check name index + 1
  uint32_t flags;  // bit 0 off; bit 1 end of the list
  int32_t period;
  uint32_t handler;  // check function index + 1
  int32_t param[3];
  int32_t last_run_turn;
};
GH_ASSERT_SIZE(ComputerCheck, 32);
GH_ASSERT_OFFSET(ComputerCheck, param, 16);
inline constexpr uint32_t kCheckOff = 0x01;
inline constexpr uint32_t kCheckListEnd = 0x02;

// A copy of an event row (44 bytes).
struct ComputerEvent {
  uint32_t name;  // event row index + 1; 0 ends the list
  int32_t mode;
  int32_t kind;
  uint32_t reaction;  // event row index + 1 (mode 0)
  uint32_t test;      // event row index + 1 (modes 1-4)
  int32_t lifetime_or_period;
  uint32_t process;  // template index + 1
  int32_t param[2];
  int32_t row;  // the attack-spell row EVENT MAGIC FOE tries next
  int32_t last_turn;
};
GH_ASSERT_SIZE(ComputerEvent, 44);
GH_ASSERT_OFFSET(ComputerEvent, process, 24);
GH_ASSERT_OFFSET(ComputerEvent, last_turn, 40);

inline constexpr int kOpponentPlaces = 64;
// What a computer knows of one player (394 bytes).
struct ComputerOpponent {
  int32_t last_seen_turn;
  uint16_t next_place;
  int32_t hate;
  Coord3d places[kOpponentPlaces];
};
GH_ASSERT_SIZE(ComputerOpponent, 394);
GH_ASSERT_OFFSET(ComputerOpponent, places, 10);

inline constexpr int kComputerProcessSlots = 21;  // 20 and the end entry
inline constexpr int kComputerCheckSlots = 15;
inline constexpr int kComputerEventSlots = 12;
inline constexpr int kDefencePlaces = 20;

// One per player 0..4 (block "Computer", 5,322 bytes).
struct Computer {
  int32_t state;  // 1 waiting, 2 choosing, 3 running the current process
  int32_t wait_reload;
  int32_t wait_left;
  int32_t set_up;
  int32_t actions_left;
  int32_t acts;               // g2
  int32_t task_interval;      // g3
  int32_t dig_room_percent;   // g1
  int32_t simulate_digs;      // g6
  uint32_t dungeon;           // player + 1
  int32_t type;
  int32_t first_turn;         // g5
  int32_t max_room_tasks;     // g4
  int32_t fight_interval;
  ComputerProcess processes[kComputerProcessSlots];
  ComputerCheck checks[kComputerCheckSlots];
  ComputerEvent events[kComputerEventSlots];
  ComputerOpponent opponents[5];
  ComputerOpponent neutral;  // the neutral player's places, after the five players' blocks
  Coord3d defence_places[kDefencePlaces];
  uint8_t sight_visited[8];  // 64 bits
  uint8_t work_5068[248];
  uint16_t current_process;  // slot + 1, 0 none
  uint16_t first_task;
  uint16_t held_thing;
};
GH_ASSERT_SIZE(Computer, 5322);
GH_ASSERT_OFFSET(Computer, acts, 20);
GH_ASSERT_OFFSET(Computer, dungeon, 36);
GH_ASSERT_OFFSET(Computer, first_turn, 44);
GH_ASSERT_OFFSET(Computer, fight_interval, 52);
GH_ASSERT_OFFSET(Computer, processes, 56);
GH_ASSERT_OFFSET(Computer, checks, 1568);
GH_ASSERT_OFFSET(Computer, events, 2048);
GH_ASSERT_OFFSET(Computer, opponents, 2576);
GH_ASSERT_OFFSET(Computer, neutral, 4546);
GH_ASSERT_OFFSET(Computer, defence_places, 4940);
GH_ASSERT_OFFSET(Computer, sight_visited, 5060);
GH_ASSERT_OFFSET(Computer, current_process, 5316);
GH_ASSERT_OFFSET(Computer, first_task, 5318);
GH_ASSERT_OFFSET(Computer, held_thing, 5320);

// The walk of a dig task (or the square spiral over a room place) between calls.
struct DigRoute {
  uint16_t start_x, start_y;    // map cells
  uint16_t target_x, target_y;
  uint16_t pos_x, pos_y;        // where the route stands
  uint16_t dug_x, dug_y;        // the last slab dug, 0xFFFF none
  int32_t distance;             // remaining straight-line distance
  uint8_t heading;              // 0..3
  uint8_t side;                 // wall-following side: 1 left, 3 right; 0 none
  uint8_t chosen_side;          // 0 or 1 once chosen, else 2
  uint8_t per_call;             // slabs it may dig per call
  int32_t steps;
  int32_t stalls;
  int32_t gold_dug;
  uint16_t stall_x, stall_y;
  // The spiral: cells to visit, visited, current leg length, position on it, direction.
  int32_t spiral_count;
  int32_t spiral_done;
  int16_t spiral_leg;
  int16_t spiral_leg_pos;
  uint8_t spiral_dir;
  uint8_t spiral_legs_done;
  uint8_t unused[24];
};
GH_ASSERT_SIZE(DigRoute, 78);

// 100 tasks (block "ComputerTask", 148 bytes each), shared by all computer players.
struct ComputerTask {
  uint8_t flags;  // bit 0 in use; bit 1 a planned room; bit 2 first step to come
  uint8_t sub_state;
  uint8_t kind;
  uint8_t return_kind;
  uint16_t room_kind;
  uint8_t width;
  uint8_t height;
  uint16_t unused_8;
  int32_t created_turn;
  DigRoute route;
  int32_t last_turn;  // +92
  int32_t interval;   // +96
  Coord3d place;      // +100
  Coord3d from;       // +106
  int32_t value_112;  // dig start (as cells, x | y << 16), power level, sales left
  uint16_t unused_116;
  int32_t value_118;  // dig target (as cells), creature thing, amount sold
  uint16_t unused_122;
  int32_t count;      // +124
  int32_t value_128;  // room kind, entrance room, gold area, action code, gold limit
  uint16_t unused_132;
  int32_t value_134;  // target player, handed-over count, power kind, sale position
  uint16_t unused_138;
  uint16_t process_slot;  // +140: slot + 1 of the process that made it
  // +142: the creation turn of the thing at +118, so that a task whose creature has died,
  // and whose slot now holds another thing, knows it is not that creature.
  uint32_t thing_turn;
  uint16_t next;  // +146
};
GH_ASSERT_SIZE(ComputerTask, 148);
GH_ASSERT_OFFSET(ComputerTask, created_turn, 10);
GH_ASSERT_OFFSET(ComputerTask, route, 14);
GH_ASSERT_OFFSET(ComputerTask, last_turn, 92);
GH_ASSERT_OFFSET(ComputerTask, place, 100);
GH_ASSERT_OFFSET(ComputerTask, value_112, 112);
GH_ASSERT_OFFSET(ComputerTask, value_118, 118);
GH_ASSERT_OFFSET(ComputerTask, count, 124);
GH_ASSERT_OFFSET(ComputerTask, value_128, 128);
GH_ASSERT_OFFSET(ComputerTask, value_134, 134);
GH_ASSERT_OFFSET(ComputerTask, process_slot, 140);
GH_ASSERT_OFFSET(ComputerTask, thing_turn, 142);
GH_ASSERT_OFFSET(ComputerTask, next, 146);

inline constexpr uint8_t kTaskInUse = 0x01;
inline constexpr uint8_t kTaskPlannedRoom = 0x02;
inline constexpr uint8_t kTaskFirstStep = 0x04;

// 40 areas of the gold map analysis (block "GoldLookup", 28 bytes).
struct GoldLookup {
  uint8_t flags;  // bit 0 in use
  uint8_t player_marks[5];  // bit 0 a dig was sent here; bit 1 found unreachable
  uint16_t x;
  uint16_t y;
  uint16_t slabs;
  uint16_t zero;
  uint16_t slabs_again;
  int32_t gem_slabs;
  uint8_t unused[8];
};
GH_ASSERT_SIZE(GoldLookup, 28);
GH_ASSERT_OFFSET(GoldLookup, x, 6);
GH_ASSERT_OFFSET(GoldLookup, slabs, 10);
GH_ASSERT_OFFSET(GoldLookup, gem_slabs, 16);

#pragma pack(pop)

inline constexpr int kComputerTaskSlots = 100;
inline constexpr int kGoldLookupSlots = 40;
