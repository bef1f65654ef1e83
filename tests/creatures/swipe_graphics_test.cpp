/*
 * Checks that a swipe graphics set loads as a whole or not at all. Each test works on freshly
 * written startup files in its own temporary directory, which it enters before loading. The loaded
 * set is global and would outlive a test, so it is freed after each one; 255 is the set number
 * while nothing is loaded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "creatures/swipe_graphics.h"
#include "support/error_capture.h"
#include "support/temp_dir.h"
#include "tools/datakit/sprite_encoder.h"
#include "tools/datakit/startup_files.h"

class Swipes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(datakit::write_startup_files(dir_.path()), "");
    dir_.enter();
  }
  void TearDown() override { free_swipe_graphics(); }
  TempDir dir_;
};

TEST_F(Swipes, SetTwoLoadsFilesFiveToNine) {
  EXPECT_EQ(swipe_graphics_set(), 255);
  load_swipe_graphics_set(2);
  ASSERT_EQ(swipe_graphics_set(), 2);
  for (int f = 0; f < 5; ++f) {
    // Set 2 starts at file 5, so f = 0 expects sprite ids from 21 and f = 4 from 37.
    const auto expected = datakit::encode_sprite_set(datakit::id_sprites(4 * (5 + f) + 1, {{4, 4}, {4, 4}, {4, 4}, {4, 4}}));
    ASSERT_NE(swipe_sprite_table(f), nullptr);
    EXPECT_EQ(std::memcmp(swipe_sprite_table(f), expected.tab.data(), expected.tab.size()), 0) << f;
  }
  // The same set again loads nothing: the files may even be gone.
  const uint8_t* before = swipe_sprite_table(0);
  std::filesystem::remove_all(dir_ / "DATA");
  load_swipe_graphics_set(2);
  EXPECT_EQ(swipe_sprite_table(0), before);
  free_swipe_graphics();
  EXPECT_EQ(swipe_graphics_set(), 255);
  EXPECT_EQ(swipe_sprite_table(0), nullptr);
}

TEST_F(Swipes, AMissingOrTruncatedFileLoadsNothing) {
  struct Case {
    const char* name;
    void (*spoil)(TempDir&);
  };
  const Case cases[] = {
      {"missing", [](TempDir& d) { std::filesystem::remove(d / "DATA/swpe07.dat"); }},
      {"truncated table", [](TempDir& d) { d.write("DATA/swpe08.tab", std::vector<uint8_t>(7, 1)); }},
      {"empty table", [](TempDir& d) { d.write("DATA/swpe06.tab", std::vector<uint8_t>{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes all the files again, so the only damage in a round is its own case's.
    ASSERT_EQ(datakit::write_startup_files(dir_.path()), "");
    c.spoil(dir_);
    ErrorCapture errors;
    load_swipe_graphics_set(2);
    EXPECT_TRUE(errors.saw("Unable to load swipe graphics"));
    EXPECT_EQ(swipe_graphics_set(), 255);
    // File 5 is left intact in these cases, so a null first table shows that good files are
    // dropped along with the bad one.
    EXPECT_EQ(swipe_sprite_table(0), nullptr);
  }
  ErrorCapture errors;
  load_swipe_graphics_set(7);
  EXPECT_TRUE(errors.saw("Invalid swipe set"));
  load_swipe_graphics_set(0);
  EXPECT_EQ(swipe_graphics_set(), 255);
}
