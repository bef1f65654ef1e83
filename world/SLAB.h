#pragma once
// The slab map: 85 x 85 slabs of 3 x 3 cells, their kinds, and placing a kind on the map.
#include <cstdint>

#include "core/GameStructure.h"

inline constexpr int kSlabKinds = 58;
inline constexpr int kFirstAnimatingSlab = 42;

#pragma pack(push, 1)
struct SlabAttributes {
  uint16_t name_text;
  uint16_t tall_threshold;
  uint16_t health_index;
  uint32_t tall_flags;
  uint32_t low_flags;
  uint8_t neighbour_style;
  uint8_t category;
  uint8_t merge_group;
  uint8_t wibble;
  uint8_t is_floor;
  uint8_t animating;
  uint8_t diggable;
  uint8_t floor_variant_code;
};
#pragma pack(pop)
static_assert(sizeof(SlabAttributes) == 22);

extern const SlabAttributes slab_attributes[kSlabKinds];

// Categories of SlabAttributes::category.
inline constexpr uint8_t kSlabCategoryPlain = 0;
inline constexpr uint8_t kSlabCategoryEarth = 1;
inline constexpr uint8_t kSlabCategoryClaimed = 2;
inline constexpr uint8_t kSlabCategoryWall = 3;
inline constexpr uint8_t kSlabCategoryRoom = 4;
inline constexpr uint8_t kSlabCategoryAnimating = 5;
// The tall flags that make a slab solid ground.
inline constexpr uint32_t kSolidFlags = 0x29;

// Attributes of a kind; kinds outside the table read as kind 0. Inline: sight and
// discovery ask for it many times a turn.
inline const SlabAttributes& slab_kind_attributes(uint32_t kind) {
  return slab_attributes[kind < kSlabKinds ? kind : 0];
}

// Slab of a map cell: cell / 3 (85 for cell 255).
struct MapToSlabTable {
  uint8_t slab[256];
  constexpr MapToSlabTable() : slab() {
    for (int i = 0; i < 256; ++i) slab[i] = static_cast<uint8_t>(i / 3);
  }
};
inline constexpr MapToSlabTable kMapToSlab{};
inline constexpr const uint8_t (&map_to_slab)[256] = kMapToSlab.slab;

inline bool slab_on_map(int sx, int sy) {
  return sx >= 0 && sy >= 0 && sx < kSlabsPerSide && sy < kSlabsPerSide;
}
inline SlabMap& slab_at(uint32_t sx, uint32_t sy) {
  const uint32_t n = sy * kSlabsPerSide + sx;
  return game.slab_map[n < kSlabCount ? n : 0];
}
// The slab holding a map cell; cells of row or column 255 read the last slab.
inline SlabMap& slab_at_cell(uint32_t x, uint32_t y) {
  return slab_at(map_to_slab[x & 0xFF] < kSlabsPerSide ? map_to_slab[x & 0xFF] : 84,
                 map_to_slab[y & 0xFF] < kSlabsPerSide ? map_to_slab[y & 0xFF] : 84);
}
inline uint8_t slab_owner(const SlabMap& s) { return s.owner & 7; }
inline uint8_t slab_floor_variant(const SlabMap& s) { return (s.owner >> 3) & 3; }
inline void slab_set_owner(SlabMap& s, uint32_t owner) {
  s.owner = static_cast<uint8_t>((s.owner & ~7u) | (owner & 7u));
}
inline void slab_set_floor_variant(SlabMap& s, uint32_t v) {
  s.owner = static_cast<uint8_t>((s.owner & ~0x18u) | ((v & 3u) << 3));
}

// Slab placement.
void place_slab_type_on_map(int kind, int cell_x, int cell_y, int owner, int no_refresh);
void place_animating_slab_type_on_map(int kind, int frame, int cell_x, int cell_y, int owner);
void place_animating_slab_frame(int kind, int entry, int cell_x, int cell_y, int owner);
void build_slab_columns_and_things(int kind, int sx, int sy, int owner);
void set_slab_cells(int kind, int cell_x, int cell_y, const int16_t refs[9]);
void set_cell_wibble(int kind, int cell_x, int cell_y);
void create_slab_cell_things(uint32_t slab_number, int cell_x, int cell_y, int entry, int position,
                             int owner);
void delete_slab_bound_things(int sx, int sy);
void clear_foreign_things_on_slab(int sx, int sy);
bool relocate_object_near(Thing& object);
void delete_slab_objects_of_kind(uint32_t slab_number);

// Kind choices.
bool slab_neighbour_differs(int owner, int kind, int x, int y);
int choose_earth_kind_near_floor(int kind, int x, int y, int owner);
int choose_earth_kind(int player, int sx, int sy);
int choose_wall_kind(int player, int sx, int sy);
bool slab_on_grid_beside_claimed_floor(int sx, int sy);

// Level set-up and queries.
void init_cell_flags_from_slabs();
void init_slab_health();
uint8_t slab_health_for_kind(uint32_t kind);
bool slab_is_safe_land(uint32_t kind);
int slab_kind_category(int sx, int sy);
void update_rooms_around_slab(int sx, int sy);

inline const SlabSetEntry* slab_set_entries() { return game.map_drawing.slab_set; }
inline const SlabObjectSet& slab_object_set() { return game.map_drawing.slab_objects; }
