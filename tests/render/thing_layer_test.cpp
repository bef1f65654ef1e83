/*
 * Checks how a thing becomes sprite drawings and display list entries: its colours, scale,
 * visibility and overlays, and which entry kinds a chain of things yields. A replacement sprite
 * drawer logs the drawing calls into drawn, together with the colour and blending state in force
 * at that moment. The display list tests call add_things_to_draw_lists instead and read the
 * entries back by kind. Several rules depend on the game turn, so the tests set it before drawing.
 */
#include "render/thing_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/report_error.h"
#include "kernel/INITS.h"
#include "core/colour_tables.h"
#include "render/SSPRITE.h"
#include "render/picture_fixture.h"

namespace {

struct Drawn {
  int32_t x, y;
  int graphic, frame;
  int32_t angle, scale;
  const uint8_t* remap;  // null: the frame's own colours
  bool alpha;
};
std::vector<Drawn> drawn;

// The globals have to be read during the call, since the layer changes them around a drawing and
// blending is off again afterwards. The remap table counts only while its draw flag is set;
// otherwise null is kept, so a leftover table is not taken for one in use.
void record(int32_t x, int32_t y, int graphic, int32_t angle, int frame, int32_t scale) {
  const bool remapped = draw_state.draw_flags & kDrawRemapScaled;
  drawn.push_back({x, y, graphic, frame, angle, scale, remapped ? sprite_remap_table : nullptr, sprite_switches.alpha});
}

class ThingLayer : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    init_view_graphic_tables();
    drawn.clear();
    graphic_sprite_drawer = record;
    invalid_graphic_count = 0;
  }
};

TEST_F(ThingLayer, FirstPersonLightFadesFromTheFadeStartToBlackAtTheFarDepth) {
  view_graphics_set = 2;
  setup_sprite_view(0, 0, 0, 2560, 1920, 320, 0, kViewFirstPerson);
  Thing& t = thing(5, kThingObject, 2);
  t.tint_row = 9;
  struct Case {
    int32_t depth;
    uint8_t flags;
    const uint8_t* remap;  // the empty light map gives 2048: shade row 8
    int32_t scale;
  };
  // Fading runs from 1920 to 2560. At 2240 half of that range is left, (2560 - 2240) / 640, so
  // shade row 8 drops to 4. Scale is 256 * 320 / depth in whole numbers: 42 at 1920, 36 at 2240,
  // 32 at 2560 and 819 at 100.
  const Case cases[] = {
      {1920, 0, fade_table(8), 256 * 320 / 1920},
      {2240, 0, fade_table(4), 256 * 320 / 2240},   // half way through the fade
      {2560, 0, fade_table(0), 256 * 320 / 2560},   // black at the far depth
      {100, kDrawFullLight, nullptr, 256 * 320 / 100},  // 8192 untinted: its own colours
      {100, 0x04, blend_table() + 9 * 256, 256 * 320 / 100},
  };
  for (const Case& c : cases) {
    drawn.clear();
    t.draw_flags = c.flags;
    draw_thing_graphic(5, 30, 40, c.depth);
    ASSERT_EQ(drawn.size(), 1u) << c.depth;
    EXPECT_EQ(drawn[0].remap, c.remap) << c.depth;
    EXPECT_EQ(drawn[0].scale, c.scale) << c.depth;
  }
  drawn.clear();
  // Scale divides by the depth, so depth 0 has to be turned away before that.
  draw_thing_graphic(5, 30, 40, 0);  // at or behind the eye
  EXPECT_TRUE(drawn.empty());
}

TEST_F(ThingLayer, RedFlashesOnceAndTheHoveredThingTurnsWhiteOnlyInTheIsometricView) {
  Thing& t = thing(5, kThingCreature, 2);
  // Full light leaves the colours alone, so any remap seen below comes from the flash or the
  // hover. Bit 0x80 asks for the red flash and is cleared by the first drawing, which is why the
  // second shows no remap.
  t.draw_flags = kDrawFullLight | 0x80;
  draw_thing_graphic(5, 0, 0, 500);
  draw_thing_graphic(5, 0, 0, 500);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].remap, red_remap);
  EXPECT_EQ(drawn[1].remap, nullptr);
  EXPECT_EQ(t.draw_flags & 0x80, 0);

  game.players[0].pointer_thing = 5;
  struct Case {
    uint8_t view;
    uint32_t turn;
    const uint8_t* remap;
  };
  // The hover highlight blinks with the game turn: turn 2 is white, turn 1 is plain. The last row
  // repeats turn 2 in first person to show that the view rules it out.
  const Case cases[] = {{kViewIsometric, 2, white_remap}, {kViewIsometric, 1, nullptr}, {kViewFirstPerson, 2, nullptr}};
  for (const Case& c : cases) {
    drawn.clear();
    game.game_turn = c.turn;
    setup_sprite_view(0, 0, 0, 2560, 1000000, 0x4000, 0, c.view);
    draw_thing_graphic(5, 0, 0, 500);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].remap, c.remap) << int(c.view) << " turn " << c.turn;
  }
}

TEST_F(ThingLayer, AnEnemyTrapShowsOnlyOnceRevealedAndModelOneAlways) {
  struct Case {
    int8_t owner;
    uint8_t model, revealed;
    bool shown;
  };
  const Case cases[] = {{0, 3, 0, true}, {1, 3, 0, false}, {1, 3, 1, true}, {1, 1, 0, true}};
  for (const Case& c : cases) {
    drawn.clear();
    Thing& t = thing(6, kThingTrap, 2);
    t.owner = c.owner;
    t.model = c.model;
    // Byte 5 of the thing's data is the revealed mark that opens an enemy trap to view.
    set_thing_data_u8(t, 5, c.revealed);
    draw_thing_graphic(6, 0, 0, 500);
    EXPECT_EQ(drawn.size(), c.shown ? 1u : 0u) << int(c.owner) << " model " << int(c.model);
  }
}

// The error sink is a plain function and cannot capture a local, so messages are gathered here and
// cleared by the test that uses them.
std::vector<std::string> reports;
void keep_report(const char*, int, const char* message) { reports.emplace_back(message); }

TEST_F(ThingLayer, AGraphicPastTheTableDrawsNothingAndIsReportedEachTime) {
  thing(5, kThingObject, 2, kInvalidGraphic);
  reports.clear();
  set_error_sink(keep_report);
  draw_thing_graphic(5, 0, 0, 500);
  draw_thing_graphic(5, 0, 0, 500);
  // Taken out again so that reports from later tests do not end up in this list.
  set_error_sink(nullptr);
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(invalid_graphic_count, 2u);
  const std::string expected = "Invalid graphic Id " + std::to_string(kInvalidGraphic) + " from model 0, class 1";
  EXPECT_EQ(reports, (std::vector<std::string>{expected, expected}));
}

TEST_F(ThingLayer, OverlaysStepEveryTurnInTheThreeDAndFrontViews) {
  // Gives the overlay graphic four frames, the cycle length the modulo below relies on.
  graphic(112, 0, 4);
  Thing& t = thing(7, kThingObject, 2);
  t.model = 28;
  t.draw_flags = kDrawFullLight;
  Camera front{};
  front.view_mode = kViewFront;
  front.zoom = 0x10000;
  for (uint32_t turn = 10; turn < 13; ++turn) {
    game.game_turn = turn;
    for (int view = 0; view < 2; ++view) {
      drawn.clear();
      if (view == 0) draw_thing_graphic(7, 50, 60, 500);
      else draw_thing_sprite(7, 50, 60, front);
      ASSERT_EQ(drawn.size(), 2u);
      EXPECT_EQ(drawn[0].graphic, 10);
      EXPECT_FALSE(drawn[0].alpha);
      EXPECT_EQ(drawn[1].graphic, 112);
      // The frame comes from the turn plus the thing's index, not from a counter of drawings: turn
      // 10 gives 17 % 4 = 1, turn 11 gives 2. Drawing the thing in both views during one turn
      // therefore shows the same frame.
      EXPECT_EQ(drawn[1].frame, int((turn + 7) % 4)) << turn;
      EXPECT_TRUE(drawn[1].alpha);
      EXPECT_EQ(drawn[1].scale, drawn[0].scale / 2);
    }
  }
  EXPECT_FALSE(sprite_switches.alpha);  // restored after each drawing
  view_graphics_set = 2;  // first person draws the thing's twin, the overlay by its number
  drawn.clear();
  draw_thing_graphic(7, 50, 60, 500);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].graphic, 11);
  EXPECT_EQ(drawn[1].graphic, 112);
  view_graphics_set = 0;
}

TEST_F(ThingLayer, ACellsThingsBecomeEntriesByDrawClass) {
  Thing& hidden = thing(3, kThingObject, 2);
  hidden.draw_flags = kDrawHidden;
  // The hidden thing heads the chain 3, 4, 5, so the two after it are found only if the walk skips
  // it without stopping.
  hidden.mapwho_next = 4;
  Thing& gold = thing(4, kThingObject, 4);
  set_thing_data_u32(gold, 0, 1207);
  gold.mapwho_next = 5;
  thing(5, kThingEffect, 6);
  add_things_to_draw_lists(3);
  const auto amounts = entries<AmountEntry>(kEntryAmount);
  ASSERT_EQ(amounts.size(), 1u);
  EXPECT_EQ(amounts[0].first, 1);
  EXPECT_EQ(+amounts[0].second.value, 1207);
  const auto iso = entries<ThingEntry>(kEntryIsometricThing);
  ASSERT_EQ(iso.size(), 1u);
  EXPECT_EQ(+iso[0].second.thing, 5);
  EXPECT_TRUE(entries<ThingEntry>(kEntryThing).empty());  // the hidden one adds nothing
}

TEST_F(ThingLayer, ARoomFlagShowsAfterFortyConsecutiveTurnsDrawn) {
  Thing& flag = thing(8, kThingObject, 5);
  // The flag object carries its room's number, 3, in the first two data bytes.
  set_thing_data_u16(flag, 0, 3);
  auto draw_on = [&](uint32_t turn) {
    game.game_turn = turn;
    // Emptying the pool first makes the sum count this turn's entries alone: 2 when both the pole
    // and the status flag are added.
    display_pool_reset();
    add_things_to_draw_lists(8);
    return entries<FlagEntry>(kEntryFlagPole).size() + entries<FlagEntry>(kEntryRoomFlag).size();
  };
  // Turns 100 to 139 are the forty that must pass without a flag, so 140 is the first to show it.
  // Later, 142 is left out, and the gap makes 143 start again from nothing.
  for (uint32_t turn = 100; turn < 140; ++turn) EXPECT_EQ(draw_on(turn), 0u) << turn;
  EXPECT_EQ(draw_on(140), 2u);
  EXPECT_EQ(draw_on(141), 2u);
  EXPECT_EQ(draw_on(143), 0u);  // a turn off screen starts the count again
  EXPECT_EQ(entries<FlagEntry>(kEntryRoomFlag).size(), 0u);
}

TEST_F(ThingLayer, CreaturesAddStatusAndNoShadowsWithTheShadowSettingAtZero) {
  // Shadows are switched off here, while the creature must still give its sprite entry and its
  // status entry.
  settings.shadow_lights = 0;
  thing(9, kThingCreature, 2);
  add_things_to_draw_lists(9);
  EXPECT_EQ(entries<ThingEntry>(kEntryThing).size(), 1u);
  EXPECT_EQ(entries<ThingEntry>(kEntryStatus).size(), 1u);
  EXPECT_TRUE(entries<ShadowEntry>(kEntryShadow).empty());
}

}  // namespace
