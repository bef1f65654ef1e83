#include <gtest/gtest.h>

#include "creatures/creature_states.h"
#include "core/records/person.h"
#include "kernel/SETUP.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "rooms/SPECIALS.h"
#include "rooms/special_menus.h"
#include "rooms_fixture.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"

namespace {

class SpecialsTest : public RoomsTest {
 protected:
  Thing* box(int model) {
    Thing* t = create_object(kMiddle, uint16_t(model), 0, -1);
    EXPECT_NE(t, nullptr);
    return t;
  }
  Thing* creature(int kind, int owner) {
    Thing* t = create_creature(kMiddle, kind, owner);
    EXPECT_NE(t, nullptr);
    return t;
  }
  static int count_of_kind(int owner, int kind) {
    int n = 0;
    const ThingList* list = thing_list_get(kListCreatures);
    for (int32_t i = list->head; i != 0;) {
      const Thing* t = thing_get(uint32_t(i));
      n += t->owner == owner && t->model == kind;
      i = t->class_next;
    }
    return n;
  }
  // The remainder the next seed step gives for n.
  static uint32_t next_remainder(uint32_t n) {
    const uint32_t seed = game.game_seed;
    const uint32_t r = game_random(n);
    game.game_seed = seed;
    return r;
  }
};

TEST_F(SpecialsTest, StealingTakesTheHeroTheRemainderNamesSkippingKindsSixAndSeven) {
  // Heroes' list, newest first: 10, 6, 11, 7.
  Thing* h4 = creature(7, 4);
  Thing* h3 = creature(11, 4);
  creature(6, 4);
  Thing* h1 = creature(10, 4);
  ASSERT_EQ(game.dungeons[4].creature_count, 4);
  for (uint32_t seed = 1; seed < 200; ++seed) {
    game.game_seed = seed;
    const uint32_t n = next_remainder(4);
    if (n > 1) continue;
    const Thing* expected = n == 0 ? h3 : h1;  // 0: the last eligible, 1: the first
    ASSERT_TRUE(special_steal_hero(0, kMiddle));
    EXPECT_EQ(expected->owner, 0) << "remainder " << n;
    (void)h4;
    return;
  }
  FAIL() << "no seed gave a remainder of 0 or 1";
}

TEST_F(SpecialsTest, AHeroSideOfKindsSixAndSevenOnlyYieldsANewCreature) {
  creature(6, 4);
  creature(7, 4);
  game.game_seed = 5;
  ASSERT_TRUE(special_steal_hero(0, kMiddle));
  EXPECT_EQ(count_of_kind(0, 3) + count_of_kind(0, 12), 1);
  EXPECT_EQ(count_of_kind(4, 6) + count_of_kind(4, 7), 2);
}

TEST_F(SpecialsTest, ResurrectChoicesAreCheckedAgainstTheSender) {
  Thing* resurrect = box(kResurrectBox);
  Thing* other_box = box(90);
  Dungeon& d = game.dungeons[0];
  d.dead_creatures[0] = uint16_t(5 | 3 << 8);
  d.dead_count = 1;
  struct Case {
    int sender;
    uint16_t box, packed;
    bool allowed;
  } cases[] = {
      {0, resurrect->index, uint16_t(0 | 5 << 4 | 3 << 12), true},
      {1, resurrect->index, uint16_t(0 | 5 << 4 | 3 << 12), false},   // another player's choice
      {0, resurrect->index, uint16_t(0 | 6 << 4 | 3 << 12), false},   // not in the dead list
      {0, resurrect->index, uint16_t(0 | 5 << 4 | 10 << 12), false},  // level out of range
      {0, resurrect->index, uint16_t(0 | 0 << 4 | 0 << 12), false},   // kind 0
      {0, other_box->index, uint16_t(0 | 5 << 4 | 3 << 12), false},   // not a resurrect box
      {0, 2000, uint16_t(0 | 5 << 4 | 3 << 12), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resurrect_choice_allowed(c.sender, c.box, c.packed), c.allowed) << c.sender << " " << c.packed;
  special_resurrect(resurrect->index, 0, 5, 3);
  EXPECT_EQ(count_of_kind(0, 5), 1);
  EXPECT_FALSE(resurrect->flags & kThingInUse);
}

TEST_F(SpecialsTest, ATransferTakesTheCreatureOutOfTheHandAndRemembersIt) {
  Thing* transfer = box(kTransferBox);
  Thing* held = creature(9, 0);
  Thing* kept = creature(8, 0);
  Dungeon& d = game.dungeons[0];
  d.hand_things[0] = kept->index;
  d.hand_things[1] = held->index;
  d.hand_count = 2;
  EXPECT_FALSE(transfer_choice_allowed(0, transfer->index, creature(9, 1)->index));
  ASSERT_TRUE(transfer_choice_allowed(0, transfer->index, held->index));
  special_transfer(transfer->index, held->index, 0);
  EXPECT_EQ(d.hand_count, 1);
  EXPECT_EQ(+d.hand_things[0], kept->index);
  EXPECT_EQ(+d.hand_things[1], 0);
  EXPECT_EQ(game.gui_values.transfer_kind, 9);
  EXPECT_FALSE(transfer->flags & kThingInUse);
}

TEST_F(SpecialsTest, BoxesActOnlyWhenInUseAndTheBonusBoxReportsWithoutABonusLevel) {
  Thing& rock = raw_thing(kThingObject);
  rock.flags |= kThingInUse;
  rock.model = 5;
  EXPECT_EQ(special_box_use(rock, 0), 0);
  EXPECT_FALSE(special_box_use_allowed(rock.index));
  ErrorCapture errors;
  game.level_campaign.current_level = 3;
  game.header.flags12 = kStartWithoutFrontEnd;
  Thing* bonus = box(93);
  ASSERT_TRUE(special_box_use_allowed(bonus->index));
  EXPECT_EQ(special_box_use(*bonus, 0), 1);
  EXPECT_TRUE(errors.saw("No Bonus level assigned to this level"));
  EXPECT_EQ(game.header.flags12 & kStartWithoutFrontEnd, 0);
  // The box's freed slot may already hold the effect that marks where it was used.
  EXPECT_FALSE((bonus->flags & kThingInUse) && bonus->thing_class == kThingObject);
  game.level_campaign.current_level = 9;
  special_box_use(*box(93), 0);
  EXPECT_EQ(game.gui_values.bonus_flags[1], 1);
  EXPECT_TRUE(is_bonus_level(105));
  EXPECT_FALSE(is_bonus_level(99));
}

TEST_F(SpecialsTest, AnEmptyResurrectListLeavesTheBoxAndRevealMarksEveryCell) {
  Thing* resurrect = box(kResurrectBox);
  special_box_use(*resurrect, 0);
  EXPECT_TRUE(resurrect->flags & kThingInUse);
  special_box_use(*box(86), 1);
  EXPECT_EQ((map_revealed_bits(map_element_at(0, 0)) >> 1) & 1, 1u);
  EXPECT_EQ((map_revealed_bits(map_element_at(255, 255)) >> 1) & 1, 1u);
  EXPECT_EQ(map_revealed_bits(map_element_at(7, 9)) & 1, 0u);
}

TEST_F(SpecialsTest, AFullDeadListShowsTheOldestEntryFirst) {
  Dungeon& d = game.dungeons[0];
  for (int n = 0; n < 64; ++n) d.dead_creatures[n] = uint16_t(1 + n % 31);
  d.dead_count = 64;
  d.dead_first = 10;
  int kind = 0, level = 0;
  ASSERT_TRUE(resurrect_list_entry(0, 0, &kind, &level));
  EXPECT_EQ(kind, 1 + 10 % 31);
  ASSERT_TRUE(resurrect_list_entry(0, 63, &kind, &level));
  EXPECT_EQ(kind, 1 + 9 % 31);
  EXPECT_FALSE(resurrect_list_entry(0, 64, &kind, &level));
  d.dead_count = 3;
  ASSERT_TRUE(resurrect_list_entry(0, 0, &kind, &level));
  EXPECT_EQ(kind, 1);
  EXPECT_FALSE(resurrect_list_entry(0, 3, &kind, &level));
}

TEST_F(SpecialsTest, AListRowNamesTheKindOnTheLeftAndItsLevelFromOneOnTheRight) {
  const char* saved[2] = {text_strings[406], text_strings[925]};
  text_strings[406] = "Level";
  text_strings[925] = "Vampire";
  game.creature_stats[25].name_text = 925;
  char left[32], right[32];
  creature_list_row_texts(25, 2, left, right, sizeof left);
  EXPECT_STREQ(left, " Vampire");
  EXPECT_STREQ(right, "Level 3 ");
  game.creature_stats[0].name_text = 2000;  // a kind out of range reads row 0; a text out of range is empty
  creature_list_row_texts(99, 0, left, right, sizeof left);
  EXPECT_STREQ(left, " ");
  EXPECT_STREQ(right, "Level 1 ");
  text_strings[406] = saved[0];
  text_strings[925] = saved[1];
}

}  // namespace
