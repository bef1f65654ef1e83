/*
 * Checks that the table of person fields describes a sound byte layout, and that creatures change
 * state, owner and list by the game's rules. The layout tests only read kPersonFields. The
 * StateMachine tests make creatures through the fixture, call the state and list functions, then
 * read the outcome from the creature, its person record, the dungeons in the shared game and the
 * captured errors. The state table is shared too: its rows must be registered before the first
 * creature turn, which seals it.
 */
#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "creature_fixture.h"
#include "creatures/person_fields.h"
#include "rooms/room_workers.h"
#include "support/error_capture.h"

namespace {

// Splits a comma-separated list of state numbers into a set, so "3,5,3" gives {3, 5} and empty
// text an empty set. std::stoi throws on an item that holds no number.
std::set<int> parse_states(const char* text) {
  std::set<int> states;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) states.insert(std::stoi(item));
  return states;
}

// Whether two fields can be valid for the same creature at the same time.
bool may_be_valid_together(const PersonField& a, const PersonField& b) {
  using V = PersonValidity;
  if (a.validity == V::kAlways || b.validity == V::kAlways) return true;
  if (a.validity == V::kRole && b.validity == V::kRole) return std::string(a.when) == b.when;
  if (a.validity == V::kRole || b.validity == V::kRole) return false;  // a role's fields are its own
  const std::set<int> sa = parse_states(a.when), sb = parse_states(b.when);
  if (a.validity == V::kStates && b.validity == V::kStates) {
    for (int s : sa)
      if (sb.count(s)) return true;
    return false;
  }
  // With one side listing its valid states and the other its excepted ones, they meet in a listed
  // state that is not excepted: listed {3, 5} against excepted {3} meets in 5, listed {3} does
  // not.
  const std::set<int>& listed = a.validity == V::kStates ? sa : sb;
  const std::set<int>& excepted = a.validity == V::kStates ? sb : sa;
  for (int s : listed)
    if (!excepted.count(s)) return true;
  return false;
}

}  // namespace

// Bytes may be shared only by fields that are never valid together, so a field added on reused
// bytes needs a validity that excludes the others there.
TEST(PersonLayout, FieldsLieInTheRecordAndNeverOverlapWhileBothValid) {
  for (int i = 0; i < kPersonFieldCount; ++i) {
    const PersonField& a = kPersonFields[i];
    // The sum is the first byte after the field, so a field may end exactly at 776, with its last
    // byte at 775.
    EXPECT_LE(a.offset + a.width, 776) << a.name;
    for (int j = i + 1; j < kPersonFieldCount; ++j) {
      const PersonField& b = kPersonFields[j];
      // The ranges are half-open, so neighbours do not overlap: a field at 118 of width 2 and one
      // at 120 give 120 < 120, which is false.
      const bool overlap = a.offset < b.offset + b.width && b.offset < a.offset + a.width;
      EXPECT_FALSE(overlap && may_be_valid_together(a, b)) << a.name << " and " << b.name;
    }
  }
}

TEST(PersonLayout, FieldsTheOtherSubsystemsReadByOffset) {
  struct Row {
    const char* name;
    int offset, width;
    bool is_signed;
  };
  const Row rows[] = {{"group_next", 118, 2, false},      {"group_prev", 120, 2, false},
                      {"group_leader", 122, 2, false},    {"battle_next", 755, 2, false},
                      {"battle_prev", 757, 2, false},     {"battle_index", 759, 1, false},
                      {"hero_target_player", 137, 1, false}, {"revealed", 175, 2, true},
                      {"movement_x", 40, 2, true},        {"moving_flag", 44, 1, false},
                      {"motion_flags", 103, 1, false},    {"hunger_counter", 57, 4, true},
                      {"objective_turn", 5, 4, true},     {"state_timer", 642, 2, false}};
  for (const Row& row : rows) {
    const PersonField* found = nullptr;
    for (int i = 0; i < kPersonFieldCount; ++i)
      if (std::string(kPersonFields[i].name) == row.name) found = &kPersonFields[i];
    ASSERT_NE(found, nullptr) << row.name;
    EXPECT_EQ(found->offset, row.offset) << row.name;
    EXPECT_EQ(found->width, row.width) << row.name;
    EXPECT_EQ(found->is_signed, row.is_signed) << row.name;
  }
}

class StateMachine : public CreatureTest {};

TEST_F(StateMachine, ChangeRightsFollowTheTable) {
  Thing& c = make(1, 0);
  struct Case {
    int current, pending, next, allowed;
  };
  const Case cases[] = {
      {kStateSleep, 0, kStateInCombat, 1},           // combat may interrupt sleep
      {kStateSleep, 0, kStateCreatureIdle, 0},       // type 3 needs the 3rd flag
      {kStateCreatureIdle, 0, kStateSleep, 1},       // type 0 always allows
      {kStateInCombat, 0, kStateSleep, 0},           // type 5 needs the 4th flag
      {kStateInCombat, 0, kStateFlee, 1},
      {kStateInHand, 0, kStateCreatureIdle, 0},      // guard b: the 7th flag
      {kStateInHand, 0, kStateSlapped, 1},
      {kStateMoveToPosition, kStateTrain, kStateSleep, 1},  // moving to train: TRAIN's rights
      {kStateMoveToPosition, kStateSleep, kStateCreatureIdle, 0},  // moving to sleep: SLEEP's
      {kStateArriveAtPrison, 0, kStateCreatureIdle, 0},  // guard a: the 6th flag
      {kStateArriveAtPrison, 0, kStateInHand, 1},
  };
  for (const Case& k : cases) {
    // The current and next states are arguments, but the pending one is read from the creature, so
    // it must be set before the call. It decides the kStateMoveToPosition rows: with sleep
    // pending, idle is refused as it is from sleep itself.
    c.pending_state = uint8_t(k.pending);
    EXPECT_EQ(can_change_creature_state(c, k.current, k.next), k.allowed)
        << k.current << " (" << k.pending << ") -> " << k.next;
  }
}

TEST_F(StateMachine, DefaultStateTakesTheFirstMatchingCase) {
  struct Case {
    int kind, owner;
    bool controlled, chicken, lost;
    int expected;
  };
  // Rows that meet two conditions pin their order: a controlled creature of owner 4 is possessed
  // before it acts as a hero, and a lost player's chicken leaves the dungeon before it wanders.
  const Case cases[] = {
      {1, 4, true, false, false, kStatePossessed}, {1, 5, false, false, false, kStateNeutralWanders},
      {1, 4, false, false, false, kStateHeroChoosesTarget}, {8, 4, false, false, false, kStateTunnellerChoosesTarget},
      {1, 0, false, true, true, kStateLeaveDefeatedDungeon}, {1, 0, false, true, false, kStateChickenWanders},
      {1, 0, false, false, false, kStateCreatureIdle},       {23, 0, false, false, false, kStateImpIdle},
  };
  for (const Case& k : cases) {
    // A new creature for each row keeps flags from carrying over; the victory state belongs to the
    // player, so it is written both ways.
    Thing& c = make(k.kind, k.owner);
    game.players[0].victory_state = k.lost ? kVictoryLost : kVictoryNone;
    if (k.controlled) c.flags |= kThingControlled;
    if (k.chicken) person(c).creature_flags |= kCreatureChicken;
    EXPECT_EQ(initialise_creature_state(c), k.expected) << k.kind << " of " << k.owner;
    EXPECT_EQ(+c.state, k.expected);
    EXPECT_EQ(+c.pending_state, 0);
  }
}

TEST_F(StateMachine, ListsAndCountsFollowOwnerAndKind) {
  Dungeon& mine = game.dungeons[0];
  Dungeon& heroes = game.dungeons[4];
  Thing& imp = make(23, 0);
  Thing& knight = make(6, 0);
  Thing& hero_imp = make(23, 4);
  Thing& neutral = make(2, 5);
  EXPECT_EQ(+mine.imp_list, +imp.index);
  EXPECT_EQ(+mine.creature_list, +knight.index);
  EXPECT_EQ(+mine.imp_count, 1);
  EXPECT_EQ(+mine.creature_count, 1);
  EXPECT_EQ(+mine.creatures_of_kind[23], 1);
  EXPECT_EQ(+heroes.creature_list, +hero_imp.index);  // the heroes keep no imp list
  EXPECT_EQ(+heroes.imp_list, 0);
  EXPECT_EQ(+game.player_numbers.neutral_creature_list, +neutral.index);

  Thing& second = make(6, 0);
  // New creatures go in at the head: second becomes the first entry and knight, the old head,
  // follows it, linked both ways.
  EXPECT_EQ(+mine.creature_list, +second.index);
  EXPECT_EQ(+person(second).owner_list_next, +knight.index);
  EXPECT_EQ(+person(knight).owner_list_prev, +second.index);

  ErrorCapture errors;
  add_creature_to_owner_list(knight);
  EXPECT_TRUE(errors.saw("Thing already in Halden list"));
  remove_creature_from_owner_list(imp);
  EXPECT_EQ(+mine.imp_count, 0);
  EXPECT_EQ(+mine.creatures_of_kind[23], 0);
  EXPECT_EQ(+mine.imp_list, 0);
  remove_creature_from_owner_list(imp);
  EXPECT_TRUE(errors.saw("Not in Halden list"));
  remove_creature_from_owner_list(second);
  EXPECT_EQ(+mine.creature_list, +knight.index);
  EXPECT_EQ(+person(knight).owner_list_prev, 0);
  // knight and second made the count 2, and the refused second adding of knight did not raise it,
  // so taking second out leaves 1.
  EXPECT_EQ(+mine.creature_count, 1);
}

TEST_F(StateMachine, BadStatesAreReportedAndReplacedByTheDefault) {
  Thing& c = make(1, 0);
  ErrorCapture errors;
  c.state = 200;
  run_state_process(c);
  EXPECT_EQ(+c.state, kStateCreatureIdle);
  EXPECT_TRUE(errors.saw("Creature has illegal state[1], T" + std::to_string(c.index) + ", S200, TCS0"));
  for (int bad : {0, 145, 6, 84}) {
    // Each round starts from wandering; otherwise the idle state left by the round before would
    // satisfy the check even if the call did nothing.
    internal_set_creature_state(c, kStateWander);
    external_set_creature_state(c, bad);
    EXPECT_EQ(+c.state, kStateCreatureIdle) << bad;
  }
  c.state = kStateWander;
  c.pending_state = 57;  // reserved
  run_state_process(c);
  EXPECT_EQ(+c.state, kStateCreatureIdle);
  EXPECT_EQ(+c.pending_state, 0);
}

TEST_F(StateMachine, ChangesClearTheirFieldsAndEndTheInstance) {
  Thing& c = make(1, 0);
  Person& p = person(c);
  p.current_instance = 5;
  p.job_room = 3;
  p.state_pause_turns = 20;
  c.pending_state = kStateTrain;
  EXPECT_EQ(external_set_creature_state(c, kStateWander), 1);
  EXPECT_EQ(+p.current_instance, 0);
  EXPECT_EQ(+p.job_room, 0);
  EXPECT_EQ(+p.state_pause_turns, 0);
  EXPECT_EQ(+c.pending_state, 0);

  internal_set_creature_state(c, kStateSleep);
  EXPECT_EQ(external_set_creature_state(c, kStateCreatureIdle), 0);  // refused: nothing changes
  EXPECT_EQ(+c.state, kStateSleep);

  ErrorCapture errors;
  // The flag is set by hand, so the state's cleanup leaves it behind. Combat may interrupt sleep,
  // so the change passes the rights check, reports the leftover flag, clears it and still returns
  // 1.
  p.person_state_flags |= kPersonInRoomList;
  EXPECT_EQ(external_set_creature_state(c, kStateInCombat), 1);
  EXPECT_TRUE(errors.saw("External change state, but thing in room list even after cleanup"));
  EXPECT_FALSE(p.person_state_flags & kPersonInRoomList);
  p.person_state_flags |= kPersonInRoomList;
  cleanup_and_set_creature_state(c, kStateWander);
  EXPECT_TRUE(errors.saw("Initialise state, but thing in room list even after cleanup"));
}

TEST_F(StateMachine, OwnerChangeMovesListsScoreAndState) {
  game.level_values.creature_scores[6][1] = 40;
  Thing& c = make(6, 0);
  // Written after the creature is made, so the total is exactly 100 whatever making it added. The
  // first owner change moves 40 points, leaving 60 here and 40 there; turning neutral takes those
  // 40 away again.
  game.dungeons[0].score = 100;
  person(c).experience_level = 1;
  internal_set_creature_state(c, kStateWander);
  change_creature_owner(c, 1);
  EXPECT_EQ(+c.owner, 1);
  EXPECT_EQ(+game.dungeons[0].creature_list, 0);
  EXPECT_EQ(+game.dungeons[0].creature_count, 0);
  EXPECT_EQ(+game.dungeons[0].score, 60);
  EXPECT_EQ(+game.dungeons[1].creature_list, +c.index);
  EXPECT_EQ(+game.dungeons[1].creatures_of_kind[6], 1);
  EXPECT_EQ(+game.dungeons[1].score, 40);
  EXPECT_EQ(+c.state, kStateCreatureIdle);
  change_creature_owner(c, 5);
  EXPECT_EQ(+game.player_numbers.neutral_creature_list, +c.index);
  EXPECT_EQ(+c.state, kStateNeutralWanders);
  EXPECT_EQ(+game.dungeons[1].score, 0);
}

TEST_F(StateMachine, RegistrationIsRefusedForBadRowsTwiceAndAfterTheFirstTurn) {
  clear_creature_state_registrations(true);
  ErrorCapture errors;
  auto process = [](Thing&) { return 0; };
  EXPECT_EQ(register_creature_state(0, process, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(register_creature_state(145, process, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(register_creature_state(kStateReserved6, process, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(register_creature_state(kStateWander, process, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(register_creature_state(kStateWander, process, nullptr, nullptr, nullptr), 0);
  // The refusals are row 0, row 145, the reserved row and the repeated kStateWander; the accepted
  // registration reports nothing.
  EXPECT_EQ(errors.all().size(), 4u);
  const std::vector<int> missing = creature_states_without_process();
  EXPECT_EQ(std::count(missing.begin(), missing.end(), kStateWander), 0);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), kStateSleep), 1);
  Thing& c = make(1, 0);
  c.state = kStateWander;
  run_state_process(c);
  // kStateSleep still has no process, so this refusal is not for a repeated row: the turn just run
  // has closed the table.
  EXPECT_EQ(register_creature_state(kStateSleep, process, nullptr, nullptr, nullptr), 0);
}

// A process that loaded a saved game has made no creature, so a creature's first turn
// is the first use of the table: the registrations must come before the seal.
TEST_F(StateMachine, TheFirstTurnOfAFreshProcessRegistersTheStatesBeforeSealingThem) {
  Thing& c = make(1, 0);
  // Cleared after make, so nothing done while creating the creature counts as the first use and
  // the turn below has to fill the table itself.
  clear_creature_state_registrations();
  c.state = kStateWander;
  ErrorCapture errors;
  run_state_process(c);
  for (const auto& e : errors.all()) EXPECT_EQ(e.message.find("registered after"), std::string::npos) << e.message;
  EXPECT_TRUE(creature_states_without_process().empty());
}

TEST_F(StateMachine, EveryRowWithARunnerHasAProcess) {
  EXPECT_TRUE(creature_states_without_process().empty());
}
