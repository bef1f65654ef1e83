// Each creature kind's portrait in the side panel: a sprite of its own in the kit's
// panel set, not one of the panel's pieces.
#include <gtest/gtest.h>

#include <set>

#include "creatures/creature_kinds.h"
#include "tools/datakit/gui_art.h"

namespace {

// The creature tab's row buttons and the battle bars draw a kind's panel portrait: every
// kind has one, none shares it, none is a sprite the panel's own pieces use, and the
// kit draws each as an icon of the row button's size that differs from every other kind's.
// The hand and the parchment map draw the same picture as the kind's icon.
TEST(CreaturePortraits, EachKindHasItsOwnPortraitInThePanelSet) {
  const std::vector<datakit::Bitmap> set = datakit::legible_panel_set(true);
  std::set<int> sprites;
  std::set<std::vector<int16_t>> pictures;
  for (int kind = 1; kind < kCreatureKinds; ++kind) {
    const int sprite = creature_possession_row(kind).panel[0];
    EXPECT_TRUE(sprites.insert(sprite).second) << kind;
    EXPECT_EQ(creature_kind_icon(kind), sprite) << kind;
    ASSERT_TRUE(sprite > 0 && sprite < int(set.size())) << kind;
    EXPECT_GE(sprite, kCreaturePortraits) << kind << ": the panel's pieces sit below";
    EXPECT_EQ(set[size_t(sprite)].width, 22) << kind;
    EXPECT_EQ(set[size_t(sprite)].height, 22) << kind;
    EXPECT_TRUE(pictures.insert(set[size_t(sprite)].pixels).second) << kind;
  }
}

}  // namespace

namespace {

// By a creature's icon in the hand and the battle bars stands its experience level, GUI
// sprites 184 to 193: ten badges of their own, none the stone square of an unset sprite.
TEST(CreaturePortraits, EachExperienceLevelHasABadge) {
  const std::vector<datakit::Bitmap> set = datakit::legible_gui_set(true);
  std::set<std::vector<int16_t>> badges;
  for (int level = 0; level < 10; ++level) {
    const datakit::Bitmap& b = set[size_t(184 + level)];
    EXPECT_LT(b.width, 32) << level;
    EXPECT_TRUE(badges.insert(b.pixels).second) << level;
  }
}

}  // namespace
