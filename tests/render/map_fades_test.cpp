/*
 * Tests the fade between the dungeon view and the map at three levels: the blending of two
 * snapshots, the colour mix table kept on disk, and the progress values returned by map_fade_in
 * and map_fade_out. Progress runs from 0, the view alone, to 32, the map alone. The blending tests
 * pass in simple tables of their own, while the table tests work in temporary directories, because
 * the file is sought relative to the current directory.
 */
#include "render/map_fades.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/SETUP.h"
#include "core/install_config.h"
#include "render/frame_drawing.h"
#include "render/scene_fixture.h"
#include "support/error_capture.h"
#include "support/temp_dir.h"

namespace {

// Row 0 is black, every other row leaves a colour; the mix adds two colours that are
// never both lit, so each pixel shows which snapshot reached it.
struct FadeTables {
  std::vector<uint8_t> shade = std::vector<uint8_t>(64 * 256), mix = std::vector<uint8_t>(65536);
  FadeTables() {
    for (int r = 1; r < 64; ++r)
      for (int c = 0; c < 256; ++c) shade[size_t(r) * 256 + size_t(c)] = uint8_t(c);
    // With OR as the mix, a snapshot shaded to black adds 0 and leaves the other one unchanged.
    for (int i = 0; i < 256; ++i)
      for (int j = 0; j < 256; ++j) mix[size_t(i) * 256 + size_t(j)] = uint8_t(i | j);
  }
};

TEST(MapFadeRender, EndsShowOneSnapshotWholeAndTheMiddleShowsBothScaled) {
  FadeTables t;
  for (auto [w, h] : {std::pair{320, 200}, std::pair{640, 400}}) {
    std::vector<uint8_t> view(size_t(w) * size_t(h)), map(size_t(w) * size_t(h)), screen(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The view differs between left and right and the map between top and bottom, each in bits
        // of its own. Halfway through, the top left pixel is 0x01 | 0x10 = 0x11 and the bottom
        // right one 0x02 | 0x20 = 0x22, so a swapped axis or a lost snapshot would show.
        view[size_t(y * w + x)] = uint8_t(x * 2 < w ? 0x01 : 0x02);
        map[size_t(y * w + x)] = uint8_t(y * 2 < h ? 0x10 : 0x20);
      }
    map_fade_render(screen.data(), map.data(), view.data(), t.shade.data(), t.mix.data(), 0, w, h, w);
    EXPECT_EQ(screen, view) << "a = 0: the view alone, whole";
    map_fade_render(screen.data(), map.data(), view.data(), t.shade.data(), t.mix.data(), 32, w, h, w);
    EXPECT_EQ(screen, map) << "a = 32: the map alone, whole";
    map_fade_render(screen.data(), map.data(), view.data(), t.shade.data(), t.mix.data(), 16, w, h, w);
    EXPECT_EQ(screen[0], 0x11) << "both, from the enlarged corners";
    EXPECT_EQ(screen[size_t(h - 1) * size_t(w) + size_t(w - 1)], 0x22);
  }
}

class MapFadeTable : public ::testing::Test {
 protected:
  TempDir dir_;
  std::vector<uint8_t> palette_ = std::vector<uint8_t>(768);
  std::vector<uint8_t> table_ = std::vector<uint8_t>(65536);
  void SetUp() override {
    // Components stay below 64, and the colours repeat every 64 entries. Black therefore stands at
    // 0, 64, 128 and 192, and the expected table_[0] of 0 means that the first of these equals is
    // taken.
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) palette_[size_t(3 * i + c)] = uint8_t((i * (c + 1)) % 64);
    // Writing a file creates the DATA directory, which the save needs.
    dir_.write("DATA/.keep", std::vector<uint8_t>{});
    dir_.enter();  // the table lives in the current directory
    std::strncpy(program_directory, elsewhere_.path().c_str(), sizeof program_directory - 1);
    forget_map_fade_table();
  }
  void TearDown() override { program_directory[0] = '\0'; }
  TempDir elsewhere_;  // the program directory, which the table does not use
};

TEST_F(MapFadeTable, BuiltAndSavedWhenMissingOrOfAnotherSizeLoadedOtherwise) {
  // The counter is compared with its value at the start, so builds made by earlier tests do not
  // matter.
  const int builds = map_fade_table_builds();
  make_map_fade_table(kMapFadeTableFile, palette_.data(), table_.data());
  EXPECT_EQ(map_fade_table_builds(), builds + 1);
  EXPECT_EQ(dir_.read("DATA/MAPFADEG.DAT").size(), 65536u);
  EXPECT_EQ(dir_.read("DATA/MAPFADEG.DAT"), table_);
  EXPECT_EQ(table_[0], 0) << "black and black";

  // The 0xEE filling cannot pass for a loaded table, so equality shows that the file's bytes
  // arrived.
  std::vector<uint8_t> loaded(65536, 0xEE);
  make_map_fade_table(kMapFadeTableFile, palette_.data(), loaded.data());
  EXPECT_EQ(map_fade_table_builds(), builds + 1) << "the next fade loads it";
  EXPECT_EQ(loaded, table_);

  // One byte short and one byte over: each file must be rebuilt at the right size, not loaded,
  // which adds two builds to the first and makes three.
  for (size_t size : {65535u, 65537u}) {
    dir_.write("DATA/MAPFADEG.DAT", std::vector<uint8_t>(size, 1));
    make_map_fade_table(kMapFadeTableFile, palette_.data(), loaded.data());
    EXPECT_EQ(dir_.read("DATA/MAPFADEG.DAT").size(), 65536u) << size;
    EXPECT_EQ(loaded, table_) << size;
  }
  EXPECT_EQ(map_fade_table_builds(), builds + 3);
}

TEST_F(MapFadeTable, AFailedSaveIsReportedOnce) {
  ErrorCapture errors;
  elsewhere_.write("DATA/.keep", std::vector<uint8_t>{});  // a DATA below the program directory does not help
  TempDir bare;  // no DATA here
  bare.enter();
  // The second call fails to save as well, but only one message may be reported.
  make_map_fade_table(kMapFadeTableFile, palette_.data(), table_.data());
  make_map_fade_table(kMapFadeTableFile, palette_.data(), table_.data());
  int reports = 0;
  for (const ReportedError& r : errors.all()) reports += r.message == "Cannot save the map fade table";
  EXPECT_EQ(reports, 1);
}

class MapFadeSteps : public ::testing::Test {
 protected:
  SceneScreen screen{640, 400};
  TempDir dir_;
  void SetUp() override {
    std::memset(&game, 0, sizeof game);
    prepare_scene();
    screen_metrics.scale = 1;
    std::strncpy(program_directory, dir_.path().c_str(), sizeof program_directory - 1);
    dir_.enter();
    game.players[0].dungeon_view_mode = kViewTypeDungeon;
  }
  void TearDown() override {
    program_directory[0] = '\0';
    screen_metrics.scale = 2;
  }
};

// Fading in adds 4 and fading out subtracts 4, stopping at 0; 5 gives 1, so values need not be
// multiples of 4. Fading in from 28 reaches the end and returns 4, not 32. The value 1000 is
// clamped to 32, and its step down gives 28.
TEST_F(MapFadeSteps, StepsOfFourEndAndOutOfRangeProgressIsClamped) {
  ErrorCapture errors;
  struct Case {
    bool in;
    uint32_t a, next;
  } cases[] = {{true, 0, 4}, {true, 24, 28}, {true, 28, 4}, {false, 32, 28}, {false, 5, 1}, {false, 4, 0}, {false, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.in ? map_fade_in(c.a) : map_fade_out(c.a), c.next) << c.in << " " << c.a;
  // Checked before the call with 1000, to show that the values in the table, including both ends,
  // raise no report.
  EXPECT_FALSE(errors.saw("Map fade progress out of range"));
  EXPECT_EQ(map_fade_out(1000), 28u);
  EXPECT_TRUE(errors.saw("Map fade progress out of range"));
}

}  // namespace
