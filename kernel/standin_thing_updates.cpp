// STAND-INS for the per-class thing updates, until they are built: every class keeps
// still and stays alive. The real updates replace these entries.
#include "kernel/thing_update_table.h"
#include "sound/SOUND3D.h"

namespace {
int standin_keep(Thing&) { return 1; }
}  // namespace

ThingUpdateFunction thing_update_table[kThingClassCount] = {
    nullptr,       // 0
    standin_keep,  // 1 object
    standin_keep,  // 2 shot
    standin_keep,  // 3 effect element
    standin_keep,  // 4 dead creature
    standin_keep,  // 5 creature
    standin_keep,  // 6 effect
    standin_keep,  // 7 effect generator
    standin_keep,  // 8 trap
    standin_keep,  // 9 door
    nullptr,       // 10
    nullptr,       // 11
    nullptr,       // 12 ambient sound: called directly
    nullptr,       // 13 power hazard: called directly
};

int update_ambient_sound(Thing& thing) {
  if (thing.sound_emitter != 0) {
    if (sound_emitter_is_silent(thing.sound_emitter)) {
      sound_emitter_delete(thing.sound_emitter);
      thing.sound_emitter = 0;
    } else {
      sound_emitter_set_position(thing.sound_emitter, thing.pos.x, thing.pos.y, thing.pos.z);
    }
  }
  return 1;
}

int update_power_hazard(Thing& thing) { return 1; }
