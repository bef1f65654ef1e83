// The mixer as a pure function: voices in, stereo frames out.
#include "host/audio_mixer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/datakit/wav_writer.h"

using namespace host::audio;

namespace {

// The default sounds and the output share this rate, so at pitch 100 a source frame lasts one
// output frame.
constexpr uint32_t kRate = 22050;

// `frames` counts per channel; the samples are interleaved, so a stereo sound holds twice as many.
PcmSound constant_sound(int frames, int16_t value, uint32_t rate = kRate, int channels = 1) {
  PcmSound s;
  s.rate = rate;
  s.channels = uint8_t(channels);
  s.samples.assign(size_t(frames) * size_t(channels), value);
  return s;
}

// The voice keeps a pointer to `s`, which must outlive it; do not pass a temporary.
Voice voice_of(const PcmSound& s, int volume = 127, int pan = 64, int pitch = 100, int loops = 0) {
  Voice v;
  v.handle = 1;
  v.sound = &s;
  v.volume = uint8_t(volume);
  v.pan = uint8_t(pan);
  v.pitch = uint16_t(pitch);
  v.loops = uint8_t(loops);
  v.playing = true;
  return v;
}

// Mixes into a fresh buffer and returns it. The voices are changed in place, so a test can look at
// `playing` and `loops` afterwards.
std::vector<int16_t> run(Voice* voices, int count, int frames, int master = 127) {
  // Filled with -1 so that the mixer has to write silence itself; a frame it left alone would
  // count as sounding.
  std::vector<int16_t> out(size_t(frames) * 2, -1);
  MixerLevels levels;
  levels.sound_master = master;
  mix(voices, count, nullptr, nullptr, levels, kRate, out.data(), frames);
  return out;
}

// Frames in which either side is not silent.
int sounding_frames(const std::vector<int16_t>& out) {
  int n = 0;
  for (size_t i = 0; i + 1 < out.size(); i += 2) n += (out[i] || out[i + 1]) ? 1 : 0;
  return n;
}

}  // namespace

TEST(AudioMixer, VolumePanAndMasterLaw) {
  struct Case {
    int volume, pan, master;
    int16_t left, right;
  };
  // 16384 × volume × pan gain (of 128) × master >> 21
  const Case cases[] = {
      {127, 64, 127, 16129, 16129},  // centre: both sides full
      {127, 0, 127, 16129, 0},       // hard left
      {127, 127, 127, 0, 16129},     // hard right
      {127, 32, 127, 16129, 8064},   // left of centre: right side falls linearly
      {127, 96, 127, 7812, 16129},   // right of centre: left side falls linearly
      {64, 64, 127, 8128, 8128},
      {127, 64, 64, 8128, 8128},
      {0, 64, 127, 0, 0},
      {127, 64, 0, 0, 0},
  };
  // 16384 × 128 is 2^21, so the shift cancels and each side is volume × master × gain / 128. At
  // pan 32 the right gain is 64: 16129 × 64 / 128 gives 8064. At pan 96 the left gain is 62, which
  // gives 7812.
  PcmSound s = constant_sound(100, 16384);
  for (const Case& c : cases) {
    // A new voice for each case, since mixing moves it on.
    Voice v = voice_of(s, c.volume, c.pan);
    auto out = run(&v, 1, 4, c.master);
    EXPECT_EQ(out[0], c.left) << c.volume << "/" << c.pan << "/" << c.master;
    EXPECT_EQ(out[1], c.right) << c.volume << "/" << c.pan << "/" << c.master;
  }
}

// The length is 1000 × (kRate / rate) × (100 / pitch): half the rate or half the pitch gives 2000
// frames, double either gives 500.
TEST(AudioMixer, PitchAndRateSetTheLength) {
  struct Case {
    uint32_t rate;
    int pitch;
    int frames_out;
  };
  const Case cases[] = {{kRate, 100, 1000}, {kRate, 200, 500}, {kRate, 50, 2000},
                        {kRate / 2, 100, 2000}, {kRate * 2, 100, 500}};
  for (const Case& c : cases) {
    PcmSound s = constant_sound(1000, 1000, c.rate);
    Voice v = voice_of(s, 127, 64, c.pitch);
    // Longer than the longest case, 2000 frames, so every voice reaches its end and stops.
    auto out = run(&v, 1, 3000);
    EXPECT_EQ(sounding_frames(out), c.frames_out) << c.rate << " " << c.pitch;
    EXPECT_FALSE(v.playing);
  }
}

TEST(AudioMixer, LoopCounts) {
  PcmSound s = constant_sound(100, 1000);
  Voice once = voice_of(s, 127, 64, 100, 0);
  EXPECT_EQ(sounding_frames(run(&once, 1, 1000)), 100);
  EXPECT_FALSE(once.playing);

  // The count is of repeats after the first pass: 2 gives three passes, 300 frames.
  Voice thrice = voice_of(s, 127, 64, 100, 2);
  EXPECT_EQ(sounding_frames(run(&thrice, 1, 1000)), 300);
  EXPECT_FALSE(thrice.playing);

  Voice forever = voice_of(s, 127, 64, 100, kVoiceLoopsForever);
  EXPECT_EQ(sounding_frames(run(&forever, 1, 10000)), 10000);
  EXPECT_TRUE(forever.playing);
  // The endless value is not counted down, even after the 100 passes that 10000 frames take.
  EXPECT_EQ(forever.loops, kVoiceLoopsForever);
}

TEST(AudioMixer, StereoSourceKeepsItsSidesAndManyVoicesSaturate) {
  PcmSound s;
  s.rate = kRate;
  s.channels = 2;
  s.samples = {1000, -2000, 1000, -2000};
  Voice v = voice_of(s);
  auto out = run(&v, 1, 2);
  EXPECT_EQ(out[0], 984);    // 1000 at full volume, centre, full master
  // -2000 × 16129 / 16384 is -1968.9, and the right shift rounds down, not towards zero; the
  // positive side drops from 984.4 to 984.
  EXPECT_EQ(out[1], -1969);

  PcmSound loud = constant_sound(10, 32767);
  PcmSound low = constant_sound(10, -32768);
  std::vector<Voice> voices;
  // Each voice gives about 32256, so forty add up to some 1.29 million. The sum needs more than 16
  // bits and is clamped only at the end; wrapping would give a wrong sign or level.
  for (int i = 0; i < 40; ++i) voices.push_back(voice_of(loud));
  auto high_out = run(voices.data(), int(voices.size()), 4);
  EXPECT_EQ(high_out[0], 32767);
  voices.clear();
  for (int i = 0; i < 40; ++i) voices.push_back(voice_of(low));
  EXPECT_EQ(run(voices.data(), int(voices.size()), 4)[1], -32768);
}

TEST(AudioMixer, StreamPlaysWhatWasPushedThenDrains) {
  Stream st;
  st.start(kRate, 1, 100);
  std::vector<int16_t> data(150, 2000);
  // The stream has room for 100 frames; push() returns how many it took, and the caller keeps the
  // other 50.
  EXPECT_EQ(st.push(data.data(), 150), 100u);  // only what fits
  // With the end marked, the stream counts as drained once its 100 frames have been played.
  st.ended = true;
  std::vector<int16_t> out(400);
  MixerLevels levels;
  mix(nullptr, 0, &st, nullptr, levels, kRate, out.data(), 200);
  EXPECT_EQ(sounding_frames(out), 100);
  EXPECT_TRUE(st.drained());
}

TEST(AudioWav, ConvertsEightAndSixteenBits) {
  // Eight-bit WAV samples are unsigned around 128. These values are multiples of 256, so they
  // survive the trip: 32512 is stored as 255 and comes back as (255 - 128) × 256.
  auto eight = datakit::wav_file(11025, 1, 8, {0, 32512, -32768});
  WavLayout layout;
  ASSERT_TRUE(parse_wav_header(eight.data(), eight.size(), layout));
  EXPECT_EQ(layout.rate, 11025u);
  EXPECT_EQ(layout.bits, 8);
  std::vector<int16_t> pcm;
  convert_pcm(layout, eight.data() + layout.data_offset, layout.data_size, pcm);
  EXPECT_EQ(pcm, (std::vector<int16_t>{0, 32512, -32768}));

  auto stereo = datakit::wav_file(44100, 2, 16, {1, -1, 300, -300});
  ASSERT_TRUE(parse_wav_header(stereo.data(), stereo.size(), layout));
  EXPECT_EQ(layout.channels, 2);
  // Emptied so that the comparison sees the stereo samples alone.
  pcm.clear();
  convert_pcm(layout, stereo.data() + layout.data_offset, layout.data_size, pcm);
  EXPECT_EQ(pcm, (std::vector<int16_t>{1, -1, 300, -300}));
}

TEST(AudioWav, RefusesWhatIsNotPcmAndStaysWithinTheBytes) {
  // A 44-byte header and four 16-bit samples, 52 bytes in all; the offsets patched below are those
  // of this plain layout.
  const auto good = datakit::wav_file(22050, 1, 16, {1, 2, 3, 4});
  // Overwrites bytes in a copy, so each case has a single fault. The patch must fit in the file,
  // as nothing checks it.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    auto f = good;
    std::memcpy(&f[at], bytes.data(), bytes.size());
    return f;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Case refused[] = {
      {"not RIFF", patched(0, {'R', 'I', 'F', 'X'})},
      {"not WAVE", patched(8, {'A', 'V', 'I', ' '})},
      {"float format", patched(20, {3, 0})},
      {"three channels", patched(22, {3, 0})},
      {"24 bits", patched(34, {24, 0})},
      {"rate 0", patched(24, {0, 0, 0, 0})},
      {"block align wrong", patched(32, {4, 0})},
      {"fmt chunk short", patched(16, {8, 0, 0, 0})},
      {"data before fmt", patched(12, {'d', 'a', 't', 'a'})},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
  };
  WavLayout layout;
  for (const Case& c : refused) EXPECT_FALSE(parse_wav_header(c.file.data(), c.file.size(), layout)) << c.what;

  // A data size beyond the file, or a RIFF size beyond the bytes, reads only what is there.
  auto long_data = patched(40, {0xFF, 0xFF, 0xFF, 0x7F});
  ASSERT_TRUE(parse_wav_header(long_data.data(), long_data.size(), layout));
  EXPECT_EQ(layout.data_size, 8u);
  // Three bytes short leaves 5 of the 8 data bytes: two whole frames, 4 bytes, and a stray byte
  // that is dropped.
  ASSERT_TRUE(parse_wav_header(good.data(), good.size() - 3, layout));
  EXPECT_EQ(layout.data_size, 4u);  // whole frames only

  // An odd chunk before "fmt " is padded to an even length.
  std::vector<uint8_t> odd(good.begin(), good.begin() + 12);
  // The chunk says it has 1 byte; the zero after it is padding. A parser that skipped only the
  // stated size would look for "fmt " one byte too early.
  for (uint8_t b : std::initializer_list<uint8_t>{'L', 'I', 'S', 'T', 1, 0, 0, 0, 'x', 0})
    odd.push_back(b);
  odd.insert(odd.end(), good.begin() + 12, good.end());
  // The RIFF size grows by the 10 bytes put in: 8 of chunk header, 1 of data, 1 of padding.
  odd[4] = uint8_t(odd[4] + 10);
  ASSERT_TRUE(parse_wav_header(odd.data(), odd.size(), layout));
  EXPECT_EQ(layout.data_size, 8u);
}
