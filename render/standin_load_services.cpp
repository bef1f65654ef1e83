/*
 * Tallies lens calls in one shared object, built on first use; clearing the load state changes
 * nothing.
 */
#include "render/standin_load_services.h"

#include "kernel/player.h"

StandinRenderLoadCalls& standin_render_load_calls() {
  static StandinRenderLoadCalls calls;
  return calls;
}

void eyelens_free_memory() { ++standin_render_load_calls().eyelens_free; }
void eyelens_reinit(uint8_t) { ++standin_render_load_calls().eyelens_reinit; }

void clear_renderer_load_state() {}
