// The movie players over the real decoder and the kit's test movies, on the
// in-memory display and a fake clock whose sleeps can act mid-movie (a click, a
// key, the application closing, the sound card taking its samples).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <chrono>
#include <thread>

#include "host/audio.h"
#include "host/clock.h"
#include "host/null/audio_null.h"
#include "host/null/fake_clock.h"
#include "core/report_error.h"
#include "platform/Kymovie.h"
#include "platform/platform_fixture.h"
#include "support/temp_dir.h"
#include "tools/datakit/kit_movies.h"

namespace {

using datakit::KitMovie;

std::function<void()> on_sleep;
std::vector<std::string> reports;

uint32_t clock_now() { return host::null::fake_clock_now(); }
void clock_sleep(uint32_t ms) {
  host::null::fake_clock_advance(ms);
  std::this_thread::sleep_for(std::chrono::microseconds(100));  // the window thread's turn
  if (on_sleep) on_sleep();
}
const host::ClockOps kHookedClock{clock_now, clock_sleep};

void keep_report(const char*, int, const char* message) { reports.push_back(message); }

KitMovie kit(const std::string& name) {
  for (auto& k : datakit::test_movies())
    if (k.name == name) return k;
  for (auto& k : datakit::faulty_movies())
    if (k.name == name) return k;
  return {};
}

class RealMovieTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dir.enter();
    host::null::fake_clock_install(5000);
    host::set_clock(&kHookedClock);
    on_sleep = nullptr;
    reports.clear();
    set_error_sink(keep_report);
    ASSERT_EQ(KyScreenSetupMode(MODE_320_200_8, 0, 0, nullptr, 2, 0), 1);
  }
  void TearDown() override {
    on_sleep = nullptr;
    set_error_sink(nullptr);
    host::null::fake_clock_uninstall();
    FreeAudio();
    PlatformTest::TearDown();
  }
  // Writes the kit movie into the directory and plays it.
  int play(const KitMovie& k, uint32_t flags) {
    dir.write(k.name, k.bytes);
    first_frame_ = host::null::display_frames_shown();
    started_ms_ = host::null::fake_clock_now();
    return KyPlaySmackerFile(k.name.c_str(), 0, flags);
  }
  uint32_t frames_shown() const { return host::null::display_frames_shown() - first_frame_; }
  uint32_t ms_since_start() const { return host::null::fake_clock_now() - started_ms_; }
  uint8_t shown(int x, int y) {
    const host::null::Frame* f = host::null::display_frame();
    return f ? f->pixels[size_t(y) * size_t(f->width) + size_t(x)] : 0;
  }
  TempDir dir;
  uint32_t first_frame_ = 0, started_ms_ = 0;
};

TEST_F(RealMovieTest, AMissingFileReturnsZeroAtOnceAndIsReportedByName) {
  started_ms_ = host::null::fake_clock_now();
  first_frame_ = host::null::display_frames_shown();
  EXPECT_EQ(KyPlaySmackerFile("LDATA\\NOSUCH.SMK", 0, kMovieGameFlag), 0);
  EXPECT_EQ(ms_since_start(), 0u);
  EXPECT_EQ(host::null::display_frames_shown(), first_frame_);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "LDATA\\NOSUCH.SMK: cannot be opened");
}

// N frames: the direct player shows N - 1 of them, each at its time, every one
// with its own palette; the buffered player shows all N.
TEST_F(RealMovieTest, FramesAndPalettesReachTheScreenAtTheFilesRate) {
  const KitMovie k = kit("palette_every_frame");
  const size_t n = k.source.frames.size();
  std::vector<uint32_t> shown_at;
  on_sleep = [&] {
    if (frames_shown() > shown_at.size()) shown_at.push_back(ms_since_start());
  };
  const uint32_t palettes = host::null::display_palettes_set();
  ASSERT_EQ(play(k, kMovieGameFlag), 1);
  EXPECT_EQ(frames_shown(), n - 1);
  EXPECT_EQ(host::null::display_palettes_set() - palettes, n - 1);
  ASSERT_EQ(shown_at.size(), n - 1);
  for (size_t i = 1; i < shown_at.size(); ++i) EXPECT_NEAR(shown_at[i] - shown_at[0], i * 1000 / 15.0, 1.5) << i;
  EXPECT_GE(ms_since_start(), (n - 1) * 1000 / 15);
  // The last frame shown is frame N - 1, with its palette in 6-bit values.
  const datakit::MovieFrame& last = k.source.frames[n - 2];
  for (int y : {0, 15})
    for (int x : {0, 17, 31}) EXPECT_EQ(shown(144 + x, 92 + y), last.pixels[size_t(y) * 32 + size_t(x)]);
  uint8_t palette[768];
  ASSERT_EQ(KyPaletteGet(palette), 1);
  EXPECT_TRUE(std::equal(palette, palette + 768, last.palette.begin()));

  ASSERT_EQ(play(k, kMovieDoubleLines), 1);
  EXPECT_EQ(frames_shown(), n);
  ASSERT_EQ(KyPaletteGet(palette), 1);
  EXPECT_TRUE(std::equal(palette, palette + 768, k.source.frames[n - 1].palette.begin()));
}

TEST_F(RealMovieTest, ASmallerMovieIsCentredALargerOneDrawnFromTheCorner) {
  const KitMovie small = kit("smaller");  // 64 x 32 on 320 x 200
  ASSERT_EQ(play(small, kMovieGameFlag), 1);
  const std::vector<uint8_t>& s = small.source.frames[small.source.frames.size() - 2].pixels;
  EXPECT_EQ(shown(128, 84), s[0]);
  EXPECT_EQ(shown(128 + 63, 84 + 31), s[31 * 64 + 63]);
  EXPECT_EQ(shown(127, 84), 0);
  EXPECT_EQ(shown(128, 84 + 32), 0);

  const KitMovie large = kit("larger");  // 400 x 240: clipped at the right and the foot
  ASSERT_EQ(play(large, kMovieGameFlag), 1);
  const std::vector<uint8_t>& l = large.source.frames[large.source.frames.size() - 2].pixels;
  for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 199}, {319, 199}, {200, 100}})
    EXPECT_EQ(shown(x, y), l[size_t(y) * 400 + size_t(x)]) << x << "," << y;
}

// A click before the call is forgotten; one during the movie ends it, unless flag
// 0x002 is given, when only the closing application does.
TEST_F(RealMovieTest, ClicksKeysAndTheClosingApplication) {
  const KitMovie k = kit("counted_sound");  // 8 frames
  draw_state.left_pressed = 1;
  EXPECT_EQ(play(k, kMovieGameFlag), 1);
  EXPECT_EQ(frames_shown(), 7u);

  struct Case {
    const char* what;
    std::function<void()> act;
    uint32_t flags;
    int result;
  } cases[] = {
      {"click", [] { draw_state.left_pressed = 1; }, kMovieGameFlag, 2},
      {"escape", [] { keyboard_state.key_down[1] = 1; }, kMovieGameFlag, 2},
      {"enter", [] { keyboard_state.key_down[28] = 1; }, kMovieGameFlag, 2},
      {"space", [] { keyboard_state.key_down[57] = 1; }, kMovieGameFlag, 2},
      {"click, flag 2", [] { draw_state.left_pressed = 1; }, kMovieGameFlag | kMovieNoInterrupt, 1},
      {"escape, flag 2", [] { keyboard_state.key_down[1] = 1; }, kMovieGameFlag | kMovieNoInterrupt, 1},
      {"closing, flag 2", [] { quit_word.store(1); }, kMovieGameFlag | kMovieNoInterrupt, 2},
      {"click, buffered", [] { draw_state.left_pressed = 1; }, kMovieDoubleWidth, 2},
  };
  for (const Case& c : cases) {
    on_sleep = [&] {
      if (ms_since_start() >= 150) c.act();
    };
    EXPECT_EQ(play(k, c.flags), c.result) << c.what;
    EXPECT_EQ(frames_shown(), c.result == 2 ? 3u : c.flags & kMovieDoubleWidth ? 8u : 7u) << c.what;
    on_sleep = nullptr;
    draw_state.left_pressed = 0;
    keyboard_state.key_down[1] = keyboard_state.key_down[28] = keyboard_state.key_down[57] = 0;
    quit_word.store(0);
  }
}

// The sound card takes its samples as time passes; every sample of frame k is
// 1000 × k, so what it plays says which frame's sound it is.
TEST_F(RealMovieTest, TheSoundTrackPlaysInTimeWithThePicturesAndNotWithSoundOff) {
  AudioOptions options;
  SetupAudioOptionDefaults(&options);
  InitAudio(&options);
  const KitMovie k = kit("counted_sound");  // 22,050 samples a second, as the null card
  uint32_t rendered_ms = 0;
  int64_t heard = 0;
  std::vector<std::pair<uint32_t, int>> frame_and_sound;  // at each sleep
  on_sleep = [&] {
    const uint32_t now = ms_since_start();
    const int frames = int(uint64_t(now) * 22050 / 1000 - uint64_t(rendered_ms) * 22050 / 1000);
    rendered_ms = now;
    const std::vector<int16_t> out = host::null::audio_render(frames);
    if (out.empty()) return;
    heard += std::count_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    frame_and_sound.push_back({frames_shown(), int(std::lround(out.back() / 984.4))});
  };
  ASSERT_EQ(play(k, kMovieGameFlag), 1);
  ASSERT_FALSE(frame_and_sound.empty());
  int last_sound = 0;
  for (auto [frame, sound] : frame_and_sound) {
    EXPECT_LE(std::abs(int(frame) - sound), 1) << "frame " << frame << " with the sound of " << sound;
    EXPECT_GE(sound, last_sound);
    last_sound = sound;
  }
  EXPECT_GE(last_sound, 6);
  EXPECT_GT(heard, 0);

  heard = 0;
  rendered_ms = 0;
  ASSERT_EQ(play(k, kMovieGameFlag | kMovieNoSound), 1);
  EXPECT_EQ(heard, 0);
}

TEST_F(RealMovieTest, StatisticsFilesForAKitMovie) {
  const KitMovie k = kit("smaller");  // 4 frames, 15 a second
  ASSERT_EQ(play(k, kMovieStatistics), 1);
  std::vector<uint32_t> sizes;
  for (int i = 0; i < 4; ++i) {
    const uint8_t* p = &k.bytes[datakit::kMovieHeaderBytes + size_t(i) * 4];
    sizes.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  }
  uint32_t total = 0;
  for (uint32_t s : sizes) total += s & ~3u;

  std::ifstream sum(dir / "smacksum.txt");
  std::vector<std::pair<std::string, long>> lines;
  for (std::string line; std::getline(sum, line);) {
    const size_t eq = line.find(" = ");
    ASSERT_NE(eq, std::string::npos) << line;
    lines.push_back({line.substr(0, eq), std::stol(line.substr(eq + 3))});
  }
  const char* names[] = {"TotalTime        ", "MS100PerFrame    ", "TotalOpenTime    ", "TotalFrames      ",
                         "SkippedFrames    ", "TotalBlitTime    ", "TotalReadTime    ", "TotalDecompTime  ",
                         "TotalBackReadTime", "TotalReadSpeed   ", "SlowestFrameTime ", "Slowest2FrameTime",
                         "SlowestFrameNum  ", "Slowest2FrameNum ", "AverageFrameSize ", "Highest1SecRate  ",
                         "Highest1SecFrame ", "HighestMemAmount ", "TotalExtraMemory ", "HighestExtraUsed "};
  ASSERT_EQ(lines.size(), std::size(names));
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].first, names[i]);
  auto value = [&](const char* name) {
    for (auto& [n, v] : lines)
      if (n.rfind(name, 0) == 0) return v;
    return -1L;
  };
  EXPECT_GE(value("TotalTime"), 2 * 1000 / 15);  // three frames shown, two periods waited
  EXPECT_EQ(value("MS100PerFrame"), 6667);
  EXPECT_EQ(value("TotalFrames"), 3);
  EXPECT_EQ(value("SkippedFrames"), 0);
  EXPECT_EQ(value("AverageFrameSize"), long(total / 4));
  EXPECT_EQ(value("Highest1SecRate"), long(total));  // all four frames fit in one second
  EXPECT_EQ(value("Highest1SecFrame"), 1);
  EXPECT_GE(value("HighestMemAmount"), 64 * 32);

  const std::vector<uint8_t> graph = dir.read("smkgraph.raw");
  ASSERT_EQ(graph.size(), 8u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(int16_t(graph[size_t(2 * i)] | graph[size_t(2 * i + 1)] << 8), int32_t(sizes[size_t(i)]) - 12000);
}

// A file cut short plays to the frame it cannot decode and returns 1; one whose
// header lies is refused; both are reported with the file's name and the reason.
TEST_F(RealMovieTest, FaultyFilesStopOrAreRefusedAndTheGameGoesOn) {
  struct Case {
    const char* name;
    int result;
    uint32_t frames;
    const char* reason;
  } cases[] = {
      {"truncated", 1, 2, "truncated: frame 3 cannot be decoded: the file ends inside it"},
      {"lying_frame_size", 1, 1, "lying_frame_size: frame 2 cannot be decoded: the file ends inside it"},
      {"lying_width", 0, 0, "lying_width: a frame of 262144 x 32 pixels"},
      {"lying_frame_count", 0, 0, "lying_frame_count: "},
      {"lying_tree_size", 0, 0, "lying_tree_size: "},
  };
  for (const Case& c : cases) {
    reports.clear();
    EXPECT_EQ(play(kit(c.name), kMovieGameFlag), c.result) << c.name;
    EXPECT_EQ(frames_shown(), c.frames) << c.name;
    ASSERT_EQ(reports.size(), 1u) << c.name;
    EXPECT_EQ(reports[0].rfind(c.reason, 0), 0u) << reports[0];
  }
}

}  // namespace
