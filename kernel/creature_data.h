#pragma once
// The creature data text (data\creature.txt): most numbers of the game rules, read at
// start-up and at every level start into the game structure and a few static tables.
// Also the renderer's ceiling table (data\ceiling.txt).
#include <cstdint>

inline constexpr int32_t kCreatureDataBufferBytes = 262144;
inline constexpr int kCeilingTableEntries = 592;

extern uint16_t ceiling_table[kCeilingTableEntries];

// 1 when the text was read and applied, 0 (with a report) when it could not be.
int load_creature_data();
// Applies a creature data text of len bytes (LF-ended lines; a NUL ends a line too).
void read_creature_data_text(const char* text, int32_t len);
void load_ceiling_table();
// The ceiling reader over bytes in memory; gives the number of entries stored.
int read_ceiling_text(const uint8_t* text, int32_t len);
