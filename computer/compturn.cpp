// Computer player records and the turn: set-up from a type, restore after a load,
// the per-turn driver and the assistant switches.
#include "computer/compturn.h"

#include <climits>
#include <cstring>

#include "computer/compevnt.h"
#include "computer/comptask.h"
#include "computer/computer_internal.h"
#include "computer/computer_processes.h"
#include "computer/gold_lookup.h"
#include "core/STRUCTS.h"
#include "core/player.h"
#include "core/report_error.h"

namespace {

constexpr const char* kModule = "compturn";
// Returned by room_order_position for a kind that kRoomOrder does not list, so a negative value
// can't be mistaken for an index.
constexpr int kRoomOrderPlanned = -1;
constexpr int32_t kGoldRefreshTurns = 5000;

// Compares without regard to ASCII case. The loop stops at the first end of either string, so the
// last test holds only when both end together: "Dig" matches "DIG" but not "DIGGER".
bool same_name(const char* a, const char* b) {
  auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; };
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

int room_order_position(int kind) {
  for (int i = 0; i < kRoomOrderLength; ++i)
    if (kRoomOrder[i] == kind) return i;
  return kRoomOrderPlanned;
}

// Points all five handler entries at the template's family. process_handler later picks the action
// from the entry's index together with that family.
void bind_process(ComputerProcess& p, int template_index) {
  const ProcessFamily family = kProcessTemplateRows[template_index].family;
  for (int i = 0; i < 5; ++i) p.handler[i] = family;
}

// Fills the slots from the type's template list, 20 at most, then marks the slot after the last
// one as the list end. With 20 processes the mark lands on index 20, so the array must have an
// entry there.
void copy_processes(Computer& c, const ComputerType& type) {
  int slot = 0;
  for (; slot < type.process_count && slot < 20; ++slot) {
    const int t = type.processes[slot];
    const ProcessTemplate& row = kProcessTemplateRows[t];
    ComputerProcess& p = c.processes[slot];
    // Stored as index + 1 so that 0 can mean no name; computer_set_process subtracts 1 again to
    // find the row.
    p.name = static_cast<uint32_t>(t + 1);
    p.priority = row.priority;
    for (int i = 0; i < 4; ++i) p.param[i] = row.param[i];
    bind_process(p, t);
    p.template_ref = static_cast<uint32_t>(t + 1);
    // For room-building rows the template's room kind becomes its position in kRoomOrder. A
    // negative value is kept as it is.
    if (row.family == kFamilyBuildRoom && p.param[3] >= 0) p.param[3] = room_order_position(p.param[3]);
  }
  c.processes[slot].flags |= kProcessListEnd;
}

void copy_checks(Computer& c, const ComputerType& type) {
  int i = 0;
  for (; i < type.check_count && i < kComputerCheckSlots; ++i) {
    const CheckRow& row = type.checks[i];
    ComputerCheck& k = c.checks[i];
    k.name = row.name + 1u;
    k.handler = check_function_of_name(row.name);
    k.period = row.period;
    for (int j = 0; j < 3; ++j) k.param[j] = row.param[j];
    k.last_run_turn = row.last_run;
  }
  // When every slot is filled there is no end mark, so walkers must also stop at the array's end.
  if (i < kComputerCheckSlots) c.checks[i].flags |= kCheckListEnd;
}

// Each event gets either a reaction (mode 0) or a test (other modes), as row number + 1, and the
// other field stays 0. A name of 0 ends the list.
void copy_events(Computer& c, const ComputerType& type) {
  int i = 0;
  for (; i < type.event_count && i < kComputerEventSlots; ++i) {
    const EventRow& row = type.events[i];
    const EventDef& def = kEventDefs[row.event];
    ComputerEvent& e = c.events[i];
    e.name = row.event + 1u;
    e.mode = def.mode;
    e.kind = def.kind;
    e.reaction = def.mode == 0 ? row.event + 1u : 0;
    e.test = def.mode != 0 ? row.event + 1u : 0;
    e.lifetime_or_period = def.lifetime_or_period;
    e.process = static_cast<uint32_t>(def.process);
    e.param[0] = row.param[0];
    e.param[1] = row.param[1];
  }
  if (i < kComputerEventSlots) c.events[i].name = 0;
}

// A gaoler in use is driven here if the player is flagged as a computer or if bit 0 of the dungeon
// flags is on, the bit toggle_computer_assist flips.
bool runs_computer(int player) {
  const Player* p = player_get(player);
  const Dungeon* d = dungeon_get(player);
  if (p == nullptr || d == nullptr || !(p->flags & kPlayerInUse) || p->kind != kPlayerKindGaoler) return false;
  return (p->flags & kPlayerComputer) || (d->dungeon_flags & 0x01);
}

bool gaoler_in_use(int player) {
  const Player* p = player_get(player);
  return p != nullptr && (p->flags & kPlayerInUse) && p->kind == kPlayerKindGaoler;
}

// Clears a given-up dig-to-gold process once the analysis is old enough.
bool release_gold_process(Computer& c) {
  for (int slot = 0; slot < 20; ++slot) {
    ComputerProcess& p = c.processes[slot];
    // The end mark is tested first because the slot carrying it has zeroed handlers after set-up,
    // which process_family would report as an error.
    if ((p.flags & kProcessListEnd) || process_family(p) == kFamilyNone) break;
    if (p.handler[kHandlerSetup] != kFamilyDigGold) continue;
    // The age must exceed the limit: with a refresh on turn 1000, turn 6000 is still too early and
    // turn 6001 releases the process.
    if ((p.flags & kProcessGivenUp) && game_turn_now() - gold_refresh_turn() > kGoldRefreshTurns) {
      p.flags &= ~kProcessGivenUp;
      return true;
    }
    // Only the first dig-to-gold process in the list is considered; later ones are not looked at.
    return false;
  }
  return false;
}

// State 1 waits and then runs the processes, state 2 runs them at once, and state 3 carries on
// with the current process. With wait_left at 3, two calls return early and the third reloads the
// count and runs.
void run_state(Computer& c) {
  switch (c.state) {
    case 1:
      // A count at or below zero (a save may hold any) runs out without a decrement.
      if (c.wait_left > 0 && --c.wait_left > 0) return;
      c.wait_left = c.wait_reload;
      computer_process_run(c);
      return;
    case 2:
      computer_process_run(c);
      return;
    case 3: {
      // current_process is a slot number + 1, with 0 for none. If no process is found, the state
      // falls back to 1 so the computer goes on instead of repeating the error.
      ComputerProcess* p = c.current_process ? computer_process(c, c.current_process - 1) : nullptr;
      if (p == nullptr) {
        report_error(kModule, __LINE__, "No Process for a computer player");
        c.state = 1;
        return;
      }
      process_handler(c, *p, kHandlerTask);
      return;
    }
    default:
      return;
  }
}

}  // namespace

// A player number out of range yields the record of player 0, so the reference is valid but
// callers must check the number themselves if that matters.
Computer& computer_of(int player) { return game.computers[player >= 0 && player < kPlayerCount ? player : 0]; }
// Found by pointer distance, so c must be an element of game.computers itself; a local copy would
// give a meaningless number.
int computer_player(const Computer& c) { return static_cast<int>(&c - game.computers); }
Dungeon& computer_dungeon(const Computer& c) { return game.dungeons[computer_player(c)]; }
int32_t game_turn_now() { return static_cast<int32_t>(game.game_turn); }
// The turn of the last gold analysis is kept in the created_turn of task entry 0, so anything that
// rewrites that field also moves the gold timer.
int32_t gold_refresh_turn() { return game.computer_tasks[0].created_turn; }
void set_gold_refresh_turn(int32_t turn) { game.computer_tasks[0].created_turn = turn; }

ComputerProcess* computer_process(Computer& c, int slot) {
  return slot >= 0 && slot < kComputerProcessSlots ? &c.processes[slot] : nullptr;
}

int process_slot(const Computer& c, const ComputerProcess& p) { return static_cast<int>(&p - c.processes); }

// One bad entry among the five rejects the whole process; otherwise the set-up entry speaks for
// all.
ProcessFamily process_family(const ComputerProcess& p) {
  for (int i = 0; i < 5; ++i)
    if (p.handler[i] == 0 || p.handler[i] >= kProcessFamilies) {
      report_error(kModule, __LINE__, "Bad computer process reference");
      return kFamilyNone;
    }
  return static_cast<ProcessFamily>(p.handler[kHandlerSetup]);
}

int process_handler(Computer& c, ComputerProcess& p, ProcessHandler which) {
  const uint32_t family = p.handler[which];
  if (family == 0 || family >= kProcessFamilies) {
    report_error(kModule, __LINE__, "Bad computer process reference");
    return 0;
  }
  return family_handler(static_cast<ProcessFamily>(family), which, c, p);
}

// Rebuilds the record from nothing, so work in progress and values changed by the computer_set_
// functions are lost. An unknown type becomes 7.
void setup_computer_player(int player, int type_number) {
  if (player < 0 || player >= kPlayerCount) return;
  if (type_number < 0 || type_number >= kComputerTypes) type_number = 7;
  const ComputerType& type = computer_type(type_number);
  Computer& c = game.computers[player];
  // The copy functions below rely on zeroed memory: they only add the end flags and leave unused
  // fields alone.
  std::memset(&c, 0, sizeof c);
  c.dungeon = static_cast<uint32_t>(player + 1);
  c.type = type_number;
  c.dig_room_percent = type.globals[0];
  c.acts = type.globals[1];
  c.task_interval = type.globals[2];
  c.max_room_tasks = type.globals[3];
  c.first_turn = type.globals[4];
  c.simulate_digs = type.globals[5];
  c.set_up = 1;
  c.state = 2;
  // The own realm starts at the bottom of every ranking of rivals, with no turn seen.
  for (int i = 0; i < kPlayerCount; ++i) {
    c.opponents[i].last_seen_turn = i == player ? INT32_MIN : 0;
    c.opponents[i].hate = i == player ? INT32_MIN : 0;
  }
  copy_processes(c, type);
  copy_checks(c, type);
  copy_events(c, type);
}

bool computer_player_set_up(int player) {
  return player >= 0 && player < kPlayerCount && game.computers[player].set_up == 1;
}

// Rebinds handlers, reactions and tests from the type tables but keeps saved parameters, periods
// and flags. Slot i is matched to row i of the type, so the tables must keep the order they had at
// set-up.
void restore_computer_players() {
  for (int player = 0; player < kPlayerCount; ++player) {
    Computer& c = game.computers[player];
    if (c.set_up == 0) continue;  // never set up: nothing to bind, bytes as saved
    c.dungeon = static_cast<uint32_t>(player + 1);
    if (!gaoler_in_use(player)) continue;
    const ComputerType& type = computer_type(c.type);
    for (int slot = 0; slot < type.process_count && slot < 20; ++slot) bind_process(c.processes[slot], type.processes[slot]);
    for (int i = 0; i < type.check_count && i < kComputerCheckSlots; ++i)
      c.checks[i].handler = check_function_of_name(type.checks[i].name);
    for (int i = 0; i < type.event_count && i < kComputerEventSlots; ++i) {
      const EventDef& def = kEventDefs[type.events[i].event];
      c.events[i].reaction = def.mode == 0 ? type.events[i].event + 1u : 0;
      c.events[i].test = def.mode != 0 ? type.events[i].event + 1u : 0;
      c.events[i].process = static_cast<uint32_t>(def.process);
    }
  }
}

void init_computer_players() {
  flood_fill_slab_map();
  clear_computer_tasks();
  // Must follow clear_computer_tasks, since the value lives in the task table.
  set_gold_refresh_turn(0);
  for (int player = 0; player < kPlayerCount; ++player)
    if (gaoler_in_use(player)) setup_computer_player(player, 7);
}

// Events and checks run first and may change actions_left; what remains sets the number of rounds
// of tasks and state work.
void computer_player_turn(int player) {
  Computer& c = computer_of(player);
  // Comparing in 64 bits keeps a negative first_turn negative instead of turning it into a huge
  // unsigned number.
  if (c.acts == 0 || int64_t{game.game_turn} < c.first_turn) {
    c.actions_left = 0;
    return;
  }
  c.actions_left = 1;
  computer_process_events(c);
  computer_process_checks(c);
  // Taken once, so actions granted during the loop add no rounds, and a state that spends nothing,
  // such as waiting, can't loop forever.
  const int rounds = c.actions_left;
  for (int round = 0; round < rounds && c.actions_left > 0; ++round) {
    // An interval of zero or less counts as 1, which avoids a division by zero. With 4, tasks run
    // on turns 0, 4, 8 and so on.
    const int32_t interval = c.task_interval > 0 ? c.task_interval : 1;
    if (game.game_turn % static_cast<uint32_t>(interval) == 0) process_tasks(c);
    run_state(c);
  }
  if (c.actions_left < 0) report_error(kModule, __LINE__, "Computer performed more than one task");
}

void process_computer_players() {
  bool refresh = false;
  for (int player = 0; player < kPlayerCount; ++player) {
    if (!runs_computer(player)) continue;
    computer_player_turn(player);
    refresh |= release_gold_process(game.computers[player]);
  }
  // Done once after all players: resetting the turn inside the loop would make the analysis look
  // fresh and keep later players' gold processes given up.
  if (refresh) {
    set_gold_refresh_turn(game_turn_now());
    flood_fill_slab_map();
  }
}

// Maps choices 0 to 4 to computer types, so choice 2 gives type 7, and sets the player up afresh.
// Other choices change nothing, yet the answer is still 1.
int set_computer_assist_type(int player, int choice) {
  static const int kAssistTypes[] = {0, 6, 7, 8, 9};
  if (choice < 0 || choice > 4) return 1;
  setup_computer_player(player, kAssistTypes[choice]);
  return 1;
}

int toggle_computer_assist(int player) {
  if (Dungeon* d = dungeon_get(player)) d->dungeon_flags ^= 0x01;
  return 1;
}

// The six values follow the order of a type's globals. Setting g[1] to 0 stops the computer from
// acting.
void computer_set_globals(int player, const int32_t g[6]) {
  if (!computer_player_set_up(player)) return;
  Computer& c = game.computers[player];
  c.dig_room_percent = g[0];
  c.acts = g[1];
  c.task_interval = g[2];
  c.max_room_tasks = g[3];
  c.first_turn = g[4];
  c.simulate_digs = g[5];
}

// Changes every check with this name and returns how many there were. The handler is untouched;
// v[4] becomes the last run turn.
int computer_set_checks(int player, const char* name, const int32_t v[5]) {
  if (!computer_player_set_up(player)) return 0;
  int found = 0;
  for (ComputerCheck& k : game.computers[player].checks) {
    if (k.flags & kCheckListEnd) break;
    if (k.name == 0 || k.name > kCheckNames || !same_name(kCheckNameRows[k.name - 1], name)) continue;
    k.period = v[0];
    k.param[0] = v[1];
    k.param[1] = v[2];
    k.param[2] = v[3];
    k.last_run_turn = v[4];
    ++found;
  }
  return found;
}

int computer_set_event(int player, const char* name, const int32_t v[2]) {
  if (!computer_player_set_up(player)) return 0;
  int found = 0;
  for (ComputerEvent& e : game.computers[player].events) {
    if (e.name == 0 || e.name > kEventRows) break;
    if (!same_name(kEventDefs[e.name - 1].name, name)) continue;
    e.param[0] = v[0];
    e.param[1] = v[1];
    ++found;
  }
  return found;
}

// v[0] is the priority and v[1] to v[4] the parameters. They are stored as given, without the room
// kind conversion that copy_processes applies to param[3].
int computer_set_process(int player, const char* name, const int32_t v[5]) {
  if (!computer_player_set_up(player)) return 0;
  int found = 0;
  for (ComputerProcess& p : game.computers[player].processes) {
    if ((p.flags & kProcessListEnd) || p.name == 0 || p.name > kProcessTemplates) break;
    if (!same_name(kProcessTemplateRows[p.name - 1].name, name)) continue;
    p.priority = v[0];
    for (int i = 0; i < 4; ++i) p.param[i] = v[1 + i];
    ++found;
  }
  return found;
}
