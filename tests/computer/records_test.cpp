// Computer records and the turn: set-up from every type, restore, gating by the
// globals, the assist switch, and the records' own reports.
#include <cstdint>
#include <cstring>

#include "computer/comptask.h"
#include "computer/compturn.h"
#include "computer_fixture.h"
#include "core/STRUCTS.h"
#include "kernel/thing_create.h"

namespace {

// The bound is tested before the flags, so entry 21 is never read: a list with no end mark among
// its first 21 entries counts as 21 instead of running on.
int list_length(const Computer& c) {
  int n = 0;
  while (n < 21 && !(c.processes[n].flags & kProcessListEnd)) ++n;
  return n;
}

TEST_F(ComputerTest, EveryTypeSetsUpItsGlobalsAndLists) {
  for (int type = 0; type < kComputerTypes; ++type) {
    setup_computer_player(1, type);
    const Computer& c = game.computers[1];
    const ComputerType& row = computer_type(type);
    EXPECT_EQ(pv(c.state), 2) << type;
    EXPECT_EQ(pv(c.dig_room_percent), row.globals[0]) << type;
    EXPECT_EQ(pv(c.task_interval), row.globals[2]) << type;
    EXPECT_EQ(pv(c.first_turn), row.globals[4]) << type;
    // The dungeon is held as the player number plus one: player 1 gives 2 here, and player 2 gives
    // 3 in the restore test.
    EXPECT_EQ(pv(c.dungeon), 2u) << type;
    EXPECT_EQ(list_length(c), row.process_count) << type;
    EXPECT_EQ(pv(c.checks[row.check_count].flags) & kCheckListEnd, kCheckListEnd) << type;
    // A zero name ends the events. It is looked for only when the type has fewer than 12, so index
    // 12 is never read.
    if (row.event_count < 12) {
      EXPECT_EQ(pv(c.events[row.event_count].name), 0u) << type;
    }
    // Opponent 1 is the player itself: its turn and hate start at the least value, while those of
    // player 0 start at 0.
    EXPECT_EQ(pv(c.opponents[1].last_seen_turn), INT32_MIN) << type;
    EXPECT_EQ(pv(c.opponents[0].last_seen_turn), 0) << type;
    EXPECT_EQ(pv(c.opponents[1].hate), INT32_MIN) << type;
    EXPECT_EQ(pv(c.opponents[0].hate), 0) << type;
  }
  EXPECT_EQ(computer_type(12).processes[3], 20);
  EXPECT_EQ(computer_type(5).globals[4], 500);
  EXPECT_EQ(computer_type(8).event_count, 3);
}

TEST_F(ComputerTest, RoomOrderIsConvertedOnTheCopiesOnly) {
  setup_computer_player(0, 0);
  setup_computer_player(1, 0);
  // Slot 0 is the 5x5 treasure room, built next to the heart (kind 7, order position 0);
  // slot 1 the lair, next to the heart too; the training room (slot 7) next to a lair (2).
  EXPECT_EQ(pv(game.computers[0].processes[0].param[3]), 0);
  EXPECT_EQ(pv(game.computers[0].processes[7].param[3]), 2);
  // The shared template must still hold 7 after both set-ups. Converting it in place would hand
  // the second player an order position where a room kind is expected.
  EXPECT_EQ(kProcessTemplateRows[8].param[3], 7);
  EXPECT_EQ(std::memcmp(game.computers[0].processes, game.computers[1].processes, sizeof game.computers[0].processes), 0);
}

TEST_F(ComputerTest, RestoreRebindsReferencesAndKeepsCounters) {
  gaoler(2);
  setup_computer_player(2, 9);
  Computer& c = game.computers[2];
  // The counter is progress that the restore must keep; the handler, test and dungeon values below
  // are references, spoiled so that only a rebind can put them right.
  c.processes[1].counter = 7;
  c.processes[1].handler[2] = 99;
  c.checks[0].handler = 77;
  c.events[0].test = 5555;
  c.dungeon = 0;
  restore_computer_players();
  Computer fresh;
  // The restored record is copied out first, because the set-up after it writes over the same
  // record to give the values to compare with.
  std::memcpy(&fresh, &c, sizeof c);
  setup_computer_player(2, 9);
  EXPECT_EQ(pv(fresh.processes[1].handler[2]), pv(c.processes[1].handler[2]));
  EXPECT_EQ(pv(fresh.checks[0].handler), pv(c.checks[0].handler));
  EXPECT_EQ(pv(fresh.events[0].test), pv(c.events[0].test));
  EXPECT_EQ(pv(fresh.dungeon), 3u);
  EXPECT_EQ(pv(fresh.processes[1].counter), 7);
}

TEST_F(ComputerTest, BadReferencesEndTheirListsWithAReport) {
  gaoler(0);
  setup_computer_player(0, 0);
  game.computers[0].processes[0].handler[0] = 1234;
  game.computers[0].checks[0].handler = 99;
  game.computers[0].checks[0].last_run_turn = -100000;
  game.computers[0].events[0].name = 300;
  ErrorCapture errors;
  computer_player_turn(0);
  // The process report has a lower bound only, so it may come more than once in the turn; the
  // other two must come exactly once.
  EXPECT_GE(count_reports(errors, "Bad computer process reference"), 1);
  EXPECT_EQ(count_reports(errors, "Bad computer check reference"), 1);
  EXPECT_EQ(count_reports(errors, "Bad computer event reference"), 1);
}

TEST_F(ComputerTest, GlobalsGateTheTurn) {
  struct Case {
    int type;
    uint32_t turn;
    int acts;
  } cases[] = {{5, 499, 0}, {5, 500, 1}, {12, 1, 1}, {0, 99, 0}, {0, 100, 1}};
  // Type 5 has 500 as its first turn, so turn 499 does nothing and 500 acts; type 0 changes over
  // between 99 and 100, and type 12 already acts on turn 1.
  for (const Case& k : cases) {
    gaoler(1);
    setup_computer_player(1, k.type);
    // Nothing to choose from: the computer keeps its action.
    game.computers[1].processes[0].flags = kProcessListEnd;
    game.computers[1].checks[0].flags = kCheckListEnd;
    game.computers[1].events[0].name = 0;
    game.game_turn = k.turn;
    computer_player_turn(1);
    EXPECT_EQ(pv(game.computers[1].actions_left), k.acts) << k.type << " " << k.turn;
  }
  setup_computer_player(1, 0);
  game.computers[1].acts = 0;
  game.game_turn = 5000;
  computer_player_turn(1);
  EXPECT_EQ(pv(game.computers[1].actions_left), 0);
}

TEST_F(ComputerTest, TasksRunOnlyOnTurnsDivisibleByTheInterval) {
  gaoler(1);
  setup_computer_player(1, 1);  // g3 = 8
  Computer& c = game.computers[1];
  c.processes[0].flags = kProcessListEnd;
  c.checks[0].flags = kCheckListEnd;
  c.events[0].name = 0;
  ComputerTask* t = create_task(c, false);
  ASSERT_NE(t, nullptr);
  t->kind = CTT_SLAP_IMPS;  // no slaps left: ends when run
  // The interval is 8 and 1000 is 125 x 8, so turns 1001 to 1007 fall between multiples; 1008, 126
  // x 8, is the first on which the task runs.
  for (uint32_t turn = 1001; turn < 1008; ++turn) {
    game.game_turn = turn;
    computer_player_turn(1);
    EXPECT_EQ(t->flags & kTaskInUse, kTaskInUse) << turn;
  }
  game.game_turn = 1008;
  computer_player_turn(1);
  EXPECT_EQ(t->flags & kTaskInUse, 0);
  EXPECT_EQ(pv(c.first_task), 0);
}

// An imp list that play has turned into a loop, with no imp to slap: the walk ends after
// as many steps as the pool has things, and the task goes on counting down.
TEST_F(ComputerTest, SlappingImpsEndsOnAnImpListThatLoops) {
  gaoler(1);
  setup_computer_player(1, 1);
  Computer& c = game.computers[1];
  c.processes[0].flags = kProcessListEnd;
  c.checks[0].flags = kCheckListEnd;
  c.events[0].name = 0;
  Thing* first = create_creature(kMiddle, 23, 1);
  Thing* second = create_creature(kMiddle, 23, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->flags |= kThingInLimbo;  // held in a hand: not slapped
  second->flags |= kThingInLimbo;
  ASSERT_EQ(pv(game.dungeons[1].imp_list), pv(second->index));
  // The newest imp heads the list, so it reads second, first; linking first back to second closes
  // the loop.
  person_of(*first)->owner_list_next = second->index;
  ComputerTask* t = create_task(c, false);
  ASSERT_NE(t, nullptr);
  t->kind = CTT_SLAP_IMPS;
  t->count = 2;
  game.game_turn = 1008;
  computer_player_turn(1);
  EXPECT_EQ(t->flags & kTaskInUse, kTaskInUse);
  EXPECT_EQ(pv(t->count), 1);
}

TEST_F(ComputerTest, AssistActsOnlyWhileSwitchedOn) {
  gaoler(0);
  setup_computer_player(0, 7);
  game.computers[0].events[0].name = 0;
  game.computers[0].checks[0].flags = kCheckListEnd;
  game.computers[0].processes[0].flags = kProcessListEnd;
  // 9 is a mark that a turn would replace: it survives while the assist is off and becomes 1 once
  // a turn has run.
  game.computers[0].actions_left = 9;
  process_computer_players();
  EXPECT_EQ(pv(game.computers[0].actions_left), 9);
  EXPECT_EQ(toggle_computer_assist(0), 1);
  process_computer_players();
  EXPECT_EQ(pv(game.computers[0].actions_left), 1);
  // The assist choice is not the computer type itself: choice 3 gives type 8.
  EXPECT_EQ(set_computer_assist_type(0, 3), 1);
  EXPECT_EQ(pv(game.computers[0].type), 8);
}

TEST_F(ComputerTest, RunningWithoutAProcessIsReportedAndWaits) {
  gaoler(0);
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  c.events[0].name = 0;
  c.checks[0].flags = kCheckListEnd;
  // State 3 needs a current process, and index 0 means there is none; the turn reports this and
  // falls back to state 1, in which the wait count runs.
  c.state = 3;
  c.current_process = 0;
  ErrorCapture errors;
  computer_player_turn(0);
  EXPECT_TRUE(errors.saw("No Process for a computer player"));
  EXPECT_EQ(pv(c.state), 1);
}

// A wait count from a save may be any value: at the type's least it runs out, as any
// count at or below zero does, and reloads.
TEST_F(ComputerTest, AWaitCountAtItsLeastRunsOutAndReloads) {
  gaoler(1);
  setup_computer_player(1, 12);
  Computer& c = game.computers[1];
  c.processes[0].flags = kProcessListEnd;
  c.checks[0].flags = kCheckListEnd;
  c.events[0].name = 0;
  game.game_turn = 5000;
  // Lowering INT32_MIN by one would overflow a signed 32-bit count. A count of 1 is used up on
  // this turn and reloads at once, like the others.
  for (int32_t left : {INT32_MIN, 0, 1}) {
    c.state = 1;
    c.wait_reload = 7;
    c.wait_left = left;
    computer_player_turn(1);
    EXPECT_EQ(pv(c.wait_left), 7) << left;
  }
  c.wait_left = 5;
  computer_player_turn(1);
  EXPECT_EQ(pv(c.wait_left), 4);
}

TEST_F(ComputerTest, LevelStartSetsEveryGaolerUpAsTypeSeven) {
  gaoler(0);
  gaoler(3);
  // These stand for tasks left from an earlier game: the level start must free the slot in use and
  // wipe the turn kept in task 0.
  game.computer_tasks[5].flags = kTaskInUse;
  game.computer_tasks[0].created_turn = 77;
  init_computer_players();
  EXPECT_EQ(pv(game.computers[0].type), 7);
  EXPECT_EQ(pv(game.computers[3].type), 7);
  EXPECT_FALSE(computer_player_set_up(1));
  EXPECT_EQ(game.computer_tasks[5].flags, 0);
  EXPECT_EQ(pv(game.computer_tasks[0].created_turn), 0);  // the gold refresh turn
}

}  // namespace
