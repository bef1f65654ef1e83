#pragma once
// Columns: shared stacks of up to eight cubes, referred to by index from map cells.
#include <cstdint>

#include "core/GameStructure.h"

inline constexpr int kCubeLevels = 8;
inline constexpr uint8_t kColumnPermanent = 0x01;

// Owner-coloured cube groups: group of each cube kind and the cube per owner 0..5.
inline constexpr int kCubeColourGroups = 8;
// Group of a cube kind (0 = none, also for kinds outside the table).
uint8_t cube_colour_group(uint32_t cube);
extern const uint16_t owner_cube_table[kCubeColourGroups][6];

inline uint8_t column_floor_level(const Column& c) { return c.height_bits >> 4; }
inline uint8_t column_own_ceiling_code(const Column& c) { return (c.height_bits >> 1) & 7; }

void column_update_solid_mask(Column& column);
// Recomputes the solid mask, the floor height and the own-ceiling code.
void column_update_derived(Column& column);
int column_first_empty_level(const Column& column);
int column_top_cube_level(const Column& column);
uint16_t find_matching_column(const Column& column_template);
uint16_t column_allocate(const Column& column_template);
void set_cell_column(const Column& column_template, int x, int y);
void column_update_all();
void recolour_column_for_owner(int16_t column_ref, int x, int y);
// Resets records 0..2046 to the empty column (used counts and permanent bits stay).
void clear_columns();
// Column record by index; indices outside the table give record 0.
Column& column_at(uint32_t index);
