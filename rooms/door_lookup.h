#pragma once
// The door standing on a slab, and the door fields that the map code reads.
#include <cstdint>

#include "kernel/thing.h"

// Door class data: orientation (u16 at 0), close countdown (byte at 2), opening (s16
// at 3), locked (byte at 5).
inline constexpr int kDoorLockedByte = 5;
inline uint8_t door_locked(const Thing& door) { return thing_data_u8(door, kDoorLockedByte); }
inline void set_door_locked(Thing& door, uint8_t locked) {
  set_thing_data_u8(door, kDoorLockedByte, locked);
}

// The door thing on the centre map cell of the slab that holds cell (x, y), or none.
Thing* find_door_on_slab(int x, int y);
