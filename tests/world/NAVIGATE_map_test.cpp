// The navigation map built from the map cells, its refresh, the passability tests and
// the door look-up it uses.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "navigate_support.h"
#include "rooms/doors.h"
#include "support/error_capture.h"
#include "thing_fakes.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_area.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"

namespace {

// Gives cell (x, y) a column of the given cube kinds from level 0 up.
void stack_cell(int x, int y, std::initializer_list<uint16_t> cubes) {
  Column c{};
  c.floor_texture = 1;
  int level = 0;
  for (uint16_t cube : cubes) c.cubes[level++] = cube;
  column_update_solid_mask(c);
  set_cell_column(c, x, y);
}


class NavMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::reset_world();
    navigation_map_built = 0;
    nav_passability_test = nav_passability;
  }
};

TEST_F(NavMapTest, BytesFromCellsColumnsAndTopCubes) {
  map_element_at(1, 1).flags = kCellSolid;
  stack_cell(2, 1, {5, 5});       // floor level 2
  stack_cell(3, 1, {40});         // lava on top
  stack_cell(4, 1, {5, 300});     // a temple pool cube
  stack_cell(5, 1, {5, 293});     // just below the pool cubes
  stack_cell(6, 1, {5, 303});     // just above them
  EXPECT_EQ(get_navigation_byte(1, 1), 15);
  EXPECT_EQ(get_navigation_byte(2, 1), 2);
  EXPECT_EQ(get_navigation_byte(3, 1), 0x11);
  EXPECT_EQ(get_navigation_byte(4, 1), 0x12);
  EXPECT_EQ(get_navigation_byte(5, 1), 2);
  EXPECT_EQ(get_navigation_byte(6, 1), 2);
  EXPECT_EQ(get_navigation_byte(7, 1), 0);
}

TEST_F(NavMapTest, DoorCellsReadTheirDoorsLockAndOwner) {
  struct Case {
    int owner;
    uint8_t locked;
    uint8_t byte;
  };
  const Case cases[] = {{2, 0, 1}, {2, 1, 97}, {0, 1, 33}, {3, 1, 129}, {4, 1, 193}, {5, 1, 225}};
  for (const Case& c : cases) {
    fakes::reset_world();
    Thing& door = fakes::place_door(4, 4, c.owner, c.locked);
    map_element_at(3, 5).flags = kCellDoor;
    stack_cell(3, 5, {5, 5, 5});  // whatever the floor under it
    EXPECT_EQ(find_door_on_slab(3, 5), &door);
    EXPECT_EQ(get_navigation_byte(3, 5), c.byte) << "owner " << c.owner;
  }
  ErrorCapture errors;
  fakes::reset_world();
  map_element_at(10, 10).flags = kCellDoor;
  EXPECT_EQ(get_navigation_byte(10, 10), 1);
  EXPECT_TRUE(errors.saw("Navigation cannot find door for flagged position"));
  fakes::place_door(10, 10, 7, 1);
  EXPECT_EQ(get_navigation_byte(10, 10), 1);
  EXPECT_TRUE(errors.saw("Navigation door has player of larger than 6"));
}

TEST_F(NavMapTest, DoorLookUpUsesTheSlabCentre) {
  Thing& door = fakes::place_door(4, 4, 1, 0);
  for (int y = 3; y <= 5; ++y)
    for (int x = 3; x <= 5; ++x) EXPECT_EQ(find_door_on_slab(x, y), &door);
  EXPECT_EQ(find_door_on_slab(6, 4), nullptr);
  EXPECT_EQ(find_door_on_slab(255, 255), nullptr);
  EXPECT_EQ(find_door_on_slab(-1, 4), nullptr);
}

TEST_F(NavMapTest, InitBuildsTheMapAndTheMesh) {
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) map_element_at(x, y).flags = kCellSolid;
  for (int y = 20; y < 40; ++y)
    for (int x = 30; x < 60; ++x) {
      map_element_at(x, y).flags = 0;
      stack_cell(x, y, {5});
    }
  game.navigation_map.cells[255 * 256 + 3] = 9;
  EXPECT_EQ(init_navigation_map(), 1);
  EXPECT_EQ(game.level_values.routes_changed, 1);
  EXPECT_EQ(nav_passability_test, &route_passability);
  EXPECT_EQ(game.navigation_map.cells[255 * 256 + 3], 0);
  EXPECT_EQ(game.navigation_map.cells[3 * 256 + 255], 0);
  EXPECT_EQ(game.navigation_map.cells[25 * 256 + 35], 1);
  EXPECT_EQ(nav_mesh_check(game.navigation_map.cells), "");
  // Digging a notch and refreshing keeps the mesh in step with the cells.
  map_element_at(60, 25).flags = 0;
  stack_cell(60, 25, {5});
  update_navigation_map_area(60, 25, 60, 25);
  EXPECT_EQ(game.navigation_map.cells[25 * 256 + 60], 1);
  EXPECT_EQ(nav_mesh_check(game.navigation_map.cells), "");
}

TEST_F(NavMapTest, RefreshEnlargesAndClampsItsRectangle) {
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) map_element_at(x, y).flags = kCellSolid;
  init_navigation_map();
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) map_element_at(x, y).flags = 0;
  const int points = pt_live;
  update_navigation_map_area(0, 0, 1, 1);
  EXPECT_EQ(game.navigation_map.cells[2 * 256 + 2], 0);
  EXPECT_EQ(game.navigation_map.cells[1 * 256 + 1], 15);
  EXPECT_EQ(game.navigation_map.cells[2 * 256 + 3], 15);
  EXPECT_EQ(pt_live, points);  // equal corners: no re-triangulation
  update_navigation_map_area(250, 250, 254, 254);
  EXPECT_EQ(game.navigation_map.cells[252 * 256 + 252], 0);
  EXPECT_EQ(game.navigation_map.cells[253 * 256 + 252], 15);
  EXPECT_EQ(game.navigation_map.cells[252 * 256 + 253], 15);
}

// A loaded game builds its mesh whole from the navigation map; a game that played on
// refreshed areas. At the end of the turn both must hold the same mesh, slot for slot.
TEST_F(NavMapTest, AfterTheTurnARefreshedMeshIsTheMeshALoadBuilds) {
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) map_element_at(x, y).flags = kCellSolid;
  for (int y = 20; y < 40; ++y)
    for (int x = 30; x < 60; ++x) {
      map_element_at(x, y).flags = 0;
      stack_cell(x, y, {5});
    }
  init_navigation_map();
  for (int x : {60, 61, 62}) {  // a tunnel dug out of the room
    map_element_at(x, 25).flags = 0;
    stack_cell(x, 25, {5});
    update_navigation_map_area(x, 25, x, 25);
  }
  stack_cell(45, 30, {5, 5});  // a raised cell in it
  update_navigation_map_area(45, 30, 45, 30);
  settle_navigation_mesh();
  const std::vector<NavPoint> points(nav_points, nav_points + pt_high);
  const std::vector<NavTriangle> triangles(nav_triangles, nav_triangles + tri_high);
  const int live = tri_live;
  init_navigation_map();
  ASSERT_EQ(tri_live, live);
  ASSERT_EQ(size_t(tri_high), triangles.size());
  ASSERT_EQ(size_t(pt_high), points.size());
  EXPECT_EQ(std::memcmp(points.data(), nav_points, points.size() * sizeof(NavPoint)), 0);
  EXPECT_EQ(std::memcmp(triangles.data(), nav_triangles, triangles.size() * sizeof(NavTriangle)), 0);
  EXPECT_EQ(nav_mesh_check(game.navigation_map.cells), "");
}

TEST(NavPassability, StepsBetweenBytes) {
  struct Case {
    uint8_t from, to;
    int player, hazard;
    int nav, route;
  };
  const Case cases[] = {
      {2, 4, -1, 0, 0, 0},        // a rise of two levels
      {4, 0, -1, 0, 1, 1},        // any drop
      {1, 2, -1, 0, 1, 1},        // a rise of one
      {1, 0x11, -1, 0, 2, 0},     // into a hazard
      {1, 0x11, -1, 1, 2, 1},     // into a hazard when allowed
      {0x11, 0x11, -1, 0, 2, 1},  // hazard to hazard
      {1, 129, 3, 0, 1, 0},       // player 3's own locked door
      {1, 129, -1, 0, 1, 1},      // doors block nobody
      {1, 97, 3, 0, 1, 1},        // another player's locked door
      {1, 193, 4, 0, 1, 0},       // the heroes' own locked door
      {1, 225, 5, 0, 1, 0},       // the neutral player's own locked door
      {1, 193, 5, 0, 1, 1},       // the heroes' door to a neutral route
      {1, 161, 4, 0, 1, 1},       // code 4 is nobody's
      {1, 15, -1, 0, 0, 0},       // rock
  };
  for (const Case& c : cases) {
    nav_route_player = c.player;
    nav_may_cross_hazard = c.hazard;
    EXPECT_EQ(nav_passability(c.from, c.to), c.nav) << int(c.from) << "->" << int(c.to);
    EXPECT_EQ(route_passability(c.from, c.to), c.route) << int(c.from) << "->" << int(c.to);
  }
  nav_route_player = -1;
  nav_may_cross_hazard = 0;
}

TEST_F(NavMapTest, HazardCrossingByKindAndFlag) {
  Thing creature{};
  creature.model = 17;
  EXPECT_EQ(creature_can_cross_hazard_floor(creature), 1);
  game.creature_stats[17].avoids_hazards = 1;
  EXPECT_EQ(creature_can_cross_hazard_floor(creature), 0);
  creature.move_flags = 0x20;
  EXPECT_EQ(creature_can_cross_hazard_floor(creature), 1);
}

}  // namespace

#include "tools/datakit/map_builder.h"
#include "world/SLAB.h"

namespace {

TEST_F(NavMapTest, DiggingASlabRefreshesTheMapAndJoinsTheRooms) {
  datakit::install_shared_map_data(game);
  ASSERT_EQ(datakit::build_ascii_map(game, {
                                               "#########",
                                               "#___.___#",
                                               "#___.___#",
                                               "#___.___#",
                                               "#########",
                                           }),
            "");
  init_navigation_map();
  ASSERT_EQ(nav_mesh_check(game.navigation_map.cells), "");
  const int32_t left = 3 * 256 + 128, right = 20 * 256 + 128, row = 7 * 256 + 128;
  EXPECT_EQ(nav_same_component(left, row, right, row), 0);
  EXPECT_EQ(game.navigation_map.cells[7 * 256 + 13], 15);
  place_slab_type_on_map(10, 13, 7, 5, 0);  // dig out the earth slab (4, 2)
  EXPECT_NE(game.navigation_map.cells[7 * 256 + 13], 15);
  EXPECT_EQ(nav_mesh_check(game.navigation_map.cells), "");
  EXPECT_EQ(nav_same_component(left, row, right, row), 1);
}

}  // namespace
