/*
 * Writes a fixed scene straight into the game structure and lists the cameras that view it.
 * build_scene_map zeroes the structure, then lays down columns, cells, revealed bits and lights,
 * and last the art. Cells refer to columns by index, and where areas overlap the later one wins,
 * so the order of the calls in build_cells shapes the map.
 */
#include "tools/datakit/scene_map.h"

#include <cstring>

#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "kernel/UPDATE.h"
#include "core/colour_tables.h"
#include "render/LIGHT.h"
#include "render/engine_faces.h"
#include "render/light_cast.h"
#include "tools/datakit/texture_art.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/revealed_slabs.h"

namespace datakit {

namespace {

// Cube kinds: sides north, east, south, west, top, underside.
enum SceneCube : uint16_t { kCubeRock = 1, kCubeEarth = 2, kCubeGold = 3, kCubeClaimed = 4 };

// A kind takes five blocks in a row, four sides and the top: earth from block 8 has sides 8 to 11
// and top 12. The last three slots repeat the first side.
void set_cube(int kind, int first_block) {
  CubeKind& c = game.cube_kinds[kind];
  for (int i = 0; i < 4; ++i) c.textures[i] = static_cast<uint16_t>(first_block + i);
  c.textures[4] = static_cast<uint16_t>(first_block + 4);
  c.textures[5] = 84;  // a ceiling block under overhangs
  for (int i = 6; i < 9; ++i) c.textures[i] = static_cast<uint16_t>(first_block);
}

// Bit n of the mask fills level n: 0x1F is solid from level 0 to 4, while 0x1C fills 2 to 4 and
// leaves two open levels beneath.
void set_column(int index, uint16_t mask, uint16_t floor_texture, uint16_t cube) {
  Column& c = game.columns[index];
  c.use_count = 1;
  c.solid_mask = mask;
  c.floor_texture = floor_texture;
  for (int level = 0; level < 8; ++level) c.cubes[level] = (mask >> level) & 1 ? cube : 0;
  // The opening of a column is known by its own-ceiling code, derived as the game derives
  // it; the floor heights stay 0, as the scene's pinned pictures were lit with them.
  Column derived = c;
  // Run on a copy, so that nothing but the own-ceiling bits reaches the stored column.
  column_update_derived(derived);
  c.height_bits = static_cast<uint8_t>(derived.height_bits & kColumnOwnCeiling);
}

void build_columns() {
  set_cube(kCubeRock, 0);
  set_cube(kCubeEarth, 8);
  set_cube(kCubeGold, 16);
  set_cube(kCubeClaimed, 54);
  set_column(0, 0x1F, 8, kCubeRock);  // unrevealed cells show rock
  set_column(kColFloor, 0, 8, 0);
  set_column(kColRock, 0x1F, 8, kCubeRock);
  set_column(kColTall, 0xFF, 8, kCubeEarth);
  set_column(kColOverhang, 0x1C, 8, kCubeEarth);
  set_column(kColWater, 0, 544, 0);
  set_column(kColLava, 0, 545, 0);
  set_column(kColGold, 0x1F, 16, kCubeGold);
  // Owner 0 gets column 8 with floor texture 48, owner 5 column 13 with texture 53.
  for (int owner = 0; owner < 6; ++owner) set_column(kColOwnerFloor + owner, 0, static_cast<uint16_t>(48 + owner), 0);
  set_column(kColRoom, 0, 60, 0);
  set_column(kColClaimedWall, 0x1F, 48, kCubeClaimed);
}

// The flags are replaced, not merged: a second put on a cell drops the solid or dig bits of the
// first.
void put(int x, int y, uint16_t column, uint8_t flags, uint32_t wibble = 0) {
  MapElement& m = map_element_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  map_set_column_index(m, column);
  map_set_wibble(m, wibble);
  m.flags = flags;
}

// Both corners are included: 108 to 111 by 138 to 141 makes 16 cells.
void fill(int x0, int y0, int x1, int y1, uint16_t column, uint8_t flags, uint32_t wibble = 0) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) put(x, y, column, flags, wibble);
}

void build_cells() {
  // Rock covers the whole map first; the cave, 57 cells a side, and everything else is then cut
  // into it.
  fill(0, 0, 255, 255, kColRock, kCellSolid);
  fill(kSceneAreaMin, kSceneAreaMin, kSceneAreaMax, kSceneAreaMax, kColFloor, 0, 1);
  // Ends at row 99, right against the cave's first row, 100, so the two join.
  fill(kSceneCorridorX, kSceneCorridorY0, kSceneCorridorX, kSceneCorridorY1, kColFloor, 0);
  put(kSceneColumnX, kSceneColumnY, kColTall, kCellSolid);
  // Not flagged solid, unlike the other columns with cubes, because its two lowest levels are
  // open.
  fill(kSceneOverhangX, kSceneOverhangY, kSceneOverhangX + 2, kSceneOverhangY, kColOverhang, 0);
  fill(130, 104, 135, 109, kColWater, 0, 2);
  fill(140, 104, 145, 109, kColLava, 0, 2);
  fill(108, 138, 111, 141, kColGold, kCellSolid | kCellGold);
  fill(134, 124, 139, 129, kColRoom, kCellRoom);
  // Strips four cells wide with one cell of plain floor between: owner 0 has x 102 to 105, owner 1
  // starts at 107.
  for (int owner = 0; owner < 6; ++owner)
    fill(102 + 5 * owner, 146, 105 + 5 * owner, 150, static_cast<uint16_t>(kColOwnerFloor + owner), 0);
  fill(114, 128, 118, 128, kColClaimedWall, kCellSolid);
  // Dig marks on the rock beside the corridor's mouth and a marked floor.
  put(kSceneCorridorX - 1, 99, kColRock, kCellSolid | kCellDigMark);
  put(kSceneCorridorX + 1, 99, kColRock, kCellSolid | kCellGoldDigMark | kCellGold);
  put(124, 124, kColFloor, kCellDigMark, 1);
  for (auto& m : game.map) map_set_ceiling_bits(m, 5);
}

void reveal() {
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      MapElement& m = map_element_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      // Reaches past the cave's edge at 156, so the rock beside that corner stays unrevealed as
      // well.
      const bool hidden = x >= 146 && y >= 136 && x <= 160 && y <= 160;
      if (!hidden) m.data |= 1u << 28;
    }
  revealed_map_marked(0);
}

// Each light sits at the centre of its cell and reaches 8 cells. The one at (150, 150) lies in the
// unrevealed corner, the one at (128, 80) halfway along the corridor.
void build_lights() {
  light_reset_all();
  set_light_quality(1);
  const uint16_t spots[][2] = {{110, 110}, {128, 104}, {140, 120}, {120, 140}, {150, 150}, {128, 80}};
  for (const auto& s : spots) {
    LightDescription d{};
    d.radius = 8 * 256;
    d.intensity = 40;
    d.x = static_cast<uint16_t>(s[0] * 256 + 128);
    d.y = static_cast<uint16_t>(s[1] * 256 + 128);
    d.z = 512;
    light_create(d);
  }
  // Wide enough for every light: with their radius they span 102 to 158 in x and 72 to 158 in y.
  relight_area(40, 40, 200, 200);
  for (auto& v : game.cell_light_map)
    if (v < 0x1C00) v = 0x1C00;  // a dim cave, never black
}

}  // namespace

const std::vector<uint8_t>& scene_palette() {
  static const std::vector<uint8_t> palette = art_palette(0);
  return palette;
}

// The page and shade tables are made on the first call only; the block pointers and animation rows
// are written each time.
void load_scene_art() {
  static std::vector<uint8_t> page;
  if (page.empty()) {
    page = texture_page(0);
    // The padding goes on before any block pointer is taken, as resizing may move the page.
    page.resize(page.size() + kTexturePagePadding, 0);
    compute_tables_dat(scene_palette().data(), tables_dat);
    for (int i = 0; i < 32 * 256; ++i)
      if (tables_dat[i] == 0) tables_dat[i] = 144;
  }
  // Blocks are 32 by 32 in a page 256 wide, eight to a row: block 10 starts at 8192 + 64 = 8256.
  for (int k = 0; k < kTextureBlocks; ++k) texture_blocks[k] = page.data() + (k / 8) * 8192 + (k % 8) * 32;
  const std::vector<uint16_t> animation = art_texture_animation();
  // Takes the first of the eight entries in each row, so row 3 shows entry 24.
  for (int row = 0; row < 48; ++row) animated_texture_blocks[row] = animation[static_cast<size_t>(row) * 8];
}

void build_scene_map() {
  std::memset(&game, 0, sizeof game);
  init_random_offsets();
  init_engine_tables();
  build_columns();
  build_cells();
  reveal();
  build_lights();
  load_scene_art();
}

std::vector<SceneCamera> scene_cameras() {
  auto iso = [](uint16_t x, uint16_t y, int32_t yaw, int32_t zoom) {
    Camera c{};
    c.x = x;
    c.y = y;
    c.view_mode = kViewIsometric;
    c.yaw = yaw;
    c.pitch = -266;
    c.lens = 188;
    c.zoom = zoom;
    return c;
  };
  Camera eye{};
  eye.x = kSceneCorridorX * 256 + 128;
  eye.y = 104 * 256;
  eye.z = 300;
  eye.view_mode = kViewFirstPerson;
  eye.yaw = 1024 + 100;
  eye.lens = 188;
  // Copied from eye, so a change to its x, height or lens moves both views; only the place along y
  // and the yaw differ.
  Camera corridor = eye;
  corridor.y = 90 * 256;
  corridor.yaw = 1024;
  Camera front{};
  front.x = 124 * 256;
  front.y = 124 * 256;
  front.z = 32;
  front.view_mode = kViewFront;
  front.lens = 188;
  front.zoom = 65536;
  Camera front_small = front;
  front_small.zoom = 0xC000;
  front_small.yaw = 512;
  // iso_low_walls has the very camera of iso_near, so the two pictures differ by the low_walls
  // setting alone.
  return {
      {"iso_near", iso(124 * 256, 122 * 256, 256, 10000), 0},
      {"iso_far", iso(128 * 256, 120 * 256, 256, 5000), 0},
      {"iso_turned", iso(124 * 256, 122 * 256, 1400, 10000), 0},
      {"iso_low_walls", iso(124 * 256, 122 * 256, 256, 10000), 1},
      {"first_person", eye, 0},
      {"corridor", corridor, 0},
      {"front_full", front, 0},
      {"front_c000", front_small, 0},
  };
}

}  // namespace datakit
