// The room kind tables and the capacity callbacks they name.
#include "rooms/room_kinds.h"

#include <algorithm>

#include "rooms/graveyard.h"
#include "rooms/hatchery.h"
#include "rooms/lairs.h"
#include "rooms/room_storage.h"
#include "rooms/room_workers.h"

namespace {

// Holds the fixed rows of the room kinds and turns a room's size into its capacity. Two tables are
// indexed by the same kind number, so their rows must stay in the same order. The capacity
// functions named in the first table read slab_count and efficiency and write only total_capacity,
// so both inputs must be up to date before one is called.
const RoomKind kRoomKindRows[kRoomKinds] = {
    {0, 0, nullptr, nullptr, nullptr, 0, 201, 201},
    {14, 0, capacity_by_slabs, nullptr, nullptr, 0, 598, 614},
    {16, 57, capacity_treasure, count_treasure_gold, nullptr, 1, 599, 615},
    {18, 61, capacity_half_efficiency, count_research_books, count_workers_in_room, 0, 600, 616},
    {20, 65, capacity_full_efficiency, nullptr, nullptr, 1, 601, 617},
    {22, 63, capacity_half_efficiency, nullptr, nullptr, 0, 602, 619},
    {24, 67, capacity_half_efficiency, nullptr, nullptr, 0, 603, 618},
    {26, 0, nullptr, nullptr, nullptr, 0, 604, 620},
    {28, 75, capacity_half_efficiency, count_workshop_crates, count_workers_in_room, 0, 605, 621},
    {30, 77, capacity_half_efficiency, nullptr, nullptr, 0, 613, 629},
    {32, 73, capacity_half_efficiency, nullptr, nullptr, 1, 612, 628},
    {34, 71, capacity_half_efficiency, count_graveyard_bodies, nullptr, 0, 606, 622},
    {40, 69, capacity_half_efficiency, nullptr, nullptr, 0, 607, 623},
    {36, 59, capacity_hatchery, count_hatchery_food, nullptr, 1, 608, 624},
    {38, 79, capacity_full_efficiency, count_lairs, nullptr, 1, 609, 625},
    {51, 81, nullptr, nullptr, nullptr, 0, 610, 626},
    {53, 83, capacity_by_slabs, nullptr, nullptr, 0, 611, 627},
};

const RoomKindSprites kRoomKindSpriteRows[kRoomKinds] = {
    {0, 0, 0},    {0, 0, 0},      {29, 57, 0},   {33, 61, 0},  {37, 65, 0},  {35, 63, 0},
    {39, 67, 85}, {0, 0, 0},      {47, 75, 86},  {49, 77, 156}, {45, 73, 155}, {43, 71, 45},
    {41, 69, 0},  {31, 59, 0},    {51, 79, 0},   {53, 81, 0},  {55, 83, 0},
};

// Indexed by slab count: a 3 by 3 room (9) reads 1, 5 by 5 (25) reads 9, and 7 by 7 (49, the last
// entry) reads 25.
const uint8_t kEfficiencyTable[50] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  2,  2,  2,  3,  4,
    4,  4,  5,  6,  6,  6,  7,  8,  9,  9,  9,  10, 11, 12, 12, 12, 13,
    14, 15, 16, 16, 16, 17, 18, 19, 20, 20, 20, 21, 22, 23, 24, 25,
};

// Efficiency is in 256ths: 9 slabs at 128 give 1152 / 256 = 4. The floor of 1 holds even for zero
// slabs.
int full_capacity(const Room& room) {
  return std::max(1, (room.efficiency * room.slab_count) / 256);
}

}  // namespace

// Row 0 and several others hold null callbacks, so a caller must test a pointer before calling
// through it.
const RoomKind& room_kind_row(int kind) {
  return kRoomKindRows[kind >= 0 && kind < kRoomKinds ? kind : 0];
}

const RoomKindSprites& room_kind_sprites(int kind) {
  return kRoomKindSpriteRows[kind >= 0 && kind < kRoomKinds ? kind : 0];
}

int room_efficiency_table(int slab_count) {
  return kEfficiencyTable[std::clamp(slab_count, 0, 49)];
}

void capacity_by_slabs(Room& room) { room.total_capacity = room.slab_count; }

void capacity_half_efficiency(Room& room) {
  room.total_capacity =
      static_cast<uint16_t>(std::max(1, ((room.efficiency * room.slab_count) / 256) / 2));
}

void capacity_full_efficiency(Room& room) {
  room.total_capacity = static_cast<uint16_t>(full_capacity(room));
}

void capacity_hatchery(Room& room) { capacity_full_efficiency(room); }

void capacity_treasure(Room& room) {
  const int n = room.slab_count;
  const int v = full_capacity(room);
  // With n = 9, v = 9 gives 9 * 5 = 45 and v = 4 gives 9 * (20 / 9) = 18. The result is a multiple
  // of n, so treasure_slab_limit divides it without a remainder; zero slabs give v = 1 and so 0.
  room.total_capacity =
      static_cast<uint16_t>(v == 1 ? n : n * std::max(1, (5 * v) / std::max(1, n)));
}
