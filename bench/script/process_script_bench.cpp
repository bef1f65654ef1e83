// One turn of the level script with full tables (48 conditions over every variable, 64
// commands, 48 arrivals) on a level of 255 creatures (every creature record in use)
// and 100 rooms, against a plain loop that reads the same dungeon fields and walks
// the same lists without the checks and tables of the real run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "creatures/creature_kinds.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "script/COMMAND.h"
#include "script/SCRIPT.h"
#include "core/records/script_tables.h"

namespace {

// Measures process_script against a hand-written pass over the same level data and reports the
// time ratio of the two. build_level fills the global game state and the script tables once, and
// both sides then work on that shared state, so it has to run before either is timed. plain_pass
// evaluates each condition through plain_value and repeats a set of dungeon writes. The codes
// listed here are handed out to the conditions in turn; as they are single bytes, sizeof gives
// their number, 28, and condition 28 starts again with code 1.
const uint8_t kCodes[] = {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                          20, 21, 22, 24, 25, 26, 27, 28, 29, 34, 35, 66};

// The order matters: clearing game wipes everything, so the player numbers, the thing tables and
// the creature kind tables are set up after it and before the first creature is created.
void build_level() {
  std::memset(&game, 0, sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  for (int p = 0; p < 5; ++p) {
    game.players[p].flags = kPlayerInUse;
    game.players[p].player_number = static_cast<uint8_t>(p);
  }
  local_player_number = 0;
  free_all_structures();
  init_thing_tables();
  reset_creature_kind_tables();
  for (int i = 0; i < 255; ++i) {
    // Sixty creatures to a row from cell 10 on: i = 130 gives cell 20, 12. Every seventh creature
    // gets state 40, which plain_value also counts.
    const Coord3d pos{static_cast<uint16_t>((10 + i % 60) * 256), static_cast<uint16_t>((10 + i / 60) * 256), 0};
    if (Thing* t = create_creature(pos, 1 + i % 30, i % 4)) t->state = static_cast<uint8_t>(i % 7 == 0 ? 40 : 1);
  }
  for (int i = 0; i < 100; ++i) {
    Room* r = alloc_room();
    const int owner = i % 4, kind = 1 + i % 16;
    r->owner = static_cast<int8_t>(owner);
    r->kind = static_cast<uint16_t>(kind);
    r->slab_count = static_cast<uint16_t>(4 + i % 9);
    // Each room is pushed onto the front of its owner's list for that kind. Rooms 5 and 21 both
    // get owner 1 and kind 6, so 21 comes to point to 5.
    r->next_of_kind = game.dungeons[owner].first_room_of_kind[kind];
    game.dungeons[owner].first_room_of_kind[kind] = r->index;
  }
  for (int n = 1; n <= 5; ++n) game.action_points[n] = ActionPoint{1, uint16_t(n << 10), uint16_t(n << 10), 768, uint16_t(n), 0};

  ScriptTables& t = script_tables();
  std::memset(&t, 0, sizeof t);
  for (int i = 0; i < kScriptMaxConditions; ++i) {
    ScriptCondition& c = t.conditions[i];
    const uint8_t code = kCodes[i % sizeof kCodes];
    // Conditions 5, 11, 17 and so on name the one before them as parent; the others have none.
    // Every fifth condition is for player 8, which plain_pass treats as players 0 to 3.
    c.parent = static_cast<int16_t>(i % 6 == 5 ? i - 1 : -1);
    c.player = static_cast<uint8_t>(i % 5 == 4 ? 8 : i % 4);
    c.variable = code;
    // Arguments follow the data laid out above: creature kinds 1 to 30, action points 1 to 5, room
    // kinds 1 to 16.
    c.argument = static_cast<uint16_t>(code == 7 ? 1 + i % 30 : code == 19 ? 1 + i % 5 : code == 26 ? 1 + i % 16 : i % 5);
    c.comparison = static_cast<uint8_t>(code == 19 ? 0 : code == 66 ? 30 + i % 4 : 1 + i % 6);
    c.value = i;
  }
  t.condition_count = kScriptMaxConditions;
  for (int i = 0; i < kScriptMaxValues; ++i)  // reusable commands that write a dungeon each turn
    t.values[i] = ScriptValue{kScriptFlagReusable, static_cast<int8_t>(i % kScriptMaxConditions),
                              static_cast<uint8_t>(i % 2 ? kCmdSetFlag : kCmdSetTimer), static_cast<int8_t>(i % 4),
                              i % 8, i, 0};
  t.value_count = kScriptMaxValues;
  for (int i = 0; i < kScriptMaxArrivals; ++i)  // waiting on a condition that never holds
    t.arrivals[i] = ScriptCreatureArrival{0, 0, static_cast<int8_t>(1 + i % 30), 4, -1, 1, 0, 1};
  t.arrival_count = kScriptMaxArrivals;
  // Must stay after the loop over the conditions, which would otherwise overwrite it.
  t.conditions[0] = ScriptCondition{-1, 0, 0, 5, 0, 3, 0};  // GAME_TURN < 0
}

// The reference: each condition's field read straight, or its list walked, with no
// checks, tables or status bits; then the same dungeon writes as the commands.
int64_t plain_value(int p, const ScriptCondition& c) {
  // The remainders leave build_level's arguments as they are: room kinds stay below 17 and action
  // points below 32.
  const Dungeon& d = game.dungeons[p];
  int64_t sum = 0;
  switch (c.variable) {
    case 7:
    case 9:
      for (const Thing* th = thing_get(d.creature_list); th != nullptr; th = thing_get(person_of(*th)->owner_list_next))
        sum += th->model == c.argument || th->state == 40;
      return sum;
    case 26:
      for (const Room* r = room_get(d.first_room_of_kind[c.argument % 17]); r != nullptr; r = room_get(r->next_of_kind))
        sum += r->slab_count;
      return sum;
    case 19: return game.action_points[c.argument % 32].players_inside;
    case 21: return d.script_timers[5 * (c.argument % 8) + 4];
    case 25: return d.script_flags[c.argument % 8];
    case 66: return d.power_count[c.argument % 20];
    default: return d.total_gold + d.script_counters[c.variable % 7] + d.heart_thing;
  }
}

// Counts the values above c.value whatever comparison the condition asks for. The writes reach
// eight flags, two in each of four dungeons: i = 13 writes flag 5 of dungeon 1.
int64_t plain_pass() {
  int64_t sum = 0;
  const ScriptTables& t = script_tables();
  for (int i = 0; i < kScriptMaxConditions; ++i) {
    const ScriptCondition& c = t.conditions[i];
    if (c.player == 8) {
      for (int p = 0; p < 4; ++p) sum += plain_value(p, c) > c.value;
    } else {
      sum += plain_value(c.player, c) > c.value;
    }
  }
  for (int i = 0; i < kScriptMaxValues; ++i) game.dungeons[i % 4].script_flags[i % 8] = static_cast<uint8_t>(i);
  return sum;
}

// Returns the total for all runs, not the time of one.
template <class F>
double seconds_for(int runs, F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ProcessScriptFullTables(benchmark::State& state) {
  build_level();
  for (auto _ : state) {
    process_script();
    game.game_turn += 1;
    benchmark::ClobberMemory();
  }
  // Both sides run equally often, so the quotient of the totals is also the ratio per pass.
  constexpr int kRuns = 2000;
  int64_t sink = 0;
  const double script = seconds_for(kRuns, [&] {
    process_script();
    game.game_turn += 1;
  });
  const double plain = seconds_for(kRuns, [&] { sink += plain_pass(); });
  benchmark::DoNotOptimize(sink);
  state.counters["x_plain_loop"] = plain > 0 ? script / plain : 0;
}
BENCHMARK(BM_ProcessScriptFullTables)->Unit(benchmark::kMicrosecond);

}  // namespace
