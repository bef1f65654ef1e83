#pragma once
// A perfect maze over the 85 × 85 slabs of a level, for navigation tests and
// benchmarks: corridors and walls one slab wide, every open slab reachable.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// 85 rows of 85 characters: '#' rock, '.' floor. The same seed gives the same maze.
std::vector<std::string> build_maze_slabs(uint32_t seed);

// A dungeon-like level of 85 × 85 slabs in the map builder's characters: a rock
// border, earth with gold seams, rooms of several kinds joined by dug corridors and
// a few water and lava pools.
std::vector<std::string> build_dungeon_slabs(uint32_t seed);

// The navigation map of slab art: every slab becomes 3 × 3 cells, '#' solid (15) and
// any other character floor at level 1; row and column 255 read 0 as the game's own
// map does.
std::vector<uint8_t> navigation_map_of_slabs(const std::vector<std::string>& slabs);

}  // namespace datakit
