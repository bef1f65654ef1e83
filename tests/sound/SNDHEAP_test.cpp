/*
 * Checks how samples of two banks, effects as bank 0 and speech as bank 1, are loaded into one
 * heap of limited size, with a null audio library that records its calls. A sample is loaded when
 * it is played, stays locked while a voice plays it and may be evicted once it is unlocked. The
 * lock goes with stop_heap_sample for a voice stopped by hand and with mark_playing_samples for
 * one that ended by itself, so a test that waits for a natural end has to call the latter before
 * it looks at the lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/HEAPMGR.h"
#include "support/error_capture.h"
#include "support/sound_kit.h"

namespace {

// The audio calls of one name since the last clear.
int calls_named(const char* name) {
  int n = 0;
  for (const auto& c : host::null::audio_calls()) n += c.name == name;
  return n;
}

TEST(SoundBanks, KitBanksRoundTrip) {
  SoundKit kit;
  ASSERT_TRUE(kit.opened());
  EXPECT_EQ(sound_bank_count(0), uint32_t(datakit::kKitSoundSamples));
  EXPECT_EQ(sound_bank_count(1), uint32_t(datakit::kKitSpeechSamples));
  EXPECT_EQ(get_sample_info(7, 0), 3u);  // the kit's info byte is the sample number mod 4
  const auto entries = datakit::kit_sound_entries();
  SampleInfo* voice = play_heap_sample(4100, 7, 100, 64, 100, 0, 3, 0);
  ASSERT_NE(voice, nullptr);
  // Both bits are masked together: the heap bit must be set and the speech bit clear.
  EXPECT_EQ(voice->flags & (kVoiceHeapSample | kVoiceSpeechBank), kVoiceHeapSample);
  EXPECT_TRUE(sample_is_locked(7, 0));
  const auto& call = host::null::audio_calls().back();
  EXPECT_EQ(call.args[8], int64_t(entries[7].data.size()));  // the whole sample and no more
  SampleInfo* speech = play_heap_sample(4101, 9, 100, 64, 100, 0, 3, 1);
  ASSERT_NE(speech, nullptr);
  EXPECT_TRUE(speech->flags & kVoiceSpeechBank);
  // Sample 0 of either bank never plays, nor one past the end.
  for (int bank : {0, 1}) {
    EXPECT_EQ(play_heap_sample(4100, 0, 100, 64, 100, 0, 3, bank), nullptr);
    // The count includes sample 0, so the highest number that can play is one below it: with a
    // count of 10, number 10 is already refused.
    EXPECT_EQ(play_heap_sample(4100, int(sound_bank_count(bank)), 100, 64, 100, 0, 3, bank), nullptr);
  }
}

TEST(SoundBanks, BrokenBanksOpenNothing) {
  TempDir dir;
  dir.write("good.dat", datakit::sound_bank_file(datakit::kit_speech_entries()));
  std::vector<uint8_t> area(512 * 1024);
  std::vector<datakit::BrokenBank> banks = datakit::broken_sound_banks();
  banks.push_back({"a file of three bytes", {1, 2, 3}});
  // Each broken file takes the place of the first bank and then of the second, with a good file in
  // the other: one bad bank refuses the pair, and a count of 0 shows that the good one was not
  // left open.
  for (const auto& bank : banks) {
    dir.write("broken.dat", bank.bytes);
    EXPECT_EQ(open_sound_bank(area.data(), uint32_t(area.size()), (dir / "broken.dat").c_str(),
                              (dir / "good.dat").c_str(), kGameSampleFormat), 0) << bank.name;
    EXPECT_EQ(open_sound_bank(area.data(), uint32_t(area.size()), (dir / "good.dat").c_str(),
                              (dir / "broken.dat").c_str(), kGameSampleFormat), 0) << bank.name;
    EXPECT_EQ(sound_bank_count(0), 0u) << bank.name;
    EXPECT_EQ(play_heap_sample(4100, 1, 100, 64, 100, 0, 3, 0), nullptr) << bank.name;
  }
  // The area is cleared before the first bank is looked for, found or not.
  std::memset(area.data(), 0xAB, area.size());
  // The area was filled with 0xAB, so the zeros counted below can only have come from this call,
  // although it fails.
  EXPECT_EQ(open_sound_bank(area.data(), uint32_t(area.size()), (dir / "missing.dat").c_str(),
                            (dir / "good.dat").c_str(), kGameSampleFormat), 0);
  EXPECT_EQ(std::count(area.begin(), area.end(), 0), std::ptrdiff_t(area.size()));
  EXPECT_EQ(open_sound_bank(area.data(), uint32_t(area.size()), (dir / "good.dat").c_str(),
                            (dir / "good.dat").c_str(), 1234), 0);  // not a format code
}

TEST(SoundBanks, UnreadableSamplesAreRefusedAndLeaveNoBlock) {
  SoundKit kit;
  TempDir dir;
  dir.write("samples.dat", datakit::bank_with_broken_samples());
  std::vector<uint8_t> area(512 * 1024);
  // The bank itself opens, since its faults lie in single samples; they show only when such a
  // sample is asked for.
  ASSERT_EQ(open_sound_bank(area.data(), uint32_t(area.size()), (dir / "samples.dat").c_str(),
                            (dir / "samples.dat").c_str(), kGameSampleFormat), 1);
  struct Case {
    int sample;
    const char* report;
  } cases[] = {{1, "Sample 1 of bank 0 is empty"}, {2, "Sample 2 of bank 0 lies past the end of its file"}};
  for (const Case& c : cases) {
    ErrorCapture errors;
    EXPECT_EQ(play_heap_sample(4100, c.sample, 100, 64, 100, 0, 3, 0), nullptr);
    EXPECT_TRUE(errors.saw(c.report)) << c.sample;
    EXPECT_FALSE(sample_is_loaded(c.sample, 0));
  }
  // The two refusals must not spoil the bank: sample 3 of the same file still plays.
  EXPECT_NE(play_heap_sample(4100, 3, 100, 64, 100, 0, 3, 0), nullptr);
  close_sound_bank();
  ErrorCapture errors;
  EXPECT_EQ(play_heap_sample(4100, 3, 100, 64, 100, 0, 3, 1), nullptr);
  EXPECT_TRUE(errors.saw("Trying to use two sound banks when only one has been set up"));
}

// Room for the index, the handles and three samples of the kit.
uint32_t three_sample_heap() {
  const uint32_t samples = datakit::kKitSoundSamples + datakit::kKitSpeechSamples;
  const uint32_t one = uint32_t(datakit::kit_sound_entries()[1].data.size());
  // Sample 1 gives the unit of size, and the half sample on top is slack too small for a fourth.
  // If it held 1,000 bytes, the samples would get 3,500: three take 3,000 and the fourth finds
  // 500. The eviction test therefore counts on samples 1 to 5 being of about the same size.
  return samples * 32 + 36 + samples * 28 + 3 * one + one / 2;
}

TEST(SoundBanks, EvictionTakesTheOldestUnlockedSampleAndNeverAPlayingOne) {
  SoundKit kit(three_sample_heap());
  ASSERT_TRUE(kit.opened());
  for (int s : {1, 2, 3}) ASSERT_NE(play_heap_sample(4000 + uint32_t(s), s, 100, 64, 100, 0, 3, 0), nullptr) << s;
  // All three play: the fourth has nowhere to go.
  EXPECT_EQ(play_heap_sample(4004, 4, 100, 64, 100, 0, 3, 0), nullptr);
  EXPECT_FALSE(sample_is_loaded(4, 0));
  // The stops come in the order 3, 2, the reverse of the plays, so the eviction below shows that
  // age is counted from the last play and not from the stop.
  stop_heap_sample(4003, 3, 0);
  stop_heap_sample(4002, 2, 0);
  EXPECT_TRUE(sample_is_loaded(2, 0));
  ASSERT_NE(play_heap_sample(4004, 4, 100, 64, 100, 0, 3, 0), nullptr);
  // 2 was used before 3: it goes first; 1 still plays and stays.
  EXPECT_FALSE(sample_is_loaded(2, 0));
  EXPECT_TRUE(sample_is_loaded(3, 0));
  EXPECT_TRUE(sample_is_loaded(1, 0));
  EXPECT_TRUE(sample_is_locked(1, 0));
  // Replaying 3 touches it: 4 is the only one left to evict... once it stops.
  stop_heap_sample(4004, 4, 0);
  // Sample 3 is still loaded, so this play needs no new room, but it locks 3 again. With 1 and 3
  // locked, only 4 can give way to 5.
  ASSERT_NE(play_heap_sample(4003, 3, 100, 64, 100, 0, 3, 0), nullptr);
  ASSERT_NE(play_heap_sample(4005, 5, 100, 64, 100, 0, 3, 0), nullptr);
  EXPECT_FALSE(sample_is_loaded(4, 0));
  EXPECT_TRUE(sample_is_loaded(1, 0));
  EXPECT_TRUE(sample_is_loaded(3, 0));
}

TEST(SoundBanks, TwoVoicesKeepASampleLockedUntilBothEnd) {
  SoundKit kit;
  ASSERT_NE(play_heap_sample(4010, 7, 100, 64, 100, 0, 3, 0), nullptr);
  ASSERT_NE(play_heap_sample(4011, 7, 100, 64, 100, 0, 3, 0), nullptr);
  // Two voices hold the one sample, so the first stop must leave it locked for voice 4011. The
  // marking pass that follows must not free it either, as that voice still sounds.
  stop_heap_sample(4010, 7, 0);
  EXPECT_TRUE(sample_is_locked(7, 0));
  mark_playing_samples();
  EXPECT_TRUE(sample_is_locked(7, 0));
  host::null::audio_render(22050);  // a second: every kit tone has ended
  mark_playing_samples();
  EXPECT_FALSE(sample_is_locked(7, 0));
  // Losing the lock does not unload the sample; it only makes it a candidate for eviction.
  EXPECT_TRUE(sample_is_loaded(7, 0));
  // Without this check the loop below would pass on an empty list of calls.
  EXPECT_GT(calls_named("IsSamplePlaying"), 0);
  for (const auto& c : host::null::audio_calls()) {
    if (c.name != "IsSamplePlaying") continue;
    EXPECT_EQ(c.args[0], 0);  // asked by the voice's handle alone
    EXPECT_EQ(c.args[1], 0);
  }
}

}  // namespace
