// The torture screen. It is not drawn yet: entering it goes on to the statistics.
#include "gui/FRONTEND.h"
#include "gui/frontend_screens.h"

void fronttor_load() { frontend_set_state(kFrontStatistics); }
void fronttor_unload() {}
void fronttor_update() {}
void fronttor_door_anim() {}
void fronttor_draw() {}
