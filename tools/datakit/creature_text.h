#pragma once
// The creature data text of the data kit: every section, every keyword, every
// creature kind, with invented but plausible values; and the ceiling table.
#include <cstdint>
#include <string>

namespace datakit {

inline constexpr int kTextCreatureFields = 149;

// The two kinds the arena duels are fought with: a melee kind that fights to the end
// and a ranged kind that prefers its bolt and flees from any other kind.
inline constexpr int kArenaMeleeKind = 12;
inline constexpr int kArenaRangedKind = 13;

// Each kind's name is language text kKindNameTexts + kind (CREATURE field 76).
inline constexpr int kKindNameTexts = 900;

// The whole text, lines ended by CR LF.
std::string creature_data_text();
// The value the text gives CREATURE field `field` (1 … 149) of kind 1 … 31.
int32_t creature_text_value(int kind, int field);
// The value of GAME row 0 … 74.
int32_t creature_text_game_value(int row);

// The 592 numbers of data\ceiling.txt, separated by a mix of commas, blanks, tabs
// and line ends.
std::string ceiling_table_text();
uint16_t ceiling_table_value(int n);

// Writes DATA\creature.txt and DATA\ceiling.txt under dir; empty string on success.
std::string write_creature_text_files(const std::string& dir);

}  // namespace datakit
