#pragma once
// The machine-local state of the in-game GUI (side panel tabs, creature list, battle
// rows, text box, dialog edits), which the panel, event and dialog modules share. Every
// click reaches the game through the local player's packet; nothing here writes
// synchronised bytes.
#include <cstdint>

#include "gui/menu_records.h"
#include "kernel/saved_games.h"

struct Thing;

inline constexpr int kTabCount = 5;  // information, rooms, powers, workshop, creatures
inline constexpr int kCreatureListSize = 32;
inline constexpr int kCreatureRows = 6;
inline constexpr int kBattleRows = 3;
inline constexpr int kBattleListSize = 7;

inline constexpr int kSlotNameBytes = 16;

struct BattleRow {
  uint16_t friends[kBattleListSize];
  uint16_t enemies[kBattleListSize];
  int friend_count, enemy_count;
};

// The local GUI state of play (reset by reset_side_panel_state).
struct InGameGui {
  uint8_t tab_flags[kTabCount];
  uint16_t creature_list[kCreatureListSize];
  int8_t creature_count;  // 1 after a reset: the imps
  int8_t creature_scroll;
  int32_t creature_cells[kCreatureRows][4];  // three job columns and a spare
  uint8_t possession_panel_memory[2];         // visible flags of types 31 and 35
  int32_t instance_page_flag;
  uint8_t objective_pending;
  BattleRow battle_rows[kBattleRows];
  char text_box_text[1024];
  char slot_names[kSaveSlots][kSlotNameBytes];
  uint8_t edit_shadows, edit_view_distance, edit_low_walls, edit_brightness;
  int32_t edit_sound_volume, edit_music_volume;
  int objective_text_number;  // the language text last set as the objective, -1 none
  int text_box_number;        // the language text last shown in the text box, -1 none
};

// The picture and tooltip of an instance's button (sprite 0: the instance has none).
struct InstanceButtonLook {
  int32_t sprite;
  int16_t tooltip;
};
