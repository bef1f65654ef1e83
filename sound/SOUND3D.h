#pragma once
// Positional sound: samples start on emitters and are heard by one listener, the
// local camera. Once a turn sound3d_update ages them, drops finished ones and sets
// every voice's volume, pan and pitch from where its emitter is. Local only.
#include <cstdint>

#include "sound/sound3d_records.h"

int sound3d_reset();
int sound3d_set_max_distance(int32_t distance);
int sound3d_set_max_samples(int32_t n);
int sound3d_set_full_volume_distance(int32_t distance);
int sound3d_set_obstruction_callback(ObstructionCallback callback);
int sound3d_set_listener_position(int32_t x, int32_t y, int32_t z);
int sound3d_set_listener_angles(int32_t a, int32_t b, int32_t c);
void sound3d_update();

// The handle, or 0 when no emitter is free or the sample did not start.
int sound_emitter_create(int32_t x, int32_t y, int32_t z, int sample, int bank, int pitch, int volume,
                         int loops, int flags, int32_t priority);
int sound_emitter_play(int handle, int sample, int bank, int pitch, int volume, int loops, int play_kind,
                       int flags, int32_t priority);
int sound_emitter_set_position(int handle, int32_t x, int32_t y, int32_t z);
void sound_emitter_delete(int handle);
void sound_emitter_release(int handle);
void sound_emitter_stop_sample(int handle, int sample, int bank);
void sound_emitter_stop_samples(int handle);
int sound_emitter_is_playing(int handle, int sample, int bank);
int sound_emitter_has_sample(int handle);
int sound_emitter_is_silent(int handle);
int sound_emitter_in_use(int handle);

// The emitter of a handle in use, else none.
SoundEmitter* sound_emitter_get(int handle);
HeardAs sound3d_volume_pan_pitch(SoundEmitter& emitter);

// The layer's records, for tests and the benchmark.
const PlayingSample* sound3d_playing_samples();
SoundListener& sound3d_listener();
int32_t sound3d_hearing_distance();
int32_t sound3d_max_samples();
