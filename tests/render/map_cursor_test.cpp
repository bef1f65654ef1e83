#include "render/map_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/GameStructure.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/display_list.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

class MapCursor : public ::testing::Test {
 protected:
  std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 32, 0);
  void SetUp() override {
    std::memset(&game, 0, sizeof game);
    local_player_number = 0;
    settings = Settings{};
    highlight_box = HighlightBox{};
    graphics_window = GraphicsWindow{};
    graphics_window.screen_buffer = pixels.data();
    graphics_window.pitch = graphics_window.screen_width = 64;
    graphics_window.physical_height = graphics_window.screen_height = 32;
    KySetGraphicsWindow(0, 0, 64, 32);
  }
  void TearDown() override { graphics_window = GraphicsWindow{}; }
  // Slab (10, 10): its kind and owner, revealed to player 0 or not.
  void slab(uint8_t kind, uint8_t owner, bool revealed) {
    SlabMap& s = slab_at(10, 10);
    s.slab = kind;
    slab_set_owner(s, owner);
    for (int j = 0; j < 9; ++j) {
      MapElement& m = map_element_at(uint32_t(30 + j % 3), uint32_t(30 + j / 3));
      m.data = revealed ? (m.data | (0x3u << 28)) : (m.data & ~(0xFu << 28));
    }
  }
  uint8_t at(int x, int y) const { return pixels[size_t(y) * 64 + size_t(x)]; }
};

TEST_F(MapCursor, ToolTestsDecideLevelPossibleAndBox) {
  struct Case {
    const char* tool;
    uint8_t kind, owner;
    bool revealed, low_walls;
    int level;
    bool possible;
  };
  const Case cases[] = {
      {"dig", 2, 5, false, false, 5, true},    // unrevealed: a wall box in the possible colours
      {"dig", 2, 5, false, true, 2, true},     // lowered walls: two cubes
      {"dig", 2, 5, true, false, 5, true},     // earth
      {"dig", 0, 5, true, false, 5, false},    // rock cannot be dug
      {"dig", 4, 1, true, false, 5, false},    // another Gaoler's wall
      {"dig", 4, 0, true, false, 5, true},     // one's own wall
      {"dig", 11, 0, true, false, 1, false},   // one's own floor
      {"room", 11, 0, true, false, 1, true},
      {"room", 11, 1, true, false, 1, false},  // another Gaoler's floor
      {"room", 10, 0, true, false, 1, false},  // unclaimed floor
      {"room", 12, 0, true, false, 0, false},  // lava without a bridge chosen
      {"room", 2, 0, true, true, 2, false},
      {"trap", 11, 0, true, false, 1, true},
      {"trap", 13, 0, true, false, 0, false},
      {"trap", 11, 0, false, false, 5, true},  // unrevealed: a wall box, yet one's own free floor
      {"room", 11, 0, false, false, 5, true},
      {"sell", 11, 0, true, false, 1, false},  // nothing on it to sell
      {"sell", 12, 0, true, false, 0, false},
      {"sell", 0, 0, false, false, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " kind " + std::to_string(c.kind) + " owner " + std::to_string(c.owner));
    slab(c.kind, c.owner, c.revealed);
    settings.display_option = c.low_walls ? 1 : 0;
    game.players[0].room_kind = 3;
    highlight_box = HighlightBox{};
    bool result = false;
    const std::string tool = c.tool;
    if (tool == "dig") cursor_test_dig(0, 31, 31, 1);
    if (tool == "room") result = cursor_test_build_room(0, 31, 31, 1);
    if (tool == "trap") result = cursor_test_place_trap(0, 31, 31);
    if (tool == "sell") cursor_test_sell(0, 31, 31, 1);
    if (tool == "room" || tool == "trap") {
      EXPECT_EQ(result, c.possible);
    }
    EXPECT_EQ(highlight_box.draw_request, 1);
    EXPECT_EQ(highlight_box.level, c.level);
    EXPECT_EQ(highlight_box.colour_set, c.possible ? 1 : 0);
    EXPECT_EQ(highlight_box.x0, 7680);
    EXPECT_EQ(highlight_box.y0, 7680);
    EXPECT_EQ(highlight_box.x1, 256 * 33);
    EXPECT_EQ(highlight_box.y1, 256 * 33);
  }
}

// A sized tool's box reaches 256 × (3 × slab + 2n + 1): one cell at size 0, one slab at 1;
// the trap and door tests, which have no size, take the slab.
TEST_F(MapCursor, TheBoxGrowsWithTheToolsSize) {
  slab(2, 5, true);
  for (const auto& [n, far] : {std::pair{0, 31}, std::pair{1, 33}, std::pair{2, 35}}) {
    cursor_test_dig(0, 31, 31, n);
    EXPECT_EQ(highlight_box.x1, 256 * far) << n;
    EXPECT_EQ(highlight_box.y1, 256 * far) << n;
  }
  slab(11, 0, true);
  cursor_test_place_door(0, 31, 31);
  EXPECT_EQ(highlight_box.x1, 256 * 33);
}

TEST_F(MapCursor, OnlyTheLocalPlayerAwayFromTheMiniMapFillsTheBoxButResultsStayTheSame) {
  slab(11, 1, true);
  game.players[1].room_kind = 3;
  EXPECT_TRUE(cursor_test_build_room(1, 31, 31, 1));
  EXPECT_EQ(highlight_box.draw_request, 0);
  slab(11, 0, true);
  game.players[0].room_kind = 3;
  game.turn_state.minimap_pointer_state = 2;
  EXPECT_TRUE(cursor_test_build_room(0, 31, 31, 1));
  EXPECT_EQ(highlight_box.draw_request, 0);
  game.turn_state.minimap_pointer_state = 0;
  EXPECT_TRUE(cursor_test_place_trap(0, 31, 31));
  EXPECT_EQ(highlight_box.draw_request, 1);
  settings.display_option = 1;  // lowered walls change the box, never the answer
  EXPECT_TRUE(cursor_test_place_trap(0, 31, 31));
}

TEST_F(MapCursor, TheBoxIsSegmentedByCellAndLowWallsShortenItsVerticals) {
  engine_view = EngineView{};
  engine_view.matrix = OrientationFrame{{{0x4000, 0, 0, 0}, {0, 0x4000, 0, 0}, {0, 0, 0x4000, 0}}};
  engine_view.zoom = 0x4000;
  engine_view.clip_width = 64;
  engine_view.clip_height = 32;
  highlight_box = {1, 1, 0, 0, 768, 768, 1};
  auto count_lines = [] {
    int n = 0;
    for (int bin = 0; bin < kDisplayBins; ++bin)
      for (const EntryHeader* e = display_bin_first(bin); e; e = display_next(*e)) n += e->kind == kEntryLine;
    return n;
  };
  struct Case {
    bool low_walls;
    int lines;  // 8 edges of 3 cells, then 4 verticals of 256 units each
  };
  for (const Case c : {Case{false, 24 + 4 * 4}, Case{true, 24 + 4 * 1}}) {
    engine_view.low_walls = c.low_walls;
    display_pool_reset();
    draw_cursor_box(0, 0, 0);
    EXPECT_EQ(count_lines(), c.lines) << c.low_walls;
  }
}

TEST_F(MapCursor, MarchingColoursAdvanceAlongTheLineAndClipAtTheWindow) {
  struct Case {
    int32_t x1, x2;
    uint32_t turn;
    int first_x, last_x;
    int first_phase;  // colour index of the leftmost pixel drawn
  };
  const Case cases[] = {
      {2, 10, 0, 2, 10, 1},     // phase turn & 15, plus one before the first pixel
      {2, 10, 1, 2, 10, 2},     // a turn on, the pattern moves one step
      {10, 2, 0, 2, 10, 0},     // the other way: the phase runs from 15 - h
      {-5, 6, 3, 0, 6, 4},      // cut at the window's left edge: phase from the cut
      {60, 90, 0, 60, 63, 1},   // cut at the right edge
  };
  for (const Case& c : cases) {
    std::fill(pixels.begin(), pixels.end(), 0);
    game.game_turn = c.turn;
    draw_marching_ants_line(c.x1, 5, c.x2, 5, 1);
    for (int x = 0; x < 64; ++x) {
      const bool drawn = x >= c.first_x && x <= c.last_x;
      const uint8_t want = drawn ? kMarchingColours[1][(c.first_phase + x - c.first_x) & 15] : 0;
      ASSERT_EQ(at(x, 5), want) << c.x1 << ".." << c.x2 << " turn " << c.turn << " x " << x;
    }
  }
  std::fill(pixels.begin(), pixels.end(), 0);
  draw_marching_ants_line(-10, -3, -1, -8, 0);  // wholly outside
  draw_marching_ants_line(7, 7, 7, 7, 0);       // a single point
  draw_clipped_line(-9, 3, -1, 3, 0);
  for (uint8_t p : pixels) ASSERT_EQ(p, 0);
}

}  // namespace
