/*
 * Drives whole game turns and the steps inside them on the global game structure, then checks
 * counters, seeds, cameras, sounds, physics, animation and checksums. Many tests put their own
 * function into thing_update_table for a class, so that only the shared code around it is
 * measured. Two random streams run through the turn: game_seed feeds the checksum in packet 0,
 * while display_seed may change only what is seen or heard. The long run near the end compares a
 * thousand checksums to hold that separation. Tests that start sounds or run several cases clear
 * the logs or rebuild the state between steps, because nearly everything here is global.
 */
#include <gtest/gtest.h>

#include "support/packed_value.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "gui/side_panel.h"
#include "kernel/SETUP.h"
#include "kernel/UPDATE.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_updates.h"
#include "render/LIGHT.h"
#include "render/camera.h"
#include "render/frame_drawing.h"
#include "render/graphic_frames.h"
#include "core/angles.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "world/MAPWHO.h"
#include "kernel_fixture.h"
#include "support/error_capture.h"
#include "support/sound_kit.h"
#include "tools/datakit/startup_files.h"

namespace {

// The dungeon update runs every turn: pay day stays far off, so a turn makes no
// sound of its own.
class GameTurn : public KernelTest {
 protected:
  // The interval is copied in by byte offset over the result of the base set-up. At 1073741824
  // turns it lies far beyond turn 40000, the highest reached by these tests.
  void SetUp() override {
    KernelTest::SetUp();
    const int32_t pay_interval = 1 << 30;  // GAME rule 55
    std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(1377099), &pay_interval, 4);
  }
  // Player 0 has a heart, so the turn does not set it as lost.
  static void keep_heart() { game.dungeons[0].heart_thing = raw_thing(kThingObject).index; }
};

// Changes nothing and reports success, so whatever happens to the thing comes from update_thing
// itself.
int keep(Thing&) { return 1; }

TEST_F(GameTurn, TurnCounterAndPause) {
  update_game_turn();
  EXPECT_EQ(pv(game.game_turn), 1u);
  // From here the turn counter has to stay at 1 while the camera step still runs. Rotation adds 10
  // to the yaw, and the front camera, never placed by the test, takes over x from the isometric
  // one.
  game.header.flags12 |= kGamePaused;
  Player& p = game.players[0];
  p.cameras[kCameraIsometric].x = 4000;
  p.cameras[kCameraIsometric].rotation_velocity = 10;
  update_game_turn();
  EXPECT_EQ(pv(game.game_turn), 1u);
  EXPECT_EQ(pv(p.cameras[kCameraIsometric].yaw), 10);  // cameras still move while paused
  EXPECT_EQ(pv(p.cameras[kCameraFront].x), 4000);
}

TEST_F(GameTurn, ExtraSeedStepAtTurn20000OnlyWhenUnpaused) {
  struct Case {
    bool paused;
    int seed_steps;
  };
  for (const Case c : {Case{false, 1}, Case{true, 0}}) {
    // Rebuilds the fixture for each case, because the first one has already moved the turn counter
    // and the seed.
    SetUp();
    game.game_turn = 19999;
    game.game_seed = 12345;
    // A paused turn doesn't count up, so the game starts at 20000 to have both cases end on the
    // same turn number. Only the pause then explains why the seed is not stepped.
    if (c.paused) {
      game.game_turn = 20000;
      game.header.flags12 |= kGamePaused;
    }
    update_game_turn();
    EXPECT_EQ(pv(game.game_turn), 20000u);
    uint32_t expected = 12345;
    for (int i = 0; i < c.seed_steps; ++i) expected = seed_step(expected);
    EXPECT_EQ(pv(game.game_seed), expected) << "paused " << c.paused;
  }
}

TEST_F(GameTurn, AnnouncerIdleMessageWhenTheExtraDrawIsAMultipleOf2000) {
  // Searches for a seed whose next step is divisible by 2000. Starting at turn 39999 makes the
  // update land on 40000, a multiple of 20000, where the extra step is drawn.
  uint32_t seed = 0;
  while (seed_step(seed) % 2000 != 0) ++seed;
  game.game_turn = 39999;
  game.game_seed = seed;
  SoundKit sound;
  ASSERT_TRUE(sound.opened());
  game.display_seed = 0;
  keep_heart();
  update_game_turn();
  // The choice comes from display_seed, set to 0 above, so it can be worked out here: a number
  // from 91 to 100, with 98 replaced by 94.
  int message = 91 + static_cast<int>(seed_step(0) % 10);
  if (message == 98) message = 94;
  EXPECT_EQ(announcer_current_message(), message);
  ASSERT_EQ(SoundKit::started().size(), 1u);
  EXPECT_EQ(SoundKit::started()[0].second, message);
}

// The samples belong to particular numbers of turns left, so a near miss such as 22 or 302 must
// stay silent, as must a countdown that is already over.
TEST_F(GameTurn, BonusLevelCountdownSamples) {
  game.level_campaign.current_level = 101;
  game.gui_values.bonus_level_end_turn = 5000;
  keep_heart();
  struct Case {
    int32_t turns_left;
    bool sample;
  };
  const Case cases[] = {{0, true},    {20, true},  {22, false}, {200, true}, {300, true},
                        {302, false}, {502, false}, {1000, true}, {-2, false}};
  SoundKit sound;
  ASSERT_TRUE(sound.opened());
  for (const Case& c : cases) {
    // With 20 turns left the counter is set to 4979, and the update raises it to 4980 before the
    // countdown is looked at. For -2 it starts at 5001 and becomes 5002.
    game.game_turn = static_cast<uint32_t>(5000 - c.turns_left - 1);  // the turn counts first
    host::null::audio_clear_calls();
    update_game_turn();
    EXPECT_EQ(SoundKit::started_count(89) == 1, c.sample) << c.turns_left;
  }
}

TEST_F(GameTurn, NearestThreeSoundingObjectsPlayInFirstPerson) {
  Player& p = game.players[0];
  p.view_type = 1;  // already the dungeon view: the instance's step changes no view
  p.view_mode = 1;
  p.player_instance = 11;  // no creature to follow, and no report for it
  p.instance_turns = 100;   // still rising: its end would move the camera
  p.current_camera = kCameraFirstPerson;
  p.cameras[kCameraFirstPerson].x = kMiddle.x;
  p.cameras[kCameraFirstPerson].y = kMiddle.y;
  // Four objects with sounding models stand 100 to 400 units away, one more than can play.
  // Together with the one at 1300, which is out of reach, they must give exactly three starts.
  for (int i = 0; i < 4; ++i) {
    const uint16_t model = static_cast<uint16_t>(7 + 10 * i);  // models that sound near the camera
    ASSERT_NE(create_object({static_cast<uint16_t>(kMiddle.x + 100 * (i + 1)), kMiddle.y, 0}, model, 0, kNoParent),
              nullptr);
  }
  create_object({static_cast<uint16_t>(kMiddle.x + 1300), kMiddle.y, 0}, 47, 0, kNoParent);  // too far
  SoundKit sound;
  ASSERT_TRUE(sound.opened());
  sound3d_set_listener_position(kMiddle.x, kMiddle.y, 0);  // where the camera was last turn
  update_game_turn();
  EXPECT_EQ(SoundKit::started_count(78), 3);
  for (int turn = 0; turn < 3; ++turn) update_game_turn();  // the counter comes round to 0
  // Stopping the emitters rules out that a sound is missing below only because it is already
  // playing, and clearing the log leaves just the next turn to count.
  stop_all_thing_emitters();
  host::null::audio_clear_calls();
  // The same objects are still in reach, so silence here shows that the counter decides on which
  // turns sounds may start.
  game.turn_state.object_sound_counter = 3;
  update_game_turn();
  EXPECT_EQ(SoundKit::started_count(78), 0);
}

// Only creatures whose kind makes footsteps, on the floor or flying, take the three
// places; a silent kind nearer the camera takes none.
TEST_F(GameTurn, FootstepCreaturesAreTheNearestThreeThatMakeFootsteps) {
  keep_heart();
  game.creature_stats[1].field72 = 1;   // steps heard
  game.creature_stats[28].field72 = 0;  // steps never heard
  struct Row {
    uint8_t kind;
    int dx;
    uint16_t z;
    uint8_t physics;
  };
  // The rows are ordered by distance. The silent kind at 100 and the falling creature at 200 are
  // passed over, the ones at 300, 400 and 500 take the places, and the one at 600 comes too late.
  const Row rows[] = {
      {28, 100, 0, 0},              // silent kind, nearest
      {1, 200, 512, 0},             // falling: neither on the floor nor flying
      {1, 300, 512, kPhysNoGravity},  // flying
      {1, 400, 0, 0},
      {1, 500, 0, 0},
      {1, 600, 0, 0},               // fourth of the sounding ones
  };
  uint16_t index[std::size(rows)];
  // The indices are kept by row so that the expected result can be written in terms of the table
  // above.
  for (size_t i = 0; i < std::size(rows); ++i) {
    Thing& c = raw_thing(kThingCreature);
    c.model = rows[i].kind;
    c.flags |= kThingInLimbo;  // only animated: no control record needed
    c.pos = {static_cast<uint16_t>(kMiddle.x + rows[i].dx), kMiddle.y, rows[i].z};
    c.physics_flags = rows[i].physics;
    index[i] = c.index;
  }
  // Puts the counter where the turn picks a new set of creatures, so a single update is enough.
  game.turn_state.creature_sound_counter = 0;
  update_game_turn();
  std::vector<uint16_t> chosen(std::begin(game.turn_state.footstep_creatures),
                               std::end(game.turn_state.footstep_creatures));
  // The comparison includes the order, so the chosen creatures must be stored nearest first.
  EXPECT_EQ(chosen, (std::vector<uint16_t>{index[2], index[3], index[4]}));
}

// Runs only the pass over the things, not the whole turn, and reads the sum it leaves in packet 0.
// The sum is kept in one byte, so expected values are taken modulo 256.
uint8_t checksum_after_turn() {
  update_all_things();
  return game.packets[0].checksum;
}

TEST_F(GameTurn, EffectElementsNeverChangeTheChecksum) {
  Thing& c = raw_thing(kThingCreature);
  c.pos = {100, 200, 0};
  const uint8_t without = checksum_after_turn();
  Thing& e = raw_thing(kThingEffectElement);
  e.pos = {999, 999, 5};
  e.health = 77;
  EXPECT_EQ(checksum_after_turn(), without);
  delete_thing(e);
  EXPECT_EQ(checksum_after_turn(), without);
  // The object is the counter-check: if the checksum ignored every thing, the comparisons above
  // would pass for the wrong reason.
  Thing& o = raw_thing(kThingObject);
  o.pos = {5, 0, 0};
  EXPECT_NE(checksum_after_turn(), without);
}

TEST_F(GameTurn, ChecksumAddsCamerasInstancesAndSeed) {
  Player& p = game.players[0];
  // Starts from an empty camera, so the only thing left to add is the low byte of the seed, 0x34
  // out of 0x1234.
  p.cameras[kCameraIsometric] = {};
  game.game_seed = 0x1234;
  EXPECT_EQ(checksum_after_turn(), 0x34);
  p.cameras[kCameraIsometric].x = 10;
  p.cameras[kCameraIsometric].z = static_cast<uint16_t>(-3);
  p.player_instance = 2;
  p.instance_turns = 5;
  // That is 10 - 3 + 2 + 5 + 52 = 66. The z of -3 is stored as 65533, which gives the same low
  // byte.
  EXPECT_EQ(checksum_after_turn(), (10 - 3 + 2 + 5 + 0x34) & 0xFF);
  p.flags |= kPlayerComputer;  // computer players add nothing
  EXPECT_EQ(checksum_after_turn(), 0x34);
}

// The update table holds plain functions that receive only the thing, so the creature to delete
// has to be passed through a global.
Thing* victim = nullptr;
int delete_victim(Thing& t) {
  // Only the follower deletes, so the first pass leaves both creatures alone. The in-use test
  // keeps a further call from deleting the same creature twice.
  if ((t.flags & kThingFollower) && victim != nullptr && (victim->flags & kThingInUse)) delete_thing(*victim);
  return 1;
}

TEST_F(GameTurn, SecondPassMeetsACreatureDeletedByAFollower) {
  ErrorCapture errors;
  Thing& y = raw_thing(kThingCreature);
  // Made last, x is in front of y in the class list. When x deletes y during the second pass, the
  // walk still has y ahead of it and must notice that it is gone.
  Thing& x = raw_thing(kThingCreature);  // the head; updated in the second pass
  x.flags |= kThingFollower;
  victim = &y;
  thing_update_table[kThingCreature] = delete_victim;
  update_all_things();
  EXPECT_TRUE(errors.saw("Some THING has been deleted during the processing of another thing"));
  victim = nullptr;
}

// Collects indices in the order of the calls. It is global for the same reason as the victim, so a
// test has to clear it before use.
std::vector<uint16_t> update_order;
int note_update(Thing& t) {
  update_order.push_back(pv(t.index));
  return 1;
}

// The list runs c, b, a from its head, so a coming before b shows that followers wait for a second
// pass. c never reaches the update function, yet its animation moves by 256, which is one frame.
TEST_F(GameTurn, FollowersAreUpdatedAfterTheOthersAndLimboOnlyAnimates) {
  Thing& a = raw_thing(kThingCreature);
  Thing& b = raw_thing(kThingCreature);
  Thing& c = raw_thing(kThingCreature);
  b.flags |= kThingFollower;
  c.flags |= kThingInLimbo;
  c.frame_count = 4;
  c.anim_speed = 256;
  thing_update_table[kThingCreature] = note_update;
  update_order.clear();
  update_all_things();
  EXPECT_EQ(update_order, (std::vector<uint16_t>{a.index, b.index}));
  EXPECT_EQ(pv(c.current_frame), 1);
}

TEST_F(GameTurn, ThingPhysicsInTheAirAndOnTheFloor) {
  thing_update_table[kThingObject] = keep;
  Thing& t = raw_thing(kThingObject);
  t.pos.z = 500;
  t.floor_height = 100;
  t.velocity = {-100, 100, 0};
  t.air_friction = 51;
  t.fall_acceleration = 16;
  // Friction 51 keeps 205 parts in 256, and 100 * 205 / 256 is 80 after cutting off the fraction.
  // Rounding down would turn -100 into -81. The fall is first stored as a pending change.
  ASSERT_EQ(update_thing(t), 1);
  EXPECT_EQ(pv(t.velocity.x), -80);  // towards zero
  EXPECT_EQ(pv(t.velocity.y), 80);
  EXPECT_EQ(pv(t.velocity_change.z), -16);
  EXPECT_TRUE(t.move_flags & kMoveVelocityPending);
  // A push counts for the movement of one update but is not kept: movement z becomes -13, while
  // the velocity itself holds only the fall of -16.
  add_velocity(t, {1, 2, 3});
  update_thing(t);
  EXPECT_EQ(pv(t.movement.x), -80 + 1);
  EXPECT_EQ(pv(t.movement.z), -16 + 3);
  EXPECT_EQ(pv(t.velocity.z), -16);

  t.pos.z = 90;  // below the floor: put on it
  // Friction 128 keeps half of the speed, so 50 becomes 25. The downward -30 is dropped because
  // the thing stops on the ground.
  t.ground_friction = 128;
  t.physics_flags |= kPhysStopOnGround;
  t.velocity = {50, -50, -30};
  // Clears the pending mark left by the updates in the air, so that the floor case starts without
  // it.
  t.move_flags = 0;
  update_thing(t);
  EXPECT_EQ(pv(t.pos.z), 100);
  EXPECT_EQ(pv(t.velocity.x), 25);
  EXPECT_EQ(pv(t.velocity.y), -25);
  EXPECT_EQ(pv(t.velocity.z), 0);

  // With this flag friction is skipped too, so the speed stays at 50 instead of being halved.
  t.physics_flags |= kPhysNoMovement;
  t.velocity = {50, 0, 0};
  update_thing(t);
  EXPECT_EQ(pv(t.velocity.x), 50);
}

// A negative result comes out of update_thing as 0, the same answer as for class 10, to which the
// test assigns no function.
TEST_F(GameTurn, MissingOrNegativeUpdateGivesZero) {
  Thing& t = raw_thing(kThingObject);
  thing_update_table[kThingObject] = [](Thing&) { return -1; };
  EXPECT_EQ(update_thing(t), 0);
  t.thing_class = 10;
  EXPECT_EQ(update_thing(t), 0);
}

TEST_F(GameTurn, Animation) {
  struct Case {
    int32_t pos;
    int16_t speed;
    bool one_shot;
    int32_t pos_after;
    uint8_t frame_after;
    uint16_t speed_after;
  };
  // A frame is 256 units, so four frames span 1024. 1000 + 100 wraps to 76, or stops at 1023 when
  // the animation plays once; 50 - 100 wraps to 974, which is in frame 3.
  const Case cases[] = {
      {0, 100, false, 100, 0, 100},
      {1000, 100, false, 76, 0, 100},          // wraps past 4 frames
      {1000, 100, true, 1023, 3, 0},           // one-shot stops at the last frame
      {50, -100, false, 974, 3, static_cast<uint16_t>(-100)},  // backwards
  };
  for (const Case& c : cases) {
    Thing t{};
    t.frame_count = 4;
    t.anim_pos = c.pos;
    // The speed field is unsigned but read as signed, which is how -100 can run the animation
    // backwards.
    t.anim_speed = static_cast<uint16_t>(c.speed);
    if (c.one_shot) t.draw_flags = kDrawOneShot;
    animate_thing(t);
    EXPECT_EQ(pv(t.anim_pos), pv(c.pos_after));
    EXPECT_EQ(pv(t.current_frame), pv(c.frame_after));
    EXPECT_EQ(pv(t.anim_speed), pv(c.speed_after));
  }
}

TEST_F(GameTurn, SizeStepStopsOrSwingsAtItsBounds) {
  Thing t{};
  t.start_size = 100;
  t.end_size = 120;
  t.sprite_size = 110;
  t.size_step = 8;
  animate_thing(t);
  EXPECT_EQ(pv(t.sprite_size), 118);
  // 118 + 8 would be 126, so the size is held at 120 and the step is set to 0 to end the growth.
  animate_thing(t);
  EXPECT_EQ(pv(t.sprite_size), 120);
  EXPECT_EQ(pv(t.size_step), 0);
  // With this bit the step is turned round at the bound instead of cleared. The first update only
  // reaches 120 and flips 8 to -8, and the next one shrinks the size to 112.
  t.draw_class = 0x02;  // swings back
  t.size_step = 8;
  animate_thing(t);
  EXPECT_EQ(pv(t.sprite_size), 120);
  EXPECT_EQ(pv(t.size_step), -8);
  animate_thing(t);
  EXPECT_EQ(pv(t.sprite_size), 112);
}

TEST_F(GameTurn, TexturesStepOnOddTurns) {
  // Each entry encodes its row and frame, so the 51 expected below can only be row 5, frame 1.
  for (int row = 0; row < 48; ++row)
    for (int f = 0; f < 8; ++f) texture_animation_table[row][f] = static_cast<uint16_t>(row * 10 + f);
  game.game_turn = 2;
  update_game_turn();
  EXPECT_EQ(pv(game.turn_state.texture_anim_frame), 0);
  update_game_turn();  // turn 3
  EXPECT_EQ(pv(game.turn_state.texture_anim_frame), 1);
  EXPECT_EQ(animated_texture_blocks[5], 51);
}

// At its end-screen turn a player that won or lost gets the last objective, which the
// message bar shows over the view: with the kit's text table it reads as words, not
// as the table's "Text N" stand-in.
TEST_F(GameTurn, EndedPlayerGetsAReadableObjectiveAtTheEndScreenTurn) {
  const std::vector<uint8_t> kit = datakit::make_text_table();
  // Keeps the global table's pointers so that they can be put back before the kit's buffer goes
  // away. The checks in between are EXPECTs, so a failure doesn't skip the restoring step.
  const std::vector<const char*> saved(std::begin(text_strings), std::end(text_strings));
  fill_text_strings(kit.data(), int32_t(kit.size()));
  keep_heart();
  struct Case {
    uint8_t state;
    int text;
  } cases[] = {{kVictoryWon, 0}, {kVictoryLost, 335}};
  for (const Case& c : cases) {
    Player& p = game.players[0];
    p.victory_state = c.state;
    p.end_screen_turn = 7;
    game.game_turn = 7;
    // A number of -1 and an empty text make sure that the second case can't pass on what the first
    // one left behind.
    ingame.objective_text_number = -1;
    std::memset(game.gui_values.objective_text, 0, sizeof game.gui_values.objective_text);
    update_game_turn();
    const std::string objective = game.gui_values.objective_text;
    EXPECT_EQ(ingame.objective_text_number, c.text) << "victory state " << int(c.state);
    EXPECT_FALSE(objective.empty()) << "victory state " << int(c.state);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix and allows the word later in the text.
    EXPECT_NE(objective.rfind("Text ", 0), 0u) << "victory state " << int(c.state) << ": " << objective;
  }
  std::copy(saved.begin(), saved.end(), std::begin(text_strings));
}

// While the view fades to or from the map the dungeon camera stays current and may
// still drift; the other overhead camera keeps up with it.
TEST_F(GameTurn, TheOverheadCamerasStayTogetherWhileTheViewFades) {
  Player& p = game.players[0];
  struct Case {
    uint8_t view;
    uint32_t current, other;
  } cases[] = {{2, kCameraIsometric, kCameraFront}, {6, kCameraIsometric, kCameraFront},
               {7, kCameraFront, kCameraIsometric}, {5, kCameraFront, kCameraIsometric}};
  // Each row names the current camera and the one that has to follow. Both directions are covered,
  // since either overhead camera can be current during a fade.
  for (const Case& c : cases) {
    p.view_mode = c.view;
    p.current_camera = c.current;
    // Clears the speed and position left by the previous row, which may have used the same camera.
    p.cameras[c.current] = Camera{};
    p.cameras[c.current].view_mode = c.current == kCameraFront ? kViewFront : kViewIsometric;
    p.cameras[c.current].x = 5000;
    p.cameras[c.current].y = 6000;
    p.cameras[c.current].sideways_velocity = 300;  // yaw 0: a step right is along +x
    // The following camera starts at 0, so 5300 and 6000 can only have come from the current one
    // after its step.
    p.cameras[c.other].x = p.cameras[c.other].y = 0;
    update_player_camera(p);
    EXPECT_EQ(pv(p.cameras[c.other].x), 5300) << "view type " << int(c.view);
    EXPECT_EQ(pv(p.cameras[c.other].y), 6000) << "view type " << int(c.view);
  }
}

TEST_F(GameTurn, FirstPersonWithoutACreatureIsReported) {
  ErrorCapture errors;
  Player& p = game.players[0];
  p.view_mode = 1;
  p.current_camera = kCameraFirstPerson;
  update_player_camera(p);
  EXPECT_TRUE(errors.saw("Cannot go first person without controlling creature"));
  // Instance 11 is the one case where first person without a creature is accepted. A second
  // capture is opened for it because the first already holds the error.
  p.player_instance = 11;
  ErrorCapture quiet;
  update_player_camera(p);
  EXPECT_TRUE(quiet.all().empty());
}

// The first-person camera settles at the creature's eyes above the cell's floor, and
// never closer than 64 under its ceiling (both held as levels of 256 units).
TEST_F(GameTurn, FirstPersonCameraSettlesAtTheEyesAboveTheFloor) {
  Player& p = game.players[0];
  Thing* c = create_creature(kMiddle, 1, 0);
  ASSERT_NE(c, nullptr);
  p.view_mode = 1;
  p.current_camera = kCameraFirstPerson;
  p.controlled_thing = c->index;
  map_set_ceiling_bits(map_element_of(c->pos), 4);
  FloorAndCeiling cell{};
  get_floor_and_ceiling_at(c->pos, cell);
  const int32_t floor = int32_t(cell.floor) * 256, highest = int32_t(cell.ceiling) * 256 - 64;
  // Makes the two eye heights test different limits: 100 has to fit below the ceiling, so the
  // floor decides, while 20000 is meant to run into the ceiling.
  ASSERT_GT(highest, floor + 100);
  for (int32_t eye : {100, 20000}) {
    game.creature_stats[1].eye_height = uint16_t(eye);
    // Each update halves the remaining distance. Twenty halvings bring any 16-bit distance below
    // one unit, and the tolerance of 1 covers the rounding.
    for (int turn = 0; turn < 20; ++turn) update_player_camera(p);
    EXPECT_NEAR(int32_t(p.cameras[kCameraFirstPerson].z), std::min(floor + eye, highest), 1) << eye;  // halving steps
  }
}

// Creatures wander by game_seed; effect elements pick their look by display_seed.
int wander(Thing& t) {
  // A full circle is 2048 units, so the mask wraps the heading: 2040 plus a draw of 20 gives 12.
  // The draw steps game_seed, which makes every position depend on that seed.
  t.heading = static_cast<uint16_t>((t.heading + game_random(64)) & 2047);
  const Velocity3 v = get_direction_vector(t.heading, 1024, 40);
  t.pos.x = static_cast<uint16_t>(t.pos.x + v.x);
  t.pos.y = static_cast<uint16_t>(t.pos.y + v.y);
  return 1;
}
int sparkle(Thing& t) {
  // Draws from display_seed and touches only the tint, so no trace of it may turn up in the
  // checksums.
  t.tint_row = static_cast<uint8_t>(display_random(5));
  return 1;
}

// Fills the world the same way on each call, apart from the display seed, and returns one checksum
// per turn. The caller has to run SetUp between two calls, since the things of the first run would
// otherwise still be there.
std::vector<uint8_t> run_turns(uint32_t display_seed) {
  game.game_seed = 99;
  game.display_seed = display_seed;
  for (int i = 0; i < 40; ++i) {
    Thing* c = create_creature({static_cast<uint16_t>(kMiddle.x + i * 300), kMiddle.y, 0}, 1 + i % 30, i % 4);
    // An ASSERT can't be used in a function that returns a value, so this check is an EXPECT.
    EXPECT_NE(c, nullptr);
    c->anim_speed = static_cast<uint16_t>(64 + i);
    create_effect_element(kMiddle, 3 + i % 40, 0);
    create_object({kMiddle.x, static_cast<uint16_t>(kMiddle.y + i * 100), 0}, 10 + i, 0, kNoParent);
  }
  // The functions go in after the things are made and replace the normal behaviour of both
  // classes, leaving one user for each random stream.
  thing_update_table[kThingCreature] = wander;
  thing_update_table[kThingEffectElement] = sparkle;
  std::vector<uint8_t> log;
  for (int turn = 0; turn < 1000; ++turn) {
    update_game_turn();
    log.push_back(game.packets[0].checksum);
  }
  return log;
}

TEST_F(GameTurn, SameStateDifferentDisplaySeedGivesTheSameChecksums) {
  const std::vector<uint8_t> first = run_turns(1);
  // Gives the second run the same starting state, so that the display seed is the only difference
  // between the two.
  SetUp();
  const std::vector<uint8_t> second = run_turns(0xABCDEF);
  EXPECT_EQ(first, second);
  EXPECT_NE(pv(game.display_seed), 0u);
}

}  // namespace

namespace {

TEST(CameraStandin, StepsHalvingAndClamps) {
  Camera c{};
  c.view_mode = 2;
  c.x = 1000;
  c.y = 1000;
  // The move uses the full speed first, taking y from 1000 to 744, and the speed is halved
  // afterwards.
  c.forward_velocity = -256;  // forward along yaw 0: towards -y
  update_camera(c);
  EXPECT_EQ(pv(c.x), 1000);
  EXPECT_EQ(pv(c.y), 1000 - 256);
  EXPECT_EQ(pv(c.forward_velocity), -128);  // no new input: halved
  c.sideways_velocity = 100;
  // An input keeps the speed from being halved, so it stays at 100. The update uses the input up,
  // so it has to be set again for each turn.
  c.sideways_input = 1;
  c.forward_velocity = 0;
  update_camera(c);
  EXPECT_EQ(pv(c.x), 1100);  // right along yaw 512: towards +x
  EXPECT_EQ(pv(c.sideways_velocity), 100);
  EXPECT_EQ(pv(c.sideways_input), 0);
  c.view_mode = 3;
  // 10 - 5000 would be below the map's edge, so x is held at 0 and doesn't wrap to a large value.
  c.sideways_velocity = -5000;
  c.x = 10;
  update_camera(c);
  EXPECT_EQ(pv(c.x), 0);
}

}  // namespace
