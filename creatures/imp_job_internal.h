#pragma once
// The pieces the imps' job choice and job states share: work modes, and sending an imp
// to a cell, a dig task or a wall with the state it enters on arrival.
#include <cstdint>

#include "creatures/creature_states.h"
#include "core/thing.h"

namespace imp {

enum WorkMode : uint8_t {
  kModeNone = 0,
  kModeDig = 1,
  kModeClaim = 2,
  kModeReinforceStack = 3,
  kModeTrain = 4,
  kModeReinforceNear = 9,
};

// Starts a walk to the map cell's centre and sets the pending state.
bool route_imp_to(Thing& imp, int x, int y, int pending);
// An approach to the task and a walk to it; the task's slot and cell are kept (+145,
// +143) and the pending state is 3 for a mine task, 2 otherwise.
bool send_to_dig(Thing& imp, int slot, uint16_t task_cell);
// An approach to the wall and a walk to it, pending state 97; the wall is kept (+141)
// and, for a new wall, the progress restarts.
bool send_to_reinforce(Thing& imp, uint16_t wall_centre, bool new_wall = true);
// A room of the kind reachable with room for one more (storage for books and crates);
// when none, a local owner whose rooms of the kind are all full hears the message.
bool reachable_room_with_space(Thing& imp, int kind, int message, bool only_if_available = false);
bool reachable_room_with_storage(Thing& imp, int kind, int message, bool only_if_available = false);
// The owner's event for a book, special box or crate an imp sets off to fetch.
void raise_carry_event(const Thing& imp, const Thing& object);
// The trap or door kind a crate stands for.
int crate_trap_kind(const Thing& crate);

}  // namespace imp
