/*
 * Moves creatures between the states of a static table and keeps their owners' lists, counts and
 * scores in step. Subsystems register the states' functions on first need, and the first run of a
 * state process closes registration. A change of state normally runs the old state's clean-up,
 * found from the fields still on the creature, before those fields are overwritten. A number that
 * names no state is reported and replaced by a default. A change of owner leaves the old owner's
 * list and totals, switches the owner field, then joins the new ones, because the helpers pick the
 * dungeon from that field.
 */
#include "creatures/creature_states.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "creatures/Anger.h"
#include "creatures/angtool.h"
#include "creatures/combat_states.h"
#include "creatures/creature_state_table.h"
#include "creatures/Evil.h"
#include "creatures/group.h"
#include "creatures/GOOD.h"
#include "creatures/imp_job_states.h"
#include "creatures/instances.h"
#include "creatures/moodneed.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/report_error.h"
#include "creatures/reaction_states.h"
#include "render/LIGHT.h"
#include "rooms/EVENTS.h"
#include "rooms/lairs.h"
#include "rooms/room_workers.h"
#include "rooms/room_states.h"
#include "world/MOVE.h"

namespace {

constexpr const char* kModule = "PERSON";
constexpr uint8_t kCleanupDone = 0x10;  // thing byte 1

// The function columns, filled by registration.
struct StateFunctions {
  CreatureStateFunction process;
  CreatureStateFunction cleanup;
  CreatureStateFunction new_slab;
  CreatureStateFunction move_check;
  // Kept apart from the pointers, since a row may be registered with a null process and must still
  // count as taken.
  bool registered;
};
// Runs parallel to creature_state_table: the same state number indexes both.
StateFunctions state_functions[kCreatureStateRows];
bool registrations_done = false;  // register_all_creature_states has run
bool registrations_sealed = false;  // a state process has run: no more registrations

// The entry flag (1..14) a new state needs to interrupt a state of each type; 0 always allowed.
constexpr uint8_t kEntryFlagForType[15] = {0, 0, 2, 3, 1, 4, 0, 5, 8, 9, 10, 12, 11, 13, 14};

// Formats get three numbers whether they use them or not; snprintf ignores the surplus ones. Text
// beyond 159 characters is cut off.
void report(int line, const char* format, int a, int b = 0, int c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  report_error(kModule, line, text);
}

// Every turn asks of each creature's state; the names are read once.
bool is_reserved(int state) {
  static const std::array<bool, kCreatureStateRows> reserved = [] {
    std::array<bool, kCreatureStateRows> rows{};
    for (int i = 0; i < kCreatureStateRows; ++i)
      rows[size_t(i)] = std::strncmp(creature_state_table[i].name, "RESERVED_", 9) == 0;
    return rows;
  }();
  // Indexed without a range check, so callers test for 0..144 first.
  return reserved[size_t(state)];
}

// Gives an empty row for a number out of range, so callers need to test just the pointer they
// want. Asking for a row also triggers the registrations, but does not seal them.
const StateFunctions& functions_of(int state) {
  register_all_creature_states();
  static const StateFunctions none{};
  return (state > 0 && state < kCreatureStateRows) ? state_functions[state] : none;
}

bool player_is_neutral(int owner) { return owner == game.player_numbers.neutral_player_number; }
bool player_is_heroes(int owner) { return owner == game.player_numbers.hero_player_number; }

const CreatureModelInfo& model_of(const Thing& creature) { return creature_model_info(creature.model); }

// The state a creature of a Gaoler or of the heroes falls back to; idle when the
// kind's row names no usable state.
int default_state_of(const Thing& creature) {
  const CreatureModelInfo& info = model_of(creature);
  const int state = player_is_heroes(creature.owner) ? info.hero_default_state : info.default_state;
  return creature_state_is_valid(state) ? state : kStateCreatureIdle;
}

// Clearing the clean-up mark makes it speak for the new state and not for the one just left. The
// pending state goes too, so a caller that wants one sets it after the change.
void set_state_fields(Thing& creature, int state) {
  creature.state = uint8_t(state);
  creature.move_flags &= uint8_t(~kCleanupDone);
  creature.pending_state = 0;
  if (Person* person = person_of(creature)) {
    person->job_room = 0;
    person->state_pause_turns = 0;
  }
}

// A state's clean-up has to take the creature off its room's list. If the flag is still set
// afterwards, this reports it and removes the creature, so that the new state does not start with
// a stale room entry.
void check_room_list(Thing& creature, int line, const char* message) {
  Person* person = person_of(creature);
  if (person == nullptr || !(person->person_state_flags & kPersonInRoomList)) return;
  report_error(kModule, line, message);
  remove_creature_from_room(creature);
}

// The clean-up comes first because it finds its function through the old state and pending state,
// which set_state_fields overwrites. The room check comes last, as it judges what the clean-up
// left behind.
int set_with_cleanup(Thing& creature, int state, int line, const char* room_message) {
  cleanup_creature_state(creature);
  set_state_fields(creature, state);
  check_room_list(creature, line, room_message);
  return 1;
}

constexpr const char* kInitialiseMessage = "Initialise state, but thing in room list even after cleanup";

// A state number from a thing, a save or a caller that is no state: reported, and the
// creature goes to its default state.
bool refuse_bad_state(Thing& creature, int state, int line) {
  if (creature_state_is_valid(state)) return false;
  report(line, "Creature has illegal state[1], T%d, S%d, TCS%d", creature.index, state, creature.pending_state);
  // This cannot come back here: initialise_creature_state picks a state it has validated itself
  // and sets it without calling refuse_bad_state.
  initialise_creature_state(creature);
  return true;
}

Dungeon* counting_dungeon(int owner) {
  if (player_is_neutral(owner)) return nullptr;
  return dungeon_get(owner);
}

// The heroes' creatures of this kind go with their other creatures, so list_kind and change_counts
// must keep drawing this line in the same place.
bool goes_to_imp_list(const Thing& creature) {
  return creature.model == kImpKind && !player_is_heroes(creature.owner) && !player_is_neutral(creature.owner);
}

bool counted(const Thing& creature) {
  const Person* person = person_of(creature);
  return person == nullptr || !(person->possession_flags & 0x02);
}

// Called with +1 on joining a list and -1 on leaving it. Owner, model and the possession bit
// decide which counters move, so they must be the same at both calls or the counts drift. The bit
// matters just for creatures outside the imp list. The counters are 8 bits wide and wrap past 255.
void change_counts(const Thing& creature, int delta) {
  Dungeon* dungeon = counting_dungeon(creature.owner);
  if (dungeon == nullptr || creature.model >= kCreatureKinds) return;
  if (goes_to_imp_list(creature)) {
    dungeon->imp_count = uint8_t(dungeon->imp_count + delta);
  } else {
    if (!counted(creature)) return;
    dungeon->creature_count = uint8_t(dungeon->creature_count + delta);
  }
  dungeon->creatures_of_kind[creature.model] = uint8_t(dungeon->creatures_of_kind[creature.model] + delta);
}

// Levels run from 0 to 9 and index the score row directly; a higher level is worth 0 here instead
// of reading past the row.
int score_value(const Thing& creature) {
  const Person* person = person_of(creature);
  if (creature.model >= kCreatureKinds || person == nullptr || person->experience_level > 9) return 0;
  return game.level_values.creature_scores[creature.model][person->experience_level];
}

// Takes the creature's score and annoyance out of (sign -1) or into (+1) its owner's dungeon.
void move_dungeon_share(const Thing& creature, int sign) {
  Dungeon* dungeon = counting_dungeon(creature.owner);
  if (dungeon == nullptr) return;
  dungeon->score += sign * score_value(creature);
  if (creature_is_annoyed(creature))
    dungeon->script_counters[0] = uint16_t(dungeon->script_counters[0] + sign);
}

}  // namespace

// ---- table ----

const CreatureStateInfo& creature_state_info(int state) {
  return creature_state_table[(state > 0 && state < kCreatureStateRows) ? state : 0];
}

// The range test must stay in front of is_reserved, which does not check its index.
bool creature_state_is_valid(int state) {
  return state > 0 && state < kCreatureStateRows && !is_reserved(state);
}

// ---- registration ----

int register_creature_state(int state, CreatureStateFunction process, CreatureStateFunction cleanup,
                            CreatureStateFunction new_slab, CreatureStateFunction move_check) {
  // Once a state process has run, the table is fixed, so a creature's functions cannot change in
  // the middle of a game.
  if (registrations_sealed) {
    report(__LINE__, "State %d registered after the first turn", state);
    return 0;
  }
  if (state <= 0 || state >= kCreatureStateRows) {
    report(__LINE__, "No creature state %d to register", state);
    return 0;
  }
  if (is_reserved(state)) {
    report(__LINE__, "Creature state %d is reserved", state);
    return 0;
  }
  StateFunctions& row = state_functions[state];
  if (row.registered) {
    report(__LINE__, "Creature state %d registered twice", state);
    return 0;
  }
  row = StateFunctions{process, cleanup, new_slab, move_check, true};
  return 1;
}

void register_all_creature_states() {
  if (registrations_done) return;
  // Set before the calls below, so a subsystem that asks for a state's functions while registering
  // does not start the whole round again.
  registrations_done = true;
  register_movement_states();
  register_carry_and_reaction_states();
  register_imp_job_states();
  register_need_states();
  register_anger_states();
  register_hero_job_states();
  register_gaoler_job_states();
  register_combat_states();
  register_room_states();
}

std::vector<int> creature_states_without_process() {
  register_all_creature_states();
  std::vector<int> missing;
  // Starts at 1 because row 0 stands for no state. Rows run by kByNone are expected to have no
  // process and are left out.
  for (int state = 1; state < kCreatureStateRows; ++state)
    if (creature_state_table[state].runner != kByNone && state_functions[state].process == nullptr)
      missing.push_back(state);
  return missing;
}

void clear_creature_state_registrations(bool leave_empty) {
  std::memset(state_functions, 0, sizeof state_functions);
  // Marking the registrations as done while the table is empty is what keeps
  // register_all_creature_states from filling it again.
  registrations_done = leave_empty;
  registrations_sealed = false;
}

// ---- operations ----

const CreatureStateInfo& get_creature_state_row(const Thing& creature) {
  const CreatureStateInfo& row = creature_state_info(creature.state);
  // Follows the pending state for one step: if that row is of type 6 as well, it is returned as it
  // stands. A pending state of 0 gives row 0.
  return row.state_type == 6 ? creature_state_info(creature.pending_state) : row;
}

int creature_current_state(const Thing& creature) {
  // Tests for the one state number 14, not for type 6 as get_creature_state_row does, so the two
  // can answer differently for another state of type 6.
  return creature.state == kStateMoveToPosition ? creature.pending_state : creature.state;
}

bool creature_state_interruptible(int state) { return creature_state_info(state).is_free != 0; }

// The new state's row must hold a permission for what the creature is leaving. The leave guards
// are tested first and apply even to types that need no flag. Then the type picks the flag: type 4
// maps to 1 and reads entry_flags[0], type 11 maps to 12 and reads entry_flags[11]. Type 0, 1 or 6
// maps to 0 and is let through.
int can_change_creature_state(const Thing& creature, int current_state, int new_state) {
  const CreatureStateInfo* current = &creature_state_info(current_state);
  if (current->state_type == 6) current = &creature_state_info(creature.pending_state);
  const CreatureStateInfo& next = creature_state_info(new_state);
  if (current->leave_guard_b && !next.entry_flags[6]) return 0;
  if (current->leave_guard_a && !next.entry_flags[5]) return 0;
  // Keeps the lookup below inside its 15 entries.
  if (current->state_type > 14) return 1;
  const int flag = kEntryFlagForType[current->state_type];
  return flag == 0 || next.entry_flags[flag - 1] ? 1 : 0;
}

int cleanup_creature_state(Thing& creature) {
  const CreatureStateInfo& row = get_creature_state_row(creature);
  // The row is a reference into the table, so its distance from the start is the state number. For
  // a moving creature that is the pending state, whose clean-up is the one to run.
  const int state = int(&row - creature_state_table);
  const StateFunctions& functions = functions_of(state);
  if (functions.cleanup != nullptr) {
    functions.cleanup(creature);
    // Set once the state's own clean-up has run; the change of state that follows clears it again.
    // Without a clean-up function the creature just loses its current instance.
    creature.move_flags |= kCleanupDone;
  } else {
    clear_creature_instance(creature);
  }
  return 1;
}

// Changes state without asking permission and without clean-up. The job room and any room-list
// entry stay as they are, so a state can pass to its successor while the creature keeps its place
// in a room.
int internal_set_creature_state(Thing& creature, int state) {
  if (refuse_bad_state(creature, state, __LINE__)) return 1;
  creature.state = uint8_t(state);
  creature.move_flags &= uint8_t(~kCleanupDone);
  creature.pending_state = 0;
  if (Person* person = person_of(creature)) person->state_pause_turns = 0;
  clear_creature_instance(creature);
  return 1;
}

// The change for callers outside the state's own code: the present state may refuse it. A result
// of 0 does not prove that nothing happened, since an illegal number also gives 0 after the
// creature has been sent to its default state.
int external_set_creature_state(Thing& creature, int state) {
  if (refuse_bad_state(creature, state, __LINE__)) return 0;
  if (!can_change_creature_state(creature, creature.state, state)) return 0;
  return set_with_cleanup(creature, state, __LINE__,
                          "External change state, but thing in room list even after cleanup");
}

// Skips the permission check, so it also breaks into states that external_set_creature_state would
// leave alone. An illegal number still returns 1, as the creature does end up in a new state.
int cleanup_and_set_creature_state(Thing& creature, int state) {
  if (refuse_bad_state(creature, state, __LINE__)) return 1;
  return set_with_cleanup(creature, state, __LINE__, kInitialiseMessage);
}

int initialise_creature_state(Thing& creature) {
  int state = default_state_of(creature);
  const Person* person = person_of(creature);
  const Player* owner = player_get(creature.owner);
  // The first match wins, so the order is the priority: a controlled neutral creature stays
  // possessed, and a chicken whose owner has lost leaves the dungeon instead of wandering as a
  // chicken.
  if (creature.flags & kThingControlled) state = kStatePossessed;
  else if (player_is_neutral(creature.owner)) state = kStateNeutralWanders;
  else if (player_is_heroes(creature.owner)) state = model_of(creature).hero_default_state;
  else if (owner != nullptr && owner->victory_state == kVictoryLost) state = kStateLeaveDefeatedDungeon;
  else if (person != nullptr && (person->creature_flags & kCreatureChicken)) state = kStateChickenWanders;
  // The hero branch reads its state straight from the kind's row, so the result is validated again
  // before use.
  if (!creature_state_is_valid(state)) state = kStateCreatureIdle;
  set_with_cleanup(creature, state, __LINE__, kInitialiseMessage);
  return state;
}

// ---- owner lists ----

namespace {

enum class ListKind { kNone, kNeutral, kImps, kCreatures };

// The neutral player is tested before dungeon_get and keeps a single list for all kinds. The
// answer depends on owner and kind alone, so neither may change while a creature is linked in.
ListKind list_kind(int owner, int kind) {
  if (player_is_neutral(owner)) return ListKind::kNeutral;
  if (dungeon_get(owner) == nullptr) return ListKind::kNone;
  return kind == kImpKind && !player_is_heroes(owner) ? ListKind::kImps : ListKind::kCreatures;
}

void set_owner_list_head(int owner, int kind, uint16_t head) {
  switch (list_kind(owner, kind)) {
    case ListKind::kNeutral: game.player_numbers.neutral_creature_list = head; break;
    case ListKind::kImps: dungeon_get(owner)->imp_list = head; break;
    case ListKind::kCreatures: dungeon_get(owner)->creature_list = head; break;
    case ListKind::kNone: break;
  }
}

}  // namespace

uint16_t creature_owner_list_head(int owner, int kind) {
  switch (list_kind(owner, kind)) {
    case ListKind::kNeutral: return game.player_numbers.neutral_creature_list;
    case ListKind::kImps: return dungeon_get(owner)->imp_list;
    case ListKind::kCreatures: return dungeon_get(owner)->creature_list;
    case ListKind::kNone: break;
  }
  return 0;
}

// Links the creature in at the head, with 0 marking either end. Adding 12 to the list 7, 3 gives
// 12, 7, 3 and sets the back link of 7 to 12.
void add_creature_to_owner_list(Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr || list_kind(creature.owner, creature.model) == ListKind::kNone) return;
  // Linking the head in a second time would make it its own successor, and a walk along the list
  // would never end.
  if (creature.flags & kThingInOwnerList) {
    report_error(kModule, __LINE__, "Thing already in Halden list");
    return;
  }
  const uint16_t head = creature_owner_list_head(creature.owner, creature.model);
  person->owner_list_prev = 0;
  person->owner_list_next = head;
  if (Thing* old_head = thing_get(head)) {
    if (Person* next = person_of(*old_head)) next->owner_list_prev = creature.index;
  }
  set_owner_list_head(creature.owner, creature.model, creature.index);
  creature.flags |= kThingInOwnerList;
  change_counts(creature, +1);
}

// Joins the neighbours to each other: taking 7 out of 12, 7, 3 points 12 at 3 and 3 back at 12. It
// must run while the creature still has the owner and model it was added with, as these select the
// list and the counters.
void remove_creature_from_owner_list(Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr || list_kind(creature.owner, creature.model) == ListKind::kNone) return;
  if (!(creature.flags & kThingInOwnerList)) {
    report_error(kModule, __LINE__, "Not in Halden list");
    return;
  }
  Thing* prev = thing_get(person->owner_list_prev);
  Thing* next = thing_get(person->owner_list_next);
  Person* prev_person = prev ? person_of(*prev) : nullptr;
  Person* next_person = next ? person_of(*next) : nullptr;
  // With no predecessor the creature should be the head. The head is moved on just when it really
  // names this creature, so another creature's entry is not overwritten.
  if (prev_person != nullptr) prev_person->owner_list_next = person->owner_list_next;
  else if (creature_owner_list_head(creature.owner, creature.model) == creature.index)
    set_owner_list_head(creature.owner, creature.model, person->owner_list_next);
  if (next_person != nullptr) next_person->owner_list_prev = person->owner_list_prev;
  person->owner_list_prev = 0;
  person->owner_list_next = 0;
  creature.flags &= uint8_t(~kThingInOwnerList);
  change_counts(creature, -1);
}

void change_creature_owner(Thing& creature, int new_owner) {
  Person* person = person_of(creature);
  if (person == nullptr || new_owner < 0 || new_owner > 5) return;  // players 0..4 and the neutral 5
  if (creature.light != 0) {
    light_delete(creature.light);
    creature.light = 0;
  }
  // Group, lair and list are all left while the owner field still names the old side.
  if (group_leader_index(*person) != 0) remove_creature_from_group(creature);
  if (person->lair_room != 0 && person->lair_totem != 0) lair_remove_creature(creature, room_get(person->lair_room));
  if (creature.flags & kThingInOwnerList) remove_creature_from_owner_list(creature);
  if (!player_is_neutral(creature.owner)) {
    // Taken out before the owner changes and put back in after it, because the share goes to
    // whichever dungeon the field names at the time.
    move_dungeon_share(creature, -1);
    kill_events_targeting_thing(creature.index);
  }
  // Its fights end while it still counts as a fighter of the side it fought for; left
  // for the state's clean-up after the change, they would be taken off the new side's
  // count of creatures in fights.
  creature_remove_all_attackers(creature);
  creature.owner = int8_t(new_owner);
  // Runs even if the creature was in no list before. The default state is chosen after the switch,
  // since heroes, neutrals and defeated players each get a different one.
  add_creature_to_owner_list(creature);
  initialise_creature_state(creature);
  move_dungeon_share(creature, +1);
}

// ---- per turn and hooks ----

int run_state_process(Thing& creature) {
  // The registrations come first: a game loaded in a fresh process reaches this before
  // anything else has asked for a state's functions.
  register_all_creature_states();
  registrations_sealed = true;
  // A creature whose state had to be replaced does nothing more in this call; its default state
  // first runs at the next one.
  if (refuse_bad_state(creature, creature.state, __LINE__)) return 0;
  // A pending state of 0 means none and is fine. Any other number is checked now, before the
  // creature finishes moving and takes it up.
  if (creature.pending_state != 0 && refuse_bad_state(creature, creature.pending_state, __LINE__)) return 0;
  // The state is valid here, and the registrations are done.
  const StateFunctions& functions = state_functions[creature.state];
  return functions.process ? functions.process(creature) : 0;
}

// The state is passed in and need not be the one the creature is in, so a caller can ask on behalf
// of a pending state.
int creature_state_move_check(Thing& creature, int state) {
  const StateFunctions& functions = functions_of(state);
  return functions.move_check ? functions.move_check(creature) : 0;
}

void creature_state_new_slab(Thing& creature, int state) {
  const StateFunctions& functions = functions_of(state);
  if (functions.new_slab) functions.new_slab(creature);
}
