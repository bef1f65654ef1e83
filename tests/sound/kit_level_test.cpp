// Sound from a started kit level: the game's own code reaches the null device.
#include <gtest/gtest.h>

#include "kernel/PACKET.h"
#include "kernel/UPDATE.h"
#include "kernel/player_actions.h"
#include "kernel/thing_create.h"
#include "sound/sound3d_records.h"
#include "support/sound_kit.h"
#include "tests/kernel/level_fixture.h"

namespace {

using KitLevelSound = LevelTest;

TEST_F(KitLevelSound, ThingSamplesAmbienceAndSpeechReachTheDevice) {
  SoundKit kit;
  ASSERT_TRUE(kit.opened());
  game.level_campaign.current_level = 1;
  game.players[0].kind = kPlayerKindGaoler;
  ASSERT_EQ(network_start_game(), 1);
  Player& me = game.players[0];
  const Camera* camera = player_camera(me);
  ASSERT_NE(camera, nullptr);
  update_game_turn();  // the listener goes to the camera
  const Coord3d at{camera->x, camera->y, 0};

  host::null::audio_clear_calls();
  Thing* dead = create_dead_creature(at, 1, 1, 0, 0);  // a WIZARD's dying sound: 612 or 613
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(SoundKit::started_count(612) + SoundKit::started_count(613), 1);
  EXPECT_NE(dead->sound_emitter, 0);

  set_room_ambient_sound(at, 300);
  EXPECT_EQ(SoundKit::started_count(300), 1);

  set_packet_action(*player_packet(me), PCKT_SPEAK, 3, 0);
  update_game_turn();
  ASSERT_EQ(SoundKit::started_count(113), 1);
  EXPECT_EQ(announcer_current_message(), 113);
  for (const auto& s : SoundKit::started()) {
    if (s.second == 113) {
      EXPECT_EQ(s.first, speech_emitter() + 4000);
    }
  }
}

// The rooms level, left to play: player 0's training room lies within the slabs the
// camera at its heart hears rooms from, so the turn's own code starts its ambience.
TEST_F(KitLevelSound, OnTheRoomsLevelTheTurnStartsTheTrainingRoomsAmbience) {
  SoundKit kit;
  ASSERT_TRUE(kit.opened());
  game.level_campaign.current_level = 10;
  game.players[0].kind = kPlayerKindGaoler;
  ASSERT_EQ(network_start_game(), 1);
  host::null::audio_clear_calls();
  for (int turn = 0; turn < 50; ++turn) update_game_turn();
  EXPECT_EQ(SoundKit::started_count(85), 1);  // started once, then kept
  const Thing* ambience = thing_get(ambient_sound_thing());
  ASSERT_NE(ambience, nullptr);
  EXPECT_NE(ambience->sound_emitter, 0);
}

// Samples started by creatures' own emitters that are steps: the kinds' footstep
// samples and the path's.
int footsteps_started() {
  int n = 0;
  for (const auto& [owner, sample] : SoundKit::started()) {
    const bool step = (sample >= 1 && sample <= 20) || (sample >= 181 && sample <= 184);
    if (!step || owner <= int64_t(kEmitterOwnerBase)) continue;
    for (const Thing& t : game.things)
      if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.sound_emitter != 0 &&
          int64_t(t.sound_emitter) + kEmitterOwnerBase == owner) {
        ++n;
        break;
      }
  }
  return n;
}

// The rooms level, left to play: player 0's creatures walk between its rooms within
// hearing of the camera at its heart, and their steps reach the device.
TEST_F(KitLevelSound, CreaturesWalkingNearTheCameraAreHeardStepping) {
  SoundKit kit;
  ASSERT_TRUE(kit.opened());
  game.level_campaign.current_level = 10;
  game.players[0].kind = kPlayerKindGaoler;
  ASSERT_EQ(network_start_game(), 1);
  host::null::audio_clear_calls();
  int steps = 0;
  for (int turn = 0; turn < 1000; ++turn) {
    update_game_turn();
    steps += footsteps_started();
    host::null::audio_clear_calls();
  }
  EXPECT_GT(steps, 0);
}

}  // namespace
