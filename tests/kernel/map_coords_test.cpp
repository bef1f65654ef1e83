// The map's plain geometry: callers hand cell_centre numbers straight from a cell word's
// bytes or from arithmetic that can leave the map, and rely on the cell byte wrapping.
#include <gtest/gtest.h>

#include "core/map_coords.h"

namespace {

TEST(MapCoords, CellCentreKeepsTheCellByteOfAnyNumber) {
  struct Case {
    int cell;
    uint16_t centre;
  };
  const Case cases[] = {{0, 128}, {255, 65408}, {-1, 65408}, {256, 128}, {300, 44 * 256 + 128}};
  for (const Case& c : cases) {
    const Coord3d p = cell_centre(c.cell, c.cell, 7);
    EXPECT_EQ(p.x, c.centre) << c.cell;
    EXPECT_EQ(p.y, c.centre) << c.cell;
    EXPECT_EQ(p.z, 7) << c.cell;
  }
}

TEST(MapCoords, SlabCentreIsTheCentreOfItsMiddleCell) {
  for (int s : {0, 1, 41, 84}) {
    const Coord3d slab = slab_centre(s, 84 - s);
    const Coord3d cell = cell_centre(3 * s + 1, 3 * (84 - s) + 1);
    EXPECT_EQ(slab.x, cell.x) << s;
    EXPECT_EQ(slab.y, cell.y) << s;
    EXPECT_EQ(slab.z, 0) << s;
  }
}

}  // namespace
