/*
 * Keeps the table of shared columns, so that map cells with the same stack of cubes can refer to
 * one record. Setting a cell's column releases its old record, looks for an equal one, takes a
 * free slot if there is none and counts the new use. The solid mask, floor height and own-ceiling
 * code are derived from the cubes and must be recomputed when these change. Record 0 is the
 * default: searches skip it, and index 0 doubles as the answer for nothing found.
 */
#include "world/COLUMN.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "core/GameStructure.h"
#include "core/report_error.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

constexpr const char* kModule = "COLUMN";

// Copies through memcpy, which avoids alignment and aliasing trouble. The offset may be at most
// 16, as eight bytes are read from a record of 24.
uint64_t load8(const Column& c, int offset) {
  uint64_t v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&c) + offset, sizeof v);
  return v;
}

// Everything but the use count and height bits: bytes 3-23, read as three words because
// a search walks all 2048 records.
bool columns_match(const Column& a, const Column& b) {
  // The mask below drops exactly bytes 0 to 2, which holds only while the solid mask starts at
  // byte 3 and the low byte comes first.
  static_assert(sizeof(Column) == 24 && offsetof(Column, solid_mask) == 3);
  static_assert(std::endian::native == std::endian::little);
  constexpr uint64_t kFromSolidMask = ~uint64_t{0xFFFFFF};  // little-endian bytes 3-7
  // A differing bit survives the XOR and the OR, so the result is zero only for equal records. The
  // solid mask takes part, so a template with a stale mask misses a record with the same cubes.
  return (((load8(a, 0) ^ load8(b, 0)) & kFromSolidMask) | (load8(a, 8) ^ load8(b, 8)) |
          (load8(a, 16) ^ load8(b, 16))) == 0;
}

// The empty column of level start: use count and the low height bits are kept.
void reset_to_empty(Column& c) {
  for (int i = 0; i < kCubeLevels; ++i) c.cubes[i] = 0;
  c.floor_texture = 1;
  c.own_byte = 0;
  c.solid_mask = 0;
  c.height_bits = static_cast<uint8_t>(c.height_bits & 0x0F);
}

}  // namespace

// Rows are groups and entries are owners 0 to 5. Cube 68 belongs to group 6, so owner 3 gets cube
// 70. Rows 1 to 7 hold no zero, so swapping cubes leaves the solid mask valid.
const uint16_t owner_cube_table[kCubeColourGroups][6] = {
    {0, 0, 0, 0, 0, 0},
    {160, 410, 413, 416, 419, 77},
    {161, 411, 414, 417, 420, 77},
    {162, 412, 415, 418, 421, 77},
    {382, 422, 423, 424, 426, 425},
    {393, 427, 428, 429, 431, 430},
    {67, 68, 69, 70, 71, 4},
    {192, 193, 194, 195, 199, 198},
};

uint8_t cube_colour_group(uint32_t cube) {
  if (cube == 160) return 1;
  if (cube == 161) return 2;
  if (cube == 162) return 3;
  if (cube == 382 || (cube >= 422 && cube <= 426)) return 4;
  if (cube == 393) return 5;
  if (cube >= 67 && cube <= 71) return 6;
  if (cube >= 192 && cube <= 199) return 7;
  return 0;
}

Column& column_at(uint32_t index) {
  return game.columns[index < kColumnSlots ? index : 0];
}

// Bit i stands for level i: cubes at levels 0 and 2 give binary 101, or 5.
void column_update_solid_mask(Column& column) {
  uint16_t mask = 0;
  for (int i = 0; i < kCubeLevels; ++i)
    if (column.cubes[i] != 0) mask = static_cast<uint16_t>(mask | (1u << i));
  column.solid_mask = mask;
}

// Trusts the solid mask to tell an empty column, so the mask must be current. A full column gives
// 8.
int column_first_empty_level(const Column& column) {
  if (column.solid_mask == 0) return 0;
  for (int i = 0; i < kCubeLevels; ++i)
    if (column.cubes[i] == 0) return i;
  return kCubeLevels;
}

// Counts past gaps, unlike column_first_empty_level: with cubes at levels 0, 1 and 4 this gives 5
// and the other 2.
int column_top_cube_level(const Column& column) {
  if (column.solid_mask == 0) return 0;
  for (int i = kCubeLevels - 1; i >= 0; --i)
    if (column.cubes[i] != 0) return i + 1;
  return 0;
}

void column_update_derived(Column& column) {
  column_update_solid_mask(column);
  const int h = column_first_empty_level(column);
  // Bit 0 is the permanent flag, bits 1 to 3 the own-ceiling code and bits 4 to 7 the floor
  // height. Cubes at levels 0 and 5 give height 1 and code 2, so 0x14 plus the permanent flag.
  uint8_t height = static_cast<uint8_t>((column.height_bits & 0x0F) | (h << 4));
  int code = 0;
  bool cube_above_gap = false;
  for (int level = h; level < kCubeLevels; ++level)
    if (column.cubes[level] != 0) cube_above_gap = true;
  if (h < kCubeLevels && cube_above_gap) {
    // The last write wins: the lowest non-empty level among 1..7 decides.
    for (int level = kCubeLevels - 1; level >= 1; --level)
      if (column.cubes[level] != 0) code = 7 - level;
  }
  height = static_cast<uint8_t>((height & 0xF1) | (code << 1));
  column.height_bits = height;
}

// Use counts are ignored, so an unused record with the right content is found too and simply comes
// back into use.
uint16_t find_matching_column(const Column& column_template) {
  for (int i = 1; i < kColumnSlots; ++i)
    if (columns_match(game.columns[i], column_template)) return static_cast<uint16_t>(i);
  return 0;
}

// The slot stays free until its use count rises, so the caller must count the use before
// allocating again. The template's use count and permanent bit are copied, so both should be 0 for
// a record that can be released later.
uint16_t column_allocate(const Column& column_template) {
  for (int i = 1; i < kColumnSlots; ++i) {
    Column& c = game.columns[i];
    if (c.use_count == 0 && (c.height_bits & kColumnPermanent) == 0) {
      c = column_template;
      column_update_derived(c);
      return static_cast<uint16_t>(i);
    }
  }
  report_error(kModule, __LINE__, "Could not create column: None free");
  return 0;
}

// The template must not be a reference to the cell's own record, since releasing that record
// overwrites it before the search; recolour_column_for_owner passes a copy.
void set_cell_column(const Column& column_template, int x, int y) {
  MapElement& cell = map_element_at(x, y);
  const uint32_t old_index = map_column_index(cell);
  Column& old = game.columns[old_index];
  // A count already at 0 (data that never counted this cell) must not wrap.
  if (old.use_count > 0) old.use_count = static_cast<uint16_t>(old.use_count - 1);
  // Releasing comes before the search so that the slot can serve this same call when the table is
  // full.
  if ((old.height_bits & kColumnPermanent) == 0 && old.use_count == 0 && old_index != 0) {
    // Back to the default content, free to be taken again.
    old = game.columns[0];
    old.use_count = 0;
    old.height_bits = static_cast<uint8_t>(old.height_bits & ~kColumnPermanent);
  }
  map_set_column_index(cell, 0);
  uint16_t index = find_matching_column(column_template);
  if (index == 0) index = column_allocate(column_template);
  if (index == 0) report_error(kModule, __LINE__, "Cannot allocate column");
  map_set_column_index(cell, index);
  // After a failed allocation the cell refers to record 0, and the use is counted there.
  Column& now = game.columns[index];
  now.use_count = static_cast<uint16_t>(now.use_count + 1);
}

void column_update_all() {
  ++map_shape_writes;
  for (int i = 1; i < kColumnSlots; ++i)
    if (game.columns[i].use_count != 0) column_update_derived(game.columns[i]);
}

void recolour_column_for_owner(int16_t column_ref, int x, int y) {
  if (column_ref >= 0) {
    report_error(kModule, __LINE__, "We should only be dealing with columns now");
    return;
  }
  // Columns are passed as negative numbers: -37 means record 37. The range check below also stops
  // -32768, which becomes 32768.
  const int index = -static_cast<int>(column_ref);
  if (index >= kColumnSlots) {
    report_error(kModule, __LINE__, "BBlocks");
    return;
  }
  Column copy = game.columns[index];
  // The copy becomes a template, so the source's use count and permanent flag must not reach a
  // newly taken slot.
  copy.use_count = 0;
  copy.height_bits = static_cast<uint8_t>(copy.height_bits & ~kColumnPermanent);
  const unsigned owner = slab_owner(slab_at_cell(x, y));
  bool replaced = false;
  if (owner < 6) {
    for (int i = 0; i < kCubeLevels; ++i) {
      const uint16_t cube = copy.cubes[i];
      const uint8_t group = cube_colour_group(cube);
      if (cube == 0 || group == 0) continue;
      copy.cubes[i] = owner_cube_table[group][owner];
      replaced = true;
    }
  }
  if (replaced)
    set_cell_column(copy, x, y);
  else
    map_set_column_index(map_element_at(x, y), static_cast<uint32_t>(index));
}

void clear_columns() {
  ++map_shape_writes;
  for (int i = 0; i < kColumnSlots - 1; ++i) {
    reset_to_empty(game.columns[i]);
    column_update_solid_mask(game.columns[i]);
  }
}
