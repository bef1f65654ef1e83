#pragma once
// The level statistics: gathered into the local dungeon's statistics area when the
// player wins or loses, copied for the statistics screen (menu type 25), which shows
// five headline figures and a slowly scrolling list.
#include <cstdint>

inline constexpr int kStatisticsBytes = 392;
extern uint8_t statistics_copy[kStatisticsBytes];

void collect_level_statistics();
// The level score from room efficiency and space (percent), the dungeon's final score
// and the battles won and lost.
int32_t level_statistics_score(int32_t efficiency, int32_t space, bool rooms, int32_t final_score, int32_t won,
                               int32_t lost);
void install_statistics_menu();

// Statistics.
void start_statistics_timer();
void statistics_update();
