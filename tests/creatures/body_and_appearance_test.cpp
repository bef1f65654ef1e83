/*
 * Checks how a creature turns, how its speed is stored, which animation and draw flags it shows,
 * and how one kind takes over another's rows. Most appearance tests set the state or a few fields
 * of the person record, call update_creature_graphics and read back the graphic, speed and draw
 * bits. The creatures made are of kind 1, whose stats the tests fill in as needed. A model swap
 * writes to global tables as well as to the game, so its fixture undoes it after each test.
 */
#include <cstring>
#include <vector>

#include "creature_fixture.h"
#include "creatures/creature_graphics.h"
#include "creatures/kind_swaps.h"
#include "creatures/turning_and_sight.h"
#include "sound/creature_sound_set.h"
#include "world/MOVE.h"
#include "support/error_capture.h"

class Body : public CreatureTest {};

TEST_F(Body, TurningTakesAtMostTheTurnSpeed) {
  Thing& c = make(1, 0);
  struct Case {
    int turn_speed, target, heading, left;
  };
  // A full circle is 2048 and the shorter way is taken: from 0 to 1900 is 148 back, so a step of
  // 60 gives 1988 with 88 left; 2000 is only 48 back and is reached in one call.
  const Case cases[] = {{60, 1000, 60, 940}, {60, 1900, 1988, 88}, {60, 2000, 2000, 0}, {0, 1000, 0, 1000}};
  for (const Case& k : cases) {
    game.creature_stats[1].max_turn_rate = uint16_t(k.turn_speed);
    c.heading = 0;
    EXPECT_EQ(creature_turn_to_angle(c, k.target), k.left) << k.target;
    EXPECT_EQ(+c.heading, k.heading) << k.target;
  }
  game.creature_stats[1].max_turn_rate = 2048;
  c.heading = 0;
  Coord3d east = c.pos;
  east.x = uint16_t(east.x + 1000);
  EXPECT_EQ(creature_turn_to_pos(c, east), 0);
  EXPECT_EQ(+c.heading, 512);
  EXPECT_EQ(creature_turn_away_from(c, east), 0);
  EXPECT_EQ(+c.heading, 1536);
}

TEST_F(Body, SpeedIsClampedAndFlaggedAndReachIsInWholeCells) {
  Thing& c = make(1, 0);
  for (auto [asked, stored] : {std::pair{300, 256}, {-300, -256}, {100, 100}}) {
    person(c).person_state_flags &= uint8_t(~kPersonSpeedSet);
    creature_set_speed(c, asked);
    EXPECT_EQ(+person(c).move_speed, stored);
    EXPECT_TRUE(person(c).person_state_flags & kPersonSpeedSet);
  }
  game.creature_stats[1].melee_reach = 1;
  // 511 / 256 is 1 whole cell, within the reach of 1; 512 is 2 cells and is not.
  EXPECT_EQ(creature_stat_reaches(c, 511), 1);
  EXPECT_EQ(creature_stat_reaches(c, 512), 0);
}

class Appearance : public CreatureTest {
 protected:
  Thing& walker() {
    Thing& c = make(1, 0);
    // A walk plays at distance moved x 256 / (base + 1), so with 63 a move of 64 gives the full
    // speed of 256, 32 gives 128 and 16 gives 64.
    game.creature_stats[1].walk_anim_base = 63;
    internal_set_creature_state(c, kStateWander);
    return c;
  }
  static int slot_graphic(int slot) { return creature_kind_anim_graphic(1, slot); }
};

TEST_F(Appearance, AnimationFollowsThePrecedenceOfItsCases) {
  struct Case {
    const char* what;
    int state;
    uint8_t slap_turns, hold, chicken, instance;
    int16_t moved;
    int graphic, speed;
  };
  // Rows that set two causes at once show which wins: a chicken beats an instance, an instance
  // beats slap turns, and slap turns or a hold beat the state's own animation.
  const Case cases[] = {
      {"idle", kStateWander, 0, 0, 0, 0, 0, slot_graphic(kAnimIdle), 256},
      {"walking", kStateWander, 0, 0, 0, 0, 64, slot_graphic(kAnimWalk), 256},
      {"asleep", kStateSleep, 0, 0, 0, 0, 0, slot_graphic(kAnimAsleep), 128},
      {"slapped state", kStateSlapped, 0, 0, 0, 0, 0, slot_graphic(kAnimSlapped), 256},
      {"slap turns first", kStateSlapped, 5, 0, 0, 0, 0, slot_graphic(kAnimHurt), 256},
      {"frozen", kStateSleep, 0, 0x02, 0, 0, 0, slot_graphic(kAnimHurt), 256},
      {"fed", kStateSleep, 0, 0x01, 0, 0, 0, slot_graphic(kAnimIdle), 256},
      {"instance over slap", kStateWander, 5, 0, 0, 7, 0, slot_graphic(3), 77},
      {"chicken over all", kStateSleep, 5, 0, 1, 7, 0, 820, 256},
      {"sulking", kStateSulk, 0, 0, 0, 0, 0, slot_graphic(kAnimAlert), 128},
      {"unconscious", kStateUnconscious, 0, 0, 0, 0, 0, slot_graphic(kAnimUnconscious), 64},
  };
  for (const Case& k : cases) {
    Thing& c = walker();
    Person& p = person(c);
    c.state = uint8_t(k.state);
    p.slap_turns = k.slap_turns;
    p.hold_flags = k.hold;
    p.creature_flags = k.chicken ? kCreatureChicken : 0;
    p.current_instance = k.instance;
    p.instance_anim_speed = 77;
    p.distance_moved = k.moved;
    update_creature_graphics(c);
    EXPECT_EQ(+c.graphic, k.graphic) << k.what;
    EXPECT_EQ(+c.anim_speed, k.speed) << k.what;
    if (k.state == kStateUnconscious) EXPECT_TRUE(c.draw_flags & kDrawOneShot);
  }
}

TEST_F(Appearance, AShownWalkOnlyChangesItsSpeed) {
  Thing& c = walker();
  person(c).distance_moved = 32;
  update_creature_graphics(c);
  EXPECT_EQ(+c.graphic, slot_graphic(kAnimWalk));
  EXPECT_EQ(+c.anim_speed, 128);
  // Frame 3 stands for a walk under way; the second update would lose it if it started the same
  // animation again.
  c.current_frame = 3;
  person(c).distance_moved = 16;
  update_creature_graphics(c);
  EXPECT_EQ(+c.anim_speed, 64);
  EXPECT_EQ(+c.current_frame, 3);
  game.creature_stats[1].walk_anim_base = 0xFFFF;  // a divisor of 0
  update_creature_graphics(c);
  EXPECT_EQ(+c.anim_speed, 256);
  EXPECT_EQ(creature_shows_walk_anim(c), 1);
}

TEST_F(Appearance, LocalPlayerDecidesOnlyTheDrawBits) {
  Thing& own = make(1, 0);
  Thing& enemy = make(1, 1);
  for (Thing* t : {&own, &enemy}) person(*t).spell_flags = 0x20;  // concealed
  update_creature_graphics(own);
  update_creature_graphics(enemy);
  // 0x31 takes in the not-drawn bit and the translucency bits. Concealment shows the local
  // player's own creature see-through and hides the enemy's until it is revealed.
  EXPECT_EQ(own.draw_flags & 0x31, 0x20);  // translucent
  EXPECT_EQ(enemy.draw_flags & 0x01, 0x01);  // not drawn
  person(enemy).revealed = 5;
  update_creature_graphics(enemy);
  EXPECT_EQ(enemy.draw_flags & 0x31, 0);

  person(own).spell_flags = 0;
  // The creature under the local player's control is not drawn for that player, but is once the
  // local player is another; its graphic and frame stay the same either way.
  own.flags |= kThingControlled;
  game.players[0].controlled_thing = own.index;
  const uint16_t graphic = own.graphic;
  const uint8_t frame = own.current_frame;
  update_creature_graphics(own);
  EXPECT_EQ(own.draw_flags & 0x01, 0x01);
  local_player_number = 1;
  update_creature_graphics(own);
  EXPECT_EQ(own.draw_flags & 0x01, 0);
  EXPECT_EQ(+own.graphic, +graphic);
  EXPECT_EQ(+own.current_frame, +frame);
}

TEST_F(Appearance, FightersFlashInTheirOwnersColourTwoTurnsInThree) {
  Thing& c = make(1, 1);
  person(c).combat_flags = 1;
  // 4 leaves 1 when divided by 3 and is tinted; 6 divides evenly and is the plain turn.
  game.game_turn = 4;
  update_creature_graphics(c);
  EXPECT_EQ(c.draw_flags & 0x0C, 0x04);
  EXPECT_NE(+c.tint_row, 0);
  game.game_turn = 6;
  update_creature_graphics(c);
  EXPECT_EQ(c.draw_flags & 0x0C, 0);
  EXPECT_EQ(+c.tint_row, 0);
  // The tint call touches only the tint mode and value.
  c.draw_flags = 0xF3;
  // Mode 2 goes in as 2 x 4 = 0x08, and the bits of 0xF3 outside 0x0C stay, which gives 0xFB.
  set_thing_draw_flags(c, 9, 2);
  EXPECT_EQ(+c.draw_flags, 0xFB);
  EXPECT_EQ(+c.tint_row, 9);
}

TEST(TurnDirectionSign, ByAnimationPositionAndTheAnimationsDirection) {
  struct Case {
    int32_t pos;
    int16_t speed;
    int expected;
  };
  // From 256 on the sign changes every 384, a frame and a half: at 640, 1024 and 1408. A negative
  // speed turns it round, so 300 gives -1 and 700 gives 1.
  const Case cases[] = {{0, 256, -1},    {255, 256, -1},  {256, 256, 1},   {639, 256, 1},  {640, 256, -1},
                        {1023, 256, -1}, {1024, 256, 1},  {1407, 256, 1},  {1408, 256, -1}, {300, -256, -1},
                        {700, -256, 1}};
  for (const Case& c : cases) {
    Thing t{};
    t.anim_pos = c.pos;
    t.anim_speed = uint16_t(c.speed);
    EXPECT_EQ(thing_turn_direction_sign(t), c.expected) << c.pos << " " << c.speed;
  }
}

TEST_F(Appearance, WalkFrameReachedOnlyWhenTheFrameChanges) {
  Thing& c = walker();
  person(c).distance_moved = 64;
  update_creature_graphics(c);
  struct Case {
    int last_frame, frame, expected;
  };
  for (const Case& k : {Case{0, 1, 1}, Case{1, 1, 0}, Case{3, 4, 2}, Case{2, 3, 0}}) {
    // The last position is kept in 256ths of a frame. Coming to frame 1 gives 1 and to frame 4
    // gives 2; staying on 1, or coming to 3, gives 0.
    person(c).walk_animation = uint32_t(k.last_frame * 256);
    c.current_frame = uint8_t(k.frame);
    EXPECT_EQ(creature_walk_frame_reached(c), k.expected) << k.frame;
  }
}

class Swaps : public CreatureTest {
 protected:
  void TearDown() override {
    reset_creature_swaps();
    CreatureTest::TearDown();
  }
  // Joins the seven rows of a kind into one run of bytes, so a single comparison finds a change in
  // any of them.
  static std::vector<uint8_t> rows_of(int kind) {
    std::vector<uint8_t> b;
    auto add = [&](const void* p, size_t n) {
      const uint8_t* s = static_cast<const uint8_t*>(p);
      b.insert(b.end(), s, s + n);
    };
    add(creature_anim_slots[kind], sizeof creature_anim_slots[kind]);
    add(&creature_sound_sets[kind], sizeof(CreatureSoundSet));
    add(&creature_possession_lair[kind], sizeof(CreaturePossessionLair));
    add(&creature_model_rows[kind], sizeof(CreatureModelInfo));
    add(&creature_draw_heights[kind], 2);
    add(&creature_hand_offsets[kind], sizeof(CreatureHandOffset));
    add(&game.creature_stats[kind], sizeof(CreatureStats));
    return b;
  }
};

TEST_F(Swaps, SwapTakesTheSourceRowsAndIsUndoneByteForByte) {
  game.creature_stats[5].health = 321;
  const std::vector<uint8_t> before = rows_of(5);
  ErrorCapture errors;
  ASSERT_EQ(swap_creature_model(1, 5), 1);
  EXPECT_EQ(+creature_model_info(5).death_kind, 33);
  EXPECT_EQ(creature_draw_height(5), creature_draw_height(33));
  EXPECT_EQ(+game.creature_stats[5].health, 321);  // keeps its own values, with a report
  EXPECT_EQ(errors.all().size(), 1u);
  EXPECT_EQ(creature_sound_pair(5, kOccasionFootsteps)->first, 3300);  // the sound layer hears the swap
  const std::vector<uint8_t> swapped = rows_of(5);

  EXPECT_EQ(swap_creature_model(2, 5), 0);
  EXPECT_TRUE(errors.saw("Creature 5, already swapped"));
  EXPECT_EQ(rows_of(5), swapped);
  // Kind 6 has no swap yet, so swap numbers 0 and 3 are refused for themselves; kinds 0 and 32 lie
  // outside those that may be swapped.
  for (auto [n, k] : {std::pair{0, 6}, {3, 6}, {1, 0}, {1, 32}}) EXPECT_EQ(swap_creature_model(n, k), 0);

  reapply_creature_swaps();
  EXPECT_EQ(rows_of(5), swapped);
  game.creature_stats[5].health = 999;  // changed during the level: the reset puts back all seven rows
  reset_creature_swaps();
  EXPECT_EQ(rows_of(5), before);
  EXPECT_EQ(creature_sound_pair(5, kOccasionFootsteps)->first, creature_sound_rule(5, 0).first);
  EXPECT_EQ(creature_swap_value(5), 0);
  reapply_creature_swaps();  // a level without swaps sees none
  EXPECT_EQ(rows_of(5), before);
}
