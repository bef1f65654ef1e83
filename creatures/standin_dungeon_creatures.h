#pragma once
// STAND-INS for the creature-kind values and creature operations that the dungeon and
// power code calls, until the creature code lands (its declarations replace these).
#include <cstdint>

// The kind's scavenging fee; 0 until the creature data names its place.
int32_t creature_scavenging_fee(int kind);
