#pragma once
// The silent sound device for tests: it notes every call made to the sound
// library and mixes only when a test asks for frames.
#include <cstdint>
#include <string>
#include <vector>

#include "host/audio_device.h"

namespace host::null {

inline constexpr uint32_t kAudioNullRate = 22050;

// Every call since the last clear, oldest first.
const std::vector<host::audio::AudioCall>& audio_calls();
std::vector<std::string> audio_call_names();
void audio_clear_calls();
// Whether calls are noted at all (default: yes). A sound card's device notes none, so
// a benchmark of the game turns it off.
void audio_set_recording(bool on);

// Whether InitAudio finds a sound card (default: yes).
void audio_set_available(bool available);

// Mixes `frames` stereo frames as the sound card would ask for them; empty while
// the library is not started.
std::vector<int16_t> audio_render(int frames);

}  // namespace host::null
