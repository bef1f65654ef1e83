#pragma once
// Test helpers for the navigation mesh: a navigation map built from ASCII art, the
// mesh invariant checker and a grid flood fill over the cells.
#include <cstdint>
#include <string>
#include <vector>

struct TestNavMap {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(256 * 256, 15);
  uint8_t& at(int x, int y) { return bytes[y * 256 + x]; }
  const uint8_t* data() const { return bytes.data(); }
};

// Rock everywhere (row and column 255 read 0, as the game builds them), then the rows
// drawn at (ox, oy): '#' rock (15), '.' floor level 1, '0'-'9' that level, 'h' hazard
// floor at level 1, 'D' a locked door of player 2.
TestNavMap nav_map_from_art(const std::vector<std::string>& rows, int ox = 10, int oy = 10);

// "" when the mesh is sound: neighbour links point back, every triangle is properly
// wound, counters are exact, the mesh covers its square, the hull ring is whole,
// region counts are exact, no edge is left locked, and (given a map) every cell's
// centre lies in a triangle of the cell's byte.
std::string nav_mesh_check(const uint8_t* map);

// Component labels of the grid's non-solid cells, 4-connected; -1 for solid cells.
std::vector<int> nav_grid_components(const uint8_t* map);

// The triangle count of a fresh whole-map build of the map (the mesh is rebuilt).
int nav_fresh_triangle_count(const uint8_t* map);
