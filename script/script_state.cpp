// The parser's view of the game structure: its own tables, the dungeon fields that
// START_MONEY and RESEARCH touch, the level music word, the action points and the
// hero gates among the things.
#include "script/script_state.h"

#include "core/model_tables.h"

#include <cstring>

#include "core/GameStructure.h"
#include "core/records/script_tables.h"

namespace {


// Copies the bytes because the gold fields sit at odd offsets (2809 and 2813), where reading
// through an int32_t pointer would be misaligned.
int32_t read_i32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

void write_i32(uint8_t* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  std::memcpy(p, &v, 4);
}

// Adds as unsigned so that overflow wraps instead of being undefined: 2147483647 plus 1 is stored
// as -2147483648.
void add_i32(uint8_t* p, int32_t amount) {
  write_i32(p, static_cast<int32_t>(static_cast<uint32_t>(read_i32(p)) +
                                    static_cast<uint32_t>(amount)));
}

uint8_t* level_music_word() {
  return reinterpret_cast<uint8_t*>(&game) + gs_offset(kLevelMusicOffset);
}

}  // namespace

ScriptTables& script_tables() { return game.level_values.script; }

uint8_t* script_dungeon(int player) {
  if (player < 0 || player >= kScriptPlayers) return nullptr;
  return reinterpret_cast<uint8_t*>(&game.dungeons[player]);
}

// Both counters take the same amount; a player outside 0 to 4 changes nothing.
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

void script_set_level_music(int32_t track) { write_i32(level_music_word(), track); }
int32_t script_level_music() { return read_i32(level_music_word()); }

// The range test comes first, so an n outside 1 to 31 never indexes the table.
bool script_action_point_in_use(int n) {
  return n >= 1 && n <= kScriptMaxActionPoint && (game.action_points[n].flags & 0x01);
}

// Gives 0 for an unused point as well as for cell (0, 0); script_action_point_in_use tells the two
// apart. With x 0x0A80 and y 0x0500 the result is 10 + 256 × 5 = 1290.
int32_t script_action_point_cell(int n) {
  if (!script_action_point_in_use(n)) return 0;
  const ActionPoint& ap = game.action_points[n];
  return (ap.x >> 8) + 256 * (ap.y >> 8);
}

// Numbers outside 1 to 255 are refused before the scan, which skips slot 0 and stops at the first
// match.
bool script_hero_gate_exists(int g) {
  if (g < 1 || g > 255) return false;
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == kThingObject && t.model == kModelHeroGate &&
        t.class_data[0] == g)
      return true;
  }
  return false;
}
