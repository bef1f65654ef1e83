/*
 * Checks when an announcer message speaks, waits or is lost, using the sound kit on the null audio
 * device. A message asked for while another speaks waits in a fixed queue only if its last
 * argument is 1. The speech must run out and sound3d_update must follow before
 * process_announcer_queue can start the next one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/GameStructure.h"
#include "support/sound_kit.h"

namespace {

class Announcer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&game, 0, sizeof game);
    reset_announcer();
    host::null::audio_clear_calls();
  }
  void TearDown() override { std::memset(&game, 0, sizeof game); }
  // Lets the speech run out and the layer notice.
  static void finish_speech() {
    host::null::audio_render(22050);
    sound3d_update();
  }
  static int waiting() {
    int n = 0;
    for (int i = 0; i < kAnnouncerQueueLength; ++i) n += announcer_queue()[i].waiting;
    return n;
  }
  SoundKit kit;
};

TEST_F(Announcer, TheSameMessageTwiceInATurnSpeaksOnce) {
  // The interval is 0, so only the same-turn repeat is at work: the second call neither starts a
  // sample nor takes a queue slot.
  play_announcer_message(87, 0, 1);
  play_announcer_message(87, 0, 1);
  EXPECT_EQ(SoundKit::started_count(87), 1);
  EXPECT_EQ(announcer_current_message(), 87);
  EXPECT_EQ(waiting(), 0);
}

TEST_F(Announcer, AMessageWaitsOutItsInterval) {
  game.game_turn = 1000;
  play_announcer_message(12, 500, 0);
  EXPECT_EQ(announcer_next_allowed_turn(12), 1500u);
  finish_speech();
  game.game_turn = 1499;
  // Spoken at turn 1000 with interval 500, the message is refused at 1499 and allowed from exactly
  // 1500.
  play_announcer_message(12, 500, 0);
  EXPECT_EQ(SoundKit::started_count(12), 1);
  game.game_turn = 1500;
  play_announcer_message(12, 500, 0);
  EXPECT_EQ(SoundKit::started_count(12), 2);
}

TEST_F(Announcer, AQueuedMessageWhoseTurnHasNotComeIsDropped) {
  play_announcer_message(20, 0, 1);
  play_announcer_message(10, 1000, 1);  // busy with 20: 10 waits
  EXPECT_EQ(waiting(), 1);
  finish_speech();
  play_announcer_message(10, 1000, 0);  // asked again before the queue is served: it speaks now
  EXPECT_EQ(announcer_next_allowed_turn(10), 1000u);
  finish_speech();
  host::null::audio_clear_calls();
  // The direct call moved message 10's next turn to 1000 while the game is still at turn 0, so its
  // queued copy is discarded, not kept.
  process_announcer_queue();
  EXPECT_EQ(waiting(), 0);
  EXPECT_TRUE(SoundKit::started().empty());
}

TEST_F(Announcer, TheQueueKeepsFourInOrderAndDropsTheFifth) {
  play_announcer_message(1, 0, 1);
  for (int m : {2, 3, 4, 5, 6}) play_announcer_message(m, 0, 1);
  play_announcer_message(7, 0, 0);  // may not wait: lost
  EXPECT_EQ(waiting(), 4);
  for (int m : {2, 3, 4, 5}) {
    process_announcer_queue();  // still speaking: nothing moves
    // Counted before serving: 4 wait when m is 2, and 1 when m is 5.
    EXPECT_EQ(waiting(), 4 - (m - 2));
    finish_speech();
    process_announcer_queue();
    EXPECT_EQ(announcer_current_message(), m);
  }
  EXPECT_EQ(SoundKit::started_count(6), 0);
  EXPECT_EQ(SoundKit::started_count(7), 0);
  // Out of range and message 0 return at once.
  finish_speech();
  host::null::audio_clear_calls();
  for (int m : {0, 126, -1, 1000}) play_announcer_message(m, 0, 1);
  EXPECT_TRUE(SoundKit::started().empty());
}

}  // namespace
