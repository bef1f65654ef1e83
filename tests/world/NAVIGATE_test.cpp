// Mesh storage and editing.
#include <gtest/gtest.h>

#include "navigate_support.h"
#include "support/error_capture.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_area.h"

namespace {

// The hull is a square from (-256, -256) to (512, 512), wider than the 0..256 map, and starts as
// two triangles. Tests that insert, flip or delete afterwards call triangulation_border_init again
// before nav_mesh_check.
void fresh_mesh() {
  triangulation_init(-256, -256, 512, 512);
  hull_ring_count = 0;
  triangulation_border_init();
}

// The edge a -> b exists in some triangle.
bool has_edge(int ax, int ay, int bx, int by) {
  // The edge found only has to leave a in the direction of b. It may end at a mesh point in
  // between, so its far end, the corner after j, is compared with b.
  int t, j;
  return triangle_find_edge_towards(ax, ay, bx, by, t, j) &&
         nav_points[nav_triangles[t].p[nav_next(j)]].x == bx &&
         nav_points[nav_triangles[t].p[nav_next(j)]].y == by;
}

TEST(NavMesh, FreshMeshLocatesEveryQueryInItsTwoTriangles) {
  fresh_mesh();
  for (int32_t q : {0, 1000, 40000, 65535}) {
    // Queries are in 1/256 of a mesh unit. These all have x + y = 65535, one step short of the
    // diagonal, which runs where x + y = 65536.
    const int t = triangle_find(q, 65535 - q);
    EXPECT_TRUE(t == 0 || t == 1);
  }
  // (128, 128) lies on the shared diagonal: it goes to the triangle towards (257, 257).
  EXPECT_EQ(triangle_find(128 * 256, 128 * 256), 1);
  EXPECT_EQ(triangle_find(10 * 256, 10 * 256), 0);
  // The hull starts at x = -256, so -300 is outside it.
  EXPECT_EQ(triangle_find(-300 * 256, 0), -1);
  EXPECT_EQ(nav_mesh_check(nullptr), "");
}

TEST(NavMesh, InsertingPointsSplitsTrianglesByWhereThePointFalls) {
  fresh_mesh();
  const int before_t = tri_live, before_p = pt_live;
  // One triangle becomes three, a net gain of two. The diagonal stays whole, because 10 + 20 is
  // well short of 256.
  const int inside = insert_point(10, 20);  // inside triangle 0
  EXPECT_GE(inside, 0);
  EXPECT_EQ(tri_live, before_t + 2);
  EXPECT_EQ(pt_live, before_p + 1);
  EXPECT_EQ(insert_point(10, 20), inside);  // already there: nothing changes
  EXPECT_EQ(tri_live, before_t + 2);
  insert_point(128, 128);  // on the diagonal: both triangles beside it split in two
  EXPECT_EQ(tri_live, before_t + 4);
  EXPECT_EQ(pt_live, before_p + 2);
  triangulation_border_init();
  EXPECT_EQ(nav_mesh_check(nullptr), "");
}

TEST(NavMesh, MakeEdgeForcesASegmentThroughTheMesh) {
  fresh_mesh();
  // The points run from (20, 31), (27, 68), (34, 55) to (62, 53), (69, 40). They lie on both sides
  // of the line x = y and none on it, so the segment has edges to cut through.
  for (int i = 0; i < 8; ++i) insert_point(20 + 7 * i, 31 + ((i * 37) % 50));
  insert_point(10, 10);
  insert_point(90, 90);
  insert_point(50, 50);  // on the segment: the edge is made in two pieces
  make_edge(10, 10, 90, 90);
  EXPECT_TRUE(has_edge(10, 10, 50, 50));
  EXPECT_TRUE(has_edge(50, 50, 90, 90));
  triangulation_border_init();
  EXPECT_EQ(nav_mesh_check(nullptr), "");
}

// A segment that crosses one edge is that edge flipped, and nothing more.
TEST(NavMesh, MakeEdgeAcrossOneEdgeFlipsIt) {
  fresh_mesh();
  make_edge(-256, -256, 512, 512);  // across the fresh mesh's diagonal
  EXPECT_TRUE(has_edge(-256, -256, 512, 512));
  EXPECT_TRUE(has_edge(512, 512, -256, -256));
  EXPECT_FALSE(has_edge(-256, 512, 512, -256));
  EXPECT_EQ(tri_live, 2);
  triangulation_border_init();
  EXPECT_EQ(nav_mesh_check(nullptr), "");
}

TEST(NavMesh, LockedEdgeIsNeverFlippedFromEitherSide) {
  fresh_mesh();
  insert_point(100, 100);
  insert_point(120, 100);
  insert_point(110, 90);
  insert_point(110, 110);
  make_edge(100, 100, 120, 100);
  lock_edge(100, 100, 120, 100);
  int t, j;
  ASSERT_TRUE(triangle_find_edge_towards(120, 100, 100, 100, t, j));
  // The two triangles beside an edge number it differently. nav_edge_to gives n's own index for
  // the edge it shares with t, so the same edge is tried from both sides.
  const int n = nav_triangles[t].n[j];
  EXPECT_EQ(edge_rotateAC(t, j), 0);
  EXPECT_EQ(edge_rotateAC(n, nav_edge_to(n, t)), 0);
  edge_setlock_record(100, 100, 120, 100);
  EXPECT_EQ(nav_triangles[t].edge_flags & 0x38, 0);
  EXPECT_EQ(nav_triangles[n].edge_flags & 0x38, 0);
}

TEST(NavMesh, AFlipAcrossAMissingBackLinkIsRefusedAndReported) {
  fresh_mesh();
  insert_point(100, 100);
  int t, j;
  ASSERT_TRUE(triangle_find_edge_towards(100, 100, -256, -256, t, j));
  const int n = nav_triangles[t].n[j];
  ASSERT_GE(n, 0);
  // t still links to n, but n no longer links back. A flip would have to rewire both, so it must
  // return 0 and change nothing.
  nav_triangles[n].n[nav_edge_to(n, t)] = -1;
  ErrorCapture errors;
  EXPECT_EQ(edge_rotateAC(t, j), 0);
  EXPECT_TRUE(errors.saw("edge_rotateAC : C not found"));
}

TEST(NavMesh, ShapingPassKeepsEdgesBetweenColours) {
  fresh_mesh();
  insert_rectangle(0, 0, 256, 256, 1);
  // A long thin quadrilateral whose diagonal would be shortened by a flip.
  insert_point(100, 100);
  // The edge from (100, 100) to (140, 101) is 40 long, while the other diagonal, from (120, 96) to
  // (120, 104), is only 8. Shape alone therefore asks for a flip.
  insert_point(140, 101);
  insert_point(120, 96);
  insert_point(120, 104);
  make_edge(100, 100, 140, 101);
  int t, j;
  ASSERT_TRUE(triangle_find_edge_towards(100, 100, 140, 101, t, j));
  const int n = nav_triangles[t].n[j];
  // With one side recoloured, the edge becomes a border between colours. It must then survive both
  // the direct question and the whole shaping pass, until the colours match again.
  nav_triangles[n].colour = 2;
  EXPECT_EQ(edge_wants_flip(t, j), 0);
  delaunay_seeded(100, 96, 140, 104);
  EXPECT_TRUE(has_edge(100, 100, 140, 101));
  nav_triangles[n].colour = 1;
  EXPECT_EQ(edge_wants_flip(t, j), 1);
}

TEST(NavMesh, DeletingAPointWhoseFanReachesTheHullFails) {
  fresh_mesh();
  ErrorCapture errors;
  int t, j;
  ASSERT_TRUE(triangle_find_corner(-256, -256, t, j));
  EXPECT_EQ(delete_point(t, j), 0);
  EXPECT_TRUE(errors.saw("delete_point : make_3or4point failure"));
  // An inner point goes again, leaving a sound mesh.
  insert_rectangle(0, 0, 256, 256, 0);
  insert_point(60, 70);
  ASSERT_TRUE(triangle_find_corner(60, 70, t, j));
  EXPECT_EQ(delete_point(t, j), 1);
  triangulation_border_init();
  EXPECT_EQ(nav_mesh_check(nullptr), "");
}

TEST(NavMesh, TableLimitsAreReportedAndLeaveTheMeshSound) {
  fresh_mesh();
  ErrorCapture errors;
  int inserted = 0;
  // The odd coordinates give 128 * 128 = 16384 candidates. Failed inserts are not counted, so once
  // a table is full the loop goes on asking, and those refusals must not damage the mesh either.
  // Which table fills first is left open.
  for (int y = 1; y < 256 && inserted < 5000; y += 2)
    for (int x = 1; x < 256 && inserted < 5000; x += 2)
      if (insert_point(x, y) >= 0) ++inserted;
  EXPECT_TRUE(errors.saw("point_new:overflow") || errors.saw("tri_new : out of memory"));
  EXPECT_LE(tri_live, NAV_TRIANGLES_MAX);
  EXPECT_LE(pt_live, NAV_POINTS_MAX);
  triangulation_border_init();
  EXPECT_EQ(nav_mesh_check(nullptr), "");
}

}  // namespace
