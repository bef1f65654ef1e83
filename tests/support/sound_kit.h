#pragma once
// Sound on the null device with the kit's sample banks, for tests that listen to
// what the game plays: the banks are written to a fresh directory and opened in a
// heap of their own; the listener stands at (0, 0, 0) and hears 5,120 units far.
#include <cstdint>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/null/audio_null.h"
#include "core/program_state.h"
#include "sound/SNDHEAP.h"
#include "sound/SOUND.h"
#include "sound/SOUND3D.h"
#include "sound/announcer.h"
#include "support/temp_dir.h"
#include "tools/datakit/sound_banks.h"

class SoundKit {
 public:
  explicit SoundKit(uint32_t heap_bytes = 1024 * 1024) : area_(heap_bytes) {
    datakit::write_sound_banks(dir_.path());
    AudioOptions options;
    SetupAudioOptionDefaults(&options);
    InitAudio(&options);
    sound_off = false;
    sound3d_reset();
    sound3d_set_max_distance(5120);
    stop_all_sounds_restart_music();
    opened_ = open_sound_bank(area_.data(), heap_bytes, (dir_ / "SOUND/SOUND.DAT").c_str(),
                              (dir_ / "SOUND/SPEECH.DAT").c_str(), kGameSampleFormat);
    host::null::audio_clear_calls();
  }
  ~SoundKit() {
    stop_all_sounds_restart_music();
    sound3d_reset();
    close_sound_bank();
    FreeAudio();
    host::null::audio_clear_calls();
  }
  SoundKit(const SoundKit&) = delete;
  SoundKit& operator=(const SoundKit&) = delete;

  bool opened() const { return opened_ != 0; }
  const TempDir& dir() const { return dir_; }

  // The samples started since the last clear, as (owner, sample).
  static std::vector<std::pair<int64_t, int64_t>> started() {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const auto& c : host::null::audio_calls())
      if (c.name == "PlaySampleFromAddress") out.push_back({c.args[0], c.args[1]});
    return out;
  }
  static int started_count(int64_t sample) {
    int n = 0;
    for (const auto& s : started()) n += s.second == sample;
    return n;
  }

 private:
  TempDir dir_;
  std::vector<uint8_t> area_;
  int opened_ = 0;
};
