// The view-type turns and the player state operations, through process_packets.
#include "kernel/player_views.h"

#include <gtest/gtest.h>

#include <cstring>

#include "creatures/creature_kinds.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "gui/statistics_screen.h"
#include "kernel/INITS.h"
#include "kernel/PACKET.h"
#include "kernel/level_start.h"
#include "kernel/player_actions.h"
#include "kernel/thing_create.h"
#include "kernel_fixture.h"
#include "support/packed_value.h"

namespace {

// Sets up player 0 in view type 1 of a one-player game. Work state 5 is the starting value that
// the work-state test later expects to find remembered.
class PlayerViews : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    game_kind = kGameKindOnePlayer;
    me().view_type = 1;
    me().work_state = 5;
  }
  static Player& me() { return game.players[0]; }
  static Packet& packet() { return *player_packet(me()); }
  // Writes just the control bits and the flag byte, so a test puts the pointer or an action into
  // the packet first and then calls this to process it.
  static void turn(uint16_t bits, uint8_t flags = 0) {
    packet().control_bits = bits;
    packet().flag_byte = flags;
    process_packets();
  }
};

// One turn adds a quarter of the full speed: 624 / 4 = 156. The fast flag triples the speed to
// 1872, giving 468, and the front view's 195 gives 48 after rounding down.
TEST_F(PlayerViews, CameraSpeedFollowsTheZoomAndTheFastFlag) {
  struct Case {
    uint8_t mode;
    int32_t zoom;
    uint8_t flags;
    int32_t speed;
  } cases[] = {{kViewIsometric, 4100, 0, 624}, {kViewIsometric, 4100, 1, 1872}, {kViewFront, 65536, 0, 195}};
  for (const Case& c : cases) {
    // The player's current camera and both view modes have to agree, since the case is about one
    // particular camera.
    const uint32_t index = c.mode == kViewFront ? kCameraFront : kCameraIsometric;
    me().current_camera = index;
    me().view_mode = c.mode;
    Camera& camera = me().cameras[index];
    camera.view_mode = c.mode;
    camera.zoom = c.zoom;
    // Cleared so that the velocity after the turn is just what that turn added.
    camera.forward_velocity = 0;
    turn(0x0008, c.flags);
    EXPECT_EQ(pv(camera.forward_velocity), c.speed / 4) << c.speed;
  }
}

// A full circle is 2048, so a quarter is 512. The fourth turn wraps from 1536 to 0, and the
// opposite control wraps from 0 back to 1536.
TEST_F(PlayerViews, TheFrontViewTurnsAQuarterEachTurn) {
  me().current_camera = kCameraFront;
  Camera& camera = me().cameras[kCameraFront];
  camera.view_mode = kViewFront;
  camera.zoom = 16384;
  camera.yaw = 0;
  for (int32_t expected : {512, 1024, 1536, 0}) {
    turn(0x0002);
    EXPECT_EQ(pv(camera.yaw), expected);
  }
  turn(0x0001);
  EXPECT_EQ(pv(camera.yaw), 1536);
}

// Puts player 0 in control of a creature of model 1. The turn rate, the pointer divisor and the
// base speed are fixed here because the expected figures below are worked out from them.
class Possession : public PlayerViews {
 protected:
  void SetUp() override {
    PlayerViews::SetUp();
    game.creature_stats[1].max_turn_rate = 40;
    creature_ = create_creature(kMiddle, 1, 0);
    ASSERT_NE(creature_, nullptr);
    me().view_type = 2;
    me().controlled_thing = creature_->index;
    me().mouse_look_divisor = 4;
    // The first turn of walking reaches a quarter of this, 32.
    person_of(*creature_)->base_speed = 128;
  }
  Thing* creature_ = nullptr;
};

TEST_F(Possession, AFedOrUnconsciousCreatureIgnoresControlsButNotTheActions) {
  struct Case {
    uint8_t hold_flags, state_flags;
    bool steers;
  } cases[] = {{0, 0, true}, {1, 0, false}, {0, kPersonUnconscious, false}};
  for (const Case& c : cases) {
    Person& p = *person_of(*creature_);
    p.hold_flags = c.hold_flags;
    // Replaces just the unconscious bit and keeps the creature's other state flags.
    p.person_state_flags = static_cast<uint8_t>((p.person_state_flags & ~kPersonUnconscious) | c.state_flags);
    p.move_speed = 0;
    // The action of the previous case began leaving the creature, so possession is set up again
    // for each one.
    me().player_instance = 0;
    me().view_type = 2;
    me().controlled_thing = creature_->index;
    // Goes into the packet before the turn, so that one call processes both the movement control
    // and the action.
    set_packet_action(packet(), PCKT_LEAVE_POSSESSION, creature_->index, 0);
    turn(0x0004);
    EXPECT_EQ(pv(p.move_speed), c.steers ? 32 : 0);
    EXPECT_EQ(me().player_instance, 7);  // the action still ran
  }
}

TEST_F(Possession, MouseLookTurnsByThePointerAndNotAtAllWithoutADivisor) {
  const int32_t max_rate = creature_stats_of(creature_->model).max_turn_rate;
  ASSERT_GT(max_rate, 0);
  creature_->heading = 0;
  // The pointer rests at 127. An offset of 32 divided by the divisor 4 gives 8, and with the turn
  // rate of 40 the limit does not cut the 14: the roll is 14 * 170 / 40 = 59 and the steer turn 7.
  packet().pointer_x = 127 + 4 * 8;  // turn 8: +14
  packet().pointer_y = 127;
  turn(0);
  const int32_t speed = std::min(14, max_rate);
  EXPECT_EQ(pv(creature_->heading), speed);
  EXPECT_EQ(me().steer_roll, speed * 170 / max_rate);
  EXPECT_EQ(me().steer_turn, speed / 2);

  // A divisor of 0 switches mouse look off instead of being divided by, so even a pointer at the
  // far edge leaves the heading at 100.
  me().mouse_look_divisor = 0;
  creature_->heading = 100;
  packet().pointer_x = 255;
  turn(0);
  EXPECT_EQ(pv(creature_->heading), 100);
}

// The creature's class data holds its carried gold and its health-change counter:
// steering it, sideways and by mouse look, changes neither.
TEST_F(Possession, SteeringLeavesTheCreaturesGoldAndHealthCounterAlone) {
  set_thing_data_u32(*creature_, 0, 1234);
  set_thing_data_u16(*creature_, 4, 0);
  packet().pointer_x = 255;
  packet().pointer_y = 200;
  // Alternates the two sideways controls so that both run. The single turn after the loop leaves a
  // known direction, seen as 32 below.
  for (int i = 0; i < 6; ++i) turn(i % 2 ? 0x0020 : 0x0010);
  turn(0x0010);
  EXPECT_EQ(thing_data_u32(*creature_, 0), 1234u);
  EXPECT_EQ(thing_data_u16(*creature_, 4), 0u);
  EXPECT_EQ(me().steer_sideways, 32);
  // Shows that mouse look really ran; otherwise the unchanged data would prove nothing.
  EXPECT_NE(me().steer_turn, 0);
}

// An instance of 5 makes the pause request fail; with it back at 0 the same call succeeds. The
// second pause adds the silent bit and leaves the game paused.
TEST_F(PlayerViews, PausingIsRefusedDuringPossessionAndASecondPauseOnlyChangesTheMenuBit) {
  me().player_instance = 5;
  set_game_paused(1, 0);
  EXPECT_EQ(game.header.flags12 & kGamePaused, 0);
  me().player_instance = 0;
  set_game_paused(1, 0);
  EXPECT_EQ(game.header.flags12 & (kGamePaused | kGamePausedSilently), kGamePaused);
  set_game_paused(1, 1);
  EXPECT_EQ(game.header.flags12 & (kGamePaused | kGamePausedSilently), kGamePaused | kGamePausedSilently);
  set_game_paused(0, 0);
  EXPECT_EQ(game.header.flags12 & kGamePaused, 0);
}

// Player 1 has already lost, so when player 2 goes, player 0 has no opponent left and wins. The
// earlier loss must not be overwritten.
TEST_F(PlayerViews, TheLastOpponentLeavingMakesTheOthersWinAndKeepsTheNetworkForTheNextScreen) {
  game.header.network_flags |= kNetworkGame;
  game_kind = kGameKindNetwork;
  for (int i = 0; i < 3; ++i) {
    Player& p = game.players[i];
    p.flags = kPlayerInUse;
    p.kind = kPlayerKindGaoler;
    p.player_number = static_cast<uint8_t>(i);
  }
  game.players[1].victory_state = kVictoryLost;
  game.game_turn = 1234;
  player_leave_game(game.players[2], 0);
  EXPECT_EQ(game.players[0].victory_state, kVictoryWon);
  // The winner's statistics hold the level's figures (its game turn among them).
  int32_t turn_shown = 0;
  // The copy begins at the dungeon's byte 4503, so the figure at 4883 is 380 bytes into it. It is
  // copied out because that address need not be aligned for a 32-bit read.
  std::memcpy(&turn_shown, statistics_copy + 4883 - 4503, 4);
  EXPECT_EQ(turn_shown, 1234);
  EXPECT_EQ(game.players[1].victory_state, kVictoryLost);
  EXPECT_TRUE(game.players[0].flags2 & kPlayerBackToNetworkScreen);
  EXPECT_FALSE(game.players[2].flags & kPlayerInUse);
  EXPECT_TRUE(leave_level);
}

// Here player 1 is still playing, so the departure decides nothing: player 2 stays in the game
// under the computer, nobody wins and the level goes on.
TEST_F(PlayerViews, AnotherPlayerLeavingANetworkGameIsTakenOverByTheComputer) {
  game.header.network_flags |= kNetworkGame;
  for (int i = 0; i < 3; ++i) {
    game.players[i].flags = kPlayerInUse;
    game.players[i].kind = kPlayerKindGaoler;
    game.players[i].player_number = static_cast<uint8_t>(i);
  }
  player_leave_game(game.players[2], 0);
  EXPECT_TRUE(game.players[2].flags & kPlayerComputer);
  EXPECT_EQ(game.players[0].victory_state, kVictoryNone);
  EXPECT_FALSE(leave_level);
}

// Choosing state 2 again with another argument updates the room kind but leaves 5 as the previous
// state, as the tool has not changed. Moving on to state 16 clears the controlled thing, and the
// argument becomes the trap model.
TEST_F(PlayerViews, TheWorkStateRemembersThePreviousOneAndKeepsArgumentsOfTheSameTool) {
  set_player_work_state(me(), 2, 3);
  EXPECT_EQ(me().previous_work_state, 5);
  set_player_work_state(me(), 2, 6);
  EXPECT_EQ(me().room_kind, 6);
  EXPECT_EQ(me().previous_work_state, 5);
  me().controlled_thing = 9;
  set_player_work_state(me(), 16, 2);
  EXPECT_EQ(me().controlled_thing, 0);
  EXPECT_EQ(me().trap_model, 2);
}

}  // namespace
