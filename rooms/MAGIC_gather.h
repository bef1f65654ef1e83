#pragma once
// The powers that gather a Gaoler's creatures: call to arms, obey, hold audience and
// armageddon.
#include <cstdint>

// Call to arms, obey, hold audience and armageddon.
int cast_call_to_arms(int player, int x, int y, int level, int forced);
void process_call_to_arms(int player);
void turn_off_call_to_arms(int player);
void toggle_obey(int player);
void cast_hold_audience(int player);
void update_player_power_timeout(int player);
void cast_armageddon(int player);
int32_t get_power_progress(int kind);
