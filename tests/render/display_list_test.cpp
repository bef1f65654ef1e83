// The display list: bins, prepending, the pool limit, the subdivision patterns and the
// near-plane split, through a rasteriser that records what it is asked to draw.
#include "render/display_list.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "render/ENGINE3.h"
#include "render/engine_faces.h"

namespace {

// One recorded rasteriser call. Triangles and fills keep their three corners and a kind of 0,
// while layer entries keep only their kind and have zeroed corners.
struct Call {
  char what;  // 't' triangle, 'f' fill, 'l' layer entry
  TriangleVertex p[3];
  uint8_t kind;
};
// Shared by the whole file because the recorders are plain functions with no object to write into.
// SetUp empties it, and a test that renders more than once clears it in between.
std::vector<Call> calls;

void record_triangle(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c) { calls.push_back({'t', {a, b, c}, 0}); }
void record_fill(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c) { calls.push_back({'f', {a, b, c}, 0}); }
void record_layer(const EntryHeader& e, uint8_t, int32_t) { calls.push_back({'l', {}, e.kind}); }

// Swaps the global rasteriser for the recorders and zeroes the global view before each test, so a
// test sets only the view fields it needs and reads the outcome from calls or from the bins.
class DisplayList : public ::testing::Test {
 protected:
  // Copied while the fixture is constructed, before SetUp installs the recorders, so that TearDown
  // can put back the rasteriser that was there.
  DisplayRasteriser saved = display_rasteriser;
  void SetUp() override {
    calls.clear();
    display_rasteriser = {record_triangle, record_fill, record_layer};
    display_pool_set_limit(0);
    display_pool_reset();
    engine_view = EngineView{};
    engine_view.lens_factor = 256;  // a view point at depth 256 projects onto itself
    engine_view.clip_width = engine_view.clip_height = 1000;
  }
  void TearDown() override {
    display_rasteriser = saved;
    display_pool_set_limit(0);
  }
  // The id travels in the first corner's x, where the recorder finds it again, so the draw order
  // can be read from calls. Returns null when the pool has no room.
  static TriangleEntry* triangle(int bin, int id) {
    auto* e = display_add<TriangleEntry>(bin, kEntryTriangle);
    if (e != nullptr) e->p[0].x = id;
    return e;
  }
};

TEST_F(DisplayList, BinsDrawFarToNearAndTheLastAddedFirst) {
  triangle(5, 1);
  triangle(5, 2);
  triangle(700, 3);
  triangle(0, 4);  // bin 0 is never drawn here
  display_add<AmountEntry>(1, kEntryAmount);
  triangle(2, 5);
  render_display_list(kViewIsometric, 0);
  std::vector<int> order;
  // Layer kinds are negated so that they cannot be mistaken for triangle ids: the amount entry in
  // bin 1 comes out as -16, after the triangles of bins 700, 5 and 2.
  for (const Call& c : calls) order.push_back(c.what == 'l' ? -int(c.kind) : c.p[0].x);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 5, -16}));
}

TEST_F(DisplayList, AFullPoolDropsWhatComesAfterAndDrawsWhatFitted) {
  display_pool_set_limit(200);  // fills 0, 67, 134 are below it
  display_pool_reset();
  // The limit is held against the fill before an entry is added, not after: the third entry starts
  // at 134 and ends at 201, past the limit of 200, yet is admitted. The fourth would start at 201
  // and is refused.
  int admitted = 0;
  for (int i = 0; i < 10; ++i) admitted += triangle(10, i) != nullptr;
  EXPECT_EQ(admitted, 3);
  render_display_list(kViewIsometric, 0);
  EXPECT_EQ(calls.size(), 3u);
  // The counts above rest on these sizes. An odd size also means the entries are packed, so their
  // fields may be unaligned; the tests below copy such fields with int{...} before a check takes
  // them by reference.
  EXPECT_EQ(sizeof(TriangleEntry), 67u);
  EXPECT_EQ(sizeof(SubdividedEntry), 104u);
}

TEST_F(DisplayList, ShadowsFillTheirQuadWithTheFirstShadeAsColour) {
  auto* e = display_add<ShadowEntry>(10, kEntryShadow);
  ASSERT_NE(e, nullptr);
  // Only the low byte of the shade reaches the fill colour: 0x1234 gives 0x34. The quad arrives as
  // two filled triangles, and the colour and mode are read from the globals they leave set.
  e->p[0].shade = 0x1234;
  render_display_list(kViewIsometric, 0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, 'f');
  EXPECT_EQ(flat_colour, 0x34);
  EXPECT_EQ(draw_mode, kTriangleModeMasked);
}

// Corner flags for a level: 0 none, 1 the first distance, 2 the second.
uint16_t level_flags(int level) { return level == 0 ? 0 : (level == 1 ? kVertexNear1 : kVertexNear1 | kVertexNear2); }

// The triangle counts follow from the edge splits. Levels 2, 2, 1 cut the edges into 4, 2 and 2
// pieces, an outline of 8 points and so 6 triangles. Levels 2, 2, 2 give 12 outline points and 3
// inside, hence 2·3 + 12 - 2 = 16.
TEST_F(DisplayList, EveryPatternDrawsItsTriangles) {
  struct Case {
    int l0, l1, l2;  // corner levels
    uint8_t pattern;
    size_t triangles;
  };
  // Edge levels are the lower of their corners'.
  const Case cases[] = {{0, 0, 0, 0, 1},  {1, 1, 0, 1, 2},  {0, 1, 1, 2, 2},  {1, 0, 1, 3, 2},
                        {1, 1, 1, 4, 4},  {2, 2, 0, 5, 4},  {0, 2, 2, 6, 4},  {2, 0, 2, 7, 4},
                        {2, 2, 1, 8, 6},  {1, 2, 2, 9, 6},  {2, 1, 2, 10, 6}, {2, 2, 2, 11, 16}};
  for (const Case& c : cases) {
    const uint8_t pattern = subdivision_pattern(level_flags(c.l0), level_flags(c.l1), level_flags(c.l2));
    EXPECT_EQ(pattern, c.pattern) << c.l0 << c.l1 << c.l2;
    display_pool_reset();
    calls.clear();
    auto* e = display_add<SubdividedEntry>(50, kEntrySubdivided);
    e->pattern = pattern;
    e->view[0] = {0, 0, 256};
    e->view[1] = {64, 0, 256};
    e->view[2] = {0, -64, 256};
    // View y points up and screen y down, hence the sign change. At depth 256 the corners given
    // here agree with what projecting the view points yields.
    for (int i = 0; i < 3; ++i) e->p[i] = {e->view[i].x, -e->view[i].y, 0, 0, 0};
    render_display_list(kViewFirstPerson, 0);
    EXPECT_EQ(calls.size(), c.triangles) << int(c.pattern);
  }
}

TEST_F(DisplayList, PatternFiveSplitsItsFirstEdgeInQuarters) {
  auto* e = display_add<SubdividedEntry>(50, kEntrySubdivided);
  e->pattern = 5;
  e->view[0] = {0, 0, 256};
  e->view[1] = {64, 0, 256};
  e->view[2] = {32, -64, 256};
  // Corner 1 has u = 0x100000, so the midpoint of the first edge has 0x80000 and the first quarter
  // point 0x40000, the value checked below. Only the first edge lies on y = 0, as the third corner
  // is at y = 64.
  for (int i = 0; i < 3; ++i) e->p[i] = {e->view[i].x, -e->view[i].y, i * 0x100000, 0, 0};
  render_display_list(kViewFirstPerson, 0);
  std::set<int> on_edge;
  for (const Call& c : calls)
    for (const TriangleVertex& v : c.p)
      if (v.y == 0) on_edge.insert(int{v.x});
  EXPECT_EQ(on_edge, (std::set<int>{0, 16, 32, 48, 64}));
  EXPECT_EQ(int{calls[1].p[0].u}, 0x40000);  // q01.0 takes the mean texel
}

// The transform fills in the flags, distance and screen point from engine_view, so a test must set
// up the view before it calls this.
ViewVertex lens_vertex(int x, int y, int z) {
  ViewVertex v{};
  v.view_x = x;
  v.view_y = y;
  v.view_z = z;
  v.light = 0x1000;
  transform_vertex_lens(v);
  return v;
}

TEST_F(DisplayList, TrianglesThroughTheNearPlaneAreSplit) {
  // 0x4000 is 1.0 in this 14-bit fixed point, so the matrix is the identity and the z values in
  // the cases are depths.
  engine_view.matrix = OrientationFrame{{{0x4000, 0, 0, 0}, {0, 0x4000, 0, 0}, {0, 0, 0x4000, 0}}};
  engine_view.perspective = true;
  engine_view.far_depth = 256 * 20;
  engine_view.fade_start = 1000000;
  engine_view.centre_x = engine_view.centre_y = 500;
  struct Case {
    int z0, z1, z2;
    size_t entries;
  };
  // A corner at depth 0 is behind the near plane. Cutting off one corner leaves a quadrilateral,
  // stored as two triangles; cutting off two leaves a single smaller triangle.
  const Case cases[] = {{100, 100, 100, 1}, {0, 100, 100, 2}, {100, 0, 100, 2}, {0, 0, 100, 1}, {100, 0, 0, 1}};
  for (const Case& c : cases) {
    display_pool_reset();
    const ViewVertex a = lens_vertex(-50, 50, c.z0), b = lens_vertex(50, 50, c.z1), d = lens_vertex(50, -50, c.z2);
    push_face_triangle(a, b, d, 3);
    size_t n = 0;
    for (int bin = 0; bin < kDisplayBins; ++bin)
      for (const EntryHeader* e = display_bin_first(bin); e != nullptr; e = display_next(*e)) {
        ++n;
        // The cast needs perspective faces to be stored as SubdividedEntry even when their pattern
        // is 0; a plain TriangleEntry would be misread here.
        const auto& s = reinterpret_cast<const SubdividedEntry&>(*e);
        for (const ViewPoint& p : s.view) EXPECT_GE(int{p.z}, kNearPlane);
        // The split keeps the pattern of the whole triangle's corners.
        EXPECT_EQ(uint8_t{s.pattern}, subdivision_pattern(a.flags, b.flags, d.flags));
      }
    EXPECT_EQ(n, c.entries) << c.z0 << " " << c.z1 << " " << c.z2;
  }
}

// A face far to the side sorts by its depth, as the things beside it do, not by the
// distance that fades its light; a split face's cut corners lie at depth 32.
TEST_F(DisplayList, PerspectiveFacesAreBinnedByTheirDeepestCornersDepth) {
  engine_view.matrix = OrientationFrame{{{0x4000, 0, 0, 0}, {0, 0x4000, 0, 0}, {0, 0, 0x4000, 0}}};
  engine_view.perspective = true;
  engine_view.far_depth = 256 * 20;
  engine_view.fade_start = 1000000;
  engine_view.centre_x = engine_view.centre_y = 500;
  struct Case {
    int x, z0, z1, z2;
    int bin;
  };
  // A bin covers 16 units of depth: 960 / 16 = 60 and 640 / 16 = 40. By straight-line distance the
  // first face would land near bin 116, since a point at x 1600 and depth 960 is about 1866 away.
  // In the last case the cut pieces must stay in bin 40 too.
  const Case cases[] = {{1600, 960, 960, 800, 60}, {-1600, 800, 960, 800, 60}, {0, 0, 640, 640, 40}};
  for (const Case& c : cases) {
    display_pool_reset();
    const ViewVertex a = lens_vertex(c.x - 50, 50, c.z0), b = lens_vertex(c.x + 50, 50, c.z1),
                     d = lens_vertex(c.x + 50, -50, c.z2);
    // If distance and depth were equal, the case could not tell which of them chose the bin.
    ASSERT_NE(a.distance, a.view_z);
    push_face_triangle(a, b, d, 3);
    std::vector<int> bins;
    for (int bin = 0; bin < kDisplayBins; ++bin)
      for (const EntryHeader* e = display_bin_first(bin); e != nullptr; e = display_next(*e)) bins.push_back(bin);
    // Without this check a face that was dropped altogether would pass, as the loop below would
    // have nothing to compare.
    ASSERT_FALSE(bins.empty()) << c.x;
    for (int bin : bins) EXPECT_EQ(bin, c.bin) << c.x << " " << c.z0;
  }
}

// The sign follows the winding on screen: edges (10, 0) and (10, 10) have the cross product 100,
// and swapping two corners makes it -100. Three corners off the same side give 0, whatever the
// winding.
TEST_F(DisplayList, FacesShowOnlyTheirFrontsAndNotWhollyOffScreen) {
  ViewVertex a{}, b{}, c{};
  a.screen_x = 0, a.screen_y = 0;
  b.screen_x = 10, b.screen_y = 0;
  c.screen_x = 10, c.screen_y = 10;
  EXPECT_GT(triangle_front_facing(a, b, c), 0);
  EXPECT_LT(triangle_front_facing(a, c, b), 0);
  a.flags = b.flags = c.flags = kVertexLeft;
  EXPECT_EQ(triangle_front_facing(a, b, c), 0);
}

}  // namespace
