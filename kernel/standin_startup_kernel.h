#pragma once
// STAND-INS for the kernel services that start-up and the game loop call, until the
// Parts that own them are built: the installation file, the settings, the colour
// tables, the one-time game tables and the local input. Each does the least its
// caller relies on.
#include <cstdint>

inline constexpr int kProgramDirectoryChars = 260;
inline constexpr int kInstallPathChars = 149;

extern char program_directory[kProgramDirectoryChars];
extern char install_path[kInstallPathChars + 1];
// 1 when gaoler.cfg in the program directory names an installation path.
int load_install_config();

struct Settings {
  uint8_t sound_volume;
  uint8_t music_volume;  // music and CD audio
  uint8_t palette_choice;
};
extern Settings settings;
extern int32_t settings_cpu_family;
extern int32_t settings_memory_class;
int load_settings();

void setup_colour_tables(const uint8_t* palette, uint8_t* texture_page);
void init_game();
void init_random_offsets();
void read_modifier_keys();

// One-player game (2) or network game (5).
extern uint8_t game_kind;
