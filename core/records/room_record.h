#pragma once
// A room record: 150 in the block "Rooms"; rooms 1..149 are handed out, 0 is none.
// Every measure in it (centre, health, capacities, efficiency) is derived from the
// slab list and recomputed when slabs, walls or contents change.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct Room {
  uint8_t flags;  // bit 0 in use
  uint16_t index;
  int8_t owner;  // 0..5, 5 neutral
  uint16_t prev_of_kind;
  uint16_t next_of_kind;
  uint8_t centre_x;  // map cell, always a slab's middle cell
  uint8_t centre_y;
  uint16_t kind;
  uint16_t health;  // resistance to capture
  uint16_t total_capacity;
  uint16_t used_capacity;
  uint8_t computer_marks[5];  // per player: bit 0 targeted, bit 1 unreachable (entrances)
  // Treasure room, research room, workshop: s32 stored_total at 0; entrance: the global
  // entrance list links at 0 and 2 and the arrivals at 4; hatchery: its chicken cache;
  // lair: lairs per creature kind. Read through the accessors of rooms/ROOM.h.
  uint8_t kind_data[32];
  uint16_t first_slab;  // slab number y * 85 + x
  uint16_t last_slab;
  uint16_t slab_count;
  uint16_t first_creature;
  uint16_t efficiency;  // 0..256
  uint16_t sparkle_slab;
  uint8_t sparkle_direction;  // 0 north, 1 east, 2 south, 3 west
  uint8_t sparkle_phase;      // 0..2
};
GH_ASSERT_SIZE(Room, 69);
GH_ASSERT_OFFSET(Room, index, 1);
GH_ASSERT_OFFSET(Room, owner, 3);
GH_ASSERT_OFFSET(Room, prev_of_kind, 4);
GH_ASSERT_OFFSET(Room, next_of_kind, 6);
GH_ASSERT_OFFSET(Room, centre_x, 8);
GH_ASSERT_OFFSET(Room, centre_y, 9);
GH_ASSERT_OFFSET(Room, kind, 10);
GH_ASSERT_OFFSET(Room, health, 12);
GH_ASSERT_OFFSET(Room, total_capacity, 14);
GH_ASSERT_OFFSET(Room, used_capacity, 16);
GH_ASSERT_OFFSET(Room, computer_marks, 18);
GH_ASSERT_OFFSET(Room, kind_data, 23);
GH_ASSERT_OFFSET(Room, first_slab, 55);
GH_ASSERT_OFFSET(Room, last_slab, 57);
GH_ASSERT_OFFSET(Room, slab_count, 59);
GH_ASSERT_OFFSET(Room, first_creature, 61);
GH_ASSERT_OFFSET(Room, efficiency, 63);
GH_ASSERT_OFFSET(Room, sparkle_slab, 65);
GH_ASSERT_OFFSET(Room, sparkle_direction, 67);
GH_ASSERT_OFFSET(Room, sparkle_phase, 68);

#pragma pack(pop)

inline constexpr int kRoomSlots = 150;
inline constexpr int kRoomKinds = 17;
// The room kinds, the numbers a Room record's kind holds.
enum RoomKindNumber : int {
  kRoomNone = 0,
  kRoomEntrance = 1,
  kRoomTreasure = 2,
  kRoomResearch = 3,
  kRoomPrison = 4,
  kRoomTorture = 5,
  kRoomTraining = 6,
  kRoomHeart = 7,
  kRoomWorkshop = 8,
  kRoomScavenger = 9,
  kRoomTemple = 10,
  kRoomGraveyard = 11,
  kRoomBarracks = 12,
  kRoomHatchery = 13,
  kRoomLair = 14,
  kRoomBridge = 15,
  kRoomGuardPost = 16,
};

inline constexpr uint8_t kRoomInUse = 0x01;
