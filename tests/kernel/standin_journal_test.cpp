#include <gtest/gtest.h>

#include "core/standin_journal.h"
#include "core/standin_journal.h"

// A game left running calls the stand-ins every turn: their journals must stop growing.
TEST(StandinJournal, StopsTakingCallsAtItsLimit) {
  standin_action_calls().clear();
  for (size_t i = 0; i < kStandinJournalLimit + 10; ++i) note_standin_action("journal_limit", 1, 2);
  EXPECT_EQ(standin_action_calls().size(), kStandinJournalLimit);
  standin_action_calls().clear();
}
