#pragma once
// STAND-INS for the rendering services that start-up and the game loop call, until
// the renderer is built. The frame drawn is a plain fill; the graphics heap is a block
// of the library heap of the size the memory class gives.
#include <cstdint>

struct Player;

void eyelens_alloc_memory();
void set_engine_window(int32_t x, int32_t y, int32_t width, int32_t height);
void redraw_display();
int allocate_graphics_heap();
void free_graphics_heap();
void close_creature_sprite_file();
void open_gaoler_data_file();

struct StandinStartupRender {
  int frames_drawn = 0;
  int lens_allocations = 0;
};
extern StandinStartupRender standin_startup_render;
