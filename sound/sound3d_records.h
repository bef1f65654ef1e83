#pragma once
// The records of positional sound: emitters (handles 1..127), the samples playing
// on them (at most 16 at once) and the one listener. They live outside the game
// structure: what each machine hears depends on its own camera.
#include <cstdint>

#include "host/audio.h"

inline constexpr int kSoundEmitters = 127;
inline constexpr int kPlayingSamples = 16;
inline constexpr uint32_t kEmitterOwnerBase = 4000;  // library owner number = handle + this

// SoundEmitter::flags
inline constexpr uint8_t kEmitterInUse = 0x01;
inline constexpr uint8_t kEmitterPlaying = 0x02;
inline constexpr uint8_t kEmitterMoved = 0x04;
// SoundEmitter::mode, taken from the flags of the call that creates the emitter
inline constexpr uint8_t kEmitterNeverObstructed = 0x04;
inline constexpr uint8_t kEmitterNonPositional = 0x08;
// PlayingSample::sample_flags
inline constexpr uint8_t kSampleFixedPitch = 0x01;
inline constexpr uint8_t kSampleFixedVolume = 0x02;

struct SoundEmitter {
  uint8_t flags;
  uint8_t mode;
  uint16_t handle;
  uint16_t x, y, z;  // 1/256 map cells
  uint32_t last_distance;
  uint8_t pitch_percent;
  uint8_t target_pitch_percent;
};

struct PlayingSample {
  int32_t priority;
  uint32_t age;
  uint16_t sample;
  uint8_t bank;
  uint16_t pitch;
  uint16_t pan;
  uint16_t volume;
  SampleInfo* voice;
  // The library reuses a finished voice's record for the next sample, so the
  // voice is asked about by the handle it had when this sample started.
  uint32_t voice_handle;
  SoundEmitter* emitter;  // none once released
  uint32_t emitter_handle;
  uint8_t loops;
  uint8_t sample_flags;
  uint8_t in_use;
  uint8_t info;
  int32_t requested_volume;  // 0..256
};

struct SoundListener {
  uint16_t x, y, z;
  uint16_t angles[3];  // 0..2047; the first is the heading that pans
  uint32_t listener_flags;  // bit 0: no panning
  uint8_t volume_scale;     // 64 = unchanged
};

using ObstructionCallback = int (*)(int32_t lx, int32_t ly, int32_t lz, int32_t ex, int32_t ey, int32_t ez);

struct HeardAs {
  int32_t volume;  // 0..127
  int32_t pan;     // 0..127
  int32_t pitch_percent;
};
