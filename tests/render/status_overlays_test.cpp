#include "render/status_overlays.h"

#include <gtest/gtest.h>

#include "creatures/creature_kinds.h"
#include "core/records/creature_stats.h"
#include "core/records/person.h"
#include "core/STRUCTS.h"
#include "render/picture_fixture.h"
#include "world/MAPWHO.h"

namespace {

class StatusOverlays : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    const_cast<CreatureStats&>(creature_stats_of(3)).health = 100;
  }
  // A creature of kind 3 with its Person record 1.
  Thing& creature(int index, int8_t owner, int16_t health) {
    Thing& t = thing(index, kThingCreature, 2);
    t.model = 3;
    t.owner = owner;
    t.health = health;
    t.person = 1;
    game.persons[1].index = 1;
    return t;
  }
  Person& person() { return game.persons[1]; }
};

TEST_F(StatusOverlays, TheFlowerFollowsHealthInItsOwnersColour) {
  struct Case {
    int8_t owner;
    int16_t health;
    uint32_t turn;
    int sprite;
  };
  const Case cases[] = {
      {0, 100, 0, 81},  {2, 100, 0, 97},  {1, 1, 0, 96},   {1, 50, 0, 92},
      {3, -20, 0, 112}, {5, 100, 1, 89},  {5, 100, 2, 97}, {3, 200, 0, 105},  // above the maximum is full
  };
  for (const Case& c : cases) {
    game.game_turn = c.turn;
    EXPECT_EQ(creature_status_value(creature(5, c.owner, c.health)), c.sprite) << int(c.owner) << " " << c.health;
  }
  person().experience_level = 2;  // 100 + 100 × 2 × 35 / 100
  EXPECT_EQ(creature_maximum_health(creature(5, 0, 1)), 170);
  const_cast<CreatureStats&>(creature_stats_of(3)).health = 0;
  EXPECT_EQ(creature_status_value(creature(5, 0, 10)), 0);
}

TEST_F(StatusOverlays, TheIconShowsAfterFortyConsecutiveTurns) {
  Thing& t = creature(5, 0, 100);
  t.state = 20;  // a state whose icon (58) is always shown
  auto draw_on = [&](uint32_t turn) {
    game.game_turn = turn;
    std::fill(pixels.begin(), pixels.end(), 0);
    draw_creature_status(5, 80, 80, 8192);
    return count(58) > 0;
  };
  for (uint32_t turn = 100; turn < 140; ++turn) ASSERT_FALSE(draw_on(turn)) << turn;
  EXPECT_TRUE(draw_on(140));
  EXPECT_FALSE(draw_on(142));
  EXPECT_EQ(person().status_count, 0);
}

// The level digit stands on the flower's foot, both centred on the point, whatever
// the heights of the two sprites.
TEST_F(StatusOverlays, TheLevelDigitSharesTheFlowersBottom) {
  gui.table[184].height = 2;
  creature(5, 1, 100);
  draw_creature_status(5, 80, 80, 8192);
  int flower_top = -1, digit_bottom = -1;
  for (int y = kHeight - 1; y >= 0; --y)
    for (int x = 0; x < kWidth; ++x) {
      if (at(x, y) == 81 + 8) flower_top = y;
      if (at(x, y) == 184 && digit_bottom < 0) digit_bottom = y;
    }
  EXPECT_EQ(flower_top, 80 - 6);
  EXPECT_EQ(digit_bottom, 79);
}

TEST_F(StatusOverlays, AnInvisibleEnemyShowsNoFlowerUnlessSeenFightingOrFlashing) {
  struct Case {
    int16_t seen;
    uint8_t fight;
    uint16_t flash;
    uint32_t turn;
    bool flower;
  };
  const Case cases[] = {{0, 0, 0, 2, false}, {5, 0, 0, 2, true}, {-3, 0, 0, 2, false}, {0, 1, 0, 2, true},
                        {0, 0, 9, 2, true}};
  for (const Case& c : cases) {
    std::fill(pixels.begin(), pixels.end(), 0);
    game.game_turn = c.turn;
    Thing& t = creature(5, 1, 100);
    set_thing_data_u16(t, 4, c.flash);
    person().spell_flags = 0x20;
    person().revealed = c.seen;
    person().combat_flags = c.fight;
    draw_creature_status(5, 80, 80, 8192);
    EXPECT_EQ(count(184) > 0, c.flower) << c.seen << " " << int(c.fight) << " " << c.flash;
  }
  person().spell_flags = 0;
  person().revealed = 0;
  person().combat_flags = 0;
  std::fill(pixels.begin(), pixels.end(), 0);
  draw_creature_status(5, 80, 80, 8192);
  EXPECT_GT(count(184), 0);  // a visible enemy: flower and level digit
}

// One's own creature without an icon shows its flower (here: in a fight) blended with
// what lies under it; with an icon, the icon's background takes the blend and the
// flower is drawn plain. Another player's creature never blends.
TEST_F(StatusOverlays, TheOwnFlowerBlendsUnlessAnIconIsDrawn) {
  std::vector<uint8_t> ghost(65536, 250);
  graphics_window.ghost_table = ghost.data();
  gui.table[184].height = 2;  // the level digit covers only the flower's foot
  struct Case {
    int8_t owner;
    uint32_t turns;  // consecutive turns drawn before the one looked at
    bool blended;
  };
  for (const Case& c : {Case{0, 0, true}, Case{0, 40, false}, Case{1, 0, false}}) {
    Thing& t = creature(5, c.owner, 100);
    t.state = 20;  // a state whose icon (58) is always shown
    person() = Person{};
    person().combat_flags = 1;  // in a fight: the flower shows for one's own creature too
    for (uint32_t turn = 100; turn <= 100 + c.turns; ++turn) {
      game.game_turn = turn;
      std::fill(pixels.begin(), pixels.end(), 0);
      draw_creature_status(5, 80, 80, 8192);
    }
    const int flower = 81 + 8 * c.owner;
    EXPECT_EQ(count(flower) > 0, !c.blended) << int(c.owner) << " " << c.turns;
    if (c.blended) EXPECT_GT(count(250), 0);
    EXPECT_EQ(draw_state.draw_flags, 0);
  }
}

TEST_F(StatusOverlays, AmountsDrawTheirDigitsCentredOnThePoint) {
  draw_amount_digits(80, 50, 1207);
  // Digit d is GUI sprite 71 + d, a 4-wide block of that colour.
  const int colours[4] = {72, 73, 71, 78};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(at(72 + 4 * i, 45), colours[i]) << i;
    EXPECT_EQ(at(72 + 4 * i + 3, 49), colours[i]) << i;
  }
  EXPECT_EQ(at(71, 45), 0);
  EXPECT_EQ(at(88, 45), 0);
  std::fill(pixels.begin(), pixels.end(), 0);
  draw_amount_digits(80, 50, 0);
  sprite_view.view_mode = kViewFirstPerson;
  draw_amount_digits(80, 50, 55);
  EXPECT_EQ(count(0), kWidth * kHeight);
}

TEST_F(StatusOverlays, ShadowsDarkenWithDistanceFromTheLight) {
  graphic(10, 0, 1);
  Thing& t = creature(5, 0, 100);
  t.pos = {uint16_t(40 * 256), uint16_t(40 * 256), 0};
  struct Case {
    int32_t dx;
    int32_t darkness;
  };
  for (const Case c : {Case{64, 16}, Case{1200, 26}, Case{4000, 31}}) {
    display_pool_reset();
    ViewVertex v{};
    add_thing_sprite(t, v, Coord3d{uint16_t(t.pos.x - c.dx), t.pos.y, 0});
    const auto shadows = entries<ShadowEntry>(kEntryShadow);
    ASSERT_EQ(shadows.size(), 1u) << c.dx;
    EXPECT_EQ(+shadows[0].second.p[0].shade, c.darkness) << c.dx;
  }
}

TEST_F(StatusOverlays, ClearingASlabsFlagsTouchesItsNineCellsOnly) {
  for (uint32_t y = 29; y < 34; ++y)
    for (uint32_t x = 29; x < 34; ++x) map_element_at(x, y).flags = 0x84 | 0x02;
  clear_slab_display_flags(31, 32);
  for (uint32_t y = 29; y < 34; ++y)
    for (uint32_t x = 29; x < 34; ++x) {
      const bool inside = x >= 30 && x <= 32 && y >= 30 && y <= 32;
      EXPECT_EQ(map_element_at(x, y).flags, inside ? 0x02 : 0x86) << x << "," << y;
    }
}

}  // namespace
