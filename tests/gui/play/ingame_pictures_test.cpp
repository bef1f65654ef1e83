// What the creature panel's value page and the battle bar draw on the GUI kit level,
// read back from the pixels.
#include <gtest/gtest.h>

#include <vector>

#include "core/STRUCTS.h"
#include "core/records/person.h"
#include "creatures/battle.h"
#include "gui/event_bars.h"
#include "gui/ingame_gui.h"
#include "gui/mouse_clicks.h"
#include "gui/side_panel.h"
#include "render/status_overlays.h"
#include "creatures/fight_record.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/play/ingame_fixture.h"

namespace {

class InGamePictures : public InGameMenus {
 protected:
  // The open menu of `type` drawn alone: its frame, then its buttons.
  static std::vector<uint8_t> draw_menu(Screen& screen, int type) {
    screen.clear();
    ActiveMenu& menu = gui.menus[menu_slot_of_type(type)];
    if (menu.frame_draw) menu.frame_draw(menu);
    for (Button* b : rows_of(type))
      if (b->draw) b->draw(*b);
    return screen.pixels;
  }
  static bool differs_inside(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int x0,
                             int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (a[size_t(y * width + x)] != b[size_t(y * width + x)]) return true;
    return false;
  }
};

// The value page: each box shows its background with or without a creature, and its
// value and the page's header picture only for the creature being queried.
TEST_F(InGamePictures, TheValuePageShowsTheQueriedCreature) {
  Screen screen(640, 400);
  reset_gui_state();
  open_menu_by_index(32);
  ASSERT_GE(menu_slot_of_type(32), 0);
  gui.menus[menu_slot_of_type(32)].state = kMenuOn;
  me().controlled_thing = 0;
  const std::vector<uint8_t> none = draw_menu(screen, 32);
  const std::vector<Button*> boxes = rows_of(32);
  ASSERT_GE(boxes.size(), 10u);
  const int u = std::max(1, gui_units_per_pixel());
  for (int v = 0; v < 10; ++v) {
    const Button& b = *boxes[size_t(v)];
    EXPECT_TRUE(differs_inside(none, std::vector<uint8_t>(none.size(), 0), 640, b.x / u, b.y / u,
                               (b.x + b.width) / u, (b.y + b.height) / u))
        << "box " << v << " has no background";
  }
  Thing& c = *creatures_of(0).at(0);
  me().controlled_thing = c.index;
  const std::vector<uint8_t> queried = draw_menu(screen, 32);
  for (int v = 0; v < 10; ++v) {
    const Button& b = *boxes[size_t(v)];
    EXPECT_TRUE(differs_inside(none, queried, 640, b.x / u, b.y / u, (b.x + b.width) / u, (b.y + b.height) / u))
        << "box " << v << " shows no value";
  }
  const ActiveMenu& menu = gui.menus[menu_slot_of_type(32)];
  EXPECT_TRUE(differs_inside(none, queried, 640, menu.x / u, (menu.y + 196) / u, (menu.x + 136) / u,
                             (menu.y + 224) / u))
      << "no header picture";
}

// A battle row's cells show one portrait per creature: friends from the right edge of
// the left cell, enemies from the left edge of the right one; an empty side stays bare.
TEST_F(InGamePictures, BattleCellsShowOnePortraitPerCreature) {
  Screen screen(640, 400);
  const std::vector<Thing*> mine = creatures_of(0), heroes = creatures_of(4);
  ASSERT_GE(mine.size(), 2u);
  ASSERT_FALSE(heroes.empty());
  for (Thing* t : mine) person_of(*t)->combat_flags = 1;
  for (Thing* t : heroes) person_of(*t)->combat_flags = 1;
  reset_gui_state();
  open_menu_by_index(34);
  gui.menus[menu_slot_of_type(34)].state = kMenuOn;
  Button* friends = nullptr;
  Button* enemies = nullptr;
  for (Button* b : rows_of(34))
    if (b->draw == gui_area_creature_cell && b->index == 0) friends = b;
    else if (b->draw == gui_area_creature_cell && b->index == 1) enemies = b;
  ASSERT_TRUE(friends && enemies);
  const int u = std::max(1, gui_units_per_pixel());
  auto draw_row = [&](int friend_count) {
    ingame.battle_rows[0] = BattleRow{};
    for (int i = 0; i < friend_count; ++i) ingame.battle_rows[0].friends[i] = mine[size_t(i)]->index;
    ingame.battle_rows[0].friend_count = friend_count;
    screen.clear();
    friends->draw(*friends);
    enemies->draw(*enemies);
    return screen.pixels;
  };
  const std::vector<uint8_t> empty = draw_row(0), one = draw_row(1), two = draw_row(2);
  const int w7 = friends->width / 7;
  const int right = (friends->x + friends->width) / u, top = friends->y / u, bottom = (friends->y + friends->height) / u;
  const int first = (friends->x + friends->width - w7) / u, second = (friends->x + friends->width - 2 * w7) / u;
  EXPECT_TRUE(differs_inside(empty, one, 640, first, top, right, bottom)) << "no portrait at the right edge";
  EXPECT_FALSE(differs_inside(empty, one, 640, friends->x / u, top, second, bottom));
  EXPECT_TRUE(differs_inside(one, two, 640, second, top, first, bottom)) << "no second portrait";
  EXPECT_FALSE(differs_inside(empty, two, 640, enemies->x / u, enemies->y / u,
                              (enemies->x + enemies->width) / u, (enemies->y + enemies->height) / u));
}

// A portrait flashes in its owner's colour on odd turns while a hit's countdown runs;
// its health bar is in the owner's room colour; the creature under the pointer is
// outlined on the turns with bit 1 set, in the blink colour of the turn.
TEST_F(InGamePictures, BattlePortraitFlashesWhenHitAndOutlinesTheHoveredOne) {
  Screen screen(640, 400);
  Thing& c = *creatures_of(0).at(0);
  reset_gui_state();
  open_menu_by_index(34);
  gui.menus[menu_slot_of_type(34)].state = kMenuOn;
  Button* friends = nullptr;
  for (Button* b : rows_of(34))
    if (b->draw == gui_area_creature_cell && b->index == 0) friends = b;
  ASSERT_TRUE(friends);
  ingame.battle_rows[0] = BattleRow{};
  ingame.battle_rows[0].friends[0] = c.index;
  ingame.battle_rows[0].friend_count = 1;
  const int u = std::max(1, gui_units_per_pixel());
  const int w7 = friends->width / 7;
  const int x0 = (friends->x + friends->width - w7) / u, x1 = (friends->x + friends->width) / u;
  const int y0 = friends->y / u, y1 = (friends->y + friends->height) / u;
  auto draw = [&](uint32_t turn, int16_t hit, uint16_t hovered) {
    game.game_turn = turn;
    c.class_data[4] = uint8_t(hit & 0xFF);
    c.class_data[5] = uint8_t(uint16_t(hit) >> 8);
    gui.panel_hovered_thing = hovered;
    screen.clear();
    friends->draw(*friends);
    return screen.pixels;
  };
  auto owner_pixels = [&](const std::vector<uint8_t>& p) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += p[size_t(y * 640 + x)] == kOwnerColours[0];
    return n;
  };
  const std::vector<uint8_t> still = draw(101, 0, 0);
  EXPECT_EQ(draw(100, 0, 0), still) << "an unhurt portrait is drawn on every turn";
  EXPECT_EQ(draw(100, 20, 0), still) << "a hurt one shows itself on even turns";
  EXPECT_GT(owner_pixels(draw(101, 20, 0)), owner_pixels(still) + 20) << "and its owner's colour on odd ones";
  // The health bar, full, in the first player's room colour.
  c.health = int16_t(creature_max_health(c));
  const std::vector<uint8_t> healthy = draw(100, 0, 0);
  int bar = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) bar += healthy[size_t(y * 640 + x)] == 132;
  EXPECT_GE(bar, 12 / u) << "no health bar in the owner's second colour";
  // Outlined on turns 2 and 3 of every four, in the blink table's colour (31 on turn 2).
  EXPECT_EQ(draw(102, 0, c.index)[size_t(y0 * 640 + x0)], 31);
  EXPECT_EQ(draw(101, 0, c.index), draw(101, 0, 0));
  EXPECT_EQ(draw(104, 0, c.index), draw(104, 0, 0));
}

}  // namespace
