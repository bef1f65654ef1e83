// STAND-INS for the rendering services of the game and level start (see the header).
#include "render/standin_level_start.h"

#include "kernel/creature_data.h"

#include "kernel/GameStructure.h"

// The engine's own tables come with the renderer; its start-up already reads the
// ceiling table the engine draws with.
void init_engine_tables() { load_ceiling_table(); }

void set_player_view_window(Player& player) {
  player.view_x = 0;
  player.view_y = 0;
  player.view_width = 640;
  player.view_height = 480;
}
