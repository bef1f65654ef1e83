#pragma once
// The torture screen: a picture with nine doors that the winner of the level opens with
// the pointer and sets going with the button, each with its animation and looping
// sound. Every machine runs the same door state from the winner's exchanged input.
#include <cstdint>

#include "gui/torture_screen.h"

// Torture screen.
void fronttor_load();
void fronttor_unload();
void fronttor_update();
void fronttor_door_anim();
void fronttor_draw();

extern const TortureDoor kTortureDoorTable[kTortureDoors];

extern TortureScreen torture_screen;

void torture_reset(TortureScreen& s);
// One frame of input: the action bits (1 leave, 2 clicked, 4 held) and the pointer.
// True when the input leaves the screen.
bool torture_step(TortureScreen& s, uint8_t action, int32_t x, int32_t y);
// One frame of the active door's animation and of the volume ramps.
void torture_animate(TortureScreen& s);
// The player whose exchanged input drives the screen: the first winner in player order,
// or -1.
int torture_controller();
