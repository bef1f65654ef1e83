#include "render/standin_startup_render.h"

#include <cstdio>
#include <cstring>

#include "kernel/GameStructure.h"
#include "kernel/SETUP.h"
#include "kernel/program_state.h"
#include "platform/Kyfile.h"
#include "platform/Kymem.h"
#include "platform/Kypal.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

StandinStartupRender standin_startup_render;

void select_triangle_routines(int routine_set) { standin_startup_render.triangle_routine_set = routine_set; }

void load_palette_file(int number, int apply) {
  if (number & 0x80) number = 0;
  if (number > 4) number = 4;
  standin_startup_render.palette_file = number;
  if (!palette_buffer) return;
  char name[32];
  std::snprintf(name, sizeof name, "%s\\pal%05d.dat", "DATA", number);
  uint8_t palette[768];
  if (KyFileLoad(name, palette, sizeof palette) != 768) return;
  std::memcpy(palette_buffer, palette, sizeof palette);
  if (apply) KyPaletteSet(palette_buffer);
}

void eyelens_alloc_memory() { ++standin_startup_render.lens_allocations; }

void set_player_palette(Player& player, const uint8_t* palette) {
  if (palette && player.player_number == local_player_number) KyPaletteSet(palette);
}

// A plain picture: a box that crosses the window once every 64 turns, so that a
// running loop can be told from a stopped one.
void redraw_display() {
  ++standin_startup_render.frames_drawn;
  int32_t w = graphics_window.window_width;
  int32_t h = graphics_window.window_height;
  if (w <= 16 || h <= 16) return;
  int32_t x = int32_t(game.game_turn % 64) * (w - 16) / 64;
  KyDrawBox(x, h / 2 - 8, 16, 16, 15);
}

