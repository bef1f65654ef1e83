// The sound library over the null back end: records, voices, streams, CD tracks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/audio.h"
#include "host/null/audio_null.h"
#include "tools/datakit/wav_writer.h"

namespace fs = std::filesystem;
using host::null::audio_render;

namespace {

// Mono at the back end's own rate, so at pitch 100 one source frame gives one rendered frame and
// the tests can compare exact counts.
std::vector<uint8_t> constant_wav(int frames, int16_t value) {
  return datakit::wav_file(host::null::kAudioNullRate, 1, 16,
                           std::vector<int16_t>(size_t(frames), value));
}

// Output is interleaved left and right; a frame counts once when either side is not zero.
int sounding_frames(const std::vector<int16_t>& out) {
  int n = 0;
  for (size_t i = 0; i + 1 < out.size(); i += 2) n += (out[i] || out[i + 1]) ? 1 : 0;
  return n;
}

void write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // library opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class AudioLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    host::null::audio_set_available(true);
    AudioOptions options;
    SetupAudioOptionDefaults(&options);
    InitAudio(&options);
    ASSERT_EQ(GetSoundInstalled(), 1);
    // Setting up makes calls of its own; clearing the log here lets a test compare the whole list
    // of calls it made.
    host::null::audio_clear_calls();
  }
  void TearDown() override {
    FreeAudio();
    // old_dir is set only by use_temp_directory(), so other tests skip this. The process goes back
    // to its old directory before the temporary one is deleted.
    if (!old_dir.empty()) {
      EXPECT_EQ(chdir(old_dir.c_str()), 0);
      fs::remove_all(temp);
    }
  }
  // Runs the test in a fresh directory, where the library looks for its files.
  void use_temp_directory() {
    old_dir = fs::current_path().string();
    // The process id and the test name keep test processes running side by side out of each
    // other's files.
    temp = fs::temp_directory_path() / ("gh_audio_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(temp);
    ASSERT_EQ(chdir(temp.c_str()), 0);
  }
  // Full volume, centre pan and normal pitch, so that only owner, sample, data and loop count vary
  // between calls. The size passed is that of the whole WAV file, header included.
  SampleInfo* play(uint32_t owner, int sample, const std::vector<uint8_t>& wav, int loops = 0) {
    return PlaySampleFromAddress(owner, sample, 127, 64, 100, loops, 2, wav.data(), 7,
                                 uint32_t(wav.size()));
  }
  std::string old_dir;
  fs::path temp;
};

}  // namespace

TEST_F(AudioLibrary, RecordsAreLaidOutForTheSoundLayer) {
  auto* first = reinterpret_cast<uint8_t*>(GetFirstSampleInfoStructure());
  auto* last = reinterpret_cast<uint8_t*>(GetLastSampleInfoStructure());
  // The sound layer steps through the records as raw bytes, 29 apart, so a changed field size or
  // added padding breaks it.
  EXPECT_EQ(last - first, 29 * (kSampleInfoCount - 1));

  const auto wav = constant_wav(1000, 500);
  SampleInfo* a = play(4001, 17, wav, kLoopForever);
  SampleInfo* b = play(4002, 300, wav, kLoopForever);
  ASSERT_TRUE(a && b);
  auto* pa = reinterpret_cast<uint8_t*>(a);
  EXPECT_EQ((pa - first) % 29, 0);
  EXPECT_GE(pa, first);
  EXPECT_LE(pa, last);
  uint32_t handle;
  // Copied with memcpy because a 29-byte stride leaves records unaligned: the second one starts at
  // byte 29.
  std::memcpy(&handle, pa + 0, 4);
  EXPECT_NE(handle, 0u);
  uint16_t sample;
  std::memcpy(&sample, pa + 18, 2);
  EXPECT_EQ(sample, 17);
  // The casts make temporaries, since EXPECT_NE takes references and the packed field may be
  // unaligned.
  EXPECT_NE(uint32_t(a->handle), uint32_t(b->handle));

  // The caller's flag bits stay while the voice plays on and others come and go.
  pa[23] |= 0x05;
  audio_render(500);
  // Ten short voices start and are stopped by owner and sample; neither step may take over the
  // looping voice's record or rewrite its flag byte.
  for (int i = 0; i < 10; ++i) play(1, 1, wav);
  StopSample(1, 1);
  EXPECT_EQ(pa[23] & 0x05, 0x05);
  EXPECT_EQ(IsSamplePlaying(0, 0, handle), 1);
}

TEST_F(AudioLibrary, SampleEndsAfterItsLoopsAndLoopForeverPlaysOn) {
  const auto wav = constant_wav(100, 500);
  SampleInfo* once = play(1, 1, wav, 0);
  SampleInfo* forever = play(1, 2, wav, kLoopForever);
  ASSERT_TRUE(once && forever);
  EXPECT_EQ(IsSamplePlaying(0, 0, once->handle), 1);
  // Ten times the sample's 100 frames: with loop count 0 it plays through once and ends, while the
  // endless one goes on.
  audio_render(1000);
  EXPECT_EQ(IsSamplePlaying(0, 0, once->handle), 0);
  EXPECT_EQ(IsSamplePlaying(0, 0, forever->handle), 1);
  EXPECT_NE(uint32_t(once->handle), 0u);  // the record stays in use until the slot is reused
}

TEST_F(AudioLibrary, StopByOwnerAndSampleStopsOnlyThose) {
  // The two other voices each share one key with the target, the owner or the sample number, so a
  // stop that matched on only one of them would be caught.
  const auto wav = constant_wav(100, 500);
  SampleInfo* target = play(1, 5, wav, kLoopForever);
  SampleInfo* other_sample = play(1, 6, wav, kLoopForever);
  SampleInfo* other_owner = play(2, 5, wav, kLoopForever);
  StopSample(1, 5);
  EXPECT_EQ(IsSamplePlaying(0, 0, target->handle), 0);
  EXPECT_EQ(IsSamplePlaying(0, 0, other_sample->handle), 1);
  EXPECT_EQ(IsSamplePlaying(0, 0, other_owner->handle), 1);
  // With handle 0 the voice is found by owner and sample; the calls above find it by handle alone.
  EXPECT_EQ(IsSamplePlaying(2, 5, 0), 1);
  StopAllSamples();
  EXPECT_EQ(IsSamplePlaying(0, 0, other_sample->handle), 0);
  EXPECT_EQ(IsSamplePlaying(0, 0, other_owner->handle), 0);
  EXPECT_EQ(sounding_frames(audio_render(100)), 0);
}

TEST_F(AudioLibrary, DataIsCopiedAndReadOnlyWithinItsSize) {
  auto wav = constant_wav(200, 800);
  ASSERT_TRUE(play(1, 1, wav));
  std::fill(wav.begin(), wav.end(), 0);  // the game may evict the block at once
  // All 200 frames still sound although the caller's buffer is now zero, so the voice plays from
  // its own copy. Rendering 400 also lets it end before the next count.
  EXPECT_EQ(sounding_frames(audio_render(400)), 200);

  // The bank's length, shorter than the file's own sizes, bounds the read.
  auto full = constant_wav(200, 800);
  // The 44-byte header and 100 bytes of data: 50 samples of 16 bits, hence 50 frames, though the
  // header still announces 200.
  std::vector<uint8_t> cut(full.begin(), full.begin() + 44 + 100);
  ASSERT_TRUE(PlaySampleFromAddress(1, 2, 127, 64, 100, 0, 2, cut.data(), 0, uint32_t(cut.size())));
  EXPECT_EQ(sounding_frames(audio_render(400)), 50);

  std::vector<uint8_t> junk(64, 0xAB);
  EXPECT_EQ(PlaySampleFromAddress(1, 3, 127, 64, 100, 0, 2, junk.data(), 0, 64), nullptr);
}

TEST_F(AudioLibrary, MasterAndSampleVolumes) {
  const auto wav = constant_wav(1000, 16384);
  ASSERT_TRUE(play(9, 1, wav, kLoopForever));
  // 16384 × 127 × 128 × 127 >> 21 is 127 × 127 = 16129; at sample volume 64 it is 64 × 127 = 8128.
  EXPECT_EQ(audio_render(1)[0], 16129);
  SetSampleVolume(9, 1, 64, 0);
  EXPECT_EQ(audio_render(1)[0], 8128);
  SetSamplePan(9, 1, 0, 0);
  auto hard_left = audio_render(1);
  EXPECT_EQ(hard_left[1], 0);
  SetSoundMasterVolume(0);
  EXPECT_EQ(GetCurrentSoundMasterVolume(), 0);
  EXPECT_EQ(sounding_frames(audio_render(10)), 0);
  // Values above the range are held at 127.
  SetSoundMasterVolume(500);
  EXPECT_EQ(GetCurrentSoundMasterVolume(), 127);
}

TEST_F(AudioLibrary, WithoutASoundCardNothingStarts) {
  // The fixture has already started the library with a card present, so it is shut down and
  // started again without one.
  FreeAudio();
  host::null::audio_set_available(false);
  AudioOptions options;
  SetupAudioOptionDefaults(&options);
  InitAudio(&options);
  EXPECT_EQ(GetSoundInstalled(), 0);
  EXPECT_EQ(GetSoundDriver(), nullptr);
  const auto wav = constant_wav(10, 1);
  EXPECT_EQ(play(1, 1, wav), nullptr);
  PlayRedbookTrack(2);
  // Reports finished with no card, so a caller waiting for speech to end does not wait for ever.
  EXPECT_EQ(StreamedSampleFinished(), 1);
  // Availability belongs to the back end and outlasts FreeAudio(), so it is put back for whatever
  // runs next.
  host::null::audio_set_available(true);
}

TEST_F(AudioLibrary, MusicAnswersWithoutASynthesiser) {
  EXPECT_NE(GetSoundDriver(), nullptr);
  EXPECT_EQ(LoadMusic(0), 0);
  StopMusic();
  EXPECT_EQ(LoadAwe32Soundfont("bank1.sf2"), 0);
  StartMusic(1, 127);
  // The log keeps the order of the calls, and the indices 3 and 4 below count from this list.
  const std::vector<std::string> expected = {"GetSoundDriver", "LoadMusic", "StopMusic",
                                             "LoadAwe32Soundfont", "StartMusic"};
  EXPECT_EQ(host::null::audio_call_names(), expected);
  EXPECT_EQ(host::null::audio_calls()[3].text, "bank1.sf2");
  EXPECT_EQ(host::null::audio_calls()[4].args, (std::vector<int64_t>{1, 127}));
  EXPECT_EQ(sounding_frames(audio_render(100)), 0);
}

TEST_F(AudioLibrary, RepeatedTrackRequestDoesNotRestartIt) {
  use_temp_directory();
  write("sound/track02.wav", constant_wav(1000, 3000));  // found whatever the case
  PlayRedbookTrack(2);
  EXPECT_EQ(sounding_frames(audio_render(600)), 600);
  PlayRedbookTrack(2);
  // The track has 1000 frames and 600 have been heard: the repeated request lets it run on, so 400
  // are left and then silence. A restart would give 600.
  EXPECT_EQ(sounding_frames(audio_render(600)), 400);
  // Ended, the next request plays it again.
  PlayRedbookTrack(2);
  EXPECT_EQ(sounding_frames(audio_render(600)), 600);
  SetRedbookVolume(0);
  // The restarted track still has 400 frames to go, so this silence comes from the volume; at
  // least 300 remain when the stop below is checked.
  EXPECT_EQ(sounding_frames(audio_render(100)), 0);
  SetRedbookVolume(127);
  StopRedbookTrack();
  EXPECT_EQ(sounding_frames(audio_render(100)), 0);
  PlayRedbookTrack(3);  // no file: silence
  EXPECT_EQ(sounding_frames(audio_render(100)), 0);
}

TEST_F(AudioLibrary, SpeechStreamsInChunksToItsEnd) {
  use_temp_directory();
  const int frames = int(host::null::kAudioNullRate) * 5;  // longer than the stream buffer
  write("SOUND/ATLAS/GOOD01.WAV", constant_wav(frames, 2000));
  PlayStreamedSample("SOUND\\atlas\\good01.wav", 1622, 0, 1);
  EXPECT_EQ(StreamedSampleFinished(), 0);
  int heard = 0;
  // Each pass renders a slice and then lets the monitor refill the buffer from the file, as the
  // game's frame loop would. The limit of 200 passes ends the test if the stream never finishes.
  for (int frame = 0; frame < 200 && !StreamedSampleFinished(); ++frame) {
    heard += sounding_frames(audio_render(2205));
    MonitorStreamedSoundTrack();
  }
  // An exact match shows that no frame was lost or played twice where one chunk meets the next.
  EXPECT_EQ(heard, frames);
  EXPECT_EQ(StreamedSampleFinished(), 1);

  PlayStreamedSample("SOUND\\ATLAS\\GOOD01.WAV", 1622, 0, 1);
  StopStreamedSample();
  // A stopped stream counts as finished at once, with nothing more rendered.
  EXPECT_EQ(StreamedSampleFinished(), 1);
  PlayStreamedSample("SOUND\\ATLAS\\..\\..\\GOOD01.WAV", 1622, 0, 1);
  EXPECT_EQ(StreamedSampleFinished(), 1);
  PlayStreamedSample("SOUND\\ATLAS\\MISSING.WAV", 1622, 0, 1);
  EXPECT_EQ(StreamedSampleFinished(), 1);
}

TEST_F(AudioLibrary, DemoSoundFilesPlay) {
  use_temp_directory();
  ASSERT_EQ(datakit::write_sound_files("."), "");
  PlayStreamedSample("SOUND\\ATLAS\\GOOD01.WAV", 1622, 0, 1);
  EXPECT_EQ(StreamedSampleFinished(), 0);
  PlayRedbookTrack(2);
  EXPECT_GT(sounding_frames(audio_render(100)), 0);
  // Speech and track are stopped first, so that only the samples can account for the frames
  // counted at the end.
  StopStreamedSample();
  StopRedbookTrack();
  for (const auto& s : datakit::sample_wavs()) {
    SampleInfo* r = play(1, 1, s.bytes);
    ASSERT_NE(r, nullptr) << s.name;
  }
  EXPECT_EQ(sounding_frames(audio_render(10)), 10);
}
