// The parser's view of the game structure. Until the game structure is laid out
// these pieces live here (a stand-in); afterwards they point into it.
#include "script/script_state.h"

#include <cstring>

#include "script/script_tables.h"

namespace {

ScriptTables standin_script_tables;
uint8_t standin_dungeons[kScriptPlayers][5388];
int32_t standin_level_music;

int32_t read_i32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

void write_i32(uint8_t* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  std::memcpy(p, &v, 4);
}

void add_i32(uint8_t* p, int32_t amount) {
  write_i32(p, static_cast<int32_t>(static_cast<uint32_t>(read_i32(p)) +
                                    static_cast<uint32_t>(amount)));
}

}  // namespace

ScriptTables& script_tables() { return standin_script_tables; }

uint8_t* script_dungeon(int player) {
  if (player < 0 || player >= kScriptPlayers) return nullptr;
  return standin_dungeons[player];
}

void script_add_dungeon_gold(int player, int32_t amount) {
  uint8_t* d = script_dungeon(player);
  if (!d) return;
  add_i32(d + kDungeonGoldTotal, amount);
  add_i32(d + kDungeonGoldSecond, amount);
}

int32_t script_dungeon_gold(int player) {
  const uint8_t* d = script_dungeon(player);
  return d ? read_i32(d + kDungeonGoldTotal) : 0;
}

int script_dungeon_research_count(int player) {
  const uint8_t* d = script_dungeon(player);
  return d ? d[kDungeonResearchCount] : 0;
}

void script_set_level_music(int32_t track) { standin_level_music = track; }
int32_t script_level_music() { return standin_level_music; }
