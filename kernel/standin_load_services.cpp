#include "kernel/standin_load_services.h"

float moon_phase = -1.0f;
uint8_t game_kind = 2;
int standin_level_starts = 0;

void network_start_game() { ++standin_level_starts; }
void reset_texture_animation() {}
void clear_map_flags() {}
void load_texture_set_file() {}
