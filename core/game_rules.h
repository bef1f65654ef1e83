#pragma once
// The single game rules of the creature data text: where its reader stores each row
// (expansion-build offsets, moved for the base build by gs_offset) and the one reader
// of each rule the game uses.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/GameStructure.h"
#include "core/game_config.h"

namespace game_rules {

// Where the creature data text's reader keeps a GAME row: its width in bits (0: a row the
// game does not keep) and its place in the expansion build's structure.
struct RulePlace {
  uint8_t width;
  uint32_t offset;
  uint32_t second_offset;  // 0 = none
};

inline constexpr int kGameRowCount = 75;
inline constexpr RulePlace kGameRows[kGameRowCount] = {
    {16, 1370449, 0}, {16, 1370451, 0}, {16, 1370455, 0}, {16, 1370457, 0},  // 0-3
    {8, 1370712, 0},  {16, 1370459, 0}, {16, 1370461, 0}, {16, 1370463, 0},  // 4-7
    {16, 1370465, 0}, {16, 1370467, 0}, {0, 0, 0},        {0, 0, 0},         // 8-11
    {8, 1377152, 0},  {32, 1377153, 0}, {32, 1377157, 0}, {0, 0, 0},         // 12-15
    {0, 0, 0},        {0, 0, 0},        {0, 0, 0},        {0, 0, 0},         // 16-19
    {0, 0, 0},        {8, 1371066, 0},  {0, 0, 0},        {0, 0, 0},         // 20-23
    {0, 0, 0},        {0, 0, 0},        {0, 0, 0},        {0, 0, 0},         // 24-27
    {32, 1382169, 0}, {32, 1382165, 0}, {32, 1382173, 0}, {16, 1370473, 0},  // 28-31
    {16, 1370475, 0}, {32, 1382397, 0}, {32, 1382401, 0}, {16, 1370415, 0},  // 32-35
    {16, 1370417, 0}, {16, 1370419, 0}, {16, 1370421, 0}, {16, 1370423, 0},  // 36-39
    {16, 1370425, 0}, {16, 1370427, 0}, {16, 1370429, 0}, {16, 1370431, 0},  // 40-43
    {0, 0, 0},        {16, 1370717, 0}, {0, 0, 0},        {32, 1371041, 0},  // 44-47
    {32, 1371045, 0}, {32, 1371049, 0}, {8, 1371061, 0},  {0, 0, 0},         // 48-51
    {16, 1371053, 0}, {32, 1377195, 0}, {0, 0, 0},        {32, 1377099, 0},  // 52-55
    {16, 1370453, 0}, {0, 0, 0},        {32, 1377124, 64857},                // 56-58
    {32, 1377107, 0}, {32, 1377116, 0}, {32, 1377120, 0}, {32, 1377112, 0},  // 59-62
    {8, 1377128, 0},  {8, 1377129, 0},  {8, 1377130, 0},  {32, 1377140, 0},  // 63-66
    {32, 1377144, 0}, {32, 1377148, 0}, {32, 1377199, 0}, {32, 1377203, 0},  // 67-70
    {8, 1377208, 0},  {16, 1370469, 0}, {16, 1370471, 0}, {8, 1370711, 0},   // 71-74
};
// GAME row 31's low byte is copied here once the whole text is read.
inline constexpr uint32_t kGameRow31Copy = 1351312;

// HEALTH rows 0 … 6, 16 bits each; rows 3 and 4 are not kept (0).
inline constexpr int kHealthRowCount = 7;
inline constexpr uint32_t kHealthRows[kHealthRowCount] = {1371055, 1371057, 1371059, 0, 0, 1371062, 1371064};

// BLOCK rows 0 … 8: the health each slab kind starts with, 16 bits each.
inline constexpr uint32_t kSlabHealthRows = 1370397;
inline constexpr int kSlabHealthRowCount = 9;

inline int32_t read_at(std::size_t xp_offset, int bytes, bool is_signed) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&game) + gs_offset(xp_offset);
  uint32_t v = 0;
  std::memcpy(&v, p, std::size_t(bytes));
  if (bytes == 1) return is_signed ? int8_t(v) : int32_t(uint8_t(v));
  if (bytes == 2) return is_signed ? int16_t(v) : int32_t(uint16_t(v));
  return int32_t(v);
}

// GAME row `row` at its kept width.
inline int32_t game_row(int row, bool is_signed) {
  return read_at(kGameRows[row].offset, kGameRows[row].width / 8, is_signed);
}
inline int32_t health_row(int row, bool is_signed) { return read_at(kHealthRows[row], 2, is_signed); }

inline int32_t gold_per_gold_slab() { return game_row(0, true); }
inline int32_t kill_value() { return game_row(9, true); }
inline int32_t slap_shot_damage() { return game_row(28, true); }
// The health a boulder loses on striking a wall (row 29) and on rolling into a room (30).
inline int32_t boulder_wall_toll() { return game_row(29, true); }
inline int32_t boulder_room_toll() { return game_row(30, true); }
inline int32_t armageddon_pick_up_delay() { return game_row(33, true); }
inline int32_t dig_own_slab_damage() { return game_row(48, true); }
inline int32_t dig_other_slab_damage() { return game_row(49, true); }
inline int32_t flee_duration() { return game_row(52, true); }
inline int32_t health_per_meal() { return health_row(2, true); }
inline int32_t hunger_health_loss() { return health_row(0, false); }
inline int32_t hunger_health_interval() { return health_row(1, false); }
inline int32_t sleep_heal_interval() { return game_row(4, false); }
inline int32_t hero_gate_stay() { return game_row(62, true); }
// BLOCK row 1, the health a gold slab starts with: a slab dug whole pays GAME row 0.
inline int32_t gold_slab_health() { return read_at(kSlabHealthRows + 2 * 1, 2, true); }
// MAGIC row 4 (the slap), value 10: the turns a slap hastens a creature.
inline int32_t slap_haste_turns() { return power_config_value(game.game_config, 4, 10); }

// Cave-in: turns between the blows of a power hazard (row 13) and their damage (row 14).
inline int32_t cave_in_interval() { return game_row(13, true); }
inline int32_t cave_in_damage() { return game_row(14, true); }
// Heart regeneration: every n turns (row 60) by an amount (row 61, may be negative).
inline int32_t heart_regeneration_period() { return game_row(60, true); }
inline int32_t heart_regeneration() { return game_row(61, true); }
// Disease: the chance out of 100 to spread (row 63), the turns between its blows (row
// 64) and the percentage of the maximum health each blow takes (row 65).
inline int32_t disease_chance() { return game_row(63, false); }
inline int32_t disease_period() { return game_row(64, false); }
inline int32_t disease_percent() { return game_row(65, false); }
// Turns a corpse lies before it rots away (row 72).
inline int32_t corpse_life() { return game_row(72, false); }
// The cells past which a move counts as long (row 74).
inline int32_t long_move_cells() { return game_row(74, false); }

// The rules the room kinds at work read.
inline int32_t room_health_per_slab() { return game_row(12, false); }
inline int32_t chicken_life() { return game_row(8, false); }
inline int32_t ghost_chance() { return game_row(21, false); }
inline int32_t food_growth_period() { return game_row(45, false); }
inline int32_t skeleton_chance() { return game_row(50, false); }
inline int32_t training_fee_interval() { return game_row(53, true); }
inline int32_t payday_interval() { return game_row(55, true); }
// The turns a hold-audience keeps the creatures at the heart (row 66), and the turns
// between armageddon's arrivals of the caster's creatures (row 67) and the others' (68).
inline int32_t hold_audience_turns() { return game_row(66, true); }
inline int32_t armageddon_own_spacing() { return game_row(67, true); }
inline int32_t armageddon_other_spacing() { return game_row(68, true); }
inline int32_t scavenge_fee_interval() { return game_row(69, true); }
inline int32_t prayer_protection() { return game_row(70, true); }
inline int32_t corpses_per_vampire() { return game_row(71, false); }
inline int32_t graveyard_decay_time() { return game_row(73, false); }
inline int32_t torture_damage() { return health_row(5, false); }
inline int32_t torture_damage_interval() { return health_row(6, false); }

}  // namespace game_rules
