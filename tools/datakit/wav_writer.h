#pragma once
// RIFF WAVE files for the sound tests and the demo data: short invented tones.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// A PCM WAV file of the given format; `samples` are signed 16-bit values,
// channels interleaved, turned into unsigned bytes for 8-bit files.
std::vector<uint8_t> wav_file(uint32_t rate, int channels, int bits,
                              const std::vector<int16_t>& samples);

// A square wave of `frames` frames: `period` frames per cycle, peak `amplitude`.
std::vector<int16_t> square_wave(int frames, int channels, int period, int16_t amplitude);

struct WavSample {
  std::string name;
  std::vector<uint8_t> bytes;
};

// A few samples in the formats the library must take: 8-bit mono at 11025,
// 16-bit mono at 22050, 16-bit stereo at 44100.
std::vector<WavSample> sample_wavs();

// A longer 16-bit mono file at 22050 frames a second, as streamed speech is.
std::vector<uint8_t> speech_wav(int seconds);

// Writes the speech files and one CD track file under `dir`; "" or the failure.
// Also writes the two sample banks.
std::string write_sound_files(const std::string& dir);

}  // namespace datakit
