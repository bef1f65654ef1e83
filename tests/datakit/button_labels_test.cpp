// The kit's button labels: every word whole where some face fits it, the large face
// first, a word split only where no line holds it.
#include <gtest/gtest.h>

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
