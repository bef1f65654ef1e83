// The front view: zoom limits, quadrants, horizons, openings, clipped lit blocks and
// bin 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/colour_tables.h"
#include "render/camera.h"
#include "render/display_list.h"
#include "render/lit_block.h"
#include "render/scene_fixture.h"
#include "render/stretched_block.h"
#include "world/MAPWHO.h"

namespace {

int triangles_drawn = 0;
void count_triangle(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c) {
  ++triangles_drawn;
  draw_triangle(a, b, c);
}

class FrontViewTest : public ::testing::Test {
 protected:
  SceneScreen screen{640, 480};
  DisplayRasteriser saved = display_rasteriser;
  Camera front = datakit::scene_cameras()[6].camera;
  void SetUp() override {
    prepare_scene();
    triangles_drawn = 0;
    display_rasteriser.triangle = count_triangle;
  }
  void TearDown() override { display_rasteriser = saved; }
  uint64_t draw(const Camera& c) {
    screen.clear();
    draw_map_view(c);
    return screen.hash();
  }
  static int blocks() {
    int n = 0;
    for (int bin = 0; bin < kDisplayBins; ++bin)
      for (const EntryHeader* e = display_bin_first(bin); e != nullptr; e = display_next(*e)) n += e->kind == kEntryBlock;
    return n;
  }
};

TEST_F(FrontViewTest, ZoomAboveFullSizeDrawsLitBlocksAndJustBelowItTriangles) {
  Camera c = front;
  c.zoom = 70000;
  const uint64_t over = draw(c);
  EXPECT_EQ(triangles_drawn, 0);
  EXPECT_EQ(int32_t{c.zoom}, 70000);  // the camera is not written
  c.zoom = 65536;
  EXPECT_EQ(draw(c), over);
  c.zoom = 65535;
  draw(c);
  EXPECT_GT(triangles_drawn, 0);
}

TEST_F(FrontViewTest, TurningLessThanAQuadrantGivesTheSameView) {
  Camera c = front;
  const uint64_t centre = draw(c);
  for (int32_t yaw : {255, -255 & 2047}) {
    c.yaw = yaw;
    EXPECT_EQ(draw(c), centre) << yaw;
  }
  c.yaw = 256;
  EXPECT_NE(draw(c), centre);
  // A yaw from outside turns by whole turns: the type's ends show the view of their
  // angle within a turn.
  for (int32_t yaw : {INT32_MAX, INT32_MIN, -1}) {
    c.yaw = yaw & 2047;
    const uint64_t within = draw(c);
    c.yaw = yaw;
    EXPECT_EQ(draw(c), within) << yaw;
  }
}

CellLights flat_lights() {
  CellLights l{};
  for (auto& level : l.level)
    for (int32_t& v : level) v = 32 << 16;
  return l;
}

TEST_F(FrontViewTest, AFiveCubeWallHidesTheColumnBehindIt) {
  setup_front_view(front, 640, 400);
  display_pool_reset();
  const CellLights lights = flat_lights();
  MapElement wall{};
  map_set_column_index(wall, datakit::kColRock);
  int32_t horizon = 400 * 256;
  const int32_t near_edge = 300 * 256;
  emit_front_view_column(wall, lights, 0, near_edge, horizon);
  EXPECT_EQ(blocks(), 6);  // five faces and a top
  EXPECT_EQ(horizon, near_edge - 5 * front_view.scale / 2 - front_view.scale);
  MapElement floor{};
  map_set_column_index(floor, datakit::kColFloor);
  const int32_t behind = near_edge - front_view.scale;  // one cell further away
  emit_front_view_column(floor, lights, 0, behind, horizon);
  EXPECT_EQ(blocks(), 6);
}

// Every block of a column lies in the bin of the column's near edge, so a tall nearer
// column is drawn after the cells behind it whose blocks share its screen rows.
TEST_F(FrontViewTest, AColumnsBlocksShareTheBinOfItsNearEdge) {
  setup_front_view(front, 640, 400);
  display_pool_reset();
  const CellLights lights = flat_lights();
  MapElement wall{};
  map_set_column_index(wall, datakit::kColRock);
  int32_t horizon = 400 * 256;
  const int32_t near_edge = 300 * 256;
  emit_front_view_column(wall, lights, 0, near_edge, horizon);
  ASSERT_EQ(blocks(), 6);
  const int column_bin = 400 - 300 + 64;
  for (int bin = 0; bin < kDisplayBins; ++bin)
    for (const EntryHeader* e = display_bin_first(bin); e != nullptr; e = display_next(*e))
      EXPECT_EQ(bin, column_bin) << "a block in another bin";
}

TEST_F(FrontViewTest, CubesAboveAnOpeningDoNotHideWhatIsSeenThroughIt) {
  setup_front_view(front, 640, 400);
  display_pool_reset();
  const CellLights lights = flat_lights();
  MapElement overhang{}, floor{};
  map_set_column_index(overhang, datakit::kColOverhang);
  map_set_column_index(floor, datakit::kColFloor);
  // The column is built as the game builds it: its opening is known from its own-ceiling
  // code alone.
  ASSERT_EQ(game.columns[datakit::kColOverhang].own_byte, 0);
  ASSERT_NE(game.columns[datakit::kColOverhang].height_bits & kColumnOwnCeiling, 0);
  int32_t horizon = 400 * 256;
  const int32_t near_edge = 300 * 256;
  emit_front_view_column(overhang, lights, 0, near_edge, horizon);
  const int after_overhang = blocks();
  EXPECT_EQ(after_overhang, 1 + 3 + 1);  // the floor, three cubes, their top
  emit_front_view_column(floor, lights, 0, near_edge - front_view.scale, horizon);
  EXPECT_EQ(blocks(), after_overhang + 1);
}

TEST_F(FrontViewTest, ABlockHalfOutsideIsDrawnWithTheTexelsAndLightsOfTheWhole) {
  std::vector<uint8_t> whole(64 * 64, 0), clipped(64 * 64, 0);
  LitBlock b{texture_block_address(8), 16, 8, 10, 40, 20, 60, false, false, false, 1, 2};
  set_block_target(whole.data(), 64, 64, 64);
  draw_lit_block(b);
  set_block_target(clipped.data(), 64, 64, 64);
  b.x = -16;
  b.y = -8;
  draw_lit_block(b);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(clipped[size_t(y * 64 + x)], whole[size_t((y + 16) * 64 + x + 32)]) << x << "," << y;
  b.x = 64;
  std::vector<uint8_t> before = clipped;
  draw_lit_block(b);
  EXPECT_EQ(clipped, before);  // wholly outside: nothing
}

TEST_F(FrontViewTest, LitBlockOrientationsWalkTheTexture) {
  // A texture whose texel names its column and row.
  std::vector<uint8_t> texture(256 * 32 + 65536, 0);
  for (int v = 0; v < 32; ++v)
    for (int u = 0; u < 32; ++u) texture[size_t(v * 256 + u)] = uint8_t(u + 32 * (v & 7));
  for (int i = 0; i < 256; ++i) fade_table(32)[i] = uint8_t(i);
  struct Case {
    bool across, down, swap;
    uint8_t top_left, top_right;
  };
  // With the swap the walk across goes down the texture's rows.
  const Case cases[] = {{false, false, false, 0, 31}, {true, false, false, 31, 0}, {false, true, true, 31, 31 + 32 * 7}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out(32 * 32, 0);
    set_block_target(out.data(), 32, 32, 32);
    draw_lit_block({texture.data(), 0, 0, 32, 32, 32, 32, c.across, c.down, c.swap, 1, 2});
    EXPECT_EQ(out[0], c.top_left);
    EXPECT_EQ(out[31], c.top_right);
  }
  // A 16-pixel block reversed across starts at the far texel 31 and steps back by two;
  // reversed down it starts at its last sampled row, 28 of an 8-row block.
  std::vector<uint8_t> out(32 * 32, 0);
  set_block_target(out.data(), 32, 32, 32);
  draw_lit_block({texture.data(), 0, 0, 32, 32, 32, 32, true, true, false, 0, 0});
  EXPECT_EQ(out[0], 31 + 32 * (28 & 7));
  EXPECT_EQ(out[15], 1 + 32 * (28 & 7));
  EXPECT_EQ(out[7 * 32], 31 + 32 * (0 & 7));
}

TEST_F(FrontViewTest, PointerPickFollowsTheQuadrant) {
  // The window's centre shows the camera's position on the floor, whichever way it looks.
  for (int32_t yaw : {0, 512, 1024, 1536}) {
    Camera c = front;
    c.x = 124 * 256 + 100;
    c.y = 124 * 256 + 60;
    c.yaw = yaw;
    draw(c);
    EXPECT_EQ(engine_pointer.pick.floor_x >> 8, 124) << yaw;
    EXPECT_EQ(engine_pointer.pick.floor_y >> 8, 124) << yaw;
  }
}

TEST_F(FrontViewTest, TheWallTopPickMeetsTheTopDrawnUnderThePointer) {
  // A zoom whose cube height (s / 2) is not a whole display unit: s = 2559.
  Camera c = front;
  c.zoom = 2559 * 8;
  c.yaw = 0;
  c.x = 124 * 256 + 128;
  c.y = 124 * 256 + 128;
  setup_front_view(c, 640, 400);
  // The top of a five-cube wall in cell (124, 126), a little past the cell's far edge.
  const Coord3d top{uint16_t(124 * 256 + 128), uint16_t(126 * 256 + 40), uint16_t(5 * 256)};
  int32_t x = 0, y = 0, bin = 0;
  ASSERT_TRUE(project_front_view_point(top, x, y, bin));
  pointer_screen.units_per_pixel = 1;
  draw_state.pointer_x = x;
  pointer_screen.pointer_pixel_y = y;
  draw(c);
  EXPECT_EQ(engine_pointer.pick.top_x >> 8, 124);
  EXPECT_EQ(engine_pointer.pick.top_y >> 8, 126);
}

// A point's column is half the window's width plus its scaled offset, each truncated:
// a window of odd width keeps the half pixel out of the sum.
TEST_F(FrontViewTest, APointsColumnIsHalfTheWindowPlusItsOffset) {
  Camera c = front;
  c.zoom = 65536;  // s = 8192: 256 across units are 32 columns
  c.yaw = 0;
  c.x = 100 * 256;
  c.y = 100 * 256;
  struct Case {
    int32_t width, across, column;
  } cases[] = {{500, 4, 250}, {501, 4, 250}, {501, 8, 251}, {501, -4, 249}};
  for (const Case& k : cases) {
    setup_front_view(c, k.width, 400);
    int32_t x = 0, y = 0, bin = 0;
    project_front_view_point(Coord3d{uint16_t(c.x + k.across), uint16_t(c.y), 0}, x, y, bin);
    EXPECT_EQ(x, k.column) << k.width << " " << k.across;
  }
}

TEST_F(FrontViewTest, BinZeroIsDrawnByTheFrontView) {
  setup_front_view(front, 640, 400);
  display_pool_reset();
  auto* e = display_add<BlockEntry>(0, kEntryBlock);
  ASSERT_NE(e, nullptr);
  e->x = 100 * 256;
  e->y = 100 * 256;
  e->width = front_view.scale;
  e->height = front_view.scale;
  for (int i = 0; i < 4; ++i) e->light[i] = 40 << 16;
  e->selector = 3;
  e->texture = 8;
  set_block_target(screen.pixels.data(), 640, 480, 640);
  screen.clear();
  render_front_view(front);
  EXPECT_NE(screen.pixels[size_t(110 * 640 + 110)], 0);
}

}  // namespace
