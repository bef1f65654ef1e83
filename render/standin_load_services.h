#pragma once
// STAND-INS for the rendering services that loading and saving games call, until the
// renderer is built: nothing is drawn; the calls are counted for the tests.
#include <cstdint>

struct Player;

void eyelens_free_memory();
void eyelens_reinit(uint8_t lens);
// The value of the renderer's state that a load clears.
void clear_renderer_load_state();

struct StandinRenderLoadCalls {
  int eyelens_free = 0;
  int eyelens_reinit = 0;
};
StandinRenderLoadCalls& standin_render_load_calls();
