/*
 * Answers the sound calls with nothing or a fixed value, while announcer messages and samples go
 * into one shared journal as a kind and a number.
 */
#include "sound/standin_sound_services.h"

#include "kernel/standin_journal.h"

std::vector<StandinSoundCall>& standin_sound_journal() {
  // Built on first use, so a caller running during static initialisation still gets a constructed
  // journal.
  static std::vector<StandinSoundCall> journal;
  return journal;
}

void sound_emitter_delete(uint8_t emitter) {}
// Agrees with thing_sample_playing, which gives false: each sample counts as over at once.
bool sound_emitter_samples_ended(uint8_t emitter) { return true; }
void sound_emitter_set_position(uint8_t emitter, const Coord3d& pos) {}

void process_announcer_queue() {}
void play_announcer_message(int message, int interval, int queue) {
  note_standin_call(standin_sound_journal(), StandinSoundCall{1, message});
}
void play_non_3d_sample(int sample) {
  note_standin_call(standin_sound_journal(), StandinSoundCall{2, sample});
}
void sound3d_update() {}
void sound3d_set_listener(const Coord3d& pos, int32_t yaw, int32_t pitch, int32_t roll) {}
void thing_play_sample(Thing& thing, int sample, int pitch, int repeats, int priority, int flags) {
  note_standin_call(standin_sound_journal(), StandinSoundCall{3, sample});
}

bool thing_sample_playing(const Thing& thing, int sample) { return false; }
void thing_stop_sample(Thing& thing, int sample) {}
void update_creature_footsteps(Thing& creature) {}
