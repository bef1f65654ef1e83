#pragma once
// The front end's art for the data kit: a legible 5 × 7 letter set for the two-byte
// fonts' single-byte glyphs and the front-end sprite fonts, the background picture and
// palette, the front-end sprite set (plates, frames, arrows, knob, slider) and the
// English labels of the front end's texts. ID-coded variants for tests keep every
// file's size and count with sprite n coloured from n.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// The 5 × 7 glyph of a printable ASCII character: 7 rows, bit 4 the left column; a
// blank glyph for other codes.
void letter_rows(int c, uint8_t rows[7]);
// Overwrites the single-byte glyphs of printable ASCII in a two-byte font file.
void draw_legible_single_bytes(std::vector<uint8_t>& font, int which);
struct Bitmap;
// A legible sprite font: sprite 1 the space, sprite c - 31 the glyph of code c.
std::vector<Bitmap> legible_font(int scale, int16_t colour);
// An English label for a text number, or null.
const char* frontend_text_label(int number);
// Writes FRONT.RAW/PAL, FRONTBIT.DAT/TAB and the four front-end fonts under dir/LDATA.
std::string write_frontend_art(const std::string& dir, bool id_coded);

}  // namespace datakit
