// The 3D engine's view set-up, pick, row extents and cube faces on the kit's scene.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>
#include <map>
#include <memory>

#include "render/camera.h"
#include "render/engine_faces.h"
#include "render/engine_internal.h"
#include "render/engine_rows.h"
#include "render/scene_fixture.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"

namespace {

class EngineView3d : public ::testing::Test {
 protected:
  SceneScreen screen{640, 480};
  void SetUp() override { prepare_scene(); }
  static Camera iso(int cell_x, int cell_y, int32_t zoom = 10000) {
    Camera c = datakit::scene_cameras()[0].camera;
    c.x = uint16_t(cell_x * 256 + 128);
    c.y = uint16_t(cell_y * 256 + 128);
    c.zoom = zoom;
    return c;
  }
  // Kind-0 and kind-9 entries of the last frame by texture.
  static std::map<int, int> textures_drawn() {
    std::map<int, int> n;
    for (int bin = 0; bin < kDisplayBins; ++bin)
      for (const EntryHeader* e = display_bin_first(bin); e != nullptr; e = display_next(*e)) {
        if (e->kind == kEntryTriangle) ++n[reinterpret_cast<const TriangleEntry*>(e)->texture];
        if (e->kind == kEntrySubdivided) ++n[reinterpret_cast<const SubdividedEntry*>(e)->texture];
      }
    return n;
  }
  // Screen point of a map point in the last frame's projection.
  static ScreenPoint screen_of(int32_t x, int32_t y, int32_t height) {
    ViewVertex v{};
    v.view_x = x - engine_view.camera_x;
    v.view_y = height - engine_view.camera_z;
    v.view_z = engine_view.camera_y - y;
    transform_point_by_zoom(v);
    return {v.screen_x, v.screen_y};
  }
};

// A corridor one cell wide along map y, longer than D, seen by the occlusion pass.
TEST_F(EngineView3d, CorridorNarrowsTheRowsToTheCorridorAndItsWalls) {
  for (int d : {3, 20}) {
    engine_view.distance = d;
    engine_view.perspective = false;  // the circle alone, without the view wedge
    engine_view.camera_cell_x = datakit::kSceneCorridorX;
    engine_view.camera_cell_y = 80;
    compute_view_circle();
    compute_view_row_extents();
    EXPECT_EQ(row_extent(1).first, -1);
    EXPECT_EQ(row_extent(1).last, 2);
    for (int k = -d; k <= d - 1; ++k) {
      if (k == 0) continue;
      EXPECT_EQ(row_extent(k + 1).first, -2) << d << " " << k;
      EXPECT_EQ(row_extent(k + 1).last, 3) << d << " " << k;
    }
  }
}

// The isometric rows are the map quadrilateral under the window, its edges stepped per
// row in 16.16. Worked by hand, camera cell (100, 100): the edge from (100, 100) to
// (104, 106) steps by 4·65536 / 6 = 43690 (43690.67 cut), so it leaves row 102 at
// 100 + 131070 / 65536, still in cell 101, where the exact edge reaches cell 102.
TEST_F(EngineView3d, IsometricRowsStepTheQuadrilateralsEdgesIn16_16) {
  engine_view.camera_cell_x = engine_view.camera_cell_y = 100;
  const QuarterPoint quad[4] = {{400, 400}, {440, 400}, {440, 424}, {416, 424}};
  rasterise_map_quadrilateral(quad);
  struct Case {
    int row, first, last;
  };
  for (const Case& c : {Case{99, 0, 0}, Case{100, 0, 11}, Case{102, 1, 11}, Case{103, 1, 11}, Case{105, 3, 11},
                        Case{106, 4, 11}, Case{107, 0, 0}}) {
    const RowExtent& e = row_extent(c.row + 1 - 100);
    EXPECT_EQ(e.first, c.first) << c.row;
    EXPECT_EQ(e.last, c.last) << c.row;
  }
}

TEST_F(EngineView3d, DegenerateCameraPicksTheMapCornerAndKeepsItsDistance) {
  for (int32_t zoom : {0, 10}) {  // axes null, and a determinant that vanishes after >> 11
    engine_view.distance = 17;
    engine_pointer.pick.floor_x = 999;
    render_3d_view(iso(128, 128, zoom));
    EXPECT_EQ(engine_view.distance, 17) << zoom;
    render_3d_view(iso(128, 128, zoom));
    EXPECT_EQ(engine_pointer.pick.floor_x, 0) << zoom;
    EXPECT_EQ(engine_pointer.pick.floor_y, 0) << zoom;
  }
}

// A camera from outside may hold any value in its fields: the least pitch and roll turn
// the view as a whole turn does, and no lens or zoom takes the arithmetic past its type.
TEST_F(EngineView3d, CameraFieldsAtTheirTypesLimitsDraw) {
  auto draw = [this](const Camera& camera) {
    prepare_scene();
    screen.clear();
    render_3d_view(camera);
    return screen.hash();
  };
  for (const datakit::SceneCamera& sc : datakit::scene_cameras()) {
    if (sc.camera.view_mode != kViewFirstPerson && sc.camera.view_mode != kViewIsometric) continue;
    Camera turned = sc.camera;
    turned.pitch = turned.roll = 0;
    const uint64_t level = draw(turned);
    turned.pitch = turned.roll = INT32_MIN;  // a whole number of turns
    EXPECT_EQ(draw(turned), level) << sc.name;
    for (int32_t v : {INT32_MIN, -1, INT32_MAX}) {
      Camera wild = sc.camera;
      wild.lens = wild.zoom = v;
      draw(wild);
    }
  }
}

TEST_F(EngineView3d, PickRisesOntoWallTopsThatLowWallsDoNotCut) {
  struct Case {
    uint8_t low_walls;
    uint8_t cell_flags;
    uint8_t navigation_flags;
    bool on_column;
  };
  const Case cases[] = {{0, kCellSolid, 0, true},
                        {1, kCellSolid, 0, false},
                        {1, kCellSolid | kCellRoom, 0, true},
                        {1, kCellSolid, 0x80, true}};
  for (const Case& c : cases) {
    prepare_scene();
    settings.display_option = c.low_walls;
    map_element_at(datakit::kSceneColumnX, datakit::kSceneColumnY).flags = c.cell_flags;
    game.navigation_map.cells[datakit::kSceneColumnY * 256 + datakit::kSceneColumnX] = c.navigation_flags;
    const Camera camera = iso(datakit::kSceneColumnX, datakit::kSceneColumnY + 1, 4000);
    render_3d_view(camera);
    // The middle of the top of the column's sixth cube.
    const ScreenPoint top = screen_of(datakit::kSceneColumnX * 256 + 128, datakit::kSceneColumnY * 256 + 128, 6 * 256);
    pick_pointer(top.x, top.y);
    const bool on = engine_pointer.pick.floor_x >> 8 == datakit::kSceneColumnX &&
                    engine_pointer.pick.floor_y >> 8 == datakit::kSceneColumnY;
    EXPECT_EQ(on, c.on_column) << int(c.low_walls) << " " << int(c.cell_flags);
  }
}

TEST_F(EngineView3d, PointerOffTheMapLeavesThePick) {
  render_3d_view(iso(2, 2));
  engine_pointer.pick = PickResult{1234, 5678, 1, 2, 3};
  pick_pointer(-5000, -5000);
  EXPECT_EQ(engine_pointer.pick.floor_x, 1234);
  EXPECT_EQ(engine_pointer.pick.floor_y, 5678);
}

TEST_F(EngineView3d, SettingsChooseSubdivisionAndViewDistance) {
  const Camera eye = datakit::scene_cameras()[4].camera;
  struct Case {
    uint8_t byte0, byte2;
    bool subdivided;
    int32_t distance;
  };
  const Case cases[] = {{0, 0, true, 15}, {3, 3, false, 30}, {200, 200, false, 30}};
  for (const Case& c : cases) {
    settings.render_option = c.byte0;
    settings.view_distance = c.byte2;
    render_3d_view(eye);
    EXPECT_EQ(engine_view.distance, c.distance);
    bool any = false;
    for (int bin = 0; bin < kDisplayBins; ++bin)
      for (const EntryHeader* e = display_bin_first(bin); e != nullptr; e = display_next(*e))
        any = any || (e->kind == kEntrySubdivided && reinterpret_cast<const SubdividedEntry*>(e)->pattern != 0);
    EXPECT_EQ(any, c.subdivided) << int(c.byte0);
  }
}

// A view whose walk starts above the map's first row draws the same triangles whatever
// the frame before it left in the corner lines: row 0 is only the top of row 1.
TEST_F(EngineView3d, AViewAtTheMapsTopEdgeDependsOnlyOnItsCamera) {
  auto triangles = [] {
    std::vector<std::array<int32_t, 7>> out;
    for (int bin = 0; bin < kDisplayBins; ++bin)
      for (const EntryHeader* e = display_bin_first(bin); e != nullptr; e = display_next(*e))
        if (e->kind == kEntryTriangle) {
          const auto* t = reinterpret_cast<const TriangleEntry*>(e);
          out.push_back({int32_t(t->texture), t->p[0].x, t->p[0].y, t->p[1].x, t->p[1].y, t->p[2].x, t->p[2].y});
        }
    return out;
  };
  const Camera edge = iso(20, 3, 4000);
  render_3d_view(edge);
  const auto first = triangles();
  ASSERT_FALSE(first.empty());
  render_3d_view(iso(60, 60, 4000));  // other corner lines in the buffers
  render_3d_view(edge);
  EXPECT_EQ(triangles(), first);
}

// A column of 8 cubes in an open floor, its own textures: 8 quads on each side the
// view shows, one top.
TEST_F(EngineView3d, EightCubeColumnShowsEightQuadsPerOpenSideAndOneTop) {
  CubeKind& kind = game.cube_kinds[9];
  for (int i = 0; i < 6; ++i) kind.textures[i] = uint16_t(300 + i);
  for (uint16_t& cube : game.columns[datakit::kColTall].cubes) cube = 9;
  render_3d_view(iso(datakit::kSceneColumnX, datakit::kSceneColumnY + 1, 4000));
  const std::map<int, int> n = textures_drawn();
  int sides = 0, shown = 0;
  for (int t = 300; t < 304; ++t)
    if (n.count(t)) {
      sides += n.at(t);
      ++shown;
    }
  EXPECT_EQ(shown, 2);  // the view from the south-west corner shows two sides
  EXPECT_EQ(sides, shown * 8 * 2);
  EXPECT_EQ(n.at(304), 2);
}

TEST_F(EngineView3d, OverhangShowsItsTopAndInFirstPersonItsUnderside) {
  CubeKind& kind = game.cube_kinds[9];
  for (int i = 0; i < 6; ++i) kind.textures[i] = uint16_t(400 + i);
  for (uint16_t& cube : game.columns[datakit::kColOverhang].cubes) cube = 9;
  render_3d_view(iso(datakit::kSceneOverhangX + 1, datakit::kSceneOverhangY + 3));
  std::map<int, int> n = textures_drawn();
  EXPECT_GT(n[404], 0);
  EXPECT_EQ(n[405], 0);
  Camera eye = datakit::scene_cameras()[4].camera;
  eye.x = uint16_t((datakit::kSceneOverhangX + 1) * 256 + 128);
  eye.y = uint16_t((datakit::kSceneOverhangY + 4) * 256);
  eye.yaw = 0;
  render_3d_view(eye);
  n = textures_drawn();
  EXPECT_GT(n[405], 0);
}

TEST_F(EngineView3d, LowWallsCutTallWallsUnlessTheCellOrItsColumnIsMarked) {
  CubeKind& kind = game.cube_kinds[9];
  for (int i = 0; i < 6; ++i) kind.textures[i] = uint16_t(500 + i);
  settings.display_option = 1;
  // A column with an opening (cubes over a gap) carries its own-ceiling code, as the
  // game derives it, and stays whole; so do tall walls of rooms and doors.
  struct Case {
    uint8_t cell_flags, cubes;
    int levels;
  };
  const Case cases[] = {{kCellSolid, 0xFF, 2}, {kCellSolid | kCellRoom, 0xFF, 8}, {kCellSolid | kCellDoor, 0xFF, 8}, {kCellSolid, 0xF9, 6}};
  for (const Case& c : cases) {
    map_element_at(datakit::kSceneColumnX, datakit::kSceneColumnY).flags = c.cell_flags;
    Column& column = game.columns[datakit::kColTall];
    for (int level = 0; level < 8; ++level) column.cubes[level] = (c.cubes >> level) & 1 ? 9 : 0;
    column_update_derived(column);
    ASSERT_EQ(column.own_byte, 0);
    render_3d_view(iso(datakit::kSceneColumnX, datakit::kSceneColumnY + 1, 4000));
    const std::map<int, int> n = textures_drawn();
    int sides = 0;
    for (int t = 500; t < 504; ++t) sides += n.count(t) ? n.at(t) : 0;
    EXPECT_EQ(sides, 2 * c.levels * 2) << int(c.cell_flags) << " " << int(c.cubes);
  }
}

TEST_F(EngineView3d, BorderNeighboursCountAsEmptyOnlyInThePlainIsometricView) {
  engine_view.revealed_bit = 1;
  for (auto& m : game.map) m.data |= 1u << 28;
  engine_view.perspective = false;
  engine_view.low_walls = false;
  EXPECT_EQ(drawn_mask(0, 50, true), 0u);
  EXPECT_EQ(drawn_mask(0, 50, false), 0x1Fu);
  EXPECT_EQ(drawn_mask(50, 255, true), 0u);
  engine_view.perspective = true;
  EXPECT_EQ(drawn_mask(0, 50, true), 0x1Fu);
}

TEST_F(EngineView3d, WibbleTablesAndTheirAnimation) {
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(wibble_table[0][i].dx, 0);
    EXPECT_EQ(wibble_table[3][i].dlight, 0);
    EXPECT_GE(wibble_table[1][i].dx, -63);
    EXPECT_LE(wibble_table[1][i].dx, 63);
    EXPECT_LE(std::abs(wibble_table[1][i].dy), 21);
    EXPECT_GE(wibble_table[1][i].dlight, -0x400);
    EXPECT_LT(wibble_table[1][i].dlight, 0x400);
  }
  EXPECT_NE(wibble_table[1][0].dx | wibble_table[1][1].dx | wibble_table[2][0].dz, 0);
  wibble_phase = 0;
  update_wibble();
  EXPECT_EQ(wibble_phase, 46);
  EXPECT_EQ(wibble_table[2][0].dy, angle_sin(46) >> 11);
  EXPECT_EQ(wibble_table[2][5].dlight, angle_sin(2 * 4 * 128 + 46) >> 6);
  EXPECT_EQ(wibble_table[2][16].dy, 0);  // only the first 16 move
}

// The isometric corner line is stepped in 1/256 pixel from its first corner, so its
// points can stand a pixel off a point-by-point projection. Worked by hand: the line's
// first corner (offset -5, level 0) rotates to (-906, 452) and starts at
// (320·256 + (10000·-906 >> 8), 200·256 - (10000·452 >> 8)) = (46529, 33544); a cell
// across steps by (10000·11585 >> 14, -(10000·-5793 >> 14)) = (7070, 3536) and a cube up
// by (0, -(10000·10033 >> 14)) = (0, -6123).
TEST_F(EngineView3d, IsometricCornersAreSteppedInSubpixelsFromTheLinesStart) {
  engine_view.revealed_bit = 1;
  for (auto& m : game.map) m.data = (m.data | 1u << 28) & ~(3u << 22);  // revealed, no wibble
  engine_view.perspective = engine_view.low_walls = false;
  engine_view.zoom = 10000;
  engine_view.centre_x = 320;
  engine_view.centre_y = 200;
  engine_view.clip_width = 640;
  engine_view.clip_height = 400;
  engine_view.matrix = OrientationFrame{{{11585, 0, 0, 0}, {-5793, 10033, 0, 0}, {0, 0, 0x4000, 0}}};
  engine_view.camera_cell_x = datakit::kSceneColumnX;
  engine_view.camera_x = datakit::kSceneColumnX * 256;
  engine_view.camera_y = datakit::kSceneColumnY * 256;
  engine_view.camera_z = 0;
  compute_corner_line(datakit::kSceneColumnY, -5, 5);
  struct Case {
    int offset, level, x, y;
  };
  for (const Case& c : {Case{-5, 0, 181, 131},   // (46529, 33544) >> 8
                        Case{0, 0, 319, 200},    // (46529 + 5·7070, 33544 + 5·3536) = (81879, 51224); by points (320, 200)
                        Case{0, 8, 319, 8},      // (81879, 51224 - 8·6123 = 2240); by points (320, 9)
                        Case{1, 8, 347, 22}}) {  // (88949, 5776); by points (347, 23)
    const ViewVertex& v = corner_vertex(*vertex_row_current, c.offset, c.level);
    EXPECT_EQ(v.screen_x, c.x) << c.offset << " " << c.level;
    EXPECT_EQ(v.screen_y, c.y) << c.offset << " " << c.level;
  }
  EXPECT_EQ(corner_vertex(*vertex_row_current, 0, 8).flags & kVertexClipBits, 0);
}

TEST_F(EngineView3d, TexturesOutsideTheTableDrawBlockZeroAndAreCounted) {
  EXPECT_EQ(report_bad_engine_textures(), 0u);
  game.columns[datakit::kColFloor].floor_texture = 700;
  EXPECT_EQ(report_bad_engine_textures(), 1u);  // once at the level's start, not per frame
  const uint32_t before = bad_texture_count;
  render_3d_view(iso(128, 128));
  EXPECT_GT(bad_texture_count, before);
  EXPECT_GT(textures_drawn()[0], 0);
}

// Drawing writes no byte of the game structure.
TEST_F(EngineView3d, FiftyFramesOfEachViewLeaveTheGameUntouched) {
  auto before = std::make_unique<GameStructure>();
  std::memcpy(before.get(), &game, sizeof game);
  for (const datakit::SceneCamera& c : datakit::scene_cameras()) {
    settings.display_option = c.low_walls;
    for (int i = 0; i < 50; ++i) draw_camera(c.camera);
  }
  EXPECT_EQ(std::memcmp(before.get(), &game, sizeof game), 0);
}

}  // namespace
