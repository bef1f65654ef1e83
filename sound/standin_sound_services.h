#pragma once
// STAND-INS for the sound services that thing storage, thing creation and the game
// turn call, until the sound subsystem is built. Nothing is heard; the announcer and
// sample calls are remembered so that the callers' choices can be checked.
#include <cstdint>
#include <vector>

#include "kernel/thing.h"

void sound_emitter_delete(uint8_t emitter);
bool sound_emitter_samples_ended(uint8_t emitter);
void sound_emitter_set_position(uint8_t emitter, const Coord3d& pos);

void process_announcer_queue();
void play_announcer_message(int message, int interval, int queue);
void play_non_3d_sample(int sample);
void sound3d_update();
void sound3d_set_listener(const Coord3d& pos, int32_t yaw, int32_t pitch, int32_t roll);
void thing_play_sample(Thing& thing, int sample, int pitch, int repeats, int priority, int flags);

struct StandinSoundCall {
  int what;  // 1 announcer message, 2 non-3D sample, 3 thing sample
  int value;
};
std::vector<StandinSoundCall>& standin_sound_journal();

bool thing_sample_playing(const Thing& thing, int sample);
void thing_stop_sample(Thing& thing, int sample);
void update_creature_footsteps(Thing& creature);
