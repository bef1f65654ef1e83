#pragma once
// STAND-INS for kernel services of other parts (player view and work states), until
// those are built.
#include <cstdint>

struct Player;

void set_player_view_type(Player& player, int view_type);
void set_player_work_state(Player& player, int state, int argument);

// The pointer and screen facts that get_pointer_y reads, until the input and screen
// set-up keep them.
struct StandinScreenState {
  int32_t pointer_pixel_y = 0;
  int32_t units_per_pixel = 1;
  int screen_mode = 1;
  bool minimal_files_loaded = false;
};
extern StandinScreenState standin_screen_state;
