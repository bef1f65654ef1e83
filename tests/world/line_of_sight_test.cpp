// Straight lines against the map in the plane and in three dimensions.
#include <gtest/gtest.h>

#include "kernel/line_of_sight.h"
#include "rooms/doors.h"
#include "thing_fakes.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/collide.h"

namespace {

Coord3d at(int32_t x, int32_t y, int32_t z = 0) { return Coord3d{uint16_t(x), uint16_t(y), uint16_t(z)}; }
Coord3d centre(int cx, int cy) { return at(cx * 256 + 128, cy * 256 + 128); }

class SightTest : public ::testing::Test {
 protected:
  // Cells 0..40 square open (ceiling 8) except the listed rock cells (ceiling 0).
  void SetUp() override {
    fakes::reset_world();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) map_set_ceiling_bits(map_element_at(x, y), 8);
  }
  void rock(int x, int y) { map_set_ceiling_bits(map_element_at(x, y), 0); }
  Thing& door(int cx, int cy, int owner, uint8_t locked) {
    map_element_at(cx, cy).flags |= kCellDoor;
    return fakes::place_door(cx, cy, owner, locked);
  }
};

TEST_F(SightTest, PlaneWalkTestsFromAndStopsShortOfTheEnd) {
  rock(12, 10);
  // 79 units apart: only `from` is tested, so a rock end point does not block.
  EXPECT_TRUE(line_of_sight_2d(at(12 * 256 - 80, 10 * 256 + 10), at(12 * 256 - 1, 10 * 256 + 10)));
  EXPECT_TRUE(line_of_sight_2d(at(11 * 256 + 200, 10 * 256 + 10), at(12 * 256 + 23, 10 * 256 + 10)));
  EXPECT_FALSE(line_of_sight_2d(centre(10, 10), centre(14, 10)));
  EXPECT_TRUE(line_of_sight_2d(centre(10, 11), centre(14, 11)));
  rock(10, 11);
  EXPECT_FALSE(line_of_sight_2d(centre(10, 11), centre(14, 11)));  // from itself is tested
}

TEST_F(SightTest, LineStaysInRoom) {
  slab_at(3, 3).room = 7;
  slab_at(4, 3).room = 7;
  slab_at(5, 3).room = 8;
  // A cell is in a room only where its room flag is set.
  for (int x = 9; x < 18; ++x)
    for (int y = 9; y < 12; ++y) map_element_at(x, y).flags |= kCellRoom;
  const Room* room = &game.rooms[7];
  EXPECT_TRUE(line_stays_in_room(centre(9, 10), centre(14, 10), room));
  EXPECT_FALSE(line_stays_in_room(centre(9, 10), centre(16, 10), room));
}

TEST_F(SightTest, ThreeDimensionalLines) {
  // Within one cell: clear whatever lies between vertically.
  EXPECT_TRUE(line_of_sight_3d(at(10 * 256 + 5, 10 * 256 + 5, 0), at(10 * 256 + 250, 10 * 256 + 250, 3000)));
  rock(12, 10);
  EXPECT_FALSE(line_of_sight_3d(centre(10, 10), centre(14, 10)));
  EXPECT_TRUE(line_of_sight_3d(centre(10, 11), centre(14, 11)));
  // A diagonal through a cell corner is blocked by either side cell.
  for (const int side : {0, 1}) {
    SetUp();
    if (side == 0) rock(21, 20); else rock(20, 21);
    EXPECT_FALSE(line_of_sight_3d(at(20 * 256 + 128, 20 * 256 + 128), at(21 * 256 + 128, 21 * 256 + 128)));
  }
  SetUp();
  EXPECT_TRUE(line_of_sight_3d(at(20 * 256 + 128, 20 * 256 + 128), at(21 * 256 + 128, 21 * 256 + 128)));
  // A line rising into the ceiling is blocked.
  EXPECT_FALSE(line_of_sight_3d(at(10 * 256 + 128, 20 * 256 + 128, 0), at(14 * 256 + 128, 20 * 256 + 128, 4000)));
}

TEST_F(SightTest, DoorsOnTheWay) {
  Thing& d = door(13, 10, 1, 0);  // slab (4, 3); its centre cell (13, 10)
  EXPECT_FALSE(line_of_sight_3d(centre(10, 10), centre(16, 10)));
  EXPECT_TRUE(line_of_sight_3d_to_door(centre(10, 10), centre(16, 10), &d));
  EXPECT_FALSE(line_of_sight_3d_to_door(centre(10, 10), centre(16, 10), nullptr));
  EXPECT_EQ(line_of_sight_3d_nav_to_door(centre(10, 10), centre(16, 10), &d), 1);
  EXPECT_EQ(line_of_sight_3d_nav_to_door(centre(10, 10), centre(16, 10), nullptr), 0);
  EXPECT_EQ(line_of_sight_3d_for_player(centre(10, 10), centre(16, 10), 1), 0);
}

TEST_F(SightTest, HazardsMarkThePlayersLine) {
  game.navigation_map.cells[20 * 256 + 12] = 0x11;
  EXPECT_EQ(line_of_sight_3d_for_player(centre(10, 20), centre(14, 20), 0), 2);
  EXPECT_EQ(line_of_sight_3d_nav_to_door(centre(10, 20), centre(14, 20), nullptr), 2);
  EXPECT_EQ(line_of_sight_3d_for_player(centre(10, 21), centre(14, 21), 0), 1);
  rock(12, 21);
  EXPECT_EQ(line_of_sight_3d_for_player(centre(10, 21), centre(14, 21), 0), 0);
}

}  // namespace

namespace {

TEST_F(SightTest, RayStopsBeforeTheFirstSolidPoint) {
  Coord3d out{};
  const Coord3d from = centre(10, 10);
  EXPECT_EQ(project_ray(from, out, 512, 0, 100, 0), 0);
  EXPECT_EQ(out.x, from.x);
  EXPECT_EQ(out.y, from.y);
  rock(13, 10);
  // Towards +x (yaw 512) level: steps of 100 until the point in cell 13.
  project_ray(from, out, 512, 0, 100, 20);
  EXPECT_EQ(out.x >> 8, 13);
  EXPECT_EQ(out.y, from.y);
  // Towards -y (yaw 0): y falls.
  project_ray(from, out, 0, 0, 100, 3);
  EXPECT_EQ(out.x, from.x);
  EXPECT_EQ(out.y, from.y - 300);
}

}  // namespace
