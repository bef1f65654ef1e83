// Movers driven through the real route, route-following and move code on levels made
// by the data kit's map builder: a corridor, a pillar, a maze and a tunneller digging.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/STRUCTS.h"
#include "core/distance.h"
#include "core/records/person.h"
#include "creatures/creature_states.h"
#include "creatures/instances.h"
#include "movement_support.h"
#include "support/error_capture.h"
#include "tools/datakit/maze_builder.h"
#include "world/BUILD.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_path.h"
#include "world/ROUTES.h"
#include "world/SLAB.h"
#include "world/ariadne.h"
#include "world/collide.h"

namespace {

using movement::build_level;
using movement::drive_to;
using movement::make_creature;

Coord3d box_at(int x, int y, int z) { return Coord3d{uint16_t(x), uint16_t(y), uint16_t(z)}; }

TEST(Move, BoxStaysInTheSameCells) {
  Thing t{};
  t.solid_width = 100;  // footprint 206, half 103
  t.solid_height = 200;
  EXPECT_TRUE(thing_box_in_same_cells(t, box_at(500, 500, 10), box_at(520, 530, 40)));
  EXPECT_FALSE(thing_box_in_same_cells(t, box_at(500, 500, 10), box_at(390, 500, 10)));  // right edge leaves cell 2
  EXPECT_FALSE(thing_box_in_same_cells(t, box_at(500, 500, 10), box_at(500, 500, 60)));   // top crosses 256
  EXPECT_FALSE(thing_box_in_same_cells(t, box_at(500, 500, 10), box_at(500, 500, 300)));
  t.solid_width = 60000;  // beyond the table: read as its last entry
  EXPECT_TRUE(thing_box_in_same_cells(t, box_at(1000, 1000, 0), box_at(1000, 1000, 0)));
}

// The data kit's maze with dug floor for its corridors.
std::vector<std::string> maze_level() {
  std::vector<std::string> rows = datakit::build_maze_slabs(7);
  for (std::string& row : rows)
    for (char& c : row)
      if (c == '.') c = '_';
  return rows;
}

const std::vector<std::string> kCorridor = {
    "#########",
    "#_______#",
    "#########",
};

const std::vector<std::string> kPillarRoom = {
    "#######",
    "#_____#",
    "#_____#",
    "#__#__#",
    "#_____#",
    "#_____#",
    "#######",
};

TEST(MoveInMap, RelinksOnlyWhenTheCellChanges) {
  build_level(kCorridor);
  Thing& a = make_creature(4, 4);
  Thing& b = make_creature(5, 4);
  move_thing_in_map(a, Coord3d{4 * 256 + 10, 4 * 256 + 200, a.pos.z});
  EXPECT_EQ(map_first_thing(map_element_at(4, 4)), +a.index);
  move_thing_in_map(a, Coord3d{5 * 256 + 10, 4 * 256 + 200, a.pos.z});
  EXPECT_EQ(map_first_thing(map_element_at(5, 4)), +a.index);  // at the head
  EXPECT_EQ(+a.mapwho_next, +b.index);
  EXPECT_EQ(map_first_thing(map_element_at(4, 4)), 0u);
  EXPECT_EQ(+a.floor_height, 256);
}

TEST(MoveStep, MovementIsClampedToACellPerTurn) {
  build_level({"#######", "#_____#", "#_____#", "#_____#", "#######"});
  Thing& c = make_creature(9, 9);
  const Coord3d start = c.pos;
  c.movement = Velocity3{300, -400, 0};
  creature_move_step(c);
  EXPECT_EQ(+c.pos.x, +start.x + 256);
  EXPECT_EQ(+c.pos.y, +start.y - 256);
  EXPECT_EQ(+person_of(c)->distance_moved, int16_t(approx_distance_2d(start, c.pos)));
}

TEST(MoveStep, CreatureSlidesAlongAWallAndStaysOutOfIt) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  for (int i = 0; i < 10; ++i) {
    c.movement = Velocity3{40, -100, 0};
    creature_move_step(c);
    ASSERT_FALSE(thing_collides_with_map_at(c, c.pos));
  }
  EXPECT_EQ(+c.pos.y, 3 * 256 + 103);  // flush against the corridor's north wall
  EXPECT_EQ(+c.pos.x, 4 * 256 + 128 + 400);
}

TEST(MoveStep, PutsACreatureStuckInRockBackOnFreeGround) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  move_thing_in_map(c, cell_centre(4, 1));
  const Coord3d stuck = c.pos;
  creature_move_step(c);
  EXPECT_FALSE(thing_collides_with_map_at(c, c.pos));
  EXPECT_TRUE(creature_motion_flags(*person_of(c)) & kCreaturePutBack);
  // The step's distance runs from where the creature stood stuck, even with no velocity.
  EXPECT_EQ(std::abs(person_of(c)->distance_moved), int32_t(approx_distance_2d(stuck, c.pos)));
  EXPECT_NE(+person_of(c)->distance_moved, 0);
}

// Raises the floor of a cell by two cube levels (to level 2 on the kit's dug floor).
void raise_floor(int x, int y) {
  Column col = column_at(map_column_index(map_element_at(uint32_t(x), uint32_t(y))));
  col.cubes[0] = col.cubes[1] = 1;
  set_cell_column(col, x, y);
}

// Copies of the game as it stands and with the floor of cell (x, y) raised, for tests
// that put a game in place whole (a load, a resynchronisation); the game is left raised.
struct FlatAndRaised {
  std::unique_ptr<GameStructure> flat, raised;
};
FlatAndRaised flat_and_raised(int x, int y) {
  FlatAndRaised games;
  games.flat = std::make_unique<GameStructure>(game);
  raise_floor(x, y);
  games.raised = std::make_unique<GameStructure>(game);
  return games;
}

// The floor height a creature's turn ends with is what a fresh walk of its footprint
// gives there, whatever ran between its move step and the end of its turn: the walk the
// move step made is taken over only while nothing it read can have changed.
TEST(MoveStep, TheTurnEndsAtTheFloorUnderTheFootprintAsItIsThen) {
  struct Case {
    const char* what;
    int16_t dx;                // the turn's movement
    void (*before)(Thing&);    // before the move step
    void (*between)(Thing&);   // between the move step and the end of the turn
    bool changes;              // the floor height differs from the move step's
  };
  const auto nothing = [](Thing&) {};
  const Case cases[] = {
      {"standing", 0, nothing, nothing, false},
      {"walking", 40, nothing, nothing, false},
      {"standing, floor raised under it", 0, nothing, [](Thing& c) { raise_floor(c.pos.x >> 8, c.pos.y >> 8); }, true},
      {"walking, floor raised under it", 40, nothing, [](Thing& c) { raise_floor(c.pos.x >> 8, c.pos.y >> 8); }, true},
      {"in the air, ceiling lowered onto it", 0, nothing,
       [](Thing& c) {
         c.pos.z = 700;
         map_set_ceiling_bits(map_element_of(c.pos), 1);
       },
       true},
      {"put within reach of a raised cell", 0, [](Thing& c) { raise_floor((c.pos.x >> 8) + 1, c.pos.y >> 8); },
       [](Thing& c) { c.pos.x = uint16_t(c.pos.x + 60); }, true},
      {"grown to reach a raised cell", 0, [](Thing& c) { raise_floor((c.pos.x >> 8) + 1, c.pos.y >> 8); },
       [](Thing& c) { c.solid_width = 500; }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build_level(kPillarRoom);
    Thing& c = make_creature(7, 7);
    k.before(c);
    c.movement = Velocity3{k.dx, 0, 0};
    creature_move_step(c);
    const uint16_t moved = c.floor_height;
    k.between(c);
    settle_creature_in_map(c);
    EXPECT_EQ(+c.floor_height, get_thing_height_at(c, c.pos));
    EXPECT_EQ(c.floor_height != moved, k.changes);
  }
}

// A game put in place whole (a load, a resynchronisation) may have other cells under a
// thing standing where it stood: the cells kept from before it are not taken again.
TEST(MoveStep, AGameReplacedWholeIsWalkedAgain) {
  build_level(kPillarRoom);
  Thing& c = make_creature(7, 7);
  const FlatAndRaised games = flat_and_raised(7, 7);
  game = *games.flat;
  init_thing_tables();
  creature_move_step(c);
  settle_creature_in_map(c);
  EXPECT_EQ(+c.floor_height, 256);
  game = *games.raised;
  init_thing_tables();
  settle_creature_in_map(c);
  EXPECT_EQ(+c.floor_height, 512);
}

// The cells kept at the point the route follower looked at for a creature's next step
// are taken by the move step that puts it there only while a fresh walk would give the
// same: not after a cell there changed shape or the creature changed size.
TEST(MoveStep, CellsKeptAheadAreTakenOnlyWhileTheyHold) {
  struct Case {
    const char* what;
    void (*between)(Thing&);
  };
  const Case cases[] = {
      {"nothing", [](Thing&) {}},
      {"floor raised ahead", [](Thing&) { raise_floor(8, 7); }},
      {"grown over a raised cell", [](Thing& c) { c.solid_width = 700; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build_level(kPillarRoom);
    raise_floor(9, 7);
    Thing& c = make_creature(7, 7);
    const Coord3d ahead{uint16_t(c.pos.x + 200), c.pos.y, 0};
    kept_footprint_cells_at(c, ahead);
    k.between(c);
    c.pos.x = ahead.x;  // where the move step puts it
    const FootprintCells fresh = thing_footprint_cells_at(c, c.pos);
    EXPECT_EQ(floor_height_under_thing(c), uint32_t(fresh.floor));
    const FootprintCells kept = kept_footprint_cells_at(c, ahead);
    EXPECT_EQ(kept.floor, fresh.floor);
    EXPECT_EQ(kept.ceiling, fresh.ceiling);
    EXPECT_EQ(kept.flags & kCellSolid, fresh.flags & kCellSolid);
  }
  // A game put in place whole (a load, a resynchronisation) with the cell ahead raised.
  build_level(kPillarRoom);
  Thing& c = make_creature(7, 7);
  const FlatAndRaised games = flat_and_raised(8, 7);
  game = *games.flat;
  init_thing_tables();
  const Coord3d ahead{uint16_t(c.pos.x + 200), c.pos.y, 0};
  EXPECT_EQ(kept_footprint_cells_at(c, ahead).floor, 256);
  game = *games.raised;
  init_thing_tables();
  c.pos.x = ahead.x;
  EXPECT_EQ(floor_height_under_thing(c), 512u);
}

TEST(MoveSetups, RefusedTargetsChangeNothing) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  c.state = 3;
  EXPECT_EQ(setup_person_move_to_cell(c, 4, 1, 0), 0);
  EXPECT_EQ(+c.state, 3);
  EXPECT_EQ(setup_person_move_to_cell(c, 10, 4, 0), 1);
  EXPECT_EQ(+c.state, kStateMoveToPosition);
  EXPECT_EQ(+person_of(c)->move_target.x, 10 * 256 + 128);
}

TEST(MoveSetups, ValidPositionNearTheMapCornerUsesClampedCells) {
  build_level({"___", "___"});
  Thing& c = make_creature(1, 1);
  Coord3d p{0, 0, 0};
  ASSERT_TRUE(find_valid_position_near(c, p));
  EXPECT_EQ(+p.x, 128);
  EXPECT_EQ(+p.y, 128);
}

TEST(Routes, LengthsAndPlannedArrivalPoints) {
  build_level(kPillarRoom);
  Thing& c = make_creature(4, 4);
  EXPECT_EQ(get_creature_route_length(c, Coord3d{c.pos.x, c.pos.y, 0}, 0), 0);
  const int32_t len = get_creature_route_length(c, cell_centre(16, 4), 0);
  EXPECT_GE(len, 12 * 256 - 16);
  EXPECT_LT(len, 12 * 256 + 64);
  // Rock outside the room: no path at all.
  EXPECT_EQ(get_creature_route_length(c, cell_centre(30, 30), 0), INT32_MAX);
  EXPECT_EQ(can_navigate_between(c.pos, cell_centre(30, 30)), 0);
  EXPECT_EQ(can_navigate_between(c.pos, cell_centre(16, 16)), 1);
  // A target inside the pillar: a point beside it on the free side.
  Coord3d out{};
  plan_route(c, cell_centre(10, 10), out, 0);
  EXPECT_FALSE(thing_collides_with_map_at(c, out));
  EXPECT_LE(chebyshev_distance_2d(out, cell_centre(10, 10)), 2 * 256);
}

TEST(RouteFollowing, ArrivesOnTheNextCallWhenOnTheTarget) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  Coord3d next{};
  EXPECT_EQ(follow_route(c, c.pos, next, 64, 0), kAriadneArrived);
  EXPECT_EQ(+next.x, +c.pos.x);
  // The route to where the creature stands holds that place alone and no step length,
  // so the next call makes it again and arrives.
  ASSERT_EQ(init_ariadne_route(c, c.pos, 64, 1), 0);
  const AriadneRoute a = load_creature_route(*person_of(c)).ariadne;
  EXPECT_EQ(+a.held, 1);
  EXPECT_EQ(+a.total, 1);
  EXPECT_EQ(+a.speed, 0);
  EXPECT_EQ(+a.ignore_doors, 0);
  EXPECT_EQ(follow_route(c, c.pos, next, 64, 0), kAriadneArrived);
  // Also flush against a wall, where a step in any direction may be blocked.
  move_thing_in_map(c, Coord3d{4 * 256 + 128, 3 * 256 + 103, c.pos.z});
  EXPECT_EQ(follow_route(c, c.pos, next, 64, 0), kAriadneArrived);
}

TEST(RouteFollowing, DrivesAlongACorridor) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  int overlaps = 0;
  const int turns = drive_to(c, cell_centre(22, 4), 2000, &overlaps);
  EXPECT_GT(turns, 0);
  EXPECT_LT(turns, 2000);
  EXPECT_EQ(+c.pos.x, 22 * 256 + 128);
  EXPECT_EQ(overlaps, 0);
}

TEST(RouteFollowing, DrivesRoundAPillar) {
  build_level(kPillarRoom);
  Thing& c = make_creature(4, 10);
  int overlaps = 0;
  const int turns = drive_to(c, cell_centre(16, 10), 3000, &overlaps);
  EXPECT_GT(turns, 0);
  EXPECT_LT(turns, 3000);
  EXPECT_EQ(+c.pos.x, 16 * 256 + 128);
  EXPECT_EQ(+c.pos.y, 10 * 256 + 128);
  EXPECT_EQ(overlaps, 0);
}

TEST(RouteFollowing, DrivesThroughAMazeTenWaypointsAtATime) {
  build_level(maze_level());
  Thing& c = make_creature(4, 4, 150, 128);
  // The first open slab whose path from the start has more than 25 waypoints.
  static NavPath path;
  Coord3d goal{};
  for (int s = 3; s < 85 * 85 && goal.x == 0; ++s) {
    const int sx = s % 85, sy = s / 85;
    if (slab_at(sx, sy).slab == 0) continue;
    path_init8(path, c.pos.x, c.pos.y, sx * 768 + 384, sy * 768 + 384, -2, 0);
    if (path.count > 25) goal = cell_centre(sx * 3 + 1, sy * 3 + 1);
  }
  ASSERT_NE(+goal.x, 0);
  int overlaps = 0;
  const int turns = drive_to(c, goal, 40000, &overlaps);
  EXPECT_GT(turns, 0);
  EXPECT_LT(turns, 40000);
  EXPECT_EQ(+c.pos.x, +goal.x);
  EXPECT_EQ(+c.pos.y, +goal.y);
  EXPECT_EQ(overlaps, 0);
}

TEST(RouteFollowing, TheRecordHoldsTenOfALongPath) {
  build_level(maze_level());
  Thing& c = make_creature(4, 4);
  ASSERT_EQ(init_ariadne_route(c, cell_centre(250, 250), 64, 0), 0);
  const CreatureRoute r = load_creature_route(*person_of(c));
  EXPECT_EQ(+r.ariadne.held, 10);
  EXPECT_GT(+r.ariadne.total, 25);
  EXPECT_EQ(+r.ariadne.current, 0);
  EXPECT_EQ(init_ariadne_route(c, cell_centre(0, 0), 64, 0), kAriadneNoRoute);
}

TEST(Tunnelling, DigsThroughAnEarthSlabToItsTarget) {
  build_level({"#########", "#__...__#", "#########"});
  Thing& c = make_creature(4, 4, 150, 64);
  const Coord3d target = cell_centre(22, 4);
  ASSERT_EQ(setup_person_tunnel_to_cell(c, 22, 4), 1);
  EXPECT_EQ(+c.state, kStateTunnel);
  int digs = 0;
  int result = 0;
  for (int turn = 0; turn < 4000 && result != 1; ++turn) {
    result = creature_move_by_route_solver(c, target, 64);
    Person& p = *person_of(c);
    if (p.current_instance == kInstanceTunnelDig) {
      const CreatureRoute r = load_creature_route(p);
      dig_out_slab(r.tunnel.dig_cell & 255, r.tunnel.dig_cell >> 8, 0);
      p.current_instance = 0;
      ++digs;
    }
    movement::apply_creature_motion(c);
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(digs, 3);
  EXPECT_LE(chebyshev_distance_2d(c.pos, target), 32);
  for (int sx = 3; sx <= 5; ++sx) EXPECT_EQ(slab_at(sx, 1).slab, 10);
}

}  // namespace

namespace {

// Runs the tunnelling solver with the dig instance carried out at once; the number of
// turns to arrive, or -1.
int tunnel_to(Thing& c, const Coord3d& target, int max_turns, int& digs) {
  for (int turn = 1; turn <= max_turns; ++turn) {
    if (creature_move_by_route_solver(c, target, 64) == 1) return turn;
    Person& p = *person_of(c);
    if (p.current_instance == kInstanceTunnelDig) {
      const CreatureRoute r = load_creature_route(p);
      dig_out_slab(r.tunnel.dig_cell & 255, r.tunnel.dig_cell >> 8, 0);
      p.current_instance = 0;
      ++digs;
    }
    movement::apply_creature_motion(c);
  }
  return -1;
}

TEST(Tunnelling, FollowsAWallItMayNotDig) {
  build_level({
      "#########",
      "#_______#",
      "#___#___#",
      "#___#___#",
      "#___#___#",
      "#########",
  });
  Thing& c = make_creature(4, 10, 150, 64);
  ErrorCapture errors;
  int digs = 0;
  const int turns = tunnel_to(c, cell_centre(22, 10), 6000, digs);
  EXPECT_GT(turns, 18 * 256 / 64);  // longer than the straight line
  EXPECT_LT(turns, 6000);
  EXPECT_EQ(digs, 0);
  EXPECT_EQ(+slab_at(4, 3).slab, 0);
  EXPECT_FALSE(thing_collides_with_map_at(c, c.pos));
}

TEST(RouteFollowing, ChangedRoutesStillArrive) {
  build_level(kPillarRoom);
  Thing& c = make_creature(4, 10);
  game.level_values.routes_changed = 1;
  const int turns = drive_to(c, cell_centre(16, 10), 3000);
  EXPECT_GT(turns, 0);
  EXPECT_LT(turns, 3000);
  EXPECT_EQ(+c.pos.x, 16 * 256 + 128);
}

// A wall step that starts where the manoeuvre began passes through that place: the
// route is made anew rather than walking the loop again.
TEST(RouteFollowing, AWallStepFromTheManoeuvresStartMakesTheRouteAnew) {
  build_level(kPillarRoom);
  Thing& c = make_creature(4, 16);
  game.level_values.routes_changed = 0;
  const Coord3d target = cell_centre(16, 4);
  Coord3d next{};
  ASSERT_EQ(follow_route(c, target, next, 64, 0), kAriadneMoving);
  c.heading = 512;
  CreatureRoute r = load_creature_route(*person_of(c));
  r.ariadne.state = 2;
  r.ariadne.wall_side = 1;
  r.ariadne.wall_heading = 512;
  r.ariadne.next = c.pos;
  r.ariadne.manoeuvre_start = c.pos;
  r.ariadne.best_distance = int32_t(approx_distance_2d(c.pos, r.ariadne.subgoal));
  store_creature_route(*person_of(c), r);
  ASSERT_EQ(follow_route(c, target, next, 64, 0), kAriadneMoving);
  EXPECT_EQ(+next.x, +c.pos.x);
  EXPECT_EQ(+next.y, +c.pos.y);
  EXPECT_NE(+load_creature_route(*person_of(c)).ariadne.state, 2);
}

// The route made anew on a drift starts its best distance afresh: kept at the distance
// to the old subgoal, a new first waypoint farther than that by 1,024 would count as a
// drift on every call and the creature would never step.
TEST(RouteFollowing, ARouteMadeAnewOnADriftIsWalked) {
  build_level(kPillarRoom);
  Thing& c = make_creature(4, 4);
  game.level_values.routes_changed = 0;
  const Coord3d target = cell_centre(16, 4);
  Coord3d next{};
  ASSERT_EQ(follow_route(c, target, next, 64, 0), kAriadneMoving);
  CreatureRoute r = load_creature_route(*person_of(c));
  r.ariadne.state = 1;
  r.ariadne.subgoal = cell_centre(4, 9);
  r.ariadne.best_distance = 0;
  store_creature_route(*person_of(c), r);
  ASSERT_EQ(follow_route(c, target, next, 64, 0), kAriadneMoving);
  ASSERT_EQ(follow_route(c, target, next, 64, 0), kAriadneMoving);
  EXPECT_GT(+next.x, +c.pos.x);
}

TEST(RouteFollowing, DriftMakesTheRouteAnew) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  Coord3d next{};
  ASSERT_EQ(follow_route(c, cell_centre(22, 4), next, 64, 0), kAriadneMoving);
  // Carried far back down the corridor, the creature is beyond its best distance.
  move_thing_in_map(c, cell_centre(4, 4));
  CreatureRoute r = load_creature_route(*person_of(c));
  r.ariadne.best_distance = 100;
  store_creature_route(*person_of(c), r);
  ASSERT_EQ(follow_route(c, cell_centre(22, 4), next, 64, 0), kAriadneMoving);
  r = load_creature_route(*person_of(c));
  EXPECT_GT(+r.ariadne.best_distance, 1000);
  EXPECT_EQ(+r.ariadne.start.x, 4 * 256 + 128);
}

}  // namespace

namespace {

TEST(MoveStates, BackwardsWithoutARouteReportsAndResets) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  ErrorCapture errors;
  internal_set_creature_state(c, kStateMoveBackwardsToPosition);
  c.pending_state = 9;
  person_of(c)->move_target = cell_centre(30, 30);
  EXPECT_EQ(move_backwards_state(c), 0);
  EXPECT_TRUE(errors.saw("Shiiiiiit. Bad place to move backwards to!"));
  EXPECT_EQ(+c.pending_state, 0);
}

TEST(MoveStates, ArrivalEntersThePendingState) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4, 150, 200);
  ASSERT_EQ(setup_person_move_to_cell(c, 10, 4, 0), 1);
  c.pending_state = 9;
  int result = 0;
  for (int turn = 0; turn < 400 && result == 0; ++turn) {
    result = move_to_position_state(c);
    movement::apply_creature_motion(c);
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(+c.state, 9);
  EXPECT_EQ(+c.pending_state, 0);
}

TEST(MoveStates, TunnellerStaysInItsStateWithoutARoute) {
  build_level({"#########", "#__#____#", "#########"});
  Thing& c = make_creature(4, 4);
  ASSERT_EQ(setup_person_tunnel_to_cell(c, 22, 4), 1);
  set_hero_target_player(*person_of(c), 255);
  EXPECT_EQ(+c.state, kStateTunnel);
  game.game_turn = 1;  // (turn + index) not a multiple of 128: no route asked
  EXPECT_EQ(tunnel_state(c), 0);
  EXPECT_EQ(+c.state, kStateTunnel);
}

TEST(ShotStep, HitTypesFiveAndSixHitNothing) {
  build_level(kCorridor);
  Thing& target = make_creature(5, 4);
  Thing& shot = make_creature(4, 4);
  shot.thing_class = kThingShot;
  shot.second_width = 100;
  shot.second_height = 100;
  for (uint8_t type : {5, 6}) {
    ErrorCapture errors;
    shot.shot_byte = type;
    shot.movement = Velocity3{100, 0, 0};
    EXPECT_EQ(shot_move_step(shot), 1);
    EXPECT_TRUE(errors.saw("Shot has no hit thing type"));
  }
  EXPECT_NE(+target.index, 0);
}

}  // namespace

namespace {

// In the corridor's north-east corner the wall manoeuvre chosen against the east wall
// runs north into the other wall: the creature is sent on along the wall's heading while
// its flush point is where it stands.
TEST(RouteFollowing, AManoeuvreBlockedAtOnceStillHeadsAlongTheWall) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  const int32_t h = 103;  // half the 206 footprint of a 150 box
  move_thing_in_map(c, Coord3d{uint16_t(24 * 256 - h - 1), uint16_t(3 * 256 + h), c.pos.z});
  const Coord3d target{uint16_t(24 * 256 + 400), 700, 0};
  CreatureRoute r{};
  AriadneRoute& a = r.ariadne;
  a.target = target;
  a.subgoal = target;
  a.speed = 64;
  a.state = 3;
  a.at_flush = 1;
  a.flush_point = c.pos;
  a.blocked_step = Coord3d{uint16_t(c.pos.x + 64), c.pos.y, c.pos.z};
  a.held = a.total = 2;
  a.waypoints[0][0] = target.x;
  a.waypoints[0][1] = 200;  // beyond the creature's y extent: the table picks north, side 2
  a.best_distance = int32_t(approx_distance_2d(c.pos, target));
  store_creature_route(*person_of(c), r);
  Coord3d next{};
  ASSERT_EQ(ariadne_move(c, target, 64, next, 0), kAriadneMoving);
  r = load_creature_route(*person_of(c));
  EXPECT_EQ(+r.ariadne.state, 3);
  EXPECT_EQ(+r.ariadne.at_flush, 1);
  EXPECT_EQ(+r.ariadne.wall_heading, 0);
  EXPECT_EQ(+r.ariadne.flush_point.y, +c.pos.y);
  EXPECT_EQ(+next.x, +c.pos.x);
  EXPECT_EQ(+next.y, c.pos.y - 64);
}

TEST(RouteFollowing, ComingBackToWhereTheManoeuvreBeganMakesTheRouteAnew) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  move_thing_in_map(c, Coord3d{4 * 256 + 128, 3 * 256 + 103, c.pos.z});  // flush with the north wall
  Coord3d next{};
  const Coord3d target = cell_centre(22, 4);
  ASSERT_EQ(follow_route(c, target, next, 64, 0), kAriadneMoving);
  // A wall manoeuvre along the north wall whose start lies on the next step east.
  CreatureRoute r = load_creature_route(*person_of(c));
  c.heading = 512;
  r.ariadne.state = 2;
  r.ariadne.wall_side = 1;
  r.ariadne.wall_heading = 512;
  r.ariadne.next = c.pos;
  r.ariadne.start = Coord3d{1, 1, 0};
  r.ariadne.manoeuvre_start = Coord3d{uint16_t(c.pos.x + 30), c.pos.y, 0};
  r.ariadne.best_distance = int32_t(approx_distance_2d(c.pos, r.ariadne.subgoal)) - 1;
  store_creature_route(*person_of(c), r);
  ASSERT_EQ(follow_route(c, target, next, 64, 0), kAriadneMoving);
  r = load_creature_route(*person_of(c));
  EXPECT_EQ(+r.ariadne.start.x, +c.pos.x);  // made anew from here
  EXPECT_NE(+r.ariadne.state, 2);
  // Without the start on the way, the wall is followed on.
  r.ariadne.state = 2;
  r.ariadne.wall_side = 1;
  r.ariadne.wall_heading = 512;
  r.ariadne.next = c.pos;
  r.ariadne.start = Coord3d{1, 1, 0};
  r.ariadne.manoeuvre_start = Coord3d{uint16_t(c.pos.x - 300), c.pos.y, 0};
  r.ariadne.best_distance = int32_t(approx_distance_2d(c.pos, r.ariadne.subgoal)) - 1;
  store_creature_route(*person_of(c), r);
  ASSERT_EQ(follow_route(c, target, next, 64, 0), kAriadneMoving);
  r = load_creature_route(*person_of(c));
  EXPECT_EQ(+r.ariadne.start.x, 1);
  EXPECT_EQ(+next.x, c.pos.x + 64);
  EXPECT_EQ(+next.y, +c.pos.y);
}

}  // namespace

namespace {

TEST(Tunnelling, PushingForLongGoesOnReportingWithoutChangingCourse) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  CreatureRoute r = load_creature_route(*person_of(c));
  init_route(r.tunnel, cell_centre(22, 4));
  r.tunnel.push_counter = 1;
  r.tunnel.subgoal_distance = 1000;
  r.tunnel.subgoal = Coord3d{uint16_t(c.pos.x + 100), c.pos.y, c.pos.z};
  store_creature_route(*person_of(c), r);
  ErrorCapture errors;
  for (int turn = 0; turn < 31; ++turn) EXPECT_EQ(resolve_route_step(c, cell_centre(22, 4), 0), 1);
  EXPECT_FALSE(errors.saw("I've been pushing for a very long time now..."));
  for (int turn = 0; turn < 5; ++turn) resolve_route_step(c, cell_centre(22, 4), 0);
  EXPECT_EQ(errors.all().size(), 5u);
  r = load_creature_route(*person_of(c));
  EXPECT_EQ(+r.tunnel.subgoal.x, c.pos.x + 100);
  EXPECT_EQ(+r.tunnel.state, 1);
}

}  // namespace

namespace {

// A wandering creature of a kind that shuns hazard floors never picks a hazard cell,
// whether or not its movement flags let it cross them; other kinds may.
TEST(Wandering, AKindThatShunsHazardsNeverWandersOntoThem) {
  struct Case {
    uint8_t avoids;
    uint8_t cross_flag;
    bool moves;
  } cases[] = {{1, 0, false}, {1, 0x20, false}, {0, 0, true}};
  for (const Case& k : cases) {
    build_level(kPillarRoom);
    Thing& c = make_creature(4, 4);
    game.creature_stats[c.model].avoids_hazards = k.avoids;
    c.move_flags = uint8_t((c.move_flags & ~0x20) | k.cross_flag);
    for (uint8_t& cell : game.navigation_map.cells) cell |= 0x10;
    EXPECT_EQ(setup_random_adjacent_move(c), k.moves) << int(k.avoids) << " " << int(k.cross_flag);
    game.creature_stats[c.model].avoids_hazards = 0;
  }
}

// Heading for the target on open floor, the subgoal is one step along the heading, or
// the target itself only when it lies nearer than that step: a diagonal target farther
// than the step but within it on each axis is not reached in one subgoal.
TEST(Tunnelling, TheTargetReplacesTheStepOnlyWhenNearer) {
  struct Case {
    int dx, dy;
    bool target;
  } cases[] = {{40, 40, true}, {54, 54, false}, {60, 0, true}, {70, 0, false}, {0, -63, true}};
  for (const Case& k : cases) {
    build_level(kPillarRoom);
    Thing& c = make_creature(5, 5, 150, 64);
    const Coord3d target{uint16_t(c.pos.x + k.dx), uint16_t(c.pos.y + k.dy), c.pos.z};
    CreatureRoute r = load_creature_route(*person_of(c));
    init_route(r.tunnel, target);
    r.tunnel.subgoal = c.pos;
    store_creature_route(*person_of(c), r);
    EXPECT_EQ(resolve_route_step(c, target, 0), 1);
    r = load_creature_route(*person_of(c));
    const bool at_target = r.tunnel.subgoal.x == target.x && r.tunnel.subgoal.y == target.y;
    EXPECT_EQ(at_target, k.target) << k.dx << "," << k.dy;
    if (!k.target) {
      EXPECT_LE(distance_squared_2d(c.pos, r.tunnel.subgoal), 64 * 64) << k.dx;
    }
  }
}

TEST(Tunnelling, FourTurnsOfOneSenseGiveUpTheWall) {
  build_level(kCorridor);
  Thing& c = make_creature(4, 4);
  for (uint8_t count : {2, 3}) {
    CreatureRoute r = load_creature_route(*person_of(c));
    init_route(r.tunnel, cell_centre(22, 4));
    r.tunnel.state = 2;
    r.tunnel.wall_side = 1;
    r.tunnel.heading = 512;
    r.tunnel.subgoal = c.pos;
    r.tunnel.wall_target_distance = 0;
    r.tunnel.turn_sense = 1;
    r.tunnel.turn_count = count;
    store_creature_route(*person_of(c), r);
    c.heading = 512;
    EXPECT_EQ(resolve_route_step(c, cell_centre(22, 4), 0), 1);
    r = load_creature_route(*person_of(c));
    // The open way north is a left turn: the third in a row goes on, the fourth resets.
    EXPECT_EQ(+r.tunnel.state, count == 2 ? 2 : 1);
    EXPECT_EQ(+r.tunnel.turn_count, count == 2 ? 3 : 0);
  }
}

}  // namespace

namespace {

// A shot of hit type 9 that meets nothing it can shoot but another shot of its own class
// and model: both lose one life and the step ends there; a shot of another model is no twin.
TEST(ShotStep, HitTypeNineWearsDownTwoMeetingShotsOfOneModel) {
  struct Case {
    uint16_t other_model;
    int result;
    int life_lost;
  } cases[] = {{7, 0, 1}, {8, 1, 0}};
  for (const Case& c : cases) {
    build_level(kCorridor);
    auto shot_at = [](int x, uint16_t model) -> Thing& {
      Thing& s = make_creature(x, 4);
      s.thing_class = kThingShot;
      s.model = model;
      s.second_width = s.second_height = 100;
      s.health = 10;
      return s;
    };
    Thing& shot = shot_at(4, 7);
    Thing& other = shot_at(5, c.other_model);
    shot.shot_byte = 9;
    shot.movement = Velocity3{200, 0, 0};
    const uint16_t x_before = shot.pos.x;
    EXPECT_EQ(shot_move_step(shot), c.result) << c.other_model;
    EXPECT_EQ(+shot.health, 10 - c.life_lost) << c.other_model;
    EXPECT_EQ(+other.health, 10 - c.life_lost) << c.other_model;
    EXPECT_EQ(shot.pos.x != x_before, c.result == 1) << c.other_model;
  }
}

}  // namespace


namespace {

// An element of a splashing kind that falls onto water raises its splash where it was
// when it met the surface, not where the slide against the floor puts it.
TEST(EffectElementStep, TheSplashRisesWhereTheElementMetTheWater) {
  build_level(kCorridor);
  const int cx = 4, cy = 4;
  MapElement& cell = map_element_at(cx, cy);
  Column water = game.columns[map_column_index(cell)];
  const int level = column_first_empty_level(water);
  ASSERT_GE(level, 1);
  water.cubes[level - 1] = 39;  // the top cube is water
  set_cell_column(water, cx, cy);
  ASSERT_EQ(get_top_cube_at(cx, cy), 39);

  const int32_t floor = int32_t(get_floor_height(cell_centre(cx, cy)));
  Coord3d start = cell_centre(cx, cy);
  start.z = uint16_t(floor + 150);
  Thing* element = &make_creature(cx, cy);
  element->thing_class = kThingEffectElement;
  element->model = 9;  // a terrain kind that splashes on water (effect 19)
  element->solid_width = element->solid_height = 50;
  element->health = 10;
  element->physics_flags = 0;
  move_thing_in_map(*element, start);
  element->movement = Velocity3{0, 0, -200};
  EXPECT_EQ(effect_element_move_step(*element), 1);
  EXPECT_EQ(+element->pos.z, floor);  // slid onto the floor
  const Thing* splash = nullptr;
  for (const Thing& t : game.things)
    if (t.thing_class == kThingEffect && t.model == 19) splash = &t;
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(+splash->pos.z, +start.z);
  EXPECT_EQ(+element->health, 0);  // the reaction ends the element's life
}

}  // namespace
