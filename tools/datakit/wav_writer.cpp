/*
 * Builds PCM WAV files in memory from generated square waves and writes some of them to disk.
 * Samples are made as signed 16-bit values, and wav_file wraps them in a RIFF header, narrowing
 * them when 8 bits are asked for. The disk writer stops at the first failure and passes its
 * message up, so files written before it stay behind.
 */
#include "tools/datakit/wav_writer.h"
#include "tools/datakit/sound_banks.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace datakit {
namespace {

// Shifting bytes out low end first gives the little-endian order RIFF needs, whatever the host's
// byte order.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put_tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// The directory error code is ignored because a missing directory makes the open fail, which the
// stream state then reports.
std::string write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return f.good() ? "" : "cannot write " + path.string();
}

}  // namespace

std::vector<uint8_t> wav_file(uint32_t rate, int channels, int bits,
                              const std::vector<int16_t>& samples) {
  const uint32_t data_size = uint32_t(samples.size() * size_t(bits / 8));
  std::vector<uint8_t> out;
  put_tag(out, "RIFF");
  // 36 is 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data header; the pad byte counts here
  // but not in data_size.
  put_u32(out, 36 + data_size + (data_size & 1));
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, uint16_t(channels));
  put_u32(out, rate);
  put_u32(out, rate * uint32_t(channels * bits / 8));
  put_u16(out, uint16_t(channels * bits / 8));
  put_u16(out, uint16_t(bits));
  put_tag(out, "data");
  put_u32(out, data_size);
  for (int16_t s : samples) {
    // Keeps the high byte and shifts it to unsigned: 16000 becomes 62 + 128 = 190, and -16000
    // becomes -63 + 128 = 65.
    if (bits == 8)
      out.push_back(uint8_t((s >> 8) + 128));
    else
      put_u16(out, uint16_t(s));
  }
  if (data_size & 1) out.push_back(0);
  return out;
}

std::vector<int16_t> square_wave(int frames, int channels, int period, int16_t amplitude) {
  std::vector<int16_t> out;
  out.reserve(size_t(frames) * size_t(channels));
  // An odd period has the longer half low: 25 gives 12 frames high and 13 low.
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      out.push_back((f % period) < period / 2 ? amplitude : int16_t(-amplitude));
  return out;
}

std::vector<WavSample> sample_wavs() {
  return {
      {"click8m.wav", wav_file(11025, 1, 8, square_wave(1100, 1, 25, 16000))},
      {"tone16m.wav", wav_file(22050, 1, 16, square_wave(2205, 1, 50, 12000))},
      {"chime16s.wav", wav_file(44100, 2, 16, square_wave(2205, 2, 100, 8000))},
  };
}

std::vector<uint8_t> speech_wav(int seconds) {
  const int frames = 22050 * seconds;
  std::vector<int16_t> samples;
  samples.reserve(size_t(frames));
  // A rising and falling pitch, so that it does not sound like the samples.
  for (int f = 0; f < frames; ++f) {
    // The period grows by one every 2205 frames, a tenth of a second, so one second runs from 40
    // to 49, about 551 down to 450 Hz.
    const int period = 40 + (f / 2205) % 20;
    samples.push_back((f % period) < period / 2 ? 9000 : -9000);
  }
  return wav_file(22050, 1, 16, samples);
}

std::string write_sound_files(const std::string& dir) {
  const std::filesystem::path root(dir);
  if (auto e = write_sound_banks(dir); !e.empty()) return e;
  // The campaign map's speech: GOOD for each level reached, BAD after each lost one.
  const std::vector<uint8_t> speech = speech_wav(1);
  for (int level = 0; level <= 20; ++level) {
    char good[32], bad[32];
    std::snprintf(good, sizeof good, "GOOD%02d.WAV", level);
    std::snprintf(bad, sizeof bad, "BAD%02d.WAV", level);
    // Level 0 gets only a BAD file.
    if (level > 0)
      if (auto e = write_file(root / "SOUND" / "ATLAS" / good, speech); !e.empty()) return e;
    if (auto e = write_file(root / "SOUND" / "ATLAS" / bad, speech); !e.empty()) return e;
  }
  return write_file(root / "SOUND" / "TRACK02.WAV",
                    wav_file(22050, 2, 16, square_wave(22050 * 2, 2, 200, 6000)));
}

}  // namespace datakit
