// The level script at run time. The tables come from a saved game as much as from the
// parser, so every index read from them is checked where it is used; a bad one makes
// its condition false or its record do nothing, with one report.
#include "core/map_coords.h"
#include "script/SCRIPT.h"

#include <cstdio>
#include <cstring>

#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/effects.h"
#include "creatures/group.h"
#include "core/records/person.h"
#include "gui/NEWGUI.h"
#include "gui/event_bars.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/model_tables.h"
#include "kernel/game_support.h"
#include "core/packet_file_state.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"
#include "rooms/doors.h"
#include "rooms/generation.h"
#include "rooms/research.h"
#include "script/COMMAND.h"
#include "script/Scrsupp.h"
#include "core/records/script_tables.h"
#include "script/script_state.h"
#include "world/MAPWHO.h"

namespace {

constexpr const char* kModule = "SCRIPT";
// Player code for "everyone". It has no dungeon of its own: evaluate tries players 0 to 3 in its
// place, while run_for_players goes through all kPlayerCount players, so the two do not cover the
// same set by construction.
constexpr int kAllPlayers = 8;
constexpr int kTimers = 8;
constexpr int kFlags = 8;
constexpr int kCreatureKindCount = 32;
constexpr int kHeroArrivalState = 96;

// The format must hold exactly one %d, which the cast to int matches. snprintf cuts a message that
// would not fit the 96 bytes.
void report(int line, const char* format, int32_t value) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<int>(value));
  report_error(kModule, line, text);
}


// Clamps a stored count so that loops and index checks stay inside the fixed table: -3 gives 0,
// and a count above max gives max.
int32_t table_count(int32_t count, int32_t max) { return count < 0 ? 0 : (count > max ? max : count); }

// Does no range check. The player must already be 0 to kPlayerCount - 1, which evaluate,
// get_condition_value and run_for_players see to before a handler gets here.
Dungeon& dungeon(int player) { return game.dungeons[player]; }

// ---- condition variables ----

template <typename Fn>
void for_each_creature(uint16_t first, Fn fn) {
  // Follows owner_list_next from the first creature. The step count is capped at kThingSlots, so a
  // list that loops back on itself still ends; a thing without a person record ends the walk too,
  // after fn has seen it.
  const Thing* t = thing_get(first);
  for (int n = 0; t != nullptr && n < kThingSlots; ++n) {
    fn(*t);
    const Person* person = person_of(*t);
    t = person ? thing_get(person->owner_list_next) : nullptr;
  }
}

bool held_in_prison(const Thing& t) {
  // In state 14 the pending state is the one that counts, so a creature in state 14 with pending
  // state 40 is held just like one already in state 40.
  const int state = t.state == 14 ? t.pending_state : t.state;
  return state == 40 || state == 41;
}

int32_t creatures_of_kind(int p, int kind) {
  // Imps are read from their own counter; the other kinds are counted by walking the creature
  // list.
  if (kind == kImpKind) return dungeon(p).imp_count;
  int32_t n = 0;
  for_each_creature(dungeon(p).creature_list, [&](const Thing& t) { n += t.model == kind; });
  return n;
}

int32_t creatures_not_in_prison(int p) {
  // Starts from the full count and takes off each held creature found in the list: 12 creatures
  // with 3 in state 40 or 41 give 9.
  int32_t n = dungeon(p).creature_count;
  for_each_creature(dungeon(p).creature_list, [&](const Thing& t) { n -= held_in_prison(t); });
  return n;
}

int32_t timer_value(int p, int timer) {
  // A timer takes 5 bytes: the start turn in the first four and a running mark in the fifth, so
  // timer 2 begins at byte 10. set_timer writes the same layout, and both must change together.
  const uint8_t* slot = dungeon(p).script_timers + 5 * timer;
  // A timer that was never started reads 0, the same as one started this very turn.
  if (slot[4] == 0) return 0;
  int32_t start;
  // Copied byte by byte because a 5-byte slot leaves most start turns unaligned. The subtraction
  // is unsigned, so it stays correct if the turn counter wraps: start 1000 at turn 1250 gives 250.
  std::memcpy(&start, slot, 4);
  return static_cast<int32_t>(game.game_turn - static_cast<uint32_t>(start));
}

int32_t flag_value(int p, int flag) { return dungeon(p).script_flags[flag]; }

int32_t room_slabs(int p, int kind) {
  int32_t slabs = 0;
  // The kind indexes the array directly, so argument_ok must have passed it first. The walk is
  // capped at kRoomSlots for the same reason as the creature walk.
  const Room* room = room_get(dungeon(p).first_room_of_kind[kind]);
  for (int n = 0; room != nullptr && n < kRoomSlots; ++n, room = room_get(room->next_of_kind))
    slabs += room->slab_count;
  return slabs;
}

bool mutual_allies(int a, int b) {
  // Both sides must have the other's bit set; an alliance held by one side alone does not count.
  return (game.players[a].alliances & (1u << b)) && (game.players[b].alliances & (1u << a));
}

// The one-player game that is neither recorded nor replayed measures for its local
// player; every other game for the condition's player, so all machines agree.
int all_destroyed_viewer(int p) {
  // Outside the one-player case, using local_player_number would give each machine its own answer
  // to the same condition and let the games drift apart.
  const bool alone = !(game.header.network_flags & kNetworkGame) && !packet_file::active();
  return alone && local_player_number < kPlayerCount ? local_player_number : p;
}

int32_t all_dungeons_destroyed(int p) {
  // Looks for one remaining enemy heart. The viewer, unused players, the neutral player and mutual
  // allies are passed over, so with no enemy left to consider the result is 1.
  const int viewer = all_destroyed_viewer(p);
  for (int other = 0; other < kPlayerCount; ++other) {
    if (other == viewer || !(game.players[other].flags & kPlayerInUse)) continue;
    if (other == game.player_numbers.neutral_player_number || mutual_allies(viewer, other)) continue;
    if (game.dungeons[other].heart_thing != 0) return 0;
  }
  return 1;
}

// Swaps the arguments: the table passes player then kind, the door query takes kind then player.
int32_t door_owned(int p, int kind) { return player_has_door_of_model(kind, p); }

using VariableFn = int32_t (*)(int p, int argument);

int32_t zero(int, int) { return 0; }

// Indexed directly by the condition's variable code, so a row's position is its meaning and rows
// must not be moved. Codes without a variable hold zero rather than nullptr, which lets
// get_condition_value call any row. Row 10 scales its total down: 2560 stored points compare as
// 10.
const VariableFn kVariables[] = {
    zero,                                                               // 0
    [](int p, int) -> int32_t { return dungeon(p).total_gold; },        // 1 MONEY
    zero, zero, zero,                                                   // 2-4
    [](int, int) -> int32_t { return static_cast<int32_t>(game.game_turn); },  // 5 GAME_TURN
    [](int p, int) -> int32_t { return dungeon(p).break_in_count; },    // 6 BREAK_IN
    creatures_of_kind,                                                  // 7 creature kind
    [](int p, int) -> int32_t { return dungeon(p).imp_count; },         // 8 TOTAL_IMPS
    [](int p, int) { return creatures_not_in_prison(p); },              // 9 TOTAL_CREATURES
    [](int p, int) -> int32_t { return dungeon(p).research_points_total / 256; },  // 10
    [](int p, int) -> int32_t { return dungeon(p).door_count; },        // 11 TOTAL_DOORS
    [](int p, int) -> int32_t { return dungeon(p).owned_area; },        // 12 TOTAL_AREA
    [](int p, int) -> int32_t { return dungeon(p).creatures_left; },    // 13
    [](int p, int) -> int32_t { return dungeon(p).script_counters[0]; },  // 14 CREATURES_ANNOYED
    [](int p, int) -> int32_t { return dungeon(p).script_counters[1]; },  // 15 BATTLES_LOST
    [](int p, int) -> int32_t { return dungeon(p).script_counters[2]; },  // 16 BATTLES_WON
    [](int p, int) -> int32_t { return dungeon(p).script_counters[3]; },  // 17 ROOMS_DESTROYED
    [](int p, int) -> int32_t { return dungeon(p).script_counters[4]; },  // 18 SPELLS_STOLEN
    [](int p, int) -> int32_t { return dungeon(p).script_counters[5]; },  // 19 TIMES_BROKEN_INTO
    [](int p, int) -> int32_t { return dungeon(p).script_counters[6]; },  // 20 GOLD_POTS_STOLEN
    timer_value,                                                        // 21 timer
    [](int p, int) -> int32_t { return dungeon(p).heart_thing == 0; },  // 22 DUNGEON_DESTROYED
    zero,                                                               // 23
    [](int p, int) -> int32_t { return dungeon(p).gold_mined; },        // 24 TOTAL_GOLD_MINED
    flag_value,                                                         // 25 flag
    room_slabs,                                                         // 26 room kind
    [](int p, int) -> int32_t { return dungeon(p).doors_destroyed; },   // 27 DOORS_DESTROYED
    [](int p, int) -> int32_t { return dungeon(p).creatures_scavenged_lost; },    // 28
    [](int p, int) -> int32_t { return dungeon(p).creatures_scavenged_gained; },  // 29
    zero, zero, zero, zero,                                             // 30-33
    [](int p, int) { return all_dungeons_destroyed(p); },               // 34
    door_owned,                                                         // 35 door kind
};
// Comes to 36 with the rows above. kVarAvailable, 66, lies outside the table, which is why
// holds_for deals with it before any lookup.
constexpr int kVariableCount = static_cast<int>(sizeof kVariables / sizeof kVariables[0]);

// The arguments the variables that take one accept; a bad one is reported.
bool argument_ok(int variable, int argument) {
  // Creature kinds start at 1, the other arguments at 0. Variables that take no argument pass with
  // whatever the field holds.
  bool ok = true;
  switch (variable) {
    case kVarCreature: ok = in_range(argument, 1, kCreatureKindCount - 1); break;
    case kVarTimer: ok = in_range(argument, 0, kTimers - 1); break;
    case kVarFlag: ok = in_range(argument, 0, kFlags - 1); break;
    case kVarRoom: ok = in_range(argument, 0, kRoomKinds - 1); break;
    case kVarDoor: ok = in_range(argument, 0, kDoorKinds - 1); break;
    default: break;
  }
  if (!ok) report(__LINE__, "Condition argument %d out of range", argument);
  return ok;
}

// ---- conditions ----

bool compare(int32_t v, int comparison, int32_t value) {
  // Codes 1 to 6 are the comparisons; any other code makes the condition false.
  switch (comparison) {
    case 1: return v == value;
    case 2: return v != value;
    case 3: return v < value;
    case 4: return v > value;
    case 5: return v <= value;
    case 6: return v >= value;
    default: return false;
  }
}

// The availability byte IF_AVAILABLE compares, or -1 for a kind or index out of range.
int32_t availability(int p, int kind, int index) {
  // The -1 for a bad kind or index lies outside the range of the availability values, so holds_for
  // can tell it from a real 0.
  const Dungeon& d = dungeon(p);
  switch (kind) {
    case kAvailablePower: return in_range(index, 0, kPowerKinds - 1) ? d.power_count[index] : -1;
    case kAvailableTrap: return in_range(index, 0, kTrapKinds - 1) ? d.trap_crates[index] : -1;
    case kAvailableDoor: return in_range(index, 0, kDoorKinds - 1) ? d.door_crates[index] : -1;
    case kAvailableRoom: return in_range(index, 0, kRoomKinds - 1) ? d.room_available[index] : -1;
    default: return -1;
  }
}

// Code 19 serves both TIMES_BROKEN_INTO and the action point test. Comparison 0, which compare
// does not use, marks the latter, so this must be asked before the variable table is consulted.
bool is_action_point_test(const ScriptCondition& c) { return c.variable == kVarActionPoint && c.comparison == 0; }

bool holds_for(const ScriptCondition& c, int p) {
  // Each player has one bit in the point's flags: with flags 4, the test holds for player 2 and
  // for nobody else.
  if (is_action_point_test(c)) return (action_point_flags(c.argument) >> p) & 1;
  if (c.variable == kVarAvailable) {
    // Here the comparison field carries the availability kind, not an operator; the test itself is
    // always equality.
    const int32_t byte = availability(p, c.comparison, c.argument);
    if (byte < 0) report(__LINE__, "IF_AVAILABLE kind or index out of range (%d)", c.argument);
    // The sign check keeps a bad index false even when the condition's value is -1, which would
    // otherwise match the error code.
    return byte >= 0 && byte == c.value;
  }
  // get_condition_value checks the argument as well, but answers 0 for a bad one, and 0 could
  // satisfy a line such as "== 0". Refusing it here makes the condition false whatever it
  // compares.
  if (!argument_ok(c.variable, c.argument)) return false;
  return compare(get_condition_value(p, c.variable, c.argument), c.comparison, c.value);
}

bool evaluate(const ScriptCondition& c) {
  if (c.player != kAllPlayers && c.player >= kPlayerCount) {
    report(__LINE__, "Condition player %d out of range", c.player);
    return false;
  }
  // Slot 0 is not a usable action point, so the range starts at 1. This runs before both places
  // that read the flags.
  if (is_action_point_test(c) && !in_range(c.argument, 1, kActionPointSlots - 1)) {
    report(__LINE__, "Condition action point %d out of range", c.argument);
    return false;
  }
  if (c.player != kAllPlayers) return holds_for(c, c.player);
  // For everyone, a single set bit is enough, so the whole flag value is tested at once.
  if (is_action_point_test(c)) return action_point_flags(c.argument) != 0;
  // "All players" means at least one of players 0 to 3, not each of them; the first that satisfies
  // the condition settles it.
  for (int p = 0; p < 4; ++p)
    if (holds_for(c, p)) return true;
  return false;
}

void update_condition(int i) {
  ScriptTables& t = script_tables();
  ScriptCondition& c = t.conditions[i];
  if (c.parent != kNoCondition) {
    // A parent must have a lower index than its child. process_script updates conditions in index
    // order, so the parent's status is then already this turn's. A bad parent counts as status 0,
    // which holds the child false.
    const bool known = in_range(c.parent, 0, i - 1);
    if (!known) report(__LINE__, "Condition parent %d out of range", c.parent);
    const uint8_t ps = known ? t.conditions[c.parent].status : 0;
    // Held false, and left otherwise as it was, until the parent has held for a turn.
    if (!(ps & kConditionTrueNow) || (ps & kConditionFirstTrueNow)) {
      c.status = static_cast<uint8_t>(c.status & ~kConditionTrueNow);
      return;
    }
  }
  // Say the condition first comes true on turn 10: it gets TrueNow, HasBeenTrue and FirstTrueNow,
  // and its children still wait. On turn 11 FirstTrueNow is dropped and the children are
  // evaluated. If it later turns false and then true again, HasBeenTrue is already set, so the
  // children are evaluated in that same turn.
  const bool now = evaluate(c);
  uint8_t s = static_cast<uint8_t>((c.status & ~kConditionTrueNow) | (now ? kConditionTrueNow : 0));
  if (now && !(s & kConditionHasBeenTrue)) s |= kConditionHasBeenTrue | kConditionFirstTrueNow;
  else s = static_cast<uint8_t>(s & ~kConditionFirstTrueNow);
  c.status = s;
}

// Whether a record under this condition fires this turn.
bool condition_holds(int8_t condition) {
  // Records written outside any IF carry kNoCondition and may fire on the first turn they are
  // looked at.
  if (condition == kNoCondition) return true;
  const ScriptTables& t = script_tables();
  if (!in_range(condition, 0, table_count(t.condition_count, kScriptMaxConditions) - 1)) {
    report(__LINE__, "Record condition %d out of range", condition);
    return false;
  }
  return t.conditions[condition].status & kConditionTrueNow;
}

// Fires a record when its condition holds; one not reusable is done afterwards.
template <typename Record, typename Fn>
void fire(Record& r, Fn fn) {
  // A reusable record fires again on every turn its condition holds, not just when the condition
  // changes. The others are marked done after their first run, whether or not the action managed
  // to do anything.
  if ((r.flags & kScriptFlagDone) || !condition_holds(r.condition)) return;
  fn(r);
  if (!(r.flags & kScriptFlagReusable)) r.flags |= kScriptFlagDone;
}

void fire_arrival(ScriptCreatureArrival& a) {
  // The sign of kind selects the meaning: 5 is creature kind 5, while 0 is party 0 and -3 is party
  // 3. A party ignores the record's gold and level, since its members carry their own.
  if (a.kind > 0) create_creatures_at_location(a.owner, a.kind, a.location, a.count, a.gold, a.level);
  else create_party(-a.kind, a.owner, a.location, a.count);
}

void fire_tunneller(ScriptTunnellerArrival& a) {
  Thing* tunneller = create_hero_at_location(a.owner, a.location, a.head_for, a.target, a.level, a.gold);
  // The party is stored one higher than its index, leaving 0 for "no party": a stored 1 is party
  // 0. The tunneller then takes the lead of the party's group.
  if (a.party == 0 || tunneller == nullptr) return;
  if (Thing* leader = create_party(a.party - 1, a.owner, a.location, 1))
    add_creature_to_group_as_leader(*tunneller, *leader);
}

void fire_value(ScriptValue& v) { run_script_command(v.command, v.player, v.arg1, v.arg2, v.arg3); }

void act_on_win_and_lose() {
  // Reads the statuses that update_condition set earlier in the same turn. All wins are applied
  // before any loss, and process_script calls this only outside network games.
  Player* local = player_get(local_player_number);
  if (local == nullptr) return;
  const ScriptTables& t = script_tables();
  const int32_t conditions = table_count(t.condition_count, kScriptMaxConditions);
  auto holds = [&](int16_t c) {
    if (in_range(c, 0, conditions - 1)) return (t.conditions[c].status & kConditionTrueNow) != 0;
    report(__LINE__, "Win or lose condition %d out of range", c);
    return false;
  };
  for (int i = 0; i < table_count(t.win_count, kScriptMaxWinConditions); ++i)
    if (holds(t.win_conditions[i])) set_player_as_won(*local);
  for (int i = 0; i < table_count(t.lose_count, kScriptMaxLoseConditions); ++i)
    if (holds(t.lose_conditions[i])) set_player_as_lost(*local);
}

// ---- commands ----

using PlayerCommand = void (*)(int p, int32_t first, int32_t second, int32_t third);

bool kind_ok(int32_t kind, int32_t count, const char* what) {
  // Guards every array a command indexes with a number from the script; a refused command changes
  // nothing. It builds its own message because the text needs both a name and a number.
  if (in_range(kind, 0, count - 1)) return true;
  char text[64];
  std::snprintf(text, sizeof text, "%s %d out of range in a command", what, static_cast<int>(kind));
  report_error(kModule, __LINE__, text);
  return false;
}

void set_hate(int p, int32_t other, int32_t hate, int32_t) {
  if (kind_ok(other, kPlayerCount, "Hated player")) dungeon(p).hate[other] = static_cast<int16_t>(hate);
}

void room_available(int p, int32_t k, int32_t researchable, int32_t available) {
  if (!kind_ok(k, kRoomKinds, "Room kind")) return;
  dungeon(p).room_researchable[k] = static_cast<uint8_t>(researchable);
  dungeon(p).room_available[k] = static_cast<uint8_t>(available);
}

void creature_available(int p, int32_t k, int32_t allowed, int32_t available) {
  if (!kind_ok(k, kCreatureKindCount, "Creature kind")) return;
  dungeon(p).creature_allowed[k] = static_cast<uint8_t>(allowed);
  dungeon(p).creature_available[k] = static_cast<uint8_t>(available);
}

void magic_available(int p, int32_t k, int32_t allowed, int32_t given) {
  if (!kind_ok(k, kPowerKinds, "Power kind")) return;
  dungeon(p).power_allowed[k] = static_cast<uint8_t>(allowed);
  // A nonzero last argument hands over the spell through player_add_spell; 0 takes the power's
  // count back to 0. The allowed mark is written either way.
  if (given != 0) player_add_spell(k, p);
  else dungeon(p).power_count[k] = 0;
}

void trap_available(int p, int32_t k, int32_t buildable, int32_t crates) {
  if (!kind_ok(k, kTrapKinds, "Trap kind")) return;
  dungeon(p).trap_buildable[k] = static_cast<uint8_t>(buildable);
  dungeon(p).trap_crates[k] = static_cast<uint8_t>(crates);
  // Only a nonzero crate count touches the known mark, so a line giving 0 crates leaves an earlier
  // mark in place. Doors follow the same rule.
  if (crates != 0) dungeon(p).trap_known[k] = static_cast<uint8_t>(crates);
}

void door_available(int p, int32_t k, int32_t buildable, int32_t crates) {
  if (!kind_ok(k, kDoorKinds, "Door kind")) return;
  dungeon(p).door_buildable[k] = static_cast<uint8_t>(buildable);
  dungeon(p).door_crates[k] = static_cast<uint8_t>(crates);
  if (crates != 0) dungeon(p).door_known[k] = static_cast<uint8_t>(crates);
}

void research(int p, int32_t kind, int32_t item, int32_t cost) {
  // The existing list is cleared only while research_cleared is 0. Once that mark is set, further
  // RESEARCH lines add to the items before them instead of wiping them.
  if (dungeon(p).research_cleared == 0) clear_research(p);
  add_research_item(p, kind, item, cost);
}

void set_timer(int p, int32_t timer, int32_t, int32_t) {
  if (!kind_ok(timer, kTimers, "Timer")) return;
  // Setting a running timer again restarts it from the current turn. The layout is the one
  // timer_value reads.
  uint8_t* slot = dungeon(p).script_timers + 5 * timer;
  const int32_t start = static_cast<int32_t>(game.game_turn);
  std::memcpy(slot, &start, 4);
  slot[4] = 1;
}

void set_flag(int p, int32_t flag, int32_t value, int32_t) {
  if (kind_ok(flag, kFlags, "Flag")) dungeon(p).script_flags[flag] = static_cast<uint8_t>(value);
}

void max_creatures(int p, int32_t count, int32_t, int32_t) { dungeon(p).max_creatures = count; }

void creature_max_level(int p, int32_t kind, int32_t level, int32_t) {
  if (kind_ok(kind, kCreatureKindCount, "Creature kind")) dungeon(p).max_level_of_kind[kind] = level;
}

struct PlayerCommandRow {
  uint8_t id;
  PlayerCommand run;
};

// Commands that act on one player's dungeon. run_for_players has checked the player before a
// handler is called, so handlers need only check their own arguments. An id belongs in this table
// or in kGlobalCommands, and this one is searched first.
const PlayerCommandRow kPlayerCommands[] = {
    {kCmdSetHate, set_hate},           {kCmdRoomAvailable, room_available},
    {kCmdCreatureAvailable, creature_available}, {kCmdMagicAvailable, magic_available},
    {kCmdTrapAvailable, trap_available}, {kCmdResearch, research},
    {kCmdSetTimer, set_timer},         {kCmdSetFlag, set_flag},
    {kCmdMaxCreatures, max_creatures}, {kCmdDoorAvailable, door_available},
    {kCmdSetCreatureMaxLevel, creature_max_level},
};

using GlobalCommand = void (*)(int32_t first, int32_t second, int32_t third);

CreatureStats* stats_row(int32_t kind) {
  // These stats belong to the game, not to a player, so a change reaches that creature kind for
  // every owner. A bad kind is reported and gives nullptr, which the setters below skip.
  return kind_ok(kind, kCreatureKindCount, "Creature kind") ? &game.creature_stats[kind] : nullptr;
}

void set_generate_speed(int32_t speed, int32_t, int32_t) {
  game.level_values.generation_speed = static_cast<int16_t>(speed);
}

void display_objective(int32_t text, int32_t location, int32_t xy) {
  // The third value packs a cell, x in the low byte and y in the next: cell 20, 33 arrives as 33 *
  // 256 + 20 = 8468.
  display_objective_at(text, location, xy & 0xFF, (xy >> 8) & 0xFF);
}

void display_information(int32_t text, int32_t x, int32_t y) { create_information_event(text, x, y); }

void creature_to_pool(int32_t kind, int32_t count, int32_t) {
  if (kind_ok(kind, kCreatureKindCount, "Creature kind")) add_to_creature_pool(kind, count, 0);
}

void reset_action_point(int32_t number, int32_t, int32_t) {
  // Slot 0 is refused here as it is in evaluate.
  if (!in_range(number, 1, kActionPointSlots - 1)) {
    report(__LINE__, "Action point %d out of range in a command", number);
    return;
  }
  game.action_points[number].players_inside = 0;
}

// Action point 1 is location -1, which the objective reads as "at the x, y given": give
// it that point's cell, or the objective at the first action point would point nowhere.
void quick_objective(int32_t n, int32_t location, int32_t) {
  if (!kind_ok(n, kScriptQuickTexts, "Quick text")) return;
  const int32_t cell = location == -1 ? script_action_point_cell(1) : 0;
  // The cell uses the same packing as in display_objective. For any location other than -1 it is
  // 0, since display_objective_at then works out the place itself.
  display_objective_at(kQuickTextBase + n, location, cell & 0xFF, (cell >> 8) & 0xFF);
}

// Every Gaoler in the game gets the event: each machine shows its own player's, and
// all machines hold the same events, so the game stays in step.
void quick_information(int32_t n, int32_t, int32_t) {
  for (int p = 0; p < kPlayerCount; ++p)
    if ((game.players[p].flags & kPlayerInUse) && p != game.player_numbers.hero_player_number)
      create_event(0, 0, 27, p, -n);
}

void flash_button(int32_t button, int32_t turns, int32_t) { gui_set_flash_button(button, turns); }

void creature_health(int32_t kind, int32_t v, int32_t) {
  if (CreatureStats* s = stats_row(kind)) s->health = static_cast<int16_t>(v);
}
void creature_strength(int32_t kind, int32_t v, int32_t) {
  // Strength, armour and fear are kept in one byte each, so 300 would be stored as 44; health has
  // 16 bits.
  if (CreatureStats* s = stats_row(kind)) s->strength = static_cast<uint8_t>(v);
}
void creature_armour(int32_t kind, int32_t v, int32_t) {
  if (CreatureStats* s = stats_row(kind)) s->armour = static_cast<uint8_t>(v);
}
void creature_fear(int32_t kind, int32_t v, int32_t) {
  if (CreatureStats* s = stats_row(kind)) s->fear = static_cast<uint8_t>(v);
}

void ally_players(int32_t a, int32_t b, int32_t) {
  // Done in both directions because mutual_allies asks for the bit on each side.
  toggle_alliance_bit(a, b);
  toggle_alliance_bit(b, a);
}

void dead_return_to_pool(int32_t on, int32_t, int32_t) {
  // Only bit 0 of the argument counts, so 1 turns the option on while 0 and 2 turn it off. The
  // other bits of flags18 are kept.
  game.header.flags18 = static_cast<uint8_t>((game.header.flags18 & ~kDeadReturnToPool) | (on & 1 ? kDeadReturnToPool : 0));
}

void bonus_level_time(int32_t turns, int32_t, int32_t) { game.gui_values.bonus_level_end_turn = turns; }

struct GlobalCommandRow {
  uint8_t id;
  GlobalCommand run;
};

// Commands whose effect is not tied to one dungeon. The player given to run_script_command is
// dropped for these.
const GlobalCommandRow kGlobalCommands[] = {
    {kCmdSetGenerateSpeed, set_generate_speed},
    {kCmdDisplayObjective, display_objective},
    {kCmdDisplayInformation, display_information},
    {kCmdAddCreatureToPool, creature_to_pool},
    {kCmdResetActionPoint, reset_action_point},
    {kCmdQuickObjective, quick_objective},
    {kCmdQuickInformation, quick_information},
    {kCmdTutorialFlashButton, flash_button},
    {kCmdSetCreatureHealth, creature_health},
    {kCmdSetCreatureStrength, creature_strength},
    {kCmdSetCreatureArmour, creature_armour},
    {kCmdSetCreatureFear, creature_fear},
    {kCmdAllyPlayers, ally_players},
    {kCmdDeadCreaturesReturnToPool, dead_return_to_pool},
    {kCmdBonusLevelTime, bonus_level_time},
};

void run_for_players(PlayerCommand run, int player, int32_t first, int32_t second, int32_t third) {
  if (player == kAllPlayers) {
    // Each player gets a separate call with the same arguments, unused players included.
    for (int p = 0; p < kPlayerCount; ++p) run(p, first, second, third);
  } else if (in_range(player, 0, kPlayerCount - 1)) {
    run(player, first, second, third);
  } else {
    report(__LINE__, "Command player %d out of range", player);
  }
}

// ---- creation ----

void arrive_as_hero(Thing& t) {
  // The height is set first so that the effect, which takes its place from the same position,
  // appears at the ceiling. The creature is marked hidden as it starts its arrival.
  t.pos.z = static_cast<uint16_t>(get_map_ceiling_height(t.pos));
  create_effect(t.pos, 36, static_cast<uint16_t>(t.owner));
  cleanup_and_set_creature_state(t, kHeroArrivalState);
  if (Person* person = person_of(t)) person->state_timer = 24;
  t.draw_flags |= kDrawHidden;
}

// One creature of the kind at the location, before gold and level are given.
Thing* make_at_location(int owner, int kind, int32_t location, bool as_hero) {
  // Location codes: 0 to kPlayerCount - 1 is that player's dungeon heart, -1 down to
  // -(kActionPointSlots - 1) an action point, and -1001 to -1255 hero gates 1 to 255. Anything
  // else is reported and leaves index at 0, which must come back from thing_get as nullptr.
  uint32_t index = 0;
  // The gate test has to come first: gate codes are also below the lowest action point and would
  // be refused by the next branch.
  if (location < -1000) {
    const int64_t gate = -1000 - int64_t{location};
    if (gate > 255) {
      report(__LINE__, "Hero gate %d out of range", static_cast<int32_t>(gate > INT32_MAX ? INT32_MAX : gate));
      return nullptr;
    }
    index = create_hero_at_hero_gate(static_cast<int>(gate), kThingCreature, kind, owner, 1);
  } else if (location < -(kActionPointSlots - 1)) {
    report(__LINE__, "Action point %d out of range", -location);
  } else if (location < 0) {
    index = create_hero_at_action_point(-location, kThingCreature, kind, owner, 1);
    Thing* t = thing_get(index);
    // The arrival from the ceiling is for creatures of the hero player at action points.
    // Tunnellers pass as_hero false and simply stand at the point.
    if (t != nullptr && as_hero && owner == game.player_numbers.hero_player_number) arrive_as_hero(*t);
  } else if (location < kPlayerCount) {
    // The location is whose heart to use and may differ from the owner.
    index = create_creature_at_dungeon_heart(kind, owner, location);
  } else {
    report(__LINE__, "Location %d out of range", location);
  }
  return thing_get(index);
}

void give_gold_and_level(Thing& t, int32_t gold, int level) {
  set_thing_data_u32(t, 0, static_cast<uint32_t>(gold));
  set_creature_level(t, level);
}

// Whether the member took the lead of the previous member's group.
bool join_party_group(Thing& member, Thing& previous) {
  const Person* person = person_of(member);
  // The level must be strictly higher than the group's best, so on a tie the present leader stays.
  // It relies on the member's level having been set already, which create_creature_at_location
  // does.
  if (person != nullptr && person->experience_level > get_group_max_level(previous)) {
    add_creature_to_group_as_leader(member, previous);
    return true;
  }
  add_creature_to_group(member, previous);
  return false;
}

// One copy of the party; `all_made` tells whether every member was made. Gives the
// first member made, or the last one that took the lead: a member that could not be
// made breaks the chain, but not the copy's leader.
Thing* create_party_copy(const ScriptParty& party, int owner, int32_t location, bool& all_made) {
  // Members are chained by joining each to the one before. With levels 3, 5 and 4, the first
  // leads, the second takes over, the third joins as a follower, and the second is returned.
  Thing* previous = nullptr;
  Thing* leader = nullptr;
  all_made = true;
  for (int i = 0; i < party.member_count; ++i) {
    const ScriptCreatureArrival& m = party.members[i];
    Thing* t = create_creature_at_location(owner, m.kind, location, m.gold, m.level);
    if (t == nullptr) {
      // With no previous member, the next one made does not join the earlier ones but starts a new
      // chain.
      previous = nullptr;
      all_made = false;
      continue;
    }
    if (Person* person = person_of(*t)) {
      // A party member reuses the arrival record's fields: owner holds its objective and location
      // a number of turns, not a place. A location of 200 at turn 1000 gives objective_turn 1200.
      person->objective = m.owner;
      person->objective_turn = static_cast<int32_t>(game.game_turn + static_cast<uint32_t>(m.location));
    }
    const bool took_lead = previous != nullptr && join_party_group(*t, *previous);
    if (leader == nullptr || took_lead) leader = t;
    previous = t;
  }
  return leader;
}

using HeadFor = int (*)(Thing& tunneller, int32_t target);

// Indexed by the HEAD_FOR value, 1 to 4. Entry 0 is nullptr, so the value must be checked before
// the call, as create_hero_at_location does.
const HeadFor kHeadFor[] = {
    nullptr,
    [](Thing& t, int32_t target) { return send_tunneller_to_action_point(t, target); },
    [](Thing& t, int32_t target) { return send_tunneller_to_dungeon(t, target); },
    [](Thing& t, int32_t target) { return send_tunneller_to_dungeon_heart(t, target); },
    [](Thing& t, int32_t) { return send_tunneller_to_best_dungeon(t); },
};

}  // namespace

// ---- interfaces ----

int32_t get_condition_value(int player, int variable, int argument) {
  // The entry point for callers that have not checked anything: a bad player, variable or argument
  // gives 0, which cannot be told from a real 0.
  if (!in_range(player, 0, kPlayerCount - 1)) {
    report(__LINE__, "Condition player %d out of range", player);
    return 0;
  }
  if (!in_range(variable, 0, kVariableCount - 1) || !argument_ok(variable, argument)) return 0;
  return kVariables[variable](player, argument);
}

void process_script() {
  const bool network = (game.header.network_flags & kNetworkGame) != 0;
  // A one-player game stops its script once the local player's result is known. A network game
  // carries on, since a stop that depends on the local player would differ between machines.
  if (!network) {
    const Player* local = player_get(local_player_number);
    if (local != nullptr && local->victory_state != kVictoryNone) return;
  }
  ScriptTables& t = script_tables();
  // Conditions go first, and in index order, so that children see their parent's new status and
  // every record below acts on this turn's results. Creatures arrive before the value commands
  // run, so a command in the same turn finds them in place.
  for (int i = 0; i < table_count(t.condition_count, kScriptMaxConditions); ++i) update_condition(i);
  for (int i = 0; i < table_count(t.arrival_count, kScriptMaxArrivals); ++i) fire(t.arrivals[i], fire_arrival);
  for (int i = 0; i < table_count(t.tunneller_count, kScriptMaxTunnellers); ++i)
    fire(t.tunnellers[i], fire_tunneller);
  for (int i = 0; i < table_count(t.value_count, kScriptMaxValues); ++i) fire(t.values[i], fire_value);
  if (!network) act_on_win_and_lose();
}

void run_script_command(int id, int player, int32_t first, int32_t second, int32_t third) {
  // Handled apart from the table, which would call research once per player. Every list not yet
  // cleared is cleared first, then the item is added for everyone in one call.
  if (id == kCmdResearch && player == kAllPlayers) {
    for (int p = 0; p < kPlayerCount; ++p)
      if (dungeon(p).research_cleared == 0) clear_research(p);
    add_research_item_to_all(first, second, third);
    return;
  }
  // The first row with the id ends the search. An id found in neither table does nothing and is
  // not reported.
  for (const PlayerCommandRow& row : kPlayerCommands)
    if (row.id == id) return run_for_players(row.run, player, first, second, third);
  for (const GlobalCommandRow& row : kGlobalCommands)
    if (row.id == id) return row.run(first, second, third);
}

Thing* create_creature_at_location(int owner, int kind, int32_t location, int32_t gold, int level) {
  // Kind 0 is not a creature, so the range starts at 1 here, although the command handlers accept
  // 0 as an index.
  if (!in_range(kind, 1, kCreatureKindCount - 1)) {
    report(__LINE__, "Creature kind %d out of range", kind);
    return nullptr;
  }
  Thing* t = make_at_location(owner, kind, location, true);
  if (t != nullptr) give_gold_and_level(*t, gold, level);
  return t;
}

// A creature that cannot be made ends the count: the next would meet the same full pool
// or the same crowded place, and every failed placement searches thousands of places
// round it. So an arrival asking for more than fits (a reusable one fires every turn)
// costs one failed search a turn, never one for each creature of its count.
void create_creatures_at_location(int owner, int kind, int32_t location, int count, int32_t gold, int level) {
  for (int i = 0; i < count; ++i)
    if (create_creature_at_location(owner, kind, location, gold, level) == nullptr) return;
}

Thing* create_party(int party, int owner, int32_t location, int copies) {
  const ScriptTables& t = script_tables();
  if (!in_range(party, 0, table_count(t.party_count, kScriptMaxParties) - 1)) {
    report(__LINE__, "Party %d out of range", party);
    return nullptr;
  }
  const ScriptParty& p = t.parties[party];
  if (p.member_count > kScriptMaxPartyMembers || p.member_count < 0) {
    // Reports once for each copy asked for, so three copies give three reports, and makes none of
    // them.
    for (int copy = 0; copy < copies; ++copy) report_error(kModule, __LINE__, "Party too big");
    return nullptr;
  }
  // The result is the leader of the last copy tried, not the first. It is nullptr when copies is 0
  // or when that copy produced no member.
  Thing* leader = nullptr;
  for (int copy = 0; copy < copies; ++copy) {
    bool all_made = true;
    leader = create_party_copy(p, owner, location, all_made);
    if (!all_made) break;  // as for single creatures, the rest of the copies are given up
  }
  return leader;
}

Thing* create_hero_at_location(int owner, int32_t location, int head_for, int32_t target, int level,
                               int32_t gold) {
  Thing* t = make_at_location(owner, kTunnellerKind, location, false);
  if (t == nullptr) return nullptr;
  give_gold_and_level(*t, gold, level);
  // The check comes after the tunneller is made and given its gold and level. With a bad value it
  // stays in the level without a destination, and the nullptr tells callers not to attach a party.
  if (!in_range(head_for, 1, 4)) {
    report_error(kModule, __LINE__, "Invalid HEAD_FOR");
    return nullptr;
  }
  kHeadFor[head_for](*t, target);
  return t;
}

Thing* create_hero_party_at_location(int owner, int party, int32_t location, int head_for, int32_t target,
                                     int level, int32_t gold) {
  // The party here is a plain index from 0, unlike the one-higher number in a tunneller record. If
  // the party yields no leader, the tunneller is still returned and goes alone.
  Thing* tunneller = create_hero_at_location(owner, location, head_for, target, level, gold);
  if (tunneller == nullptr) return nullptr;
  if (Thing* leader = create_party(party, owner, location, 1)) add_creature_to_group_as_leader(*tunneller, *leader);
  return tunneller;
}

void display_objective_at(int32_t text, int32_t location, int x, int y) {
  // Only -1 keeps the caller's x and y. Any other location replaces them, and they stay 0, 0 when
  // it is a player's heart or when the gate or point is not found.
  if (location != -1) {
    x = 0;
    y = 0;
    // Location -1003 looks for hero gate 3, and -2 for action point 2; the two ranges do not
    // overlap, so at most one of the pointers is set.
    const Thing* gate = location < -1000 && location >= -1255 ? find_hero_gate_of_number(-1000 - location) : nullptr;
    const ActionPoint* ap = location < -1 && location >= -1000 ? action_point_get(static_cast<uint32_t>(-location)) : nullptr;
    // Dropping the low 8 bits turns a position into its cell: 5248 becomes 20.
    if (gate != nullptr) x = gate->pos.x >> 8, y = gate->pos.y >> 8;
    if (ap != nullptr) x = ap->x >> 8, y = ap->y >> 8;
  }
  // The text is set once for the game, while the event carrying the place is updated for each
  // player below.
  set_objective_text(text);
  // Events are synchronised: every Gaoler's list gets the objective on every machine.
  for (int p = 0; p < kPlayerCount; ++p)
    if ((game.players[p].flags & kPlayerInUse) && p != game.player_numbers.hero_player_number)
      update_objective_event(p, x, y);
}
