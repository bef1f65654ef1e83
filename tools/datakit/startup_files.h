#pragma once
// The files the game loads at start-up: the two-byte fonts, the language text, the
// legal and loading pictures with their palettes, the game's data-file lists of both
// screen modes, the pointer sets, the front-end fonts and the level list.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

inline constexpr int kFont12GlyphCount = 8178;
inline constexpr int kFont16GlyphCount = 8363;

// A two-byte font file: 256 single-byte glyphs, then the two-byte glyphs. Row 0 of
// a glyph holds its code (the single-byte code with its low two bits again at the
// left of row 1, or the two-byte glyph index's high byte with the low byte in row 1
// and four set pixels right of column 8 in row 2), and the last row is a base line,
// so that a drawn glyph tells which it is.
std::vector<uint8_t> make_dbc_font(int font);  // 0: font12c.fon, 1: font16c.fon

// The language text: 952 NUL-terminated strings, string n reading "Text n" except a
// few that the game shows by number. Texts 1 … kLevelNameTexts name the kit's levels
// of those numbers; the levels' objectives and messages lie above them.
inline constexpr int kLevelNameTexts = 20;
std::vector<uint8_t> make_text_table(int count = 952);

// The legal picture (640 x 480) and the loading picture (320 x 200), with palettes.
std::vector<uint8_t> make_legal_picture();
std::vector<uint8_t> make_loading_picture();
// The parchment map picture (320 × 200 or 640 × 480) and fractal lens texture n (0..8).
std::vector<uint8_t> make_map_picture(int width, int height, bool legible = false);
std::vector<uint8_t> make_fractal_texture(int n);
std::vector<uint8_t> make_picture_palette();

// Writes every start-up file under dir (DATA, LDATA, LEVELS and the fonts beside
// them); an empty string on success.
// ID-coded: the fonts' single-byte glyphs and the front end's art carry their codes
// and numbers instead of letters and pictures.
std::string write_startup_files(const std::string& dir, bool id_coded = false);

}  // namespace datakit
