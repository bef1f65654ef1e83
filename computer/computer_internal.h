#pragma once
// What the computer players' modules share among themselves: the process handler slots,
// the task kinds, cell positions, dig results and attack targets.
#include <cstdint>
#include <cstdlib>

#include "core/records/computer.h"
#include "computer/computer_types.h"
#include "core/GameStructure.h"

// Calls one of the process's handlers: 0 check, 1 setup, 2 task, 3 complete, 4 pause.
enum ProcessHandler { kHandlerCheck = 0, kHandlerSetup, kHandlerTask, kHandlerComplete, kHandlerPause };

// ---- tasks (comptask)
enum ComputerTaskKind : uint8_t {
  CTT_NONE = 0, CTT_DIG_ROOM_PASSAGE, CTT_DIG_ROOM, CTT_CHECK_ROOM_DUG, CTT_PLACE_ROOM,
  CTT_DIG_TO_ENTRANCE, CTT_DIG_TO_GOLD, CTT_DIG_TO_ATTACK, CTT_MAGIC_CALL_TO_ARMS,
  CTT_PICKUP_FOR_ATTACK, CTT_MOVE_CREATURE_TO_ROOM, CTT_MOVE_CREATURE_TO_POS,
  CTT_MOVE_CREATURES_TO_DEFEND, CTT_SLAP_IMPS, CTT_DIG_TO_NEUTRAL, CTT_MAGIC_SPEED_UP,
  CTT_WAIT_FOR_BRIDGE, CTT_ATTACK_MAGIC, CTT_SELL_TRAPS_AND_DOORS,
};
inline constexpr int kTaskKinds = 19;

struct CellPos {
  int x;
  int y;
};
inline int cell_distance(CellPos a, CellPos b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }
inline int32_t pack_cell(CellPos p) { return p.x | (p.y << 16); }
enum DigResult { kDigProgress = 0, kDigArrived = -1, kDigFailed = -2, kDigFailed3 = -3, kDigBridge = -5 };
// A route that cannot get through; a stop for a bridge is not one.
inline bool dig_failed(int result) { return result == kDigFailed || result == kDigFailed3; }
struct AttackTarget {
  int player;
  int32_t hate;
  int place;  // index in the player's ring, -1 none
};
