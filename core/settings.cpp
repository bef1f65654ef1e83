/*
 * Holds the settings record in memory and moves it to and from disk as raw bytes. Loading accepts
 * a file only at the exact record size, then clamps it; otherwise it builds defaults from the
 * processor family and memory class and saves them. Those two globals must therefore be set before
 * load_settings runs.
 */
#include "core/settings.h"
#include "core/replace_file.h"

#include <algorithm>
#include <cstring>

#include "core/install_config.h"
#include "platform/Kyfile.h"

Settings settings;
int32_t settings_cpu_family;
int32_t settings_memory_class;

namespace {

constexpr KeyBinding kDefaultBindings[32] = {
    {200, 0}, {208, 0}, {203, 0}, {205, 0}, {29, 0},  {42, 0}, {211, 0}, {209, 0},
    {199, 0}, {207, 0}, {20, 0},  {38, 0},  {38, 1},  {25, 1}, {20, 4},  {20, 1},
    {35, 0},  {17, 0},  {31, 0},  {20, 2},  {34, 0},  {48, 0}, {35, 1},  {34, 1},
    {48, 1},  {33, 0},  {30, 0},  {42, 0},  {82, 0},  {14, 0}, {25, 0},  {50, 0},
};

bool settings_file_name(char* out, int size) { return program_file_name(out, size, "SAVE\\SETTINGS.DAT"); }

}  // namespace

Settings default_settings(int32_t cpu_family, int32_t memory_class) {
  // Zeroes the fields not assigned below, such as palette_choice and possession_invert.
  Settings s{};
  s.shadow_lights = 4;
  s.view_distance = 3;
  s.menu_option = 1;
  s.sound_volume = 127;
  s.music_volume = 90;
  s.room_flags_shown = 1;
  // Both conditions must hold: family 6 with class 16 gives the high mode, family 5 with class 32
  // the low one.
  s.screen_mode = cpu_family >= 6 && memory_class >= 16 ? kScreenModeHigh : kScreenModeLow;
  std::memcpy(s.key_bindings, kDefaultBindings, sizeof kDefaultBindings);
  s.tooltips_shown = 1;
  s.possession_sensitivity = 6;
  return s;
}

void clamp_settings(Settings* s) {
  s->view_distance = std::min<uint8_t>(s->view_distance, 3);
  // The mode is one of two separate values, not a range, so anything else, 7 for instance, falls
  // back to low.
  if (s->screen_mode != kScreenModeLow && s->screen_mode != kScreenModeHigh) s->screen_mode = kScreenModeLow;
  s->palette_choice = std::min<uint8_t>(s->palette_choice, 4);
}

int load_settings() {
  char name[kProgramDirectoryChars + 32];
  if (settings_file_name(name, sizeof name) && KyFileExists(name) &&
      KyFileUnpackedLength(name) == static_cast<int32_t>(sizeof(Settings))) {
    // Room for a packed file's leeway; only an exact 82 bytes is taken.
    uint8_t buffer[sizeof(Settings) + 512];
    if (KyFileLoad(name, buffer, sizeof buffer) == static_cast<int32_t>(sizeof(Settings))) {
      std::memcpy(&settings, buffer, sizeof(Settings));
      // The right length says nothing about the contents: a stored view_distance of 9 becomes 3
      // here.
      clamp_settings(&settings);
      return 1;
    }
  }
  // A file that is there but refused is kept aside before the defaults are written.
  if (settings_file_name(name, sizeof name) && KyFileExists(name)) keep_refused_file(name, "not 82 bytes");
  // Must come before the save, which writes whatever the global record holds.
  settings = default_settings(settings_cpu_family, settings_memory_class);
  save_settings();
  return 1;
}

int save_settings() {
  char name[kProgramDirectoryChars + 32];
  if (settings_file_name(name, sizeof name)) replace_file(name, &settings, sizeof(Settings));
  return 1;
}
