/*
 * Checks which pointer sprite and hotspot are chosen for a player's state, and where the hand, its
 * contents and a held creature's level digit land. The tests write straight into player 0, the map
 * and a few globals, then call update_pointer_sprite and read pointer_choice, or call a draw
 * function. Hand drawing is caught by a replacement sprite drawer that logs into hand_draws, while
 * hand contents are read back from the fixture's pixels. Since this state is global, SetUp clears
 * it before a test sets its own values.
 */
#include "render/pointer_sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "creatures/creature_kinds.h"
#include "gui/NEWGUI.h"
#include "gui/mouse_clicks.h"
#include "render/camera.h"
#include "rooms/MAGIC.h"
#include "render/frame_drawing.h"
#include "render/picture_fixture.h"
#include "core/records/dungeon_record.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

struct HandDraw {
  int32_t x, y;
  int graphic;
};
std::vector<HandDraw> hand_draws;
// Takes the place of the sprite drawer. Angle, frame and scale are dropped because the hand test
// compares position and graphic alone.
void record(int32_t x, int32_t y, int graphic, int32_t, int, int32_t) { hand_draws.push_back({x, y, graphic}); }

class PointerSprite : public PictureTest {
 protected:
  Player& p = game.players[0];
  void SetUp() override {
    PictureTest::SetUp();
    pointer_choice = PointerChoice{};
    // With 16 the casting pointers are animated; the powers test lowers this to 8 to get the still
    // ones.
    memory_class = 16;
    frame_state = FrameState{};
    // View type 1 lets the work state pick the pointer, which the tests after the first table rely
    // on.
    p.view_type = 1;
    hand_draws.clear();
    graphic_sprite_drawer = record;
  }
  void expect_pointer(int sprite, int32_t hx, int32_t hy, const std::string& what) {
    EXPECT_EQ(pointer_choice.sprite, sprite) << what;
    EXPECT_EQ(pointer_choice.hotspot_x, hx) << what;
    EXPECT_EQ(pointer_choice.hotspot_y, hy) << what;
  }
};

TEST_F(PointerSprite, InputModeAndWorkStateChooseThePointer) {
  struct Case {
    uint8_t input, work, room, trap, door, instance, flags13;
    int sprite;
    int32_t hx, hy;
  };
  // With input 1 the work state decides which further field counts: work 2 with room 3 gives
  // sprite 27, work 16 with trap 2 gives 9, work 18 with door 4 gives 14. Work 99 shows the
  // fallback, sprite 1.
  const Case cases[] = {
      {2, 0, 0, 0, 0, 0, 0, 0, 0, 0},      {3, 0, 0, 0, 0, 0, 0x08, 1, 12, 15},
      {5, 0, 0, 0, 0, 0, 0, 1, 12, 15},    {1, 2, 0, 0, 0, 15, 0, 0, 12, 15},
      {1, 2, 3, 0, 0, 0, 0, 27, 12, 38},   {1, 2, 16, 0, 0, 0, 0, 38, 12, 38},
      {1, 16, 0, 2, 0, 0, 0, 9, 12, 38},   {1, 18, 0, 0, 4, 0, 0, 14, 12, 38},
      {1, 23, 0, 0, 0, 0, 0, 3, 17, 29},   {1, 9, 0, 0, 0, 0, 0, 0, 12, 15},
      {1, 15, 0, 0, 0, 0, 0, 4, 12, 15},   {1, 99, 0, 0, 0, 0, 0, 1, 12, 15},
  };
  for (const Case& c : cases) {
    p.view_type = c.input;
    p.work_state = c.work;
    p.room_kind = c.room;
    p.trap_model = c.trap;
    p.door_model = c.door;
    p.player_instance = c.instance;
    game.header.flags13 = c.flags13;
    update_pointer_sprite();
    expect_pointer(c.sprite, c.hx, c.hy, "input " + std::to_string(c.input) + " work " + std::to_string(c.work));
  }
}

TEST_F(PointerSprite, KindsWithoutAPointerKeepThePreviousOne) {
  p.work_state = 16;
  p.trap_model = 3;
  // Trap 3 has a pointer, so sprite 7 is now the known value that the models and rooms below must
  // leave in place; a reset to another sprite would show.
  update_pointer_sprite();
  expect_pointer(7, 12, 38, "trap 3");
  for (uint8_t model : {0, 7}) {
    p.trap_model = model;
    update_pointer_sprite();
    expect_pointer(7, 12, 38, "trap " + std::to_string(model));
  }
  p.work_state = 2;
  for (uint8_t room : {7, 1, 17}) {
    p.room_kind = room;
    update_pointer_sprite();
    expect_pointer(7, 12, 38, "room " + std::to_string(room));
  }
}

TEST_F(PointerSprite, TheHandPointerFollowsItsDetailAndTheGrabIsAnimatedByMemory) {
  struct Case {
    uint8_t detail_1109, detail_1108;
    uint32_t hold_until;
    int sprite;
  };
  // Each row sets at most one field. The hold turn is compared with game turn 10: 50 is still
  // ahead and gives sprite 0, while 0 has passed and gives 1.
  const Case cases[] = {{1, 0, 0, 2}, {0, 2, 0, 39}, {0, 0, 50, 0}, {0, 0, 0, 1}};
  p.work_state = 1;
  game.game_turn = 10;
  for (const Case& c : cases) {
    p.drag_state = c.detail_1109;
    p.pointer_target_kind = c.detail_1108;
    p.hand_hold_turn = c.hold_until;
    update_pointer_sprite();
    EXPECT_EQ(pointer_choice.sprite, c.sprite) << int(c.detail_1109) << " " << int(c.detail_1108);
  }
  // An own creature under the pointer, which the player may handle but not pick up.
  Thing& t = thing(5, kThingCreature, 2);
  t.owner = 0;
  p.pointer_thing = 5;
  p.drag_state = 3;
  p.binding28_held = 1;
  update_pointer_sprite();
  EXPECT_EQ(pointer_choice.sprite, 4);
  EXPECT_EQ(p.leave_flags & kPointerOverTarget, kPointerOverTarget);
  p.binding28_held = 0;
  // Cleared by hand, so that the flag still being 0 after the next update proves that update did
  // not raise it.
  p.leave_flags = 0;
  p.flags2 = kPlayerDigHighlight;
  update_pointer_sprite();
  EXPECT_EQ(pointer_choice.sprite, 2);
  EXPECT_EQ(p.leave_flags, 0);
}

TEST_F(PointerSprite, PowersShowTheirCastingPointerOrTheFullChargeAndItsCost) {
  // Cave-in at a revealed open cell: pointer base 10.
  map_element_at(40, 40).data |= 1u << 28;
  // Floor positions count 256 to a cell, so 40 * 256 + 10 lies ten steps inside cell 40, the one
  // just revealed.
  engine_pointer.pick.floor_x = 40 * 256 + 10;
  engine_pointer.pick.floor_y = 40 * 256 + 10;
  p.work_state = 7;
  game.game_turn = 13;
  update_pointer_sprite();
  // Eight frames are stored for each pointer base and the game turn picks one: 40 + 80 + 13 % 8 =
  // 125. The still pointer below has one sprite per base, 40 + 10 = 50, and another hotspot.
  expect_pointer(40 + 8 * 10 + 13 % 8, 16, 16, "16 MB");
  memory_class = 8;
  update_pointer_sprite();
  expect_pointer(40 + 10, 13, 39, "8 MB");

  // The index comes to 133 + 17 + 8 = 158. The unusual value 4321 makes it plain that power_cost
  // was read from this entry.
  game.game_config.values[7 * 19 + 17 + 8] = 4321;
  p.power_charge = 400;
  update_pointer_sprite();
  expect_pointer(24, 20, 20, "full charge");
  EXPECT_EQ(frame_state.power_cost, 4321);

  // The charge of 400 is still set, so this also shows that a refused target wins over the
  // full-charge pointer.
  engine_pointer.pick.floor_x = 41 * 256;  // not revealed
  update_pointer_sprite();
  EXPECT_EQ(pointer_choice.sprite, 15);
}

// A creature hovered in the battle list is the target a power's pointer judges, not the
// map cell under the pointer: healing a rival's creature is refused.
TEST_F(PointerSprite, APanelHoveredCreatureIsThePowersTarget) {
  // The case rests on these two table entries: the power takes a thing as its target, but not
  // another player's. Should the table change, the test stops here instead of failing on the
  // sprite number.
  ASSERT_TRUE(power_info[kPowerHeal].targets_thing);
  ASSERT_FALSE(power_info[kPowerHeal].targets_others);
  Thing& rival = thing(5, kThingCreature, 2);
  rival.owner = 1;
  p.work_state = power_info[kPowerHeal].work_state;
  ::gui.panel_hovered_thing = 5;
  update_pointer_sprite();
  EXPECT_EQ(pointer_choice.sprite, 15);
  rival.owner = 0;
  ::gui.panel_hovered_thing = 0;
}

TEST_F(PointerSprite, TheHandDrawsAtItsOffsetsWhileAnimatingOrCarrying) {
  Thing& hand = thing(3, kThingEffect, 2, 77);
  (void)hand;
  p.hand_thing = 3;
  draw_state.pointer_x = 100;
  draw_state.pointer_y = 50;
  struct Case {
    uint8_t work;
    uint32_t hold_until, animation;
    int32_t dx, dy;  // units from the pointer
  };
  // A hold turn of 99 is ahead of turn 20, so the first row draws the hand even in work state 0.
  // In work state 5 the animation value alone moves it from (60, 40) to (58, 6).
  const Case cases[] = {{0, 99, 0, 60, 40}, {5, 0, 0, 60, 40}, {5, 0, 784, 58, 6}, {9, 0, 0, 70, 46}};
  const int32_t s = gui_units_per_pixel();
  game.game_turn = 20;
  for (const Case& c : cases) {
    hand_draws.clear();
    p.work_state = c.work;
    p.hand_hold_turn = c.hold_until;
    p.hand_animation = c.animation;
    draw_hand();
    ASSERT_EQ(hand_draws.size(), 1u) << int(c.work);
    EXPECT_EQ(hand_draws[0].graphic, 77);
    // The pointer is in pixels but the offset is in GUI units, so only the offset is divided: at
    // two units a pixel, 60 units put the hand at 130.
    EXPECT_EQ(hand_draws[0].x, 100 + c.dx / s) << int(c.work);
    EXPECT_EQ(hand_draws[0].y, 50 + c.dy / s) << int(c.work);
  }
  hand_draws.clear();
  p.leave_flags = kPointerOverTarget;  // the grab pointer shows the hand already
  draw_hand();
  EXPECT_TRUE(hand_draws.empty());
}

TEST_F(PointerSprite, HandContentsLineUpNewestFirstAndTheCountIsBounded) {
  Thing& gold = thing(5, kThingObject, 2);
  gold.model = 3;
  thing(6, kThingObject, 2).model = 10;
  Dungeon& d = game.dungeons[0];
  d.hand_things[0] = 6;
  d.hand_things[1] = 5;
  d.hand_count = 2;
  draw_hand_contents(200, 150);
  // Goes column by column, so the result is the leftmost column holding the colour, or -1 if there
  // is none.
  auto column_of = [&](uint8_t colour) {
    for (int x = 0; x < kWidth; ++x)
      for (int y = 0; y < kHeight; ++y)
        if (at(x, y) == colour) return x;
    return -1;
  };
  const int32_t s = gui_units_per_pixel();
  EXPECT_EQ(column_of(59), (200 - 2) / s);       // entry 0 in the first column
  EXPECT_EQ(column_of(57), (200 + 16 - 2) / s);  // the gold, entry 1, in the second
  // The call returning is the check here: a loop that trusted the count of 200 would read far past
  // the slots.
  d.hand_count = 200;                            // beyond the hand's eight slots
  draw_hand_contents(200, 150);
}

// A held creature's level digit stands over its icon where the digit 1 would stand,
// whatever the width of its own digit.
TEST_F(PointerSprite, TheLevelDigitOfAHeldCreatureIsPlacedByTheFirstDigitsWidth) {
  Thing& t = thing(5, kThingCreature, 2);
  t.model = 3;
  t.person = 1;
  game.persons[1].index = 1;
  game.persons[1].experience_level = 2;
  ASSERT_NE(creature_kind_icon(3), 0);
  // The width of 8 differs from the first digit's 4 on purpose. Centring by the first digit gives
  // 100 + (12 - 4) / 2 = 104 at one unit a pixel; the drawn digit's own width would give 102.
  gui.table[222].width = 12;
  gui.table[186].width = 8;
  Dungeon& d = game.dungeons[0];
  d.hand_things[0] = 5;
  d.hand_count = 1;
  const int32_t s = gui_units_per_pixel();
  draw_hand_contents(100, 150);
  int first = -1;
  // The condition on first ends the outer loop, since the break below leaves just the inner one.
  for (int x = 0; x < kWidth && first < 0; ++x)
    for (int y = 0; y < kHeight; ++y)
      if (at(x, y) == 186) {
        first = x;
        break;
      }
  EXPECT_EQ(first, (100 + ((12 - 4) / 2) * s) / s);
}

}  // namespace
