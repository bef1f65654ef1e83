#pragma once
// The static tables of the 17 room kinds: what each kind places, shows and
// recomputes, and the efficiency table of room sizes.
#include <cstdint>

#include "core/records/room_record.h"

using RoomCallback = void (*)(Room& room);

struct RoomKind {
  uint8_t slab_kind;
  uint16_t map_icon;
  RoomCallback capacity_fn;
  RoomCallback storage_fn;
  RoomCallback worker_fn;
  int32_t capacity_follows_walls;
  uint16_t name_text;
  uint16_t help_text;
};

struct RoomKindSprites {
  uint16_t panel_sprite;
  uint16_t flag_icon;
  uint16_t ambient_sample;
};

// Rows 0..16; any other kind reads row 0.
const RoomKind& room_kind_row(int kind);
const RoomKindSprites& room_kind_sprites(int kind);
// The most slabs with all 8 neighbours inside a room of n slabs (n above 49 reads 49).
int room_efficiency_table(int slab_count);

void capacity_by_slabs(Room& room);
void capacity_half_efficiency(Room& room);
void capacity_full_efficiency(Room& room);
void capacity_hatchery(Room& room);
void capacity_treasure(Room& room);
