#pragma once
// The zoom and cross-fade between a 3D view and the parchment map: snapshots of both
// taken when a fade starts, mixed each frame through the table of summed colours
// (MAPFADEG.DAT, built from the palette and saved when it cannot be loaded). At the
// 640-wide modes the snapshots are 640 × 400 and every distance doubles, so a fade
// looks as it does at 320 × 200. Everything here is this machine's alone.
#include <cstdint>

inline constexpr uint32_t kMapFadeEnd = 32;
inline constexpr uint32_t kMixTableBytes = 65536;
inline constexpr const char* kMapFadeTableFile = "DATA\\MAPFADEG.DAT";

// Each draws one fade frame and returns the next progress.
uint32_t map_fade_in(uint32_t progress);
uint32_t map_fade_out(uint32_t progress);

// Loads the mix table from the file (relative to the program directory), or builds it
// from the palette and saves it. A failed save is reported once; the table built stays.
void make_map_fade_table(const char* name, const uint8_t* palette, uint8_t* buffer);
void map_fade_render(uint8_t* screen, const uint8_t* map, const uint8_t* view, const uint8_t* shade,
                     const uint8_t* mix, int32_t a, int32_t width, int32_t height, int32_t pitch);

// For tests: how often the table was built, and forgetting the one held.
int map_fade_table_builds();
void forget_map_fade_table();
