// Sample bank files as the sound heap reads them: the index of both banks, then
// every entry played from the heap, never read past the file or the heap.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/null/audio_null.h"
#include "sound/SNDHEAP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    AudioOptions options;
    SetupAudioOptionDefaults(&options);
    InitAudio(&options);
    return GetSoundInstalled() == 1;
  }();
  static const std::string path = "/tmp/gh_fuzz_sound_bank_" + std::to_string(getpid()) + ".dat";
  if (!started) return 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  static std::vector<uint8_t> area(256 * 1024);
  if (open_sound_bank(area.data(), uint32_t(area.size()), path.c_str(), path.c_str(), kGameSampleFormat)) {
    for (int bank = 0; bank < 2; ++bank) {
      const uint32_t count = sound_bank_count(bank);
      for (uint32_t s = 0; s < count && s < 4096; ++s) {
        if (play_heap_sample(4001, int(s), 100, 64, 100, 0, 3, bank)) stop_heap_sample(4001, int(s), bank);
        host::null::audio_clear_calls();
      }
    }
    mark_playing_samples();
  }
  StopAllSamples();
  close_sound_bank();
  host::null::audio_clear_calls();
  std::remove(path.c_str());
  return 0;
}
