#pragma once
// Map cells: the column, thing list, wibble, ceiling and revealed bits of every cell,
// the height queries of moving things and the gold hoards and piles in cells.
#include <cstdint>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"

inline constexpr int kMapCellsPerSide = 256;
inline constexpr int kCubeLookupSize = 592;

inline constexpr uint8_t kThingInMap = 0x02;

// The cell of (x, y); both are taken modulo 256.
inline MapElement& map_element_at(uint32_t x, uint32_t y) {
  return game.map[((y & 0xFF) << 8) | (x & 0xFF)];
}
inline MapElement& map_element_of(const Coord3d& pos) {
  return map_element_at(pos.x >> 8, pos.y >> 8);
}

inline uint32_t map_column_index(const MapElement& m) { return m.data & 0x7FF; }
inline uint32_t map_first_thing(const MapElement& m) { return (m.data >> 11) & 0x7FF; }
inline uint32_t map_wibble(const MapElement& m) { return (m.data >> 22) & 3; }
inline uint32_t map_ceiling_bits(const MapElement& m) { return (m.data >> 24) & 0xF; }
inline uint32_t map_revealed_bits(const MapElement& m) { return m.data >> 28; }
// Whether the map cell is revealed to the player; only players 0..3 have a bit.
inline bool cell_revealed(int x, int y, int player) {
  if (player < 0 || player > 3) return false;
  return (map_revealed_bits(map_element_at(uint32_t(x), uint32_t(y))) >> player) & 1;
}
inline void map_set_field(MapElement& m, int shift, uint32_t mask, uint32_t value) {
  m.data = (m.data & ~(mask << shift)) | ((value & mask) << shift);
}
// A write that leaves the cell's shape as it was is not counted: it cannot change a walk.
inline void map_set_column_index(MapElement& m, uint32_t v) {
  if (((m.data ^ v) & 0x7FF) != 0) ++map_shape_writes;
  map_set_field(m, 0, 0x7FF, v);
}
inline void map_set_first_thing(MapElement& m, uint32_t v) { map_set_field(m, 11, 0x7FF, v); }
inline void map_set_wibble(MapElement& m, uint32_t v) { map_set_field(m, 22, 3, v); }
inline void map_set_ceiling_bits(MapElement& m, uint32_t v) {
  if (((m.data >> 24 ^ v) & 0xF) != 0) ++map_shape_writes;
  map_set_field(m, 24, 0xF, v);
}

// Per-cell floor (cube levels filled from the bottom) and ceiling (cube levels).
uint32_t cell_floor_level(const MapElement& m);
uint32_t cell_ceiling_level(const MapElement& m);

// Box sizes 0..768 in bands of whole cells: 0-206, 207-462, 463-718, 719-768.
struct FootprintTables {
  uint16_t width[769];  // 256 * n - 50: the width creatures use in map queries
  uint8_t cells[769];   // n, the footprint in cells for route and placement searches
  constexpr FootprintTables() : width(), cells() {
    for (int i = 0; i <= 768; ++i) {
      const int n = i <= 206 ? 1 : i <= 462 ? 2 : i <= 718 ? 3 : 4;
      width[i] = static_cast<uint16_t>(256 * n - 50);
      cells[i] = static_cast<uint8_t>(n);
    }
  }
};
inline constexpr FootprintTables kFootprintTables{};
inline constexpr const uint16_t (&creature_footprint_table)[769] = kFootprintTables.width;
inline constexpr const uint8_t (&footprint_cells_table)[769] = kFootprintTables.cells;
uint32_t thing_footprint_width(const Thing& thing);

// Map-who lists.
void place_thing_in_mapwho(Thing& thing);
void remove_thing_from_mapwho(Thing& thing);
void clear_all_mapwho_lists();
Thing* find_thing_on_cell(uint8_t thing_class, int16_t model, uint16_t x, uint16_t y);
Thing* find_thing_at_coord(uint8_t thing_class, int16_t model, const Coord3d& pos);
Thing* find_like_thing_on_cell(const Thing& thing);
Thing* find_gold_hoard_on_cell(uint16_t x, uint16_t y);
bool thing_is_gold_hoard(const Thing& thing);

// Heights, in map units.
struct FloorAndCeiling {
  uint32_t floor;
  uint32_t ceiling;
};
uint32_t get_floor_height(const Coord3d& pos);
uint32_t get_ceiling_height(const Coord3d& pos);
uint32_t get_map_ceiling_height(const Coord3d& pos);
void get_floor_and_ceiling_at(const Coord3d& pos, FloorAndCeiling& out);
void merge_cell_floor_and_ceiling(uint32_t x, uint32_t y, FloorAndCeiling& pair);
uint32_t get_floor_height_under_thing_at(const Thing& thing, const Coord3d& pos);
uint32_t get_ceiling_height_above_thing_at(const Thing& thing, const Coord3d& pos);
uint32_t get_thing_height_at(const Thing& thing, const Coord3d& pos);
uint32_t get_thing_height_at_radius(const Thing& thing, const Coord3d& pos, uint32_t half_size);
uint32_t get_thing_height_under_ceiling(const Thing& thing, const Coord3d& pos);
// A move's two questions of the map under the thing's footprint, from one walk of its
// cells: `collides` as thing_collides_with_map_at, `height` as get_thing_height_at.
struct MapFit {
  bool collides;
  uint16_t height;
};
MapFit thing_map_fit_at(const Thing& thing, const Coord3d& pos);
// The cells under the thing's footprint at a point, from one walk: the highest floor and
// the lowest ceiling (map units) and the cells' flags OR-ed, from which the questions
// above are answered at any height.
struct FootprintCells {
  int16_t floor;
  int16_t ceiling;
  uint8_t flags;
};
FootprintCells thing_footprint_cells_at(const Thing& thing, const Coord3d& pos);
// The cells a square of the given half-size round a point touches, by its corner cells
// packed x0 | y0 << 8 | x1 << 16 | y1 << 24.
inline uint32_t footprint_box(const Coord3d& pos, uint32_t half) {
  const uint32_t x0 = (pos.x > half ? pos.x - half : 0) >> 8;
  const uint32_t y0 = (pos.y > half ? pos.y - half : 0) >> 8;
  const uint32_t x1 = (pos.x + half > 65535 ? 65535 : pos.x + half) >> 8;
  const uint32_t y1 = (pos.y + half > 65535 ? 65535 : pos.y + half) >> 8;
  return x0 | y0 << 8 | x1 << 16 | y1 << 24;
}
FootprintCells footprint_cells_in_box(uint32_t box);
// Along one axis, the points whose square of this half-size touches the same cells as
// the square round `p` (its first and last cell are both monotone in the point, so
// these are one run): from `from` to `from + span`.
struct BoxRun {
  uint16_t from;
  uint16_t span;
};
BoxRun footprint_box_run(uint32_t p, uint32_t half);

// The walks kept under each thing slot: thing_footprint_cells_at with only the solid
// flag. Most things stand still or move within the same cells from turn to turn, so the
// same walk is asked for again and again. A kept walk holds while the point lies in the
// runs of points with its box, the footprint's half-width is the same and no write that
// can change a cell's shape (`map_shape_writes`) has been counted since; the other flags
// are not counted as shape writes. A slot keeps its last two walks: a creature's route
// step asks where it is going before its move step asks where it stands.
struct KeptFootprint {
  BoxRun x{0, 0}, y{0, 0};
  uint32_t shape_writes = 0;
  uint16_t half = 0xFFFF;  // no footprint is this wide: holds nothing yet
  uint8_t levels = 0;      // floor level | ceiling level << 4
  uint8_t solid = 0;
};
extern KeptFootprint kept_footprints[kThingSlots][2];
FootprintCells walk_and_keep_footprint(const Thing& thing, const Coord3d& pos, uint32_t half);

[[gnu::always_inline]] inline FootprintCells kept_footprint_cells_at(const Thing& thing, const Coord3d& pos) {
  const uint32_t half = thing_footprint_width(thing) >> 1;
  if (thing.index < kThingSlots) {
    const uint32_t writes = map_shape_writes;
    for (const KeptFootprint& k : kept_footprints[thing.index])
      if (k.half == half && k.shape_writes == writes && uint16_t(pos.x - k.x.from) <= k.x.span &&
          uint16_t(pos.y - k.y.from) <= k.y.span)
        return FootprintCells{int16_t((k.levels & 15) << 8), int16_t((k.levels >> 4) << 8), k.solid};
  }
  return walk_and_keep_footprint(thing, pos, half);
}
// get_thing_height_at and thing_collides_with_map_at, at height z, from the cells.
inline uint16_t footprint_height(const Thing& thing, const FootprintCells& cells, uint16_t z) {
  return cells.floor + thing.solid_height < cells.ceiling ? uint16_t(cells.floor) : z;
}
inline bool footprint_collides(const Thing& thing, const FootprintCells& cells, int32_t z) {
  return (cells.flags & kCellSolid) || z < cells.floor || z + thing.solid_height > cells.ceiling;
}
uint16_t get_top_cube_at(uint32_t x, uint32_t y);
uint16_t get_top_cube_at_index(uint32_t cell_number);
uint16_t get_top_texture_at(const MapElement& cell, int local_player, uint32_t unrevealed_column);
int cell_has_hazard_floor(uint32_t x, uint32_t y);
int position_has_hazard_floor(const Coord3d& pos);

// Cube lookup by top-face texture (rebuilt at start and after a level loads).
extern uint16_t cube_by_top_texture[kCubeLookupSize];
void init_cube_lookup();
void clear_cube_table();
void clear_map();

// Gold.
extern const uint8_t hoard_model_by_size[5];
Thing* create_gold_hoard(Room& room, const Coord3d& pos, int32_t amount);
int32_t add_gold_to_hoard(Thing& hoard, Room& room, int32_t amount);
int32_t remove_gold_from_hoard(Thing& hoard, Room& room, int32_t amount);
Thing* find_random_reachable_hoard_in_room(Thing& creature, const Room& room);
void add_gold_to_pile(Thing& pile, int32_t amount);
Thing* add_gold_to_pile_at(int32_t amount, const Coord3d& pos);
bool cell_has_full_gold_pile(uint16_t x, uint16_t y);
