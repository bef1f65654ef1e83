#pragma once
// Lookup tables of palette indices for shading, tinting and translucency. Each is
// loaded from its file under DATA in the program directory, or computed from the
// palette in force and written there when the file is missing or of another length.
#include <cstdint>

inline constexpr int kColourCubeBytes = 4096;   // colours.col
inline constexpr int kRemapBytes = 256;         // redpal.col, whitepal.col
inline constexpr int kFadeLevels = 64;
inline constexpr int kFadeBytes = kFadeLevels * 256;
inline constexpr int kBlendBytes = 256 * 256;
inline constexpr int kTablesDatBytes = 84424;   // fades, blend, then zero bytes
inline constexpr int kTintTables = 41;
inline constexpr int kAlphaBytes = kTintTables * 256;  // alpha.col
inline constexpr int kTextureBlocks = 544;
inline constexpr int kTexturePageBytes = 557056;
// Zero bytes after the page: texel reads of the last blocks wrap up to 255 lines on.
inline constexpr int kTexturePagePadding = 65536;
static_assert(kFadeBytes + kBlendBytes + 2504 == kTablesDatBytes);

extern uint8_t colour_cube[kColourCubeBytes];
extern uint8_t red_remap[kRemapBytes];
extern uint8_t white_remap[kRemapBytes];
extern uint8_t tables_dat[kTablesDatBytes];  // in memory the dark fades hold no 0
extern uint8_t alpha_tables[kAlphaBytes];
// The 32 × 32 blocks of the texture page; the animated blocks that follow them are
// chosen each turn by the texture animation.
extern uint8_t* texture_blocks[kTextureBlocks];

inline uint8_t* fade_table(int level) { return tables_dat + level * 256; }
inline uint8_t* blend_table() { return tables_dat + kFadeBytes; }
inline uint8_t* tint_table(int n) { return alpha_tables + n * 256; }

// Computations from a 768-byte palette of 6-bit components, each entry the
// platform's nearest palette entry (KyPaletteFindNearest) of the rule's colour.
void compute_colour_cube(const uint8_t* palette, uint8_t* out);
void compute_red_remap(const uint8_t* palette, uint8_t* out);
void compute_white_remap(const uint8_t* palette, uint8_t* out);
void compute_tables_dat(const uint8_t* palette, uint8_t* out);  // as the file holds it
void compute_alpha_tables(const uint8_t* palette, uint8_t* out);

// colours.col, redpal.col, whitepal.col.
void setup_palette_remaps(const uint8_t* palette);
// The texture block pointers, tables.dat, then alpha.col.
void setup_colour_tables(const uint8_t* palette, uint8_t* texture_page);
void setup_alpha_tables(const uint8_t* palette);
