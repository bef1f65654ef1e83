/*
 * Checks the parchment map at three levels: the paint chosen for one slab, the pixels left by the
 * whole map and its creature dots, and the magnifying glass that follows the pointer. A slab is
 * three cells wide and takes four pixels, so a cell's pixel is its number times 4 / 3. The tests
 * set flags, owners, turn and hovered kind directly, then read single pixels. Screen mode and
 * scale have to match the screen drawn on.
 */
#include "render/parchment_map.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gui/NEWGUI.h"
#include "core/colour_tables.h"
#include "kernel/kernel_fixture.h"
#include "kernel/SETUP.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "platform/Sddsdk.h"
#include "render/picture_fixture.h"
#include "render/scene_fixture.h"
#include "rooms/doors.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// The slab the tests change. It covers cells 30 to 32 by 36 to 38, with its middle at (31, 37).
constexpr int kSlabX = 10, kSlabY = 12;
constexpr int kDoorKind = 1;

// Blends that show what was mixed: blend(c, p) = c + p.
void distinct_blends() {
  // The index takes the painted colour as row and the picture's as column, and sums wrap at 256.
  // Painting 140 over 7 gives 147, which differs from both.
  for (int c = 0; c < 256; ++c)
    for (int p = 0; p < 256; ++p) blend_table()[c * 256 + p] = uint8_t(c + p);
}

class ParchmentMap : public KernelTest {
 protected:
  SceneScreen screen{640, 400};
  void SetUp() override {
    KernelTest::SetUp();
    game.player_numbers.neutral_player_number = 5;
    screen_metrics.scale = 1;
    draw_state.mode_index = MODE_640_400_8;
    distinct_blends();
    gui.hovered_room_kind = 255;
    gui.hovered_door_model = 255;
  }
  void TearDown() override {
    screen_metrics.scale = 2;
    KernelTest::TearDown();
  }
  static MapElement& centre() { return map_element_at(3 * kSlabX + 1, 3 * kSlabY + 1); }
  // Each player has a bit from bit 28 up, so player must be 0 to 3. Bits already set for others
  // stay.
  static void reveal(uint32_t x, uint32_t y, int player = 0) { map_element_at(x, y).data |= 1u << (28 + player); }
  static void slab(int kind, int owner) {
    SlabMap& s = slab_at(kSlabX, kSlabY);
    s.slab = uint8_t(kind);
    slab_set_owner(s, uint32_t(owner));
  }
  static uint8_t& pixel_of_slab(SceneScreen& sc) {
    return sc.pixels[size_t(kParchmentMapY + 4 * kSlabY) * 640 + size_t(kParchmentMapX + 4 * kSlabX)];
  }
};

TEST_F(ParchmentMap, SlabColoursFollowTheFirstRuleThatApplies) {
  // Room 3 gets kind 2 and the slab is tied to it, so a hovered kind of 2 matches in the two
  // flashing cases.
  Room& room = game.rooms[3];
  room.flags = 1;
  room.kind = 2;
  slab_at(kSlabX, kSlabY).room = 3;
  struct Case {
    const char* what;
    uint8_t flags;
    bool revealed;
    int kind, owner;
    uint32_t turn;
    uint8_t hovered_room;
    MapPaint expected;
  };
  // The dig mark goes by bit 4 of the turn: turn 4 has it and blends 26, while turn 3 lacks it, so
  // the slab gets the 90 of player 1's ground. Rows that leave the parchment expect colour 0 too,
  // as both fields are compared.
  const Case cases[] = {
      {"unrevealed owned slab shows the parchment", 0, false, 10, 1, 0, 255, {MapPaint::kLeave, 0}},
      {"dig mark flashes on turns with bit 4", kCellDigMark, false, 10, 1, 4, 255, {MapPaint::kBlend, 26}},
      {"dig mark off-phase falls through", kCellDigMark, true, 10, 1, 3, 255, {MapPaint::kSet, 90}},
      {"gold even unrevealed", kCellGold, false, 1, 5, 0, 255, {MapPaint::kBlend, 140}},
      {"room of player 2", kCellRoom, true, 14, 2, 2, 255, {MapPaint::kSet, 164}},
      {"neutral room, turn 1: player 1's colour", kCellRoom, true, 14, 5, 1, 255, {MapPaint::kSet, 92}},
      {"neutral room, turn 2: player 2's colour", kCellRoom, true, 14, 5, 2, 255, {MapPaint::kSet, 164}},
      {"hovered room kind flashes on odd turns", kCellRoom, true, 14, 0, 1, 2, {MapPaint::kSet, 31}},
      {"hovered room kind shows its colour on even turns", kCellRoom, true, 14, 0, 2, 2, {MapPaint::kSet, 132}},
      {"rock", 0, true, 0, 5, 0, 255, {MapPaint::kSet, 0}},
      {"hard wall", kCellHard, true, 4, 5, 0, 255, {MapPaint::kBlend, 16}},
      {"solid earth shows the parchment", kCellSolid, true, 2, 5, 0, 255, {MapPaint::kLeave, 0}},
      {"water", 0, true, 12, 5, 0, 255, {MapPaint::kSet, 146}},
      {"lava", 0, true, 13, 5, 0, 255, {MapPaint::kSet, 85}},
      {"neutral ground", 0, true, 10, 5, 0, 255, {MapPaint::kSet, 4}},
      {"heroes' ground", 0, true, 10, 4, 0, 255, {MapPaint::kSet, 20}},
      {"owner 6 shows the parchment", 0, true, 10, 6, 0, 255, {MapPaint::kLeave, 0}},
      {"owner 7 room shows the parchment", kCellRoom, true, 14, 7, 0, 255, {MapPaint::kLeave, 0}},
  };
  for (const Case& c : cases) {
    // Flags and data are replaced whole, so nothing is carried over from the row before. Bit 28 is
    // player 0's reveal bit.
    centre().flags = c.flags;
    centre().data = c.revealed ? 1u << 28 : 0;
    slab(c.kind, c.owner);
    game.game_turn = c.turn;
    gui.hovered_room_kind = c.hovered_room;
    const MapPaint got = parchment_slab_paint(kSlabX, kSlabY);
    EXPECT_EQ(got.op, c.expected.op) << c.what;
    EXPECT_EQ(got.colour, c.expected.colour) << c.what;
  }
}

TEST_F(ParchmentMap, DoorsShowLockedOpenAndHovered) {
  slab(11, 0);
  centre().flags = kCellDoor;
  reveal(3 * kSlabX + 1, 3 * kSlabY + 1);
  // A slab is 768 units and half of one 384: 10 · 768 + 384 = 8064 is the middle of cell 31, the
  // column whose door flag was set above.
  Thing* door = create_door(Coord3d{uint16_t(kSlabX * 768 + 384), uint16_t(kSlabY * 768 + 384), 0}, kDoorKind, 0, 0, 0);
  ASSERT_NE(door, nullptr);
  struct Case {
    uint8_t locked;
    uint32_t turn;
    uint8_t hovered;
    uint8_t colour;
  } cases[] = {{0, 0, 255, 60}, {1, 0, 255, 79}, {1, 1, kDoorKind, 31}, {1, 2, kDoorKind, 79}};
  for (const Case& c : cases) {
    set_door_locked(*door, c.locked);
    game.game_turn = c.turn;
    gui.hovered_door_model = c.hovered;
    EXPECT_EQ(parchment_slab_paint(kSlabX, kSlabY).colour, c.colour) << int(c.locked) << " " << c.turn;
  }
}

TEST_F(ParchmentMap, MapPaintsFourPixelsASlabAndBlendsWithThePicture) {
  slab(12, 5);
  reveal(3 * kSlabX + 1, 3 * kSlabY + 1);
  // A ground of 7 tells an untouched pixel from one painted 0.
  std::fill(screen.pixels.begin(), screen.pixels.end(), 7);
  draw_parchment_map();
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 4; ++dx)
      EXPECT_EQ(screen.pixels[size_t(kParchmentMapY + 4 * kSlabY + dy) * 640 + size_t(kParchmentMapX + 4 * kSlabX + dx)], 146);
  EXPECT_EQ(screen.pixels[size_t(kParchmentMapY + 4 * kSlabY + 4) * 640 + size_t(kParchmentMapX + 4 * kSlabX)], 7)
      << "an unrevealed slab below leaves the picture";

  // Only the flags change. The slab is still of the water kind, so this also shows that gold comes
  // before water.
  centre().flags = kCellGold;
  screen.clear();
  std::fill(screen.pixels.begin(), screen.pixels.end(), 7);
  draw_parchment_map();
  EXPECT_EQ(pixel_of_slab(screen), uint8_t(140 + 7));
}

TEST_F(ParchmentMap, CreaturesAreDotsUnlessHeldAndTunnellersShowTheirRoute) {
  const uint32_t cx = 60, cy = 61;
  for (uint32_t y = 50; y < 70; ++y)
    for (uint32_t x = 50; x < 70; ++x) reveal(x, y);
  Thing* c = create_creature(Coord3d{uint16_t(cx * 256 + 128), uint16_t(cy * 256 + 128), 0}, 8, 1);
  ASSERT_NE(c, nullptr);
  // The division drops the remainder: cell (60, 61) lands 80 pixels right of and 81 below the
  // map's corner.
  const size_t at = size_t((kParchmentMapY + (4 * cy) / 3)) * 640 + size_t(kParchmentMapX + (4 * cx) / 3);
  auto route_pixel = [&](uint32_t x, uint32_t y) {
    return screen.pixels[size_t(kParchmentMapY + (4 * y) / 3) * 640 + size_t(kParchmentMapX + (4 * x) / 3)];
  };
  game.game_turn = 0;
  draw_parchment_things(kParchmentMapX, kParchmentMapY);
  EXPECT_EQ(screen.pixels[at], 92) << "the owner's room colour";
  EXPECT_EQ(route_pixel(65, 66), 0) << "no route outside the tunnelling states";

  screen.clear();
  game.game_turn = 4;
  c->state = 14;
  c->pending_state = 77;
  Person* p = person_of(*c);
  ASSERT_NE(p, nullptr);
  // An entry packs x in the low byte and y in the high byte. Entry 1 is 0, so entry 2 must not be
  // drawn although it holds a cell.
  set_tunneller_history_cell(*p, 0, uint16_t(65 | (66 << 8)));
  set_tunneller_history_cell(*p, 1, 0);
  set_tunneller_history_cell(*p, 2, uint16_t(55 | (56 << 8)));
  draw_parchment_things(kParchmentMapX, kParchmentMapY);
  EXPECT_EQ(screen.pixels[at], 31) << "another player's creature flashes 31";
  EXPECT_EQ(route_pixel(65, 66), 31);
  EXPECT_EQ(route_pixel(55, 56), 0) << "a 0 ends the route";

  screen.clear();
  c->flags |= 0x10;  // in a hand
  draw_parchment_things(kParchmentMapX, kParchmentMapY);
  EXPECT_EQ(screen.pixels[at], 0);
}

TEST_F(ParchmentMap, MagnifierNeedsThePointerOverTheMap) {
  // The left limit falls between columns 144 and 145. The later false rows go past the right side,
  // the top and the bottom.
  struct Case {
    int32_t px, py;
    bool drawn;
  } cases[] = {{150, 56, true}, {145, 56, true}, {144, 56, false}, {400, 300, true},
               {600, 56, false}, {150, 10, false}, {400, 399, false}};
  for (const Case& c : cases) {
    int32_t x0, y0;
    EXPECT_EQ(magnifier_first_cell(c.px, c.py, &x0, &y0), c.drawn) << c.px << "," << c.py << " -> " << x0 << "," << y0;
  }
  draw_state.pointer_x = 100;
  draw_state.pointer_y = 100;
  draw_parchment_magnifier();
  for (uint8_t v : screen.pixels) ASSERT_EQ(v, 0) << "nothing drawn left of the map";
  draw_state.pointer_x = 300;
  draw_state.pointer_y = 150;
  draw_parchment_magnifier();
  // The glass stands 28 right of and 20 below the pointer, with its corner at (328, 170). The
  // first pixel lies on its left edge, the second five in from the corner both ways.
  EXPECT_EQ(screen.pixels[size_t(172) * 640 + 328], 0) << "the outline over the first cell's box";
  EXPECT_EQ(screen.pixels[size_t(175) * 640 + 333], 1) << "an unrevealed cell is a box of colour 1";
}

// A creature under the glass carries its level digit 10 units left of and 20 units above
// its place in the cell, inside the glass.
TEST_F(ParchmentMap, TheMagnifiedCreatureShowsItsStatusBesideIt) {
  BlockSet sprites{600};
  uint8_t* const saved[4] = {gui_table, gui_table_end, gui2_table, gui2_table_end};
  // Both tables get the same blocks, so the test does not depend on which of them the digit comes
  // from.
  gui_table = gui2_table = sprites.begin();
  gui_table_end = gui2_table_end = sprites.end();
  reveal(112, 70);
  // Another player's creature, then one of the local player's, whose level the 3D views
  // show only in a fight; the last 3D frame drawn was the isometric view's.
  for (int owner : {1, 0}) {
    screen.clear();
    sprite_view.view_mode = kViewIsometric;
    Thing* c = create_creature(Coord3d{uint16_t(112 * 256 + 128), uint16_t(70 * 256 + 128), 0}, 3, owner);
    ASSERT_NE(c, nullptr);
    draw_state.pointer_x = 300;
    draw_state.pointer_y = 150;
    draw_parchment_magnifier();
    // The glass stands at (328, 170); the cell is its seventh column and row, the creature
    // at its middle (380, 222), so the digit's foot lies at (370, 202).
    EXPECT_EQ(screen.pixels[size_t(199) * 640 + 369], 184) << owner;
    // Otherwise the first creature would still stand in the cell when the second is drawn.
    delete_thing(*c);
  }
  // The block set is local to this test, so the globals must let go of it before it is destroyed.
  gui_table = saved[0], gui_table_end = saved[1], gui2_table = saved[2], gui2_table_end = saved[3];
}

// At 320 × 200 the pointer's row is a pixel row, two screen units: the glass stands 20
// units below the pointer and shows the cells under it.
TEST_F(ParchmentMap, AtLowResolutionTheGlassFollowsThePointersRow) {
  SceneScreen small{320, 200};
  screen_metrics.scale = 2;
  draw_state.mode_index = MODE_320_200_8;
  draw_state.pointer_x = 150;  // units 300
  draw_state.pointer_y = 100;  // units 200
  draw_parchment_magnifier();
  // The glass at (328, 220) units, (164, 110) pixels; its first cell is unrevealed.
  EXPECT_EQ(small.pixels[size_t(113) * 320 + 166], 1);
  // Row 100 taken as units would put the glass at 120 units, which is pixel row 60, and its cells
  // would then reach over row 70.
  EXPECT_EQ(small.pixels[size_t(70) * 320 + 166], 0) << "nothing where the pixel row would put it";
  // TearDown sets the scale back but not the mode.
  draw_state.mode_index = MODE_640_400_8;
}

}  // namespace
