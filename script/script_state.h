#pragma once
// What the script parser reads and writes of the game structure besides its own
// tables: dungeon gold and research counts, the level music word, which action
// points are in use and which hero gates stand in the level.
#include <cstdint>

#include "core/records/script_tables.h"

inline constexpr int kScriptPlayers = 5;        // players 0-3 and the heroes (4)
inline constexpr int kScriptAllPlayers = 8;     // the player word ALL_PLAYERS
inline constexpr int kScriptMaxActionPoint = 31;
inline constexpr int kScriptMaxResearch = 34;

// Dungeon record fields the parser touches.
inline constexpr int kDungeonGoldTotal = 2809;      // signed 32-bit
inline constexpr int kDungeonGoldSecond = 2813;     // signed 32-bit
inline constexpr int kDungeonResearchCount = 3964;  // byte

// The level music word: set by SET_MUSIC, read by nothing.
inline constexpr int kLevelMusicOffset = 1378026;

// The player's Dungeon record (5,388 bytes), or nullptr for a player out of range.
uint8_t* script_dungeon(int player);
// Adds an amount (wrapping) to the dungeon's gold total and second gold counter.
void script_add_dungeon_gold(int player, int32_t amount);
int32_t script_dungeon_gold(int player);
int script_dungeon_research_count(int player);
void script_set_level_music(int32_t track);
int32_t script_level_music();

// Action point n (1-31) has its in-use bit set.
bool script_action_point_in_use(int n);
// The map cell of action point n as x + 256 × y (each the high byte of its coordinate).
int32_t script_action_point_cell(int n);
// A hero gate numbered g stands in the level.
bool script_hero_gate_exists(int g);

// The script tables of the game in progress (inside the game structure).
ScriptTables& script_tables();
