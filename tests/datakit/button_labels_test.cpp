// The kit's button labels: every word whole where some face fits it, the large face
// first, a word split only where no line holds it.
#include <gtest/gtest.h>

#include "gui/button_draw.h"
#include "gui/menu_catalogue.h"
#include "gui/menu_records.h"
#include "tools/datakit/gui_art.h"

namespace {

struct Case {
  const char* text;
  int width, height;
  std::vector<std::string> lines;
  bool small;
};

// A room button's face is 26 x 28 units, an ability's icon 26 x 22.
TEST(ButtonLabels, EachWordShowsWholeInTheFirstWayThatFits) {
  const Case cases[] = {
      {"Lair", 26, 28, {"Lair"}, false},
      {"Treasury", 26, 28, {"Trea", "sury"}, false},   // two large lines before a small one
      {"Library", 26, 28, {"Libr", "ary"}, false},     // the longer part first
      {"Bridge", 26, 28, {"Bridge"}, true},            // one small line before a split
      {"Guard post", 26, 28, {"Guard", "post"}, true},  // two words, each on its line
      {"Graveyard", 26, 28, {"Grave", "yard"}, true},  // three large lines are too many
      {"Attack", 26, 22, {"Attack"}, true},
      {"Missile", 26, 22, {"Miss", "ile"}, false},
      {"Poison cloud", 26, 22, {"Poison", "cloud"}, true},
      {"Invisibility", 26, 22, {"Invisi", "bility"}, true},
      {"", 26, 22, {}, false},
  };
  for (const Case& c : cases) {
    const datakit::LabelLines label = datakit::label_lines(c.text, c.width, c.height);
    EXPECT_EQ(label.lines, c.lines) << c.text;
    EXPECT_EQ(label.small, c.small) << c.text;
  }
}

// Where no way shows the words whole, each is cut to the large face's line, and no more
// lines are kept than the face holds.
TEST(ButtonLabels, WordsTooLongForEveryFaceAreCut) {
  EXPECT_EQ(datakit::label_lines("Homing missile", 26, 22).lines, (std::vector<std::string>{"Homi", "miss"}));
  EXPECT_EQ(datakit::label_lines("Guard post", 26, 12).lines, (std::vector<std::string>{"Guar"}));
}

}  // namespace

namespace {

// In the low mode a tab's label has 13 x 16 units, a tool's 13 x 15, an ability's 12 x 10
// and a creature value's name 28 x 5.
TEST(ButtonLabels, LowModeLabelsFitTheirButtonsInTheSmallFace) {
  const Case cases[] = {
      {"Info", 13, 16, {"In", "fo"}, true},
      {"Bridge", 13, 15, {"Bri", "dge"}, true},
      {"Treasury", 13, 15, {"Tre", "asu"}, true},    // a word's first letters over the lines
      {"Guard post", 13, 15, {"Gua", "pos"}, true},  // each word's first letters on its line
      {"Attack", 12, 10, {"Att"}, true},
      {"Kills", 28, 5, {"Kills"}, true},
      {"Menu", 33, 7, {"Menu"}, false},  // the large face where it fits
      {"", 13, 15, {}, false},
  };
  for (const Case& c : cases) {
    const datakit::LabelLines label = datakit::low_label_lines(c.text, c.width, c.height);
    EXPECT_EQ(label.lines, c.lines) << c.text;
    EXPECT_EQ(label.small, c.small) << c.text;
  }
}

// Halving the high mode's lettering keeps one unit in four of it and leaves specks: in
// the low mode's panel set no unit of a tab's or a tool's picture stands alone in its colour.
TEST(ButtonLabels, LowModeButtonsKeepTheirLettersWhole) {
  const std::vector<datakit::Bitmap> set = datakit::legible_panel_set(false);
  int buttons = 0;
  for (int type = 0; type < 64; ++type) {
    const MenuDefinition* menu = ingame_menu(type);
    for (const ButtonInit* b = menu ? menu->buttons : nullptr; b && b->kind != kButtonListEnd; ++b) {
      const bool tab = b->draw == gui_area_toggle_button;
      const bool tool = b->draw == gui_area_room_button || b->draw == gui_area_spell_button || b->draw == gui_area_trap_button;
      if (b->sprite <= 0 || !(tab || (tool && b->content))) continue;  // a tool of no kind shows stone
      ++buttons;
      for (int n : {int(b->sprite), b->sprite + 1}) {
        const datakit::Bitmap& p = set[size_t(n)];
        for (int y = 0; y < p.height; ++y)
          for (int x = 0; x < p.width; ++x) {
            bool kin = p.at(x, y) < 0;
            for (int dy = -1; dy <= 1; ++dy)
              for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                kin |= (dx || dy) && nx >= 0 && ny >= 0 && nx < p.width && ny < p.height && p.at(nx, ny) == p.at(x, y);
              }
            EXPECT_TRUE(kin) << "sprite " << n << " at " << x << ", " << y;
          }
      }
    }
  }
  EXPECT_GT(buttons, 40);
}

}  // namespace

namespace {

// The low mode's five raised tabs side by side, their bone-coloured letters (palette
// colour 190) as '#': what a player reads at 320 x 200.
TEST(ButtonLabels, LowModeTabsSpellTheirNames) {
  const char* const kTabs[] = {
      "......................................................................",
      "......................................................................",
      "......................................................................",
      "....###.##........##...#.........##..#........###.##.........##.##....",
      ".....#..#.#.......#.#.#.#.......#...#.#........#..#.#.......#...#.#...",
      ".....#..#.#.......##..#.#.......#...###........#..##........#...##....",
      ".....#..#.#.......#.#.#.#.......#...#.#........#..#.#.......#...#.#...",
      "....###.#.#.......#.#..#.........##.#.#........#..#.#........##.#.#...",
      "......................................................................",
      "....###..#.........#..#.#........##.###........#..##........###.#.#...",
      "....#...#.#.......#.#.###.......#....#........#.#.#.#.......#...#.#...",
      "....##..#.#.......#.#.#.#........#...#........###.##........##..###...",
      "....#...#.#.......#.#.#.#.........#..#........#.#.#.........#...###...",
      "....#....#.........#..#.#.......##...#........#.#.#.........###.#.#...",
      "......................................................................",
      "......................................................................",
      "......................................................................",
  };
  const std::vector<datakit::Bitmap> set = datakit::legible_panel_set(false);
  for (int y = 0; y < 17; ++y) {
    std::string row;
    for (int tab = 0; tab < 5; ++tab) {
      const datakit::Bitmap& b = set[size_t(8 + 2 * tab)];
      ASSERT_EQ(b.width, 14);
      ASSERT_EQ(b.height, 17);
      for (int x = 0; x < b.width; ++x) row += b.at(x, y) == 190 ? '#' : '.';
    }
    EXPECT_EQ(row, kTabs[y]) << "row " << y;
  }
}

}  // namespace
