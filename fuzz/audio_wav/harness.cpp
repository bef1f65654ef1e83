// RIFF WAVE samples as the sound library takes them from a sound bank: parsed,
// converted and mixed, never read past the bytes given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/audio.h"
#include "host/audio_mixer.h"
#include "host/null/audio_null.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    AudioOptions options;
    SetupAudioOptionDefaults(&options);
    InitAudio(&options);
    return GetSoundInstalled() == 1;
  }();
  if (!started) return 0;
  host::audio::WavLayout layout;
  if (host::audio::parse_wav_header(data, size, layout)) {
    std::vector<int16_t> pcm;
    host::audio::convert_pcm(layout, data + layout.data_offset, layout.data_size, pcm);
  }
  host::audio::parse_wav_header(data, size, layout, true);
  // The bank's copy of the sample: exactly `size` bytes, so ASan sees any overread.
  std::vector<uint8_t> block(data, data + size);
  if (PlaySampleFromAddress(1, 1, 127, 64, 100, 1, 2, block.data(), 0, uint32_t(size)))
    host::null::audio_render(256);
  StopAllSamples();
  host::null::audio_clear_calls();
  return 0;
}
