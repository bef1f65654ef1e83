#pragma once
// What the sound library needs of a back end: an output that pulls stereo 16-bit
// frames, and a place to note every call made to the library. The SDL back end
// plays on the sound card; the null back end keeps the calls for tests and mixes
// only when asked (host/null/audio_null.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/audio.h"

namespace host::audio {

// One call made to the library: its name, its numeric arguments in order and,
// for a call that takes a name, that name.
struct AudioCall {
  std::string name;
  std::vector<int64_t> args;
  std::string text;
};

using RenderFn = void (*)(void* user, int16_t* stereo_out, int frames);

class Device {
 public:
  virtual ~Device() = default;
  // Starts output; `render` is called whenever the output wants frames (from
  // another thread on a real device). Returns the output rate, or 0 on failure.
  virtual uint32_t open(RenderFn render, void* user) = 0;
  // Stops output; `render` is not called after this returns.
  virtual void close() = 0;
  // Whether record() keeps anything (the calls are not built otherwise).
  virtual bool records() const { return false; }
  virtual void record(AudioCall&& call) { (void)call; }
};

// The back end's device; defined once by each back end.
Device& device();

// The movie decoder's sound track, played through the driver that GetSoundDriver
// gave it, beside the samples and the other streams. Start fails (false) for
// anything but the running library's driver, or a rate or channel count (1 or 2)
// the mixer does not take; push takes 16-bit frames, channels interleaved, as
// many as there is room for, and returns how many it took.
bool movie_track_start(SoundDriver driver, uint32_t rate, uint8_t channels);
size_t movie_track_push(SoundDriver driver, const int16_t* samples, size_t frames);
size_t movie_track_space(SoundDriver driver);
// Frames the mixer has taken since the start.
uint64_t movie_track_played(SoundDriver driver);
void movie_track_stop(SoundDriver driver);

}  // namespace host::audio
