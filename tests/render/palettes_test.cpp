/*
 * Checks how a player's palette is chosen, tinted, loaded from disk and brought back into range.
 * The global palette pointers are aimed at arrays in the fixture, and the tests read the display's
 * palette back after a call to see what reached the screen. Player 0 is the local player; player 1
 * stands for the others, whose changes should leave the display alone.
 */
#include "render/palettes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/install_config.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/platform_fixture.h"
#include "support/error_capture.h"

namespace {

using Palette = std::array<uint8_t, 768>;

Palette flat(uint8_t r, uint8_t g, uint8_t b) {
  Palette p;
  for (int i = 0; i < 768; i += 3) p[i] = r, p[i + 1] = g, p[i + 2] = b;
  return p;
}

class Palettes : public PlatformTest {
 protected:
  Palette main_ = flat(40, 30, 20), blue_ = flat(0, 0, 50), dog_ = flat(10, 50, 10), shown_{};
  std::filesystem::path dir_;

  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_EQ(set_screen_mode(MODE_320_200_8, 0, 0, nullptr, 2, 0), 1);
    std::memset(&game, 0, sizeof game);
    local_player_number = 0;
    game.players[0].player_number = 0;
    game.players[1].player_number = 1;
    // Loading a palette file writes through this pointer, so main_ itself changes, and the file
    // test compares against that.
    palette_buffer = main_.data();
    blue_palette = blue_.data();
    dog_palette = dog_.data();
    dir_ = std::filesystem::temp_directory_path() / ("gh_palettes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "DATA");
    std::strncpy(program_directory, dir_.c_str(), sizeof program_directory - 1);
  }
  void TearDown() override {
    // The arrays go away with the fixture, so the globals must not keep pointing at them.
    palette_buffer = blue_palette = dog_palette = nullptr;
    std::filesystem::remove_all(dir_);
    program_directory[0] = '\0';
    PlatformTest::TearDown();
  }
  Player& local() { return game.players[0]; }
  const Palette& shown() {
    KyPaletteGet(shown_.data());
    return shown_;
  }
  void write_level(int level, const std::string& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "pal%05d.dat", level);
    std::ofstream(dir_ / "DATA" / name, std::ios::binary) << bytes;
  }
};

TEST_F(Palettes, AHitOfThreeFadesOverThreeTurns) {
  set_player_palette(local(), kPaletteMain);
  add_palette_tint(local(), 3);
  // Unary plus turns the field into a plain integer value, which the macro can hold by reference
  // and print as a number.
  EXPECT_EQ(+local().damage_tint, 3u);
  // The result is 120 less 12 for each count above one, so counts 3, 2, 1 give 96, 108, 120. Red
  // moves towards 63 while green and blue shrink: at 96 the colour (40, 30, 20) becomes (45, 24,
  // 16).
  for (int m : {96, 108, 120}) {
    EXPECT_EQ(update_palette_tint(local()), m);
    const Palette& p = shown();
    EXPECT_EQ(p[0], (40 - 63) * m / 120 + 63);
    EXPECT_EQ(p[1], 30 * m / 120);
    EXPECT_EQ(p[2], 20 * m / 120);
  }
  // A palette put up by hand shows whether the update writes one: it returns 0 and blue_ stays.
  KyPaletteSet(blue_.data());
  EXPECT_EQ(update_palette_tint(local()), 0);
  EXPECT_EQ(shown(), blue_) << "no palette set once the tint is spent";
}

TEST_F(Palettes, TintCountersAndTheirLimits) {
  // The count ends within 1 to 10 whatever the amount, so even adding 0 to 0 leaves 1.
  struct Row {
    uint32_t before;
    int32_t amount;
    uint32_t after;
  } rows[] = {{0, 25, 10}, {2, -5, 1}, {0, 0, 1}, {9, 1, 10}, {10, 5, 10}};
  for (const Row& r : rows) {
    local().damage_tint = r.before;
    add_palette_tint(local(), r.amount);
    EXPECT_EQ(+local().damage_tint, r.after) << r.before << " + " << r.amount;
  }
  add_palette_tint(game.players[1], 5);
  EXPECT_EQ(+game.players[1].damage_tint, 0u) << "only the local player's tint moves";

  // The instance counter holds during instances 17 and 18, rises during 5 and 6.
  local().damage_tint = 0;
  local().instance_tint = 12;
  local().player_instance = 5;
  // The result uses the count before it rises: 10 · 12 − 10 = 110. The count then goes to 13 and
  // stays there.
  EXPECT_EQ(update_palette_tint(local()), 120 - 110);
  EXPECT_EQ(+local().instance_tint, 13u);
  update_palette_tint(local());
  EXPECT_EQ(+local().instance_tint, 13u);
  local().player_instance = 17;
  update_palette_tint(local());
  EXPECT_EQ(+local().instance_tint, 13u);
  local().player_instance = 0;
  local().damage_tint = 2;
  // Here 0 means a tint at full strength, the sum of 132 being capped at 120, and not a spent one.
  // Both counters then fall by one.
  EXPECT_EQ(update_palette_tint(local()), 120 - 120);  // 12·2 + 10·13 − 22 is over 120
  EXPECT_EQ(+local().instance_tint, 12u);
  EXPECT_EQ(+local().damage_tint, 1u);
}

TEST_F(Palettes, BluePaletteActsOnceAndALensPaletteBlocksOthers) {
  local().damage_tint = 4;
  set_player_palette(local(), kPaletteBlue);
  EXPECT_EQ(+local().base_palette, kPaletteBlue);
  EXPECT_EQ(+local().damage_tint, 0u);
  EXPECT_EQ(shown(), blue_);
  local().damage_tint = 4;
  // With another palette on display, a second write by the next call would show.
  KyPaletteSet(main_.data());
  set_player_palette(local(), kPaletteBlue);
  EXPECT_EQ(+local().damage_tint, 4u) << "the second time does nothing";
  EXPECT_EQ(shown(), main_);

  local().forced_palette = kPaletteDog;
  set_player_palette(local(), kPaletteMain);
  EXPECT_EQ(+local().base_palette, kPaletteBlue) << "a forced palette blocks others";
  EXPECT_EQ(+local().flags2 & kPlayerBluePalette, 0);
  set_player_palette(local(), kPaletteDog);
  EXPECT_EQ(+local().base_palette, kPaletteDog);
  EXPECT_EQ(shown(), dog_);
  local().damage_tint = 3;
  set_player_palette(local(), kPaletteDog);
  EXPECT_EQ(+local().damage_tint, 3u) << "already the base palette";

  set_player_palette(game.players[1], kPaletteDog);
  EXPECT_EQ(+game.players[1].base_palette, kPaletteDog);
  EXPECT_EQ(shown(), dog_);
}

TEST_F(Palettes, BrightnessLevelsLoadAndBadFilesAreRefused) {
  const Palette level4 = flat(63, 1, 2);
  write_level(4, std::string(level4.begin(), level4.end()));
  write_level(0, std::string(767, '\x01'));
  std::string high(768, '\x02');
  high[100] = 64;
  write_level(1, high);
  ErrorCapture errors;
  // A level above 4 is cut to 4, and the choice is stored as cut.
  load_palette_file(9, 1);
  EXPECT_EQ(settings.palette_choice, 4);
  EXPECT_EQ(main_, level4);
  EXPECT_EQ(shown(), level4);
  EXPECT_TRUE(errors.all().empty());

  struct Row {
    int level;
    int stored;
  } refused[] = {{-3, 0}, {0x80, 0}, {1, 1}, {2, 2}};  // short, short, a component of 64, missing
  for (const Row& r : refused) {
    ErrorCapture e;
    // Each pass starts from blue, so the return to the main palette can be seen. The tint is set
    // afterwards because the switch to blue clears it.
    set_player_palette(local(), kPaletteBlue);
    local().damage_tint = 5;
    load_palette_file(r.level, 1);
    EXPECT_EQ(settings.palette_choice, r.stored);
    EXPECT_EQ(main_, level4) << "level " << r.level;
    EXPECT_EQ(+local().base_palette, kPaletteMain) << "the main palette is applied all the same";
    EXPECT_EQ(+local().damage_tint, 0u);
    EXPECT_EQ(shown(), level4);
    ASSERT_EQ(e.all().size(), 1u);
    EXPECT_NE(e.all()[0].message.find("Cannot load palette file"), std::string::npos);
  }
}

TEST_F(Palettes, LoadedIdsAndCountersAreBroughtIntoRange) {
  local().base_palette = 99;
  local().forced_palette = 8;
  local().damage_tint = 400;
  local().instance_tint = 14;
  ErrorCapture errors;
  check_player_palettes(local());
  EXPECT_EQ(+local().base_palette, kPaletteMain);
  EXPECT_EQ(+local().forced_palette, kPaletteNone);
  EXPECT_EQ(+local().damage_tint, 10u);
  EXPECT_EQ(+local().instance_tint, 13u);
  // Four values were brought into range but two reports are expected, so not every repair is
  // reported.
  EXPECT_EQ(errors.all().size(), 2u);
  EXPECT_EQ(palette_of(kPaletteRed), red_palette);
  EXPECT_EQ(palette_of(kPaletteFlash), flash_palette);
  EXPECT_EQ(palette_of(9), nullptr);
}

}  // namespace
