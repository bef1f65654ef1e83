#pragma once
// The script tables: what the level script parser records for the per-turn script
// run. They are part of the game structure, saved and resynchronised byte for byte,
// so every offset below is fixed. All multi-byte fields are little-endian and
// unaligned; never take a reference or pointer to a field of these records.
#include <cstddef>
#include <cstdint>

#include "core/layout.h"

inline constexpr int kScriptMaxTunnellers = 16;
inline constexpr int kScriptMaxArrivals = 48;
inline constexpr int kScriptMaxValues = 64;
inline constexpr int kScriptMaxConditions = 48;
inline constexpr int kScriptMaxParties = 16;
inline constexpr int kScriptMaxPartyMembers = 8;
inline constexpr int kScriptMaxWinConditions = 4;
inline constexpr int kScriptMaxLoseConditions = 4;
inline constexpr int kScriptPartyNameSize = 100;

// Record flag bits shared by values, arrivals and tunneller arrivals.
inline constexpr uint8_t kScriptFlagReusable = 0x01;
inline constexpr uint8_t kScriptFlagDone = 0x02;

// Condition status bits (written by the per-turn run only).
inline constexpr uint8_t kConditionTrueNow = 0x01;
inline constexpr uint8_t kConditionHasBeenTrue = 0x02;
inline constexpr uint8_t kConditionFirstTrueNow = 0x04;

inline constexpr int16_t kNoCondition = -1;

#pragma pack(push, 1)

struct ScriptCondition {
  int16_t parent;      // condition open when this one was made, or -1
  uint8_t status;      // kCondition* bits
  uint8_t player;      // 0-4, or 8 for ALL_PLAYERS
  uint8_t variable;    // variable code
  uint16_t argument;   // kind, timer, flag or action point; 0 for plain variables
  uint8_t comparison;  // 1-6; IF_AVAILABLE: availability kind 30-33
  int32_t value;
};
static_assert(sizeof(ScriptCondition) == 12);
static_assert(offsetof(ScriptCondition, status) == 2);
static_assert(offsetof(ScriptCondition, player) == 3);
static_assert(offsetof(ScriptCondition, variable) == 4);
static_assert(offsetof(ScriptCondition, argument) == 5);
static_assert(offsetof(ScriptCondition, comparison) == 7);
static_assert(offsetof(ScriptCondition, value) == 8);

// A recorded command ("VALUE").
struct ScriptValue {
  uint8_t flags;
  int8_t condition;
  uint8_t command;
  int8_t player;
  int32_t arg1;
  int32_t arg2;
  int32_t arg3;
};
static_assert(sizeof(ScriptValue) == 16);
static_assert(offsetof(ScriptValue, command) == 2);
static_assert(offsetof(ScriptValue, player) == 3);
static_assert(offsetof(ScriptValue, arg1) == 4);
static_assert(offsetof(ScriptValue, arg2) == 8);
static_assert(offsetof(ScriptValue, arg3) == 12);

// A creature or party arrival; also the layout of a party member, where +3 is the
// objective and +4 the countdown in turns.
struct ScriptCreatureArrival {
  uint8_t flags;
  int8_t condition;
  int8_t kind;        // creature kind, or for a party the negated party index
  uint8_t owner;      // party member: objective
  int32_t location;   // party member: countdown in turns
  uint8_t level;      // experience level 0-9
  uint16_t gold;
  uint16_t count;     // creatures, or copies of the party
};
static_assert(sizeof(ScriptCreatureArrival) == 13);
static_assert(offsetof(ScriptCreatureArrival, kind) == 2);
static_assert(offsetof(ScriptCreatureArrival, owner) == 3);
static_assert(offsetof(ScriptCreatureArrival, location) == 4);
static_assert(offsetof(ScriptCreatureArrival, level) == 8);
static_assert(offsetof(ScriptCreatureArrival, gold) == 9);
static_assert(offsetof(ScriptCreatureArrival, count) == 11);

struct ScriptTunnellerArrival {
  uint8_t flags;
  int8_t condition;
  uint8_t owner;
  int32_t location;
  uint8_t head_for;
  int32_t target;     // an action point or a player number
  int32_t gold;
  uint8_t level;      // 0-9
  uint8_t party;      // party index + 1; 0 for a tunneller alone
};
static_assert(sizeof(ScriptTunnellerArrival) == 18);
static_assert(offsetof(ScriptTunnellerArrival, owner) == 2);
static_assert(offsetof(ScriptTunnellerArrival, location) == 3);
static_assert(offsetof(ScriptTunnellerArrival, head_for) == 7);
static_assert(offsetof(ScriptTunnellerArrival, target) == 8);
static_assert(offsetof(ScriptTunnellerArrival, gold) == 12);
static_assert(offsetof(ScriptTunnellerArrival, level) == 16);
static_assert(offsetof(ScriptTunnellerArrival, party) == 17);

struct ScriptParty {
  char name[kScriptPartyNameSize];  // zero-terminated
  ScriptCreatureArrival members[kScriptMaxPartyMembers];
  int32_t member_count;
};
static_assert(sizeof(ScriptParty) == 208);
static_assert(offsetof(ScriptParty, members) == 100);
static_assert(offsetof(ScriptParty, member_count) == 204);

struct ScriptTables {
  ScriptTunnellerArrival tunnellers[kScriptMaxTunnellers];
  int32_t tunneller_count;
  ScriptCreatureArrival arrivals[kScriptMaxArrivals];
  int32_t arrival_count;
  ScriptValue values[kScriptMaxValues];
  int32_t value_count;
  ScriptCondition conditions[kScriptMaxConditions];
  int32_t condition_count;
  ScriptParty parties[kScriptMaxParties];
  int32_t party_count;
  int16_t win_conditions[kScriptMaxWinConditions];
  int32_t win_count;
  int16_t lose_conditions[kScriptMaxLoseConditions];
  int32_t lose_count;
};

#pragma pack(pop)

// Where the block sits in the game structure.
inline constexpr size_t kScriptTablesOffset = 1371067;
inline constexpr size_t kScriptTablesSize = 5884;

// Offsets inside the block, written as game-structure offsets less the block's start
// (the game structure asserts where the block itself sits, in both builds).
GH_ASSERT_SIZE(ScriptTables, kScriptTablesSize);
static_assert(offsetof(ScriptTables, tunnellers) == 1371067 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, tunneller_count) == 1371355 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, arrivals) == 1371359 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, arrival_count) == 1371983 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, values) == 1371987 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, value_count) == 1373011 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, conditions) == 1373015 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, condition_count) == 1373591 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, parties) == 1373595 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, party_count) == 1376923 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, win_conditions) == 1376927 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, win_count) == 1376935 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, lose_conditions) == 1376939 - kScriptTablesOffset);
static_assert(offsetof(ScriptTables, lose_count) == 1376947 - kScriptTablesOffset);
static_assert(kScriptTablesOffset + kScriptTablesSize == 1376951);

// The script tables of the game in progress (inside the game structure).
ScriptTables& script_tables();
