#pragma once
// Palettes and the red tint. Each player keeps a base palette and a forced lens
// palette as palette ids (never addresses, so the record saves and compares), the blue
// bit and two tint counters. All of it is machine-local: only the local player's tint
// moves, and only the local palette reaches the screen.
#include <cstdint>

struct Player;

enum PaletteId : uint32_t {
  kPaletteNone = 0,
  kPaletteMain = 1,  // palette.dat, also the buffer the brightness levels load into
  kPaletteBlue = 2,
  kPaletteRed = 3,
  kPaletteLightning = 4,
  kPaletteDog = 5,
  kPaletteVampire = 6,
  kPaletteFlash = 7,  // flash_palette, filled by the screen flash
  kPaletteIds = 8,
};

// A palette's bytes: 256 entries of red, green and blue.
inline constexpr int kPaletteBytes = 768;
inline constexpr uint32_t kDamageTintMax = 10;
inline constexpr uint32_t kInstanceTintMax = 13;

extern uint8_t flash_palette[kPaletteBytes];

// The 768 bytes of a palette id, or null for none, an unknown id or an unloaded file.
const uint8_t* palette_of(uint32_t id);

// Brightness level (clamped to 0..4) into the settings; pal%05d.dat of the data
// directory over the main palette; with apply, the local player's palette.
void load_palette_file(int level, int apply);
void set_player_palette(Player& player, uint32_t palette_id);
void set_player_palette_normal(Player& player);
void add_palette_tint(Player& player, int32_t amount);
// Once a turn for the local player: the brightness share m (0..120), 0 without tint.
int update_palette_tint(Player& player);
// After a game is loaded: unknown ids become main (base) or none (forced), counters
// are brought into range, each with a report.
void check_player_palettes(Player& player);
