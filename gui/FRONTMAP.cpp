// The campaign map. Its picture screen is not drawn yet: entering the map starts the
// continue level at once, as when the map's files cannot be shown.
#include "gui/FRONTEND.h"
#include "gui/frontend_screens.h"
#include "kernel/GameStructure.h"

int frontmap_load() {
  game.header.next_level = continue_level() > 0 ? continue_level() : 1;
  return 0;
}
void frontmap_unload() {}
void frontmap_update() {}
int frontmap_input() { return 0; }
void frontmap_draw() {}
