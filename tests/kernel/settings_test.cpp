/*
 * Checks how the global settings are loaded, defaulted and saved, comparing the file with the
 * structure byte for byte. load_settings returns 1 both when it takes the file and when it falls
 * back to defaults, so the field values show which happened.
 */
#include "core/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "program_directory_fixture.h"

namespace {

using SettingsFile = ProgramDirectoryTest;

std::string bytes_of(const Settings& s) { return std::string(reinterpret_cast<const char*>(&s), sizeof s); }

TEST_F(SettingsFile, MissingOrWrongLengthIsReplacedByDefaults) {
  for (int length : {-1, 81, 83}) {
    std::filesystem::remove(path("SAVE/SETTINGS.DAT"));
    // Length -1 skips the write and leaves no file. The filler 2 differs from every default
    // checked below, so a field taken from the bad file would show.
    if (length >= 0) write("SAVE/SETTINGS.DAT", std::string(static_cast<size_t>(length), '\x02'));
    settings_cpu_family = 6;
    settings_memory_class = 16;
    EXPECT_EQ(load_settings(), 1);
    EXPECT_EQ(uint32_t{settings.screen_mode}, 13u) << length;
    EXPECT_EQ(settings.shadow_lights, 4);
    EXPECT_EQ(settings.view_distance, 3);
    EXPECT_EQ(settings.sound_volume, 127);
    EXPECT_EQ(settings.music_volume, 90);
    EXPECT_EQ(settings.possession_sensitivity, 6);
    EXPECT_EQ(settings.key_bindings[0].scan_code, 200);
    EXPECT_EQ(settings.key_bindings[14].modifiers, 4);
    EXPECT_EQ(settings.key_bindings[31].scan_code, 50);
    EXPECT_EQ(read("SAVE/SETTINGS.DAT"), bytes_of(settings));  // written at once
  }
}

TEST_F(SettingsFile, DefaultGameViewByProcessorAndMemory) {
  struct Case {
    int family, memory_class;
    uint32_t mode;
  } cases[] = {{5, 32, 1}, {6, 8, 1}, {6, 16, 13}, {15, 32, 13}};
  // Mode 13 appears only where both values are high enough: {5, 32} and {6, 8} each fall short in
  // one and give 1.
  for (auto& c : cases) EXPECT_EQ(uint32_t{default_settings(c.family, c.memory_class).screen_mode}, c.mode);
}

TEST_F(SettingsFile, ExactFileIsTakenAndOutOfRangeBytesClamped) {
  Settings s = default_settings(5, 8);
  s.sound_volume = 33;
  s.key_bindings[3] = {77, 2};
  // The index 9 comes back as 3 and palette 5 as 4, but screen mode 7 comes back as 1.
  s.view_distance = 9;
  s.screen_mode = 7;
  s.possession_sensitivity = 200;
  s.palette_choice = 5;
  write("SAVE/SETTINGS.DAT", bytes_of(s));
  EXPECT_EQ(load_settings(), 1);
  EXPECT_EQ(settings.sound_volume, 33);
  EXPECT_EQ(settings.key_bindings[3].scan_code, 77);
  EXPECT_EQ(settings.view_distance, 3);
  EXPECT_EQ(uint32_t{settings.screen_mode}, 1u);
  EXPECT_EQ(settings.possession_sensitivity, 200);  // an option, not an index: taken as written
  EXPECT_EQ(settings.palette_choice, 4);

  settings.music_volume = 12;
  EXPECT_EQ(save_settings(), 1);
  EXPECT_EQ(read("SAVE/SETTINGS.DAT"), bytes_of(settings));
}

}  // namespace
