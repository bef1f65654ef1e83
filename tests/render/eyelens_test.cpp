/*
 * Checks the lens effects laid over the first-person view: how a kind is chosen, built, refused
 * and rebuilt, and what the pixel routines of the fish-eye, compound-eye and fractal lenses
 * produce. The first four tests drive the global state: eyelens_alloc_memory must come before
 * eyelens_setup, and the outcome is read from the game header, the player's palettes and the
 * captured errors. The last four call the pixel routines directly on buffers of their own, so they
 * need no lens memory.
 */
#include "render/eyelens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/colour_tables.h"
#include "core/install_config.h"
#include "core/program_state.h"
#include "platform/Sddsdk.h"
#include "render/frame_drawing.h"
#include "render/palettes.h"
#include "support/error_capture.h"
#include "support/temp_dir.h"

namespace {

// Gives each test a zeroed game, a 320x200 mode, a memory class that allows lenses and an empty
// program directory. The two palettes are 256 colours of three bytes, filled with different
// values.
class EyeLens : public ::testing::Test {
 protected:
  TempDir dir_;
  std::vector<uint8_t> dog_ = std::vector<uint8_t>(768, 9);
  std::vector<uint8_t> main_ = std::vector<uint8_t>(768, 3);
  void SetUp() override {
    std::memset(&game, 0, sizeof game);
    local_player_number = 0;
    game.players[0].player_number = 0;
    memory_class = 16;
    draw_state.mode_index = MODE_320_200_8;
    palette_buffer = main_.data();
    dog_palette = dog_.data();
    std::strncpy(program_directory, dir_.path().c_str(), sizeof program_directory - 1);
    // Drops lens memory left from before this test, since a second allocation while some is held
    // is reported as an error.
    eyelens_free_memory();
  }
  // The palette globals point into this fixture's vectors, which die with it, so they are cleared
  // here.
  void TearDown() override {
    eyelens_free_memory();
    palette_buffer = dog_palette = nullptr;
    program_directory[0] = '\0';
  }
  // Writes the texture below the temporary directory that program_directory names, which is where
  // the loader looks for it.
  void write_fractal(int n, size_t size, uint8_t value = 0) {
    char name[32];
    std::snprintf(name, sizeof name, "data/frac%02d.dat", n);
    dir_.write(name, std::vector<uint8_t>(size, value));
  }
};

TEST_F(EyeLens, SetUpKindsAndTheirFailures) {
  ErrorCapture errors;
  memory_class = 8;
  eyelens_alloc_memory();
  eyelens_setup(1);
  EXPECT_EQ(game.header.lens_kind_in_use, 0) << "memory class 8 never shows a lens";
  EXPECT_FALSE(lens_view_available());

  memory_class = 16;
  eyelens_alloc_memory();
  ASSERT_TRUE(game.header.flags18 & kLensMemoryAvailable);
  // The build counter is compared by difference, so builds made earlier do not matter.
  const int builds = lens_builds();
  eyelens_setup(2);
  eyelens_setup(2);
  EXPECT_EQ(lens_builds(), builds + 1) << "the kind already set up is not rebuilt";
  EXPECT_TRUE(lens_view_available());

  // An unknown kind does not leave the previous one running: kind 2 was set up just before, and
  // both header fields fall back to 0.
  eyelens_setup(15);
  EXPECT_TRUE(errors.saw("Invalid lens effect"));
  EXPECT_EQ(game.header.lens_kind_in_use, 0);
  EXPECT_EQ(game.header.lens_kind_set_up, 0);

  eyelens_setup(13);
  EXPECT_EQ(+game.players[0].forced_palette, kPaletteDog);
  EXPECT_FALSE(lens_view_available()) << "a palette lens draws straight to the screen";
  eyelens_setup(0);
  EXPECT_EQ(+game.players[0].forced_palette, kPaletteNone);
  EXPECT_EQ(+game.players[0].base_palette, kPaletteMain);

  // The value goes into the header without passing eyelens_setup, so the range check has to happen
  // on reading.
  game.header.lens_kind_in_use = 200;  // from a save or a peer
  EXPECT_EQ(lens_kind_in_use(), 0);
  EXPECT_TRUE(errors.saw("Lens kind out of range, none used"));

  eyelens_alloc_memory();
  EXPECT_TRUE(errors.saw("EyeLens Memory already allocated"));
  EXPECT_TRUE(game.header.flags18 & kLensMemoryAvailable);
}

TEST_F(EyeLens, FractalFilesMustBeWhole) {
  ErrorCapture errors;
  eyelens_alloc_memory();
  struct Case {
    size_t size;
    bool used;
  } cases[] = {{0, false}, {65535, false}, {65537, false}, {65536, true}};
  // Size 0 writes no file at all, so the first case is a missing texture. The whole size is 256 *
  // 256 = 65536 bytes; one byte less or one more is refused.
  for (const Case& c : cases) {
    if (c.size != 0) write_fractal(0, c.size);
    // Going through kind 0 first makes the next call load the file again, as a kind that is
    // already set up is not rebuilt.
    eyelens_setup(0);
    eyelens_setup(4);
    EXPECT_EQ(game.header.lens_kind_in_use, c.used ? 4 : 0) << c.size;
  }
  EXPECT_TRUE(errors.saw("Cannot load lens texture data\\frac00.dat"));
}

TEST_F(EyeLens, ReinitAfterAModeChangeRebuildsTheKindInUse) {
  eyelens_alloc_memory();
  eyelens_setup(1);
  const int builds = lens_builds();
  draw_state.mode_index = MODE_640_480_8;
  eyelens_free_memory();
  game.header.lens_kind_in_use = 1;  // as the structure keeps it over the change
  // Nothing is held after the free above, so this call has to allocate for the new mode as well as
  // rebuild; the scratch size read below shows the new mode was used.
  eyelens_reinit(1);
  EXPECT_EQ(lens_builds(), builds + 1);
  EXPECT_EQ(game.header.lens_kind_in_use, 1);
  int32_t w = 0, h = 0;
  EXPECT_NE(lens_scratch(&w, &h), nullptr);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

// A lens set up in one screen mode and met in another draws no first-person view, and
// every such frame says why.
TEST_F(EyeLens, EachFrameInAModeWithoutItsScratchIsReported) {
  eyelens_alloc_memory();
  eyelens_setup(1);
  ASSERT_TRUE(lens_view_available());
  draw_state.mode_index = MODE_640_400_8;
  // Capturing starts only after the set-up, so the count covers the two draws alone.
  ErrorCapture errors;
  draw_lens_view();
  draw_lens_view();
  int reports = 0;
  for (const ReportedError& r : errors.all()) reports += r.message == "Unhandled screen mode";
  EXPECT_EQ(reports, 2);
}

TEST_F(EyeLens, FishEyeCentreMapsToTheScreenCentreAndEveryIndexStaysInside) {
  for (auto [w, h] : {std::pair{320, 200}, std::pair{640, 480}}) {
    for (int kind : {1, 2}) {
      std::vector<uint32_t> map(size_t(w) * size_t(h));
      build_lens_map(map.data(), w, h, w, kind);
      // Each entry is the source pixel's index. They are unsigned, so an index that fell below 0
      // would wrap to a huge value and fail here too. The centre of 320x200 is 100 * 320 + 160 =
      // 32160.
      for (uint32_t i : map) ASSERT_LT(i, uint32_t(w * h)) << kind;
      if (kind == 2) {
        EXPECT_EQ(map[size_t(h / 2) * size_t(w) + size_t(w / 2)], uint32_t((h / 2) * w + w / 2));
      }
    }
  }
}

TEST_F(EyeLens, CompoundEyeRowsHoldAtMost26SortedSpansAndDrawInsideTheScratch) {
  for (auto [w, h] : {std::pair{320, 200}, std::pair{640, 400}, std::pair{640, 480}}) {
    std::vector<FlyeyeRow> rows(static_cast<size_t>(h));
    flyeye_setup(rows.data(), w, h);
    int covered = 0;
    for (const FlyeyeRow& r : rows) {
      // Checked before the loop because the count bounds the reads of start, which has room for
      // kFlyeyeRowSpans spans.
      ASSERT_LE(r.count, uint32_t(kFlyeyeRowSpans));
      for (uint32_t i = 1; i < r.count; ++i) ASSERT_LT(r.start[i - 1], r.start[i]);
      covered += r.count > 0;
    }
    EXPECT_GT(covered, h / 2) << w;
    // Exactly sized buffers: a read or write past the scratch is caught by the sanitizer.
    std::vector<uint8_t> src(size_t(w) * size_t(h), 5), dst(size_t(w) * size_t(h), 0);
    flyeye_draw(rows.data(), src.data(), dst.data(), w, w, w, h, 1, h);
    // The source is 5 throughout and the target starts at 0, so a 5 proves the centre was written,
    // whichever source pixel its span picked.
    EXPECT_EQ(dst[size_t(h / 2) * size_t(w) + size_t(w / 2)], 5);
  }
}

TEST_F(EyeLens, SpansKeepStartOrderReplaceOnTheSameStartAndDropPastTheRow) {
  FlyeyeRow row{};
  flyeye_add_span(row, 50, 1, 1);
  flyeye_add_span(row, 10, 2, 2);
  flyeye_add_span(row, 50, 3, -3);
  ASSERT_EQ(row.count, 2u);
  EXPECT_EQ(row.start[0], 10);
  EXPECT_EQ(row.shift_x[1], 3);
  EXPECT_EQ(row.shift_y[1], -3);
  for (int i = 0; i < 40; ++i) flyeye_add_span(row, 100 + i, 0, 0);
  EXPECT_EQ(row.count, uint32_t(kFlyeyeRowSpans));
  // Starts 10 and 50 hold the first two places, so place k holds 98 + k. With 26 spans the last is
  // place 25, start 123, and the later starts are dropped.
  EXPECT_EQ(row.start[kFlyeyeRowSpans - 1], 100 + kFlyeyeRowSpans - 3);
}

TEST_F(EyeLens, FractalWalksWrapAfter256FramesAndDarkenThroughTheShadeRows) {
  std::vector<uint8_t> texture(65536, 64), shade(64 * 256);
  // Each shade row holds its own number, so an output pixel tells which row was chosen, whatever
  // the source colour.
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 256; ++c) shade[size_t(r) * 256 + size_t(c)] = uint8_t(r);
  FracLens lens;
  frac_lens_init(lens, texture.data(), shade.data(), nullptr);
  const FracLens start = lens;
  for (int i = 0; i < 255; ++i) frac_lens_step(lens);
  EXPECT_NE(std::memcmp(&lens.ua, &start.ua, 4), 0);
  frac_lens_step(lens);
  EXPECT_EQ(std::memcmp(&lens.ua, &start.ua, 4), 0);

  std::vector<uint8_t> src(16 * 4, 7), dst(16 * 4);
  frac_lens_render(lens, dst.data(), 16, src.data(), 16, 16, 4);
  EXPECT_EQ(dst[0], 16) << "(64 + 64) >> 3";
  // The lens keeps the pointer it was given at init. Assigning the same size reuses the vector's
  // storage, so that pointer stays valid. The sum is now (255 + 255) >> 3 = 63, above the limit.
  texture.assign(65536, 255);
  frac_lens_render(lens, dst.data(), 16, src.data(), 16, 16, 4);
  EXPECT_EQ(dst[17], 32) << "limited to row 32";
}

}  // namespace
