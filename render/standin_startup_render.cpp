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

void eyelens_alloc_memory() { ++standin_startup_render.lens_allocations; }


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

