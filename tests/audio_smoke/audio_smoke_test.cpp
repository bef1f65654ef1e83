// Opens the SDL audio device under its dummy driver, plays a sample to its end
// and closes, through the library's own calls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/audio.h"
#include "tools/datakit/wav_writer.h"

TEST(AudioSmoke, PlaysASampleToItsEndOnTheDummyDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioOptions options;
  SetupAudioOptionDefaults(&options);
  InitAudio(&options);
  ASSERT_EQ(GetSoundInstalled(), 1);
  ASSERT_NE(GetSoundDriver(), nullptr);

  const auto wav = datakit::wav_file(22050, 1, 16, datakit::square_wave(2205, 1, 50, 8000));
  SampleInfo* voice = PlaySampleFromAddress(1, 1, 127, 64, 100, 0, 2, wav.data(), 0,
                                            uint32_t(wav.size()));
  ASSERT_NE(voice, nullptr);
  const uint32_t handle = voice->handle;
  // A tenth of a second of sound; allow a slow machine far longer.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (IsSamplePlaying(0, 0, handle) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(IsSamplePlaying(0, 0, handle), 0);

  FreeAudio();
  EXPECT_EQ(GetSoundInstalled(), 0);
}
