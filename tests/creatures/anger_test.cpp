/*
 * Sets a creature's anger by reason and checks what follows: the annoyed and very annoyed flags,
 * the dungeon's count of annoyed creatures, and the reason reported. Both tests first give kind 1
 * an annoy level, the threshold the values are weighed against.
 */
#include "creature_fixture.h"
#include "creatures/Anger.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_workers.h"
#include "support/error_capture.h"

class Anger : public CreatureTest {};

TEST_F(Anger, FlagsAndTheAnnoyedCountFollowTheValues) {
  game.creature_stats[1].annoy_level = 100;
  Thing& c = make(1, 0);
  set_creature_anger(c, 150, 2);
  EXPECT_EQ(creature_is_annoyed(c), 1);
  EXPECT_EQ(creature_is_very_annoyed(c), 0);
  EXPECT_EQ(+game.dungeons[0].script_counters[0], 1);
  EXPECT_EQ(get_creature_anger_reason(c), 2);
  set_creature_anger(c, 99999, 3);
  EXPECT_EQ(+person(c).anger[3], 65534);
  EXPECT_EQ(creature_is_very_annoyed(c), 1);
  EXPECT_EQ(get_creature_anger_reason(c), 3);
  set_creature_anger_all(c, 0);
  EXPECT_EQ(creature_is_annoyed(c), 0);
  EXPECT_EQ(+game.dungeons[0].script_counters[0], 0);

  ErrorCapture errors;
  set_creature_anger(c, 100, 1);
  // The count is zeroed while the creature is still annoyed, so calming it finds nobody to take
  // off and reports that.
  game.dungeons[0].script_counters[0] = 0;
  set_creature_anger(c, 0, 1);
  EXPECT_TRUE(errors.saw("REMOVING ANNOYED CREATURE - NON TO Remove"));
}

TEST_F(Anger, RaisesAddAnEighthToTheGeneralReasonUnlessFighting) {
  game.creature_stats[1].annoy_level = 1000;
  Thing& c = make(1, 0);
  add_creature_anger(c, 80, 1);
  EXPECT_EQ(+person(c).anger[1], 80);
  EXPECT_EQ(+person(c).anger[4], 10);
  // A cut in the general reason passes an eighth on to reason 1: 10 - 16 stops at 0, while reason
  // 1 loses 16 / 8 = 2, from 80 to 78.
  add_creature_anger(c, -16, 4);
  EXPECT_EQ(+person(c).anger[4], 0);
  EXPECT_EQ(+person(c).anger[1], 78);
  const int32_t increases = dungeon_statistic(0, 4779);
  add_creature_anger_counted(c, 6, 3);  // the one reason alone, counted
  EXPECT_EQ(+person(c).anger[3], 6);
  EXPECT_EQ(+person(c).anger[4], 0);
  EXPECT_EQ(dungeon_statistic(0, 4779), increases + 1);
  person(c).combat_flags = 1;
  add_creature_anger(c, 80, 1);
  add_creature_anger_counted(c, 6, 3);
  EXPECT_EQ(+person(c).anger[1], 78);
  EXPECT_EQ(+person(c).anger[3], 6);
  EXPECT_EQ(dungeon_statistic(0, 4779), increases + 1);
  int reason = 0, strength = 0;
  EXPECT_EQ(get_creature_anger_reason_strength(c, reason, strength), 1);
  EXPECT_EQ(reason, 1);
  // Strength is in 256ths of twice the annoy level of 1000: 19968 / 2000 gives 9.
  EXPECT_EQ(strength, 78 * 256 / 2000);
  EXPECT_EQ(set_creature_anger_if_not_annoyed(c, 4), 1);
  EXPECT_EQ(creature_is_annoyed(c), 1);
  EXPECT_EQ(set_creature_anger_if_not_annoyed(c, 4), 0);
  game.creature_stats[1].annoy_level = 0;
  add_creature_anger(c, 500, 2);
  EXPECT_EQ(+person(c).anger[2], 0);
}
