#include <gtest/gtest.h>

#include "kernel/standin_journal.h"
#include "rooms/standin_player_actions.h"
#include "sound/standin_sound_services.h"

// A game left running calls the stand-ins every turn: their journals must stop growing.
TEST(StandinJournal, StopsTakingCallsAtItsLimit) {
  standin_action_calls().clear();
  standin_sound_journal().clear();
  for (size_t i = 0; i < kStandinJournalLimit + 10; ++i) {
    special_transfer(1, 2, 0);
    play_non_3d_sample(int(i));
  }
  EXPECT_EQ(standin_action_calls().size(), kStandinJournalLimit);
  EXPECT_EQ(standin_sound_journal().size(), kStandinJournalLimit);
  EXPECT_EQ(standin_sound_journal().back().value, int(kStandinJournalLimit) - 1);
  standin_action_calls().clear();
  standin_sound_journal().clear();
}
