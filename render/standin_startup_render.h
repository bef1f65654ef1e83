#pragma once
// STAND-INS for the rendering services that start-up and the game loop call, until
// the renderer is built. The frame drawn is a plain fill.
#include <cstdint>

#include "render/camera.h"
#include "render/graphics_heap.h"

struct Player;

void select_triangle_routines(int routine_set);
// Loads DATA\pal%05d.dat into the current palette buffer (numbers above 4 become 4,
// numbers with bit 7 set become 0).
void load_palette_file(int number, int apply);
void eyelens_alloc_memory();
void set_player_palette(Player& player, const uint8_t* palette);
void redraw_display();

struct StandinStartupRender {
  int triangle_routine_set = 0;
  int frames_drawn = 0;
  int lens_allocations = 0;
  int palette_file = -1;
};
extern StandinStartupRender standin_startup_render;
