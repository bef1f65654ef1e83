// STAND-INS for the sound services of the level start (see the header).
#include "sound/standin_level_start.h"

namespace {
uint16_t ambient_thing = 0;
}

void clear_announcer_queue() {}
void reset_announcer() {}
void set_ambient_sound_thing(uint16_t index) { ambient_thing = index; }
uint16_t ambient_sound_thing() { return ambient_thing; }
