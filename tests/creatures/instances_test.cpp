/*
 * Starts creature and player instances and steps them one turn per call, then checks the turn
 * counters, the effects and what runs afterwards. For a creature, set_creature_instance works out
 * the end and action turns at the start, so spells, orders and possession must be in place before
 * it is called; process_creature_instance then spends one turn per call. set_player_instance and
 * process_player_instance share the work in the same way for the player's camera, slap and
 * palette. State lives in the global game and in the instance_info table, so a test that edits a
 * row relies on its fixture to put it back.
 */
#include <array>
#include <vector>

#include "creature_fixture.h"
#include "creatures/instances.h"
#include "creatures/player_instances.h"
#include "kernel/SETUP.h"
#include "platform/platform_fixture.h"
#include "render/palettes.h"
#include "support/error_capture.h"

// Row 36 of the global instance table is rewritten by some of these tests. The fixture keeps a
// copy and restores it, so that the changed times do not reach later tests.
class Instances : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    saved_ = instance_info[36];
  }
  void TearDown() override {
    instance_info[36] = saved_;
    CreatureTest::TearDown();
  }
  InstanceInfo saved_{};
};

// One row of input and the end and action turns it must give. In spell_flags 1 slows and 2 hastes,
// so 3 is both at once.
struct TimingCase {
  const char* name;
  int instance;
  uint8_t spell_flags;
  uint16_t slap_haste;
  bool obey;
  bool possessed;
  int end, action;
};

// Instance 1 takes 8 turns and acts on turn 4. Slowing doubles both numbers and hasting halves
// them; with both they cancel out, and slap haste and obey then take nothing more off. Otherwise
// slap haste gives 8 * 3 / 4 = 6 and 4 * 3 / 4 = 3, and obey gives the same but does not add to
// it. A possessed creature starts from its own shorter times, here 4 and 2. Neither result may
// fall below 1.
TEST_F(Instances, TimingFollowsSpellsSlapObeyAndPossession) {
  const TimingCase cases[] = {
      {"plain", 1, 0, 0, false, false, 8, 4},
      {"slowed", 1, 1, 0, false, false, 16, 8},
      {"hasted", 1, 2, 0, false, false, 4, 2},
      {"slowed and hasted: halved doubles, no more", 1, 3, 5, true, false, 8, 4},
      {"slap haste: three quarters", 1, 0, 5, false, false, 6, 3},
      {"obey: a quarter less", 1, 0, 0, true, false, 6, 3},
      {"slap haste wins over obey", 1, 0, 5, true, false, 6, 3},
      {"possessed", 1, 0, 0, false, true, 4, 2},
      {"possessed and hasted", 4, 2, 0, false, true, 2, 1},
      {"minimum 1", 3, 0, 0, false, false, 1, 1},
      {"action below 1 raised", 34, 2, 0, false, true, 2, 1},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Thing& t = make(1, 0);
    person(t).spell_flags = c.spell_flags;
    person(t).slap_haste_turns = c.slap_haste;
    // The dungeon is shared by all the cases, so the 0 is written too; otherwise an order from an
    // earlier row would carry over.
    game.dungeons[0].obey_start_turn = c.obey ? 7 : 0;
    if (c.possessed) t.flags |= kThingControlled;
    set_creature_instance(t, c.instance, 0, nullptr);
    EXPECT_EQ(+person(t).current_instance, +c.instance);
    EXPECT_EQ(+person(t).instance_end_turn, +c.end);
    EXPECT_EQ(+person(t).instance_action_turn, +c.action);
  }
}

// With both times at 1, a single call has to run the action, seen as meals_wanted going from 3 to
// 2, and also end the instance and record the game turn as its last use.
TEST_F(Instances, LengthOneRunsItsActionAndEndsInOneTurn) {
  instance_info[36].time = 1;
  instance_info[36].action_time = 1;
  Thing& t = make(1, 0);
  person(t).meals_wanted = 3;
  game.game_turn = 77;
  set_creature_instance(t, 36, 0, nullptr);
  process_creature_instance(t);
  EXPECT_EQ(+person(t).meals_wanted, 2);
  EXPECT_EQ(+person(t).current_instance, 0);
  EXPECT_EQ(+person(t).instance_last_used[36], 77u);
}

TEST_F(Instances, HoldKeepsTheLastTurnAndOverwriteRestarts) {
  Thing& t = make(1, 0);
  set_creature_instance(t, 21, 0, nullptr);  // the one instance that holds
  for (int i = 0; i < 9; ++i) process_creature_instance(t);
  // Starting the held instance again while it runs only marks a repeat. The next call uses up that
  // mark and leaves the turn at 9; the call after it finds no mark and ends the instance.
  set_creature_instance(t, 21, 0, nullptr);
  EXPECT_EQ(+person(t).instance_repeat, 1);
  process_creature_instance(t);
  EXPECT_EQ(+person(t).current_instance, 21);
  EXPECT_EQ(+person(t).instance_turn, 9);
  EXPECT_EQ(+person(t).instance_repeat, 0);
  process_creature_instance(t);
  EXPECT_EQ(+person(t).current_instance, 0);

  set_creature_instance(t, 1, 0, nullptr);
  process_creature_instance(t);
  process_creature_instance(t);
  // The target is kept as a map cell, the high byte of each coordinate: 0x1280 gives 0x12. Unlike
  // the held instance, this one goes back to turn 0 when set again.
  Coord3d pos{0x1280, 0x2380, 0};
  set_creature_instance(t, 1, 0, &pos);
  EXPECT_EQ(+person(t).instance_turn, 0);
  EXPECT_EQ(+person(t).instance_target_x, 0x12);
  EXPECT_EQ(+person(t).instance_target_y, 0x23);
}

// Four turns have passed since the last use at turn 100. That is too few for the ordinary reset
// time but enough for the possessed one, so only the controlled flag changes the answer.
TEST_F(Instances, ResetUsesThePossessedTimeWhileControlled) {
  Thing& t = make(1, 0);
  person(t).instance_last_used[1] = 100;
  game.game_turn = 104;
  EXPECT_EQ(creature_instance_has_reset(t, 1), 0);
  t.flags |= kThingControlled;
  EXPECT_EQ(creature_instance_has_reset(t, 1), 1);
  person(t).instances_known[5] = 1;
  EXPECT_EQ(creature_instance_is_available(t, 5), 1);
  EXPECT_EQ(creature_instance_is_available(t, 48), 0);
}

TEST_F(Instances, BadRowsAndNumbersChangeNothing) {
  Thing& t = make(1, 0);
  ErrorCapture errors;
  instance_info[36].time = -1;
  set_creature_instance(t, 36, 0, nullptr);
  EXPECT_TRUE(errors.saw("Negative instance"));
  for (int instance : {0, 48, 255}) {
    set_creature_instance(t, instance, 0, nullptr);
    EXPECT_EQ(+person(t).current_instance, 0) << instance;
  }
  EXPECT_TRUE(errors.saw("Invalid instance"));
  // Written straight into the record, this number bypasses the check in set_creature_instance, so
  // the turn's processing has to drop it by itself.
  person(t).current_instance = 200;  // from a damaged save
  process_creature_instance(t);
  EXPECT_EQ(+person(t).current_instance, 0);
}

class PlayerInstances : public CreatureTest {};

// The last argument forces the change. Without it a running release refuses the slap and stays;
// with it the slap takes over. Force does not help a number outside the table, such as 17 or -1.
TEST_F(PlayerInstances, UninterruptibleNeedsForce) {
  Player& p = game.players[0];
  set_player_instance(p, kPlayerInstanceRelease, 0);
  EXPECT_EQ(+p.player_instance, kPlayerInstanceRelease);
  EXPECT_EQ(set_player_instance(p, kPlayerInstanceSlap, 0), 0);
  EXPECT_EQ(+p.player_instance, kPlayerInstanceRelease);
  EXPECT_EQ(set_player_instance(p, kPlayerInstanceSlap, 1), 1);
  EXPECT_EQ(+p.player_instance, kPlayerInstanceSlap);
  EXPECT_EQ(+p.instance_turns, 4u);
  for (int i = 0; i < 4; ++i) process_player_instance(p);
  EXPECT_EQ(+p.player_instance, kPlayerInstanceSlapRecoil);  // the slap's end starts the recoil
  EXPECT_EQ(set_player_instance(p, 17, 1), 0);
  EXPECT_EQ(set_player_instance(p, -1, 1), 0);
}

TEST_F(PlayerInstances, ZoomToPositionRunsUntilTheCameraArrives) {
  Player& p = game.players[0];
  Camera& cam = p.cameras[kCameraIsometric];
  p.current_camera = kCameraIsometric;
  cam.x = 1000;
  cam.y = 5000;
  p.zoom_target_x = 4000;
  p.zoom_target_y = 4900;
  set_player_instance(p, kPlayerInstanceZoomToPosition, 0);
  // The x distance of 3000 is spread over 8 turns, 375 each. For y, -100 / 8 would be only about
  // -12, so the smallest step of 256 applies. That step is longer than the distance left, and the
  // camera must still stop exactly at 4900.
  EXPECT_EQ(+p.zoom_step_x, 375);
  EXPECT_EQ(+p.zoom_step_y, -256);
  EXPECT_EQ(p.flags & kPlayerTransitionFlags, kPlayerTransitionFlags);
  int turns = 0;
  while (p.player_instance != 0 && turns < 100) {
    process_player_instance(p);
    ++turns;
  }
  EXPECT_EQ(turns, 8);
  EXPECT_EQ(+cam.x, 4000);
  EXPECT_EQ(+cam.y, 4900);
  EXPECT_EQ(p.flags & kPlayerTransitionFlags, 0);
}

// Entering turns and zooms the dungeon camera into the creature; leaving draws it back
// out turn by turn to the zoom it had, behind the creature along the angle it was left at.
TEST_F(PlayerInstances, LeavingAPossessedCreatureZoomsBackOutOverItsTurns) {
  Player& p = game.players[0];
  p.current_camera = kCameraIsometric;
  p.view_mode = p.dungeon_view_mode = kViewIsometric;
  p.view_type = 1;
  Camera& cam = p.cameras[kCameraIsometric];
  cam.view_mode = kViewIsometric;
  cam.zoom = 8000;
  cam.yaw = 0;
  Thing& t = make(2, 0, 20, 20);
  t.heading = 600;
  p.instance_target = t.index;
  // The target is named by its index together with its creation turn, so both have to be set
  // before the instance starts.
  p.instance_target_turn = static_cast<int32_t>(t.creation_turn);
  set_player_instance(p, kPlayerInstancePossess, 0);
  for (int i = 0; i < 12 && p.player_instance == kPlayerInstancePossess; ++i) process_player_instance(p);
  ASSERT_EQ(+p.controlled_thing, t.index);
  EXPECT_EQ(+cam.yaw, 600);
  const int32_t entered = cam.zoom;
  ASSERT_GT(entered, 20000);

  set_player_instance(p, kPlayerInstanceLeavePossession, 1);
  std::vector<int32_t> zooms;
  while (p.player_instance == kPlayerInstanceLeavePossession) {
    process_player_instance(p);
    zooms.push_back(cam.zoom);
  }
  EXPECT_EQ(+p.controlled_thing, 0);
  EXPECT_EQ(+p.view_type, 1);
  EXPECT_EQ(+p.current_camera, kCameraIsometric);
  ASSERT_GE(zooms.size(), 3u);
  // The first turn must already draw back and the second must still be short of 8000, which rules
  // out both a stalled view and a jump. After that the zoom may never grow again, and it has to
  // finish on exactly 8000.
  EXPECT_LT(zooms[0], entered);
  EXPECT_GT(zooms[1], 8000) << "the view steps out, it does not jump";
  for (size_t i = 1; i < zooms.size(); ++i) EXPECT_LE(zooms[i], zooms[i - 1]);
  EXPECT_EQ(zooms.back(), 8000);
  EXPECT_EQ(+cam.yaw, 600);
}

// Writhing is an animation only: it runs its turns, reaches its action and ends, and the
// creature is as it was.
TEST_F(Instances, WrithingRunsItsTurnsAndChangesNothing) {
  Thing& t = make(1, 0);
  t.health = 40;
  const Coord3d at = t.pos;
  game.game_turn = 300;
  set_creature_instance(t, 45, 0, nullptr);
  // Read before the instance runs, since this is the number of calls the loop below must take to
  // finish it.
  const int turns = person(t).instance_end_turn;
  ASSERT_GT(turns, 1);
  int ran = 0;
  for (; ran < 50 && person(t).current_instance != 0; ++ran) process_creature_instance(t);
  EXPECT_EQ(ran, turns);
  EXPECT_EQ(+person(t).instance_last_used[45], 300u);
  EXPECT_EQ(+t.health, 40);
  EXPECT_EQ(t.pos.x, at.x);
  EXPECT_EQ(t.pos.y, at.y);
}

// A slapped creature is pushed by the camera angle's cosine in x and its sine in y.
TEST_F(PlayerInstances, ASlapPushesByTheCameraAngle) {
  // A full circle is 2048, so 512 is a quarter turn, where the cosine is 0 and the whole push of
  // 64 goes to negative y.
  struct PushCase { int yaw, x, y; };
  for (const PushCase c : {PushCase{0, 64, 0}, PushCase{512, 0, -64}, PushCase{1024, -64, 0}}) {
    Player& p = game.players[0];
    p.current_camera = kCameraIsometric;
    p.cameras[kCameraIsometric].yaw = c.yaw;
    Thing& t = make(2, 0, 20, 20);
    t.velocity_change = {};
    // The previous pass leaves the player in the instance that follows a slap; clearing it lets
    // each angle start from rest.
    p.player_instance = 0;
    p.instance_target = t.index;
    p.instance_target_turn = static_cast<int32_t>(t.creation_turn);
    ASSERT_EQ(set_player_instance(p, kPlayerInstanceSlap, 1), 1);
    for (int i = 0; i < 4; ++i) process_player_instance(p);
    EXPECT_EQ(+t.velocity_change.x, c.x) << c.yaw;
    EXPECT_EQ(+t.velocity_change.y, c.y) << c.yaw;
  }
}

// The spirit of a fallen heart, seen by the local player: the screen whitens over the
// rise's last turns, stays white while the flight circles the heart and has the game's
// colours again by the flight's end.
class SpiritFades : public PlayerInstances {
 protected:
  void SetUp() override {
    PlayerInstances::SetUp();
    reset_platform();
    ASSERT_EQ(set_screen_mode(MODE_320_200_8, 0, 0, nullptr, 2, 0), 1);
    main_.fill(40);
    // The global points into this fixture's own array, so TearDown has to clear it before the
    // array goes away. It must also be set before the player's palette is chosen.
    palette_buffer = main_.data();
    set_player_palette(game.players[0], kPaletteMain);
  }
  void TearDown() override {
    palette_buffer = nullptr;
    reset_platform();
    PlayerInstances::TearDown();
  }
  std::array<uint8_t, 768> main_{};
};

TEST_F(SpiritFades, TheRiseWhitensTheScreenAndTheFlightBringsTheColoursBack) {
  Player& p = game.players[0];
  ASSERT_EQ(set_player_instance(p, kPlayerInstanceSpiritRises, 0), 1);  // no heart stands
  std::vector<int> red;  // after each turn of the rise (16) and the flight (16)
  // One start covers all 32 turns, because the end of the rise starts the flight by itself.
  for (int turn = 0; turn < 32; ++turn) {
    process_player_instance(p);
    std::array<uint8_t, 768> shown{};
    KyPaletteGet(shown.data());
    // Every byte of the main palette is 40, so the first colour's red stands for the whole fade;
    // 63 is the brightest a palette component can be.
    red.push_back(shown[0]);
  }
  EXPECT_EQ(red[7], 40);  // the fade starts with 8 turns of the rise left
  for (int t = 8; t < 16; ++t) EXPECT_GT(red[t], red[t - 1]) << t;
  EXPECT_EQ(red[15], 63);
  EXPECT_EQ(red[23], 63);  // white until the flight's last turns
  for (int t = 24; t < 32; ++t) EXPECT_LT(red[t], red[t - 1]) << t;
  EXPECT_EQ(red[31], 40);
  EXPECT_EQ(+p.player_instance, 0);
}
