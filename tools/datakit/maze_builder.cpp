/*
 * Carves an 85 x 85 maze or a dungeon of rooms and corridors as rows of slab characters, and turns
 * such rows into a 256 x 256 byte map of cells. Each builder advances its own copy of the seed, so
 * one seed gives the same rows every time, and an added or reordered draw changes what follows.
 * The cell map tells only '#' from the rest.
 */
#include "tools/datakit/maze_builder.h"

namespace datakit {

std::vector<std::string> build_maze_slabs(uint32_t seed) {
  constexpr int kSlabs = 85;
  constexpr int kRooms = (kSlabs - 1) / 2;  // rooms at odd slab positions
  std::vector<std::string> art(kSlabs, std::string(kSlabs, '#'));
  std::vector<uint8_t> seen(kRooms * kRooms, 0);
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Depth-first carving with an explicit stack.
  std::vector<int> stack{0};
  seen[0] = 1;
  art[1][1] = '.';
  const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
  while (!stack.empty()) {
    const int room = stack.back();
    const int rx = room % kRooms, ry = room / kRooms;
    int options[4], count = 0;
    for (int d = 0; d < 4; ++d) {
      const int nx = rx + dx[d], ny = ry + dy[d];
      if (nx < 0 || ny < 0 || nx >= kRooms || ny >= kRooms || seen[ny * kRooms + nx]) continue;
      options[count++] = d;
    }
    if (count == 0) {
      stack.pop_back();
      continue;
    }
    // count is at least 1 here, as a dead end has already stepped back. Opening each room just
    // once leaves a single path between any two rooms.
    const int d = options[next() % uint32_t(count)];
    const int nx = rx + dx[d], ny = ry + dy[d];
    seen[ny * kRooms + nx] = 1;
    // Room (3, 2) is slab (7, 5): going right opens the wall slab (8, 5), then room (4, 2) at (9,
    // 5).
    art[2 * ry + 1 + dy[d]][2 * rx + 1 + dx[d]] = '.';
    art[2 * ny + 1][2 * nx + 1] = '.';
    stack.push_back(ny * kRooms + nx);
  }
  return art;
}

std::vector<std::string> build_dungeon_slabs(uint32_t seed) {
  constexpr int kSlabs = 85;
  std::vector<std::string> art(kSlabs, std::string(kSlabs, '.'));
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int y = 0; y < kSlabs; ++y)
    for (int x = 0; x < kSlabs; ++x) {
      if (x == 0 || y == 0 || x == kSlabs - 1 || y == kSlabs - 1) art[y][x] = '#';
      else if (next() % 13 == 0) art[y][x] = '$';
    }
  // Rooms on a coarse grid, each joined to its right and lower neighbours.
  const char kinds[] = {'c', 'T', 'L', 'P', 'c', '_'};
  constexpr int kCell = 12;
  for (int gy = 0; gy < 7; ++gy)
    for (int gx = 0; gx < 7; ++gx) {
      const int w = 4 + int(next() % 6), h = 4 + int(next() % 6);
      const int x0 = 2 + gx * kCell, y0 = 2 + gy * kCell;
      const char kind = kinds[next() % sizeof kinds];
      for (int y = y0; y < y0 + h && y < kSlabs - 1; ++y)
        for (int x = x0; x < x0 + w && x < kSlabs - 1; ++x) art[y][x] = kind;
      const int cy = y0 + h / 2, cx = x0 + w / 2;
      // The corridor reaches the next room's first column. A room 8 high has cy = y0 + 4 while a
      // neighbour 4 high ends at y0 + 3, so one slab less would leave them touching only at a
      // corner.
      if (gx < 6)
        for (int x = x0 + w; x < x0 + kCell + 1; ++x) art[cy][x] = '_';
      if (gy < 6)
        for (int y = y0 + h; y < y0 + kCell + 1; ++y) art[y][cx] = '_';
      if (next() % 5 == 0) art[y0 + h - 1][x0] = (next() % 2) ? '~' : '=';
    }
  return art;
}

std::vector<uint8_t> navigation_map_of_slabs(const std::vector<std::string>& slabs) {
  std::vector<uint8_t> map(256 * 256, 15);
  // Slabs cover cells 0 to 254 at most, so row and column 255 keep this 0. Other cells that no
  // slab covers stay 15, the value of rock.
  for (int i = 0; i < 256; ++i) map[255 * 256 + i] = map[i * 256 + 255] = 0;
  for (size_t sy = 0; sy < slabs.size() && sy < 85; ++sy)
    for (size_t sx = 0; sx < slabs[sy].size() && sx < 85; ++sx) {
      const uint8_t b = slabs[sy][sx] == '#' ? 15 : 1;
      for (size_t y = 3 * sy; y < 3 * sy + 3; ++y)
        for (size_t x = 3 * sx; x < 3 * sx + 3; ++x) map[y * 256 + x] = b;
    }
  return map;
}

}  // namespace datakit
