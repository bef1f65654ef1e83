#pragma once
// The user settings: 82 bytes kept in memory and in SAVE\SETTINGS.DAT under the
// program directory. The record is the file's layout.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct KeyBinding {
  uint8_t scan_code;  // set-1 code, extended keys + 128
  uint8_t modifiers;  // bit 0 Shift, bit 1 Control, bit 2 Alt
};

struct Settings {
  uint8_t render_option;        // read by the renderer
  uint8_t shadow_lights;        // nearest lights used for shadows
  uint8_t view_distance;        // 0 … 3: 15, 20, 25, 30
  uint8_t view_type_option;     // 0 isometric view, else the front view
  uint8_t menu_option;          // shown in the options menu
  uint8_t display_option;       // read by the renderer; packet action 24
  uint8_t sound_volume;
  uint8_t music_volume;         // music and CD audio
  uint8_t room_flags_shown;
  uint8_t palette_choice;       // 0 … 4
  uint8_t unused_10;
  uint32_t screen_mode;         // 1 (320 × 200) or 13 (640 × 480)
  KeyBinding key_bindings[32];
  uint8_t tooltips_shown;
  uint8_t possession_invert;    // possession controls: invert the pointer's y
  uint8_t possession_sensitivity;  // 0 … 7
};

#pragma pack(pop)

static_assert(sizeof(Settings) == 82);
static_assert(offsetof(Settings, screen_mode) == 11);
static_assert(offsetof(Settings, key_bindings) == 15);
static_assert(offsetof(Settings, tooltips_shown) == 79);
static_assert(offsetof(Settings, possession_sensitivity) == 81);

inline constexpr uint32_t kScreenModeLow = 1;
inline constexpr uint32_t kScreenModeHigh = 13;

extern Settings settings;

// The processor family and memory class that choose the default game view; set by
// the start-up before the settings are read.
extern int32_t settings_cpu_family;
extern int32_t settings_memory_class;

Settings default_settings(int32_t cpu_family, int32_t memory_class);
// Keeps each byte that others index by within its range.
void clamp_settings(Settings* s);
// Reads SETTINGS.DAT; when it is missing or not exactly 82 bytes, takes the defaults
// and writes them. Always 1.
int load_settings();
// Writes SETTINGS.DAT; always 1 (the write's result is not looked at).
int save_settings();
