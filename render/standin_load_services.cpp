#include "render/standin_load_services.h"

#include "kernel/player.h"

StandinRenderLoadCalls& standin_render_load_calls() {
  static StandinRenderLoadCalls calls;
  return calls;
}

void eyelens_free_memory() { ++standin_render_load_calls().eyelens_free; }
void eyelens_reinit(uint8_t) { ++standin_render_load_calls().eyelens_reinit; }

void set_player_view_mode(Player& player, uint8_t view_mode) {
  ++standin_render_load_calls().view_mode_set;
  switch (view_mode) {
    case 1: player.current_camera = kCameraFirstPerson; break;
    case 3: player.current_camera = kCameraParchment; break;
    case 5: player.current_camera = kCameraFront; break;
    default: player.current_camera = kCameraIsometric; break;
  }
  player.view_mode = view_mode;
}

void clear_renderer_load_state() {}
