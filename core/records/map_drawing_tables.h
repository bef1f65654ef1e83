#pragma once
// The map-drawing and slab tables that lie before the light offset table in the
// game structure: the slab set and the slab object set, loaded with every level.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

inline constexpr int kSlabSetEntries = 1304;
inline constexpr int kSlabObjectRecords = 512;

// Nine column references per entry, row by row (minus a column index once loaded).
// Kind k < 42 owns entries 28k..28k+27; an animating kind k owns 840+8k..840+8k+7.
struct SlabSetEntry {
  int16_t refs[9];
};
GH_ASSERT_SIZE(SlabSetEntry, 18);

// A thing or light made on a cell when a slab-set entry is placed.
struct SlabObjectRecord {
  uint8_t is_light;  // 0 thing, 1 light
  int16_t entry;
  uint8_t position;  // cell 0..8 of the slab
  int16_t x;         // added to cell x * 256
  int16_t y;
  int16_t z;
  uint8_t thing_class;  // 1 object, 7 effect generator
  uint8_t model;        // object model, effect generator kind, or light intensity
  uint8_t range;        // light radius or generator range, in cells
};
GH_ASSERT_SIZE(SlabObjectRecord, 13);

// Records sorted by entry; first_of_entry gives each entry's first record.
struct SlabObjectSet {
  uint16_t count;
  uint16_t first_of_entry[kSlabSetEntries];  // 0xFFFF: none
  SlabObjectRecord records[kSlabObjectRecords];
};
GH_ASSERT_SIZE(SlabObjectSet, 9266);

struct MapDrawingTables {
  SlabSetEntry slab_set[kSlabSetEntries];
  SlabObjectSet slab_objects;
  uint8_t unnamed_32738[3];
};
GH_ASSERT_SIZE(MapDrawingTables, 32741);
GH_ASSERT_OFFSET(MapDrawingTables, slab_objects, 23472);

#pragma pack(pop)
