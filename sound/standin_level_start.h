#pragma once
// STAND-INS for the sound services that the level start calls, until the sound
// subsystem is built.
#include <cstdint>

void clear_announcer_queue();
void reset_announcer();
// The level's ambient-sound thing, kept for the sound code.
void set_ambient_sound_thing(uint16_t index);
uint16_t ambient_sound_thing();
