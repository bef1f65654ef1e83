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

// Called each time the screen is entered, with its figures in place; null for none. What
// a tester reads the figures by: the program's -turnlog switch (programs/main.cpp).
using StatisticsObserver = void (*)();
void set_statistics_observer(StatisticsObserver observer);
// Each row the screen shows, the headline's first: its label and its figure.
void for_each_statistics_row(void (*visit)(const char* label, int32_t value));

// Statistics.
void start_statistics_timer();
// The screen is entered: tells the observer.
void statistics_entered();
void statistics_update();
