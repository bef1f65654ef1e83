/*
 * Checks what is drawn over the minimap by reading pixels of the fixture's small picture. The
 * tests place things or turn the camera, call an overlay function and compare colours or places
 * counted from the disc's centre. Thing overlays use scale 256, where one cell is one pixel, and
 * tests that draw in a loop clear the picture first so that old pixels aren't counted.
 */
#include "render/minimap_overlays.h"

#include <gtest/gtest.h>

#include "gui/NEWGUI.h"
#include "gui/mouse_clicks.h"
#include "gui/extra_levels.h"
#include "gui/ingame_gui.h"
#include "gui/minimap.h"
#include "gui/text_output.h"
#include "render/picture_fixture.h"
#include "core/records/dungeon_record.h"

namespace {

class MinimapOverlays : public PictureTest {
 protected:
  // Pixel offset of the disc's centre on both axes: half of its 116 units in pixels. It holds only
  // while the disc's corner is at (0, 0).
  int32_t h = 0;
  void SetUp() override {
    PictureTest::SetUp();
    Player& p = game.players[0];
    p.current_camera = 0;
    p.cameras[0].x = 128 * 256;
    p.cameras[0].y = 128 * 256;
    p.cameras[0].view_mode = kViewIsometric;
    panmap_draw(0, 0, 0);  // the disc's corner at the screen's corner
    h = (116 / gui_units_per_pixel()) / 2;
  }
  Thing& at_cell(int index, uint8_t cls, int dx, int dy) {
    Thing& t = thing(index, cls, 2);
    // The added 128 puts the thing in the middle of its cell. The camera stands on a cell corner,
    // so dx = 10 is 10.5 cells away and lands at pixel h + 10.
    t.pos = {uint16_t((128 + dx) * 256 + 128), uint16_t((128 + dy) * 256 + 128), 0};
    return t;
  }
};

TEST_F(MinimapOverlays, PlacesTurnWithTheCameraAndStopAtTheSquare) {
  struct Case {
    int32_t yaw, cx, cy;
    int32_t px, py;  // from the centre, one pixel a cell at scale 256
    bool inside;
  };
  // A yaw of 512 is a quarter turn: the cell ten to the east moves from (10, 0) to (0, -10). The
  // last row is outside, yet its place is still written and checked.
  const Case cases[] = {{0, 138, 128, 10, 0, true},  {512, 138, 128, 0, -10, true}, {512, 128, 118, -10, 0, true},
                        {0, 128 + 60, 128, 60, 0, false}};
  for (const Case& c : cases) {
    game.players[0].cameras[0].yaw = c.yaw;
    int32_t px = 0, py = 0;
    EXPECT_EQ(minimap_place(c.cx, c.cy, 256, px, py), c.inside) << c.yaw << " " << c.cx << "," << c.cy;
    EXPECT_EQ(px - h, c.px) << c.yaw;
    EXPECT_EQ(py - h, c.py) << c.yaw;
  }
}

TEST_F(MinimapOverlays, OwnTrapsAreCrossesWithinTheSquareOnly) {
  at_cell(5, kThingTrap, 10, 0).owner = 0;
  at_cell(6, kThingTrap, 70, 0).owner = 0;   // beyond half the square
  at_cell(7, kThingTrap, -10, 0).owner = 1;  // another Gaoler's
  draw_minimap_things(256);
  // One cross is five pixels, so either of the other two traps would raise the count if it were
  // drawn.
  EXPECT_EQ(count(60), 5);
  EXPECT_EQ(at(h + 10, h), 60);
  EXPECT_EQ(at(h + 11, h), 60);
  EXPECT_EQ(at(h + 10, h - 1), 60);
}

// The side panel's hovered trap model (255 none) flashes its traps on odd turns.
TEST_F(MinimapOverlays, HoveredTrapModelFlashesOnOddTurns) {
  Thing& trap = at_cell(5, kThingTrap, 10, 0);
  trap.owner = 0;
  trap.model = 3;
  struct Case {
    uint32_t turn;
    uint8_t hovered;
    uint8_t colour;
  };
  for (const Case c : {Case{1, 3, 31}, Case{2, 3, 60}, Case{1, 4, 60}, Case{1, 255, 60}}) {
    std::fill(pixels.begin(), pixels.end(), 0);
    // The next line needs its leading :: because the fixture has a member called gui, which hides
    // the global one.
    game.game_turn = c.turn;
    ::gui.hovered_trap_model = c.hovered;
    draw_minimap_things(256);
    EXPECT_EQ(at(h + 10, h), c.colour) << c.turn << " " << int(c.hovered);
  }
  ::gui.hovered_trap_model = 255;
}

TEST_F(MinimapOverlays, CallToArmsCirclesNeedARadiusOfTwo) {
  Thing& banner = at_cell(5, kThingObject, 0, 0);
  banner.model = 24;
  banner.owner = 0;
  game.game_turn = 4;  // (player + turn) & 7 = 4: half the range
  struct Case {
    int32_t range;
    bool drawn;
  };
  for (const Case c : {Case{3, false}, Case{40, true}}) {
    std::fill(pixels.begin(), pixels.end(), 0);
    game.game_config.values[141] = c.range;
    draw_minimap_things(256);
    EXPECT_EQ(count(132) > 0, c.drawn) << c.range;
  }
  std::fill(pixels.begin(), pixels.end(), 0);
  // The range is still 40 here, so only the zero scale can keep the circle away.
  draw_minimap_things(0);  // no scale, no overlays
  EXPECT_EQ(count(132), 0);
}

TEST_F(MinimapOverlays, TheDottedLineLeadsToAHeartOnlyWhenThereIsOne) {
  draw_minimap_heart_arrow(256);
  EXPECT_EQ(count(15), 0);
  at_cell(9, kThingObject, 0, -20);
  game.dungeons[0].heart_thing = 9;
  draw_minimap_heart_arrow(256);
  EXPECT_GT(count(15), 2);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (at(x, y) == 15) {
        EXPECT_LE(y, h) << x << "," << y;  // all dots between centre and heart
      }
    }
  }
}

TEST_F(MinimapOverlays, TheNorthLetterTurnsWithTheCamera) {
  font_table = gui.begin();  // glyphs are the fixture's coloured blocks
  font_table_end = gui.end();
  text_strings[676] = "N";
  for (int t : {677, 678, 679}) text_strings[t] = "";
  struct Case {
    int32_t yaw;
    int side_x, side_y;  // where the letter lies from the disc's centre: -1, 0, +1
  };
  const Case cases[] = {{0, 0, -1}, {512, -1, 0}, {1024, 0, 1}, {1536, 1, 0}};
  const int32_t u = gui_units_per_pixel();
  for (const Case& c : cases) {
    std::fill(pixels.begin(), pixels.end(), 0);
    game.players[0].cameras[0].yaw = c.yaw;
    draw_minimap_compass(0, 0);
    // The mean place of all coloured pixels gives the letter's middle, whichever glyph block is
    // drawn for it.
    int64_t sx = 0, sy = 0, n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (at(x, y) != 0) sx += x, sy += y, ++n;
    ASSERT_GT(n, 0) << c.yaw;
    const int64_t dx = sx / n - 58 / u, dy = sy / n - 58 / u;
    auto side = [](int64_t d) { return d < -10 ? -1 : (d > 10 ? 1 : 0); };
    EXPECT_EQ(side(dx), c.side_x) << c.yaw << " dx " << dx;
    EXPECT_EQ(side(dy), c.side_y) << c.yaw << " dy " << dy;
  }
  // Both pointers lead into the fixture's block set, which dies with the test, and the fixture's
  // TearDown does not reset them.
  font_table = font_table_end = nullptr;
}

}  // namespace
