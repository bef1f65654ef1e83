// The movie players over the synthetic decoder and the in-memory display.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/audio.h"
#include "host/null/audio_null.h"
#include "host/null/movie_synthetic.h"
#include "core/report_error.h"
#include "platform/Kymem.h"
#include "platform/Kymovie.h"
#include "platform/platform_fixture.h"

namespace {

using host::null::SyntheticMovieSpec;
using host::null::synthetic_movie_pixel;

// Each test gets its own decoder and a 320 × 200 8-bit screen. In these tests KyPlaySmackerFile
// returns 0 when the movie cannot be opened, 1 when it ran out or broke off on a bad frame, and 2
// when the user or a closing application ended it.
class MovieTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    host::set_movie_decoder(&decoder);
    ASSERT_EQ(KyScreenSetupMode(MODE_320_200_8, 0, 0, nullptr, 2, 0), 1);
  }
  void TearDown() override {
    // The host was given a pointer to this fixture's own member, so it is withdrawn before the
    // fixture goes away.
    host::set_movie_decoder(nullptr);
    FreeAudio();
    PlatformTest::TearDown();
  }
  // The last frame shown, pixel (x, y).
  uint8_t shown(int x, int y) {
    const host::null::Frame* f = host::null::display_frame();
    // Gives 0 when nothing has been shown yet, the same as a background pixel. x and y are not
    // checked against the frame.
    return f ? f->pixels[size_t(y) * size_t(f->width) + size_t(x)] : 0;
  }
  host::null::SyntheticMovieDecoder decoder;
};

SyntheticMovieSpec movie(uint32_t width, uint32_t height, uint32_t frames) {
  SyntheticMovieSpec s;
  s.width = width;
  s.height = height;
  s.frames = frames;
  return s;
}

// kMovieGameFlag selects the direct player here, kMovieDoubleLines the buffered one. Of 5 frames
// the direct player decodes and shows 4. decoded_frames() covers the latest play alone, while
// closes() and the display's counters run on, hence the differences from a value taken before.
TEST_F(MovieTest, DirectPlayerShowsAllButTheLastFrameBufferedShowsAll) {
  decoder.add("m", movie(16, 8, 5));
  uint32_t before = host::null::display_frames_shown();
  EXPECT_EQ(KyPlaySmackerFile("m", 0, kMovieGameFlag), 1);
  EXPECT_EQ(decoder.decoded_frames(), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(host::null::display_frames_shown() - before, 4u);
  EXPECT_EQ(decoder.closes(), 1);

  before = host::null::display_frames_shown();
  const uint32_t blocks = KyMemRecordedCount();
  EXPECT_EQ(KyPlaySmackerFile("m", 0, kMovieDoubleLines), 1);
  EXPECT_EQ(decoder.decoded_frames(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(host::null::display_frames_shown() - before, 5u);
  EXPECT_EQ(KyMemRecordedCount(), blocks);  // the frame buffer is freed
}

TEST_F(MovieTest, AClickBeforeTheCallDoesNotEndItOneDuringItDoes) {
  SyntheticMovieSpec spec = movie(16, 8, 6);
  // The callback gets the number of the frame being waited for, so a click at 3 leaves frames 1
  // and 2 decoded and frame 3 untouched.
  spec.on_wait = [](uint32_t frame) {
    if (frame == 3) draw_state.left_pressed = 1;
  };
  decoder.add("clicked", spec);
  decoder.add("plain", movie(16, 8, 6));

  // A button already down when the player is called must not count as a click: the movie still
  // runs to its end.
  draw_state.left_pressed = 1;
  EXPECT_EQ(KyPlaySmackerFile("plain", 0, kMovieGameFlag), 1);

  draw_state.left_pressed = 0;
  EXPECT_EQ(KyPlaySmackerFile("clicked", 0, kMovieGameFlag), 2);
  EXPECT_EQ(decoder.decoded_frames(), (std::vector<uint32_t>{1, 2}));
  // One close for each of the two plays, so the interrupted one closes its movie too.
  EXPECT_EQ(decoder.closes(), 2);

  const uint32_t blocks = KyMemRecordedCount();
  draw_state.left_pressed = 0;
  EXPECT_EQ(KyPlaySmackerFile("clicked", 0, kMovieDoubleWidth), 2);  // buffered
  EXPECT_EQ(KyMemRecordedCount(), blocks);
}

TEST_F(MovieTest, KeysEndItUnlessFlagTwoOnlyTheClosingApplicationThen) {
  for (uint8_t key : {uint8_t(1), uint8_t(28), uint8_t(57)}) {
    SyntheticMovieSpec spec = movie(16, 8, 6);
    // The key is down only during the wait for frame 2. The same movie thus ends early without
    // kMovieNoInterrupt and runs out with it.
    spec.on_wait = [key](uint32_t frame) { keyboard_state.key_down[key] = frame == 2 ? 1 : 0; };
    decoder.add("keyed", spec);
    EXPECT_EQ(KyPlaySmackerFile("keyed", 0, kMovieGameFlag), 2) << int(key);
    EXPECT_EQ(KyPlaySmackerFile("keyed", 0, kMovieGameFlag | kMovieNoInterrupt), 1) << int(key);
    keyboard_state.key_down[key] = 0;
  }
  SyntheticMovieSpec spec = movie(16, 8, 6);
  // The button is pressed at each wait and has to be ignored. Only quit_word, set while frame 4 is
  // awaited, ends the movie, after frames 1 to 3.
  spec.on_wait = [](uint32_t frame) {
    draw_state.left_pressed = 1;
    if (frame == 4) quit_word.store(1);
  };
  decoder.add("closing", spec);
  EXPECT_EQ(KyPlaySmackerFile("closing", 0, kMovieNoInterrupt), 2);
  EXPECT_EQ(decoder.decoded_frames(), (std::vector<uint32_t>{1, 2, 3}));
}

// Both players stop at the first frame that cannot be decoded, report it, free
// what they hold and return 1; the caller goes on.
// The keys and the click are looked at only while the player waits for the next frame:
// a movie whose frames are all due at once plays to its end, a key held or not.
TEST_F(MovieTest, KeysAreLookedAtOnlyWhileWaitingForTheNextFrame) {
  SyntheticMovieSpec spec = movie(64, 40, 4);
  spec.waits_per_frame = 0;
  decoder.add("due.smk", spec);
  keyboard_state.key_down[1] = 1;  // Escape held throughout
  EXPECT_EQ(KyPlaySmackerFile("due.smk", 0, 0), 1);
  // keyboard_state is global, not part of the fixture, so the key is released by hand.
  keyboard_state.key_down[1] = 0;
}

TEST_F(MovieTest, AFrameThatCannotBeDecodedEndsTheMovie) {
  SyntheticMovieSpec spec = movie(16, 8, 6);
  spec.broken_frame = 3;
  decoder.add("broken", spec);
  std::vector<std::string> seen;
  // A lambda without captures can still reach a static local, which is how the messages get into
  // the local vector. The pointer is set anew on each run because that vector is new as well.
  static std::vector<std::string>* sink = nullptr;
  sink = &seen;
  set_error_sink([](const char*, int, const char* message) { sink->push_back(message); });
  for (uint32_t flags : {uint32_t(kMovieGameFlag), uint32_t(kMovieDoubleLines)}) {
    const uint32_t blocks = KyMemRecordedCount();
    EXPECT_EQ(KyPlaySmackerFile("broken", 0, flags), 1) << flags;
    // The broken frame is not counted as decoded, and the block count below shows that the
    // buffered player gives up its frame buffer on this path too.
    EXPECT_EQ(decoder.decoded_frames(), (std::vector<uint32_t>{1, 2})) << flags;
    EXPECT_EQ(KyMemRecordedCount(), blocks);
  }
  // The sink points at a local vector, so it is removed before that goes out of scope.
  set_error_sink(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"frame 3 is broken", "frame 3 is broken"}));
  EXPECT_EQ(decoder.closes(), 2);
}

TEST_F(MovieTest, LoopPlaysOnUntilTheUserEndsIt) {
  SyntheticMovieSpec spec = movie(16, 8, 3);
  int waits = 0;
  // The key goes down at the 21st wait, well after the 3-frame movie has started over.
  spec.on_wait = [&waits](uint32_t) { keyboard_state.key_down[1] = ++waits > 20 ? 1 : 0; };
  decoder.add("loop", spec);
  for (uint32_t flags : {uint32_t(kMovieLoop), kMovieLoop | kMovieDoubleLines}) {
    // Without the reset the second play would find the count past 20 and end at its first wait,
    // before the movie could begin again.
    waits = 0;
    EXPECT_EQ(KyPlaySmackerFile("loop", 0, flags), 2);
    // More than 6 frames means more than two full rounds of 3. Index 3 is the fourth frame
    // decoded, so all three frames are played before the restart.
    EXPECT_GT(decoder.decoded_frames().size(), 6u);
    EXPECT_EQ(decoder.decoded_frames()[3], 1u);  // the movie began again
    keyboard_state.key_down[1] = 0;
  }
}

TEST_F(MovieTest, SmallFrameIsCentredLargeOneStartsAtTheCorner) {
  // Two frames, of which the direct player shows the first, so the pixels expected are those of
  // frame 1. synthetic_movie_pixel takes frame, row, column.
  decoder.add("small", movie(16, 8, 2));
  ASSERT_EQ(KyPlaySmackerFile("small", 0, kMovieGameFlag), 1);
  // (320 − 16) / 2 = 152 across, (200 − 8) / 2 = 96 down
  EXPECT_EQ(shown(152, 96), synthetic_movie_pixel(1, 0, 0));
  // The frame's last pixel: 152 + 15 = 167 across, 96 + 7 = 103 down. The two checks after it lie
  // just outside, one column to the left and one row below.
  EXPECT_EQ(shown(167, 103), synthetic_movie_pixel(1, 7, 15));
  EXPECT_EQ(shown(151, 96), 0);
  EXPECT_EQ(shown(152, 104), 0);

  decoder.add("large", movie(400, 260, 2));
  ASSERT_EQ(KyPlaySmackerFile("large", 0, kMovieGameFlag), 1);
  EXPECT_EQ(shown(0, 0), synthetic_movie_pixel(1, 0, 0));
  EXPECT_EQ(shown(319, 199), synthetic_movie_pixel(1, 199, 319));

  // Buffered, a frame larger than the screen is clipped the same way.
  ASSERT_EQ(KyPlaySmackerFile("large", 0, kMovieDoubleLines | kMovieDoubleWidth), 1);
  EXPECT_EQ(shown(0, 0), synthetic_movie_pixel(2, 0, 0));
  // Doubled both ways, screen pixel (319, 199) comes from column 319 / 2 = 159 and row 199 / 2 =
  // 99. The frame is 2 because the buffered player shows the last one as well.
  EXPECT_EQ(shown(319, 199), synthetic_movie_pixel(2, 99, 159));
}

TEST_F(MovieTest, BufferedCopiesDoubleAndInterlace) {
  decoder.add("m", movie(16, 8, 1));
  ASSERT_EQ(KyPlaySmackerFile("m", 0, kMovieDoubleLines | kMovieDoubleWidth), 1);
  // 32 × 16 centred: left (320 − 32) / 2 = 144, top (200 − 16) / 2 = 92
  for (int y : {92, 93})
    for (int x : {144, 145}) EXPECT_EQ(shown(x, y), synthetic_movie_pixel(1, 0, 0));
  // Two pixels in from the corner each way is frame row 1, column 1. (175, 107) below is the last
  // doubled pixel: 31 / 2 = 15 across, 15 / 2 = 7 down.
  EXPECT_EQ(shown(146, 94), synthetic_movie_pixel(1, 1, 1));
  EXPECT_EQ(shown(175, 107), synthetic_movie_pixel(1, 7, 15));
  EXPECT_EQ(shown(143, 92), 0);

  // The doubled picture covered rows 92 to 107, so without clearing, row 93 could hold its pixels
  // instead of the 0 expected between interlaced rows.
  KyScreenClear(0);
  ASSERT_EQ(KyPlaySmackerFile("m", 0, kMovieInterlace), 1);
  // 16 × 16 rows at left 152, top 92: frame rows on every other screen row
  EXPECT_EQ(shown(152, 92), synthetic_movie_pixel(1, 0, 0));
  EXPECT_EQ(shown(152, 93), 0);
  EXPECT_EQ(shown(153, 94), synthetic_movie_pixel(1, 1, 1));
}

TEST_F(MovieTest, PaletteIsShiftedToSixBits) {
  SyntheticMovieSpec spec = movie(16, 8, 3);
  // Frame 2 of 3 carries the only palette. The direct player leaves out the last frame, so with
  // two frames it would not get to it.
  spec.palette_frames = {2};
  decoder.add("m", spec);
  const uint32_t palettes = host::null::display_palettes_set();
  ASSERT_EQ(KyPlaySmackerFile("m", 0, kMovieGameFlag), 1);
  EXPECT_EQ(host::null::display_palettes_set() - palettes, 1u);
  uint8_t now[768];
  ASSERT_EQ(KyPaletteGet(now), 1);
  for (int i : {0, 1, 100, 767})
    EXPECT_EQ(now[i], host::null::synthetic_movie_palette(2, i) >> 2) << i;
}

TEST_F(MovieTest, MissingFileGivesZeroAndSoundFollowsTheDriver) {
  EXPECT_EQ(KyPlaySmackerFile("nothing", 0, kMovieGameFlag), 0);
  // The decoder notes the track mask even when the open fails, so a missing file is enough to see
  // what sound was asked for.
  EXPECT_EQ(decoder.last_track_mask(), 0u);  // sound library not started: no driver

  AudioOptions options;
  SetupAudioOptionDefaults(&options);
  InitAudio(&options);
  EXPECT_EQ(KyPlaySmackerFile("nothing", 0, kMovieGameFlag), 0);
  EXPECT_EQ(decoder.last_track_mask(), host::kMovieAllTracks);
  EXPECT_EQ(decoder.driver(), GetSoundDriver());
  EXPECT_EQ(KyPlaySmackerFile("nothing", 0, kMovieGameFlag | kMovieNoSound), 0);
  EXPECT_EQ(decoder.last_track_mask(), 0u);

  host::set_movie_decoder(nullptr);  // the real decoder: no such file here
  EXPECT_EQ(KyPlaySmackerFile("LDATA\\INTROMIX.SMK", 0, kMovieGameFlag), 0);
}

TEST_F(MovieTest, StatisticsFilesAfterTheMovie) {
  namespace fs = std::filesystem;
  const std::string old = fs::current_path().string();
  // The process id keeps test runs going on at the same time out of each other's directory.
  const fs::path temp = fs::temp_directory_path() / ("gh_movie_" + std::to_string(getpid()));
  fs::create_directories(temp);
  // The statistics files are written under plain names into the current directory, so the test
  // moves there first.
  ASSERT_EQ(chdir(temp.c_str()), 0);
  {
    // 104 zero bytes, then one 32-bit little-endian size for each of the 3 frames. The decoder's
    // entry has no such sizes: the graph takes them from this file of the same name.
    std::vector<uint8_t> file(104, 0);
    for (uint32_t size : {13000u, 70000u, 100u})
      for (int b = 0; b < 4; ++b) file.push_back(uint8_t(size >> (8 * b)));
    std::ofstream("stats.smk", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  decoder.add("stats.smk", movie(16, 8, 3));
  EXPECT_EQ(KyPlaySmackerFile("stats.smk", 0, kMovieStatistics), 1);
  std::ifstream sum("smacksum.txt");
  std::string first, second;
  std::getline(sum, first);
  std::getline(sum, second);
  EXPECT_EQ(first, "TotalTime         = 0");
  EXPECT_EQ(second, "MS100PerFrame     = 66667");
  std::ifstream graph("smkgraph.raw", std::ios::binary);
  std::vector<char> g((std::istreambuf_iterator<char>(graph)), std::istreambuf_iterator<char>());
  ASSERT_EQ(g.size(), 6u);
  // Two bytes, low one first. Going through uint8_t stops a low byte such as 0x84, from -11900 =
  // 0xD184, from spreading its sign over the high byte.
  auto value = [&](int i) { return int16_t(uint8_t(g[2 * i]) | uint8_t(g[2 * i + 1]) << 8); };
  // Each value is the frame's size less 12000, held within 16 bits: 13000 gives 1000, 70000 would
  // give 58000 and stops at 32767, 100 gives -11900.
  EXPECT_EQ(value(0), 1000);
  EXPECT_EQ(value(1), 32767);
  EXPECT_EQ(value(2), -11900);
  // The old directory is restored before the temporary one, current until now, is removed.
  ASSERT_EQ(chdir(old.c_str()), 0);
  fs::remove_all(temp);
}

}  // namespace
