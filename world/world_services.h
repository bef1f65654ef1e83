#pragma once
// What the map code needs of other subsystems, in one place. Those declared here
// (not in an included header) are stand-ins in their subsystem's folder: the least
// its interface asks, until that subsystem is built.
#include <cstdint>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/distance.h"
#include "core/local_player.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "world/MOVE.h"
#include "world/collide.h"

// Game rules of the creature data text kept in the level values.
inline int32_t game_gold_per_hoard() { return game.level_values.gold_per_hoard; }
inline int32_t game_gold_pile_maximum() {
  const uint8_t* b = game.level_values.unnamed_62;  // GAME rule 3 at 1,370,457
  return static_cast<int16_t>(b[0] | (b[1] << 8));
}
// BLOCK rows 0..8 of the creature data text (1,370,397); other indices read 0.
inline int32_t game_slab_health(uint32_t index) {
  if (index > 8) return 0;
  const uint8_t* b = game.level_values.unnamed_0 + 2 + 2 * index;
  return static_cast<int16_t>(b[0] | (b[1] << 8));
}
inline void set_game_slab_health(uint32_t index, int16_t value) {
  if (index > 8) return;
  uint8_t* b = game.level_values.unnamed_0 + 2 + 2 * index;
  b[0] = static_cast<uint8_t>(value);
  b[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}
inline void set_game_gold_pile_maximum(int16_t value) {
  game.level_values.unnamed_62[0] = static_cast<uint8_t>(value);
  game.level_values.unnamed_62[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

// Gold of gold objects (models 3, 6, 43, 52-56): the s32 at the start of the class data.
inline int32_t thing_gold(const Thing& t) { return static_cast<int32_t>(thing_data_u32(t, 0)); }
inline void set_thing_gold(Thing& t, int32_t gold) {
  set_thing_data_u32(t, 0, static_cast<uint32_t>(gold));
}

// ---- kernel ----
// The outward square rings of cell offsets, entry 0 being (0, 0).
struct SpiralStep {
  int8_t dy;
  int8_t dx;
  int16_t both;  // dy * 256 + dx
};
inline constexpr int kSpiralSteps = 2500;
extern const SpiralStep (&spiral_offsets)[kSpiralSteps];


// ---- creatures ----
Thing* create_effect(const Coord3d& pos, uint16_t kind, uint16_t owner);
int init_creature_route_to(Thing& creature, const Coord3d& pos, int ignore_doors);

// ---- rooms and dungeons ----
inline int32_t room_total_capacity(const Room& room) { return room.total_capacity; }
inline int32_t room_used_capacity(const Room& room) { return room.used_capacity; }
inline void room_add_used_capacity(Room& room, int32_t delta) {
  room.used_capacity = static_cast<uint16_t>(room.used_capacity + delta);
}
int32_t room_stored_total(const Room& room);
void set_room_stored_total(Room& room, int32_t value);
inline void room_add_stored_total(Room& room, int32_t delta) {
  set_room_stored_total(room, static_cast<int32_t>(static_cast<uint32_t>(room_stored_total(room)) +
                                                   static_cast<uint32_t>(delta)));
}
inline uint32_t room_first_slab(const Room& room) { return room.first_slab; }
inline int32_t room_slab_count(const Room& room) { return room.slab_count; }
inline int room_owner(const Room& room) { return room.owner; }
void dungeon_add_total_gold(int player, int32_t amount);
int32_t dungeon_total_gold(int player);
Coord3d player_heart_position(int player);
void update_room_efficiency(Room& room);
int update_room_capacity(Room& room, int only_if_follows_walls);

// ---- GUI ----
void panmap_update_area(int x, int y, int width, int height);
inline void set_room_total_capacity(Room& room, int32_t value) {
  room.total_capacity = static_cast<uint16_t>(value);
}
inline void set_room_first_slab(Room& room, uint32_t slab) {
  room.first_slab = static_cast<uint16_t>(slab);
}
inline void set_room_slab_count(Room& room, int32_t value) {
  room.slab_count = static_cast<uint16_t>(value);
}
