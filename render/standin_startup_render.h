#pragma once
// STAND-INS for the rendering services that start-up and the game loop call, until
// the renderer is built. The frame is the local camera's 3D or front view alone.
#include <cstdint>

#include "render/camera.h"
#include "render/graphics_heap.h"

struct Player;

void eyelens_alloc_memory();
void redraw_display();

struct StandinStartupRender {
  int frames_drawn = 0;
  int lens_allocations = 0;
};
extern StandinStartupRender standin_startup_render;
