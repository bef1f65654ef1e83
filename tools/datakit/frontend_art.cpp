/*
 * Draws a menu screen's palette, background picture, sprites and four fonts in memory from small
 * constant tables and plain rectangles, and writes them under a data directory with a list of the
 * kit's levels. A bitmap starts in blank, gets its shapes from fill and leaves through write_set,
 * which encodes and stores the set. The letter table has one reader, letter_rows, which serves the
 * fonts, the picture's title and the byte glyphs of draw_legible_single_bytes. Sprites and palette
 * share the colour constants, so a changed index moves in both. ID-coded output keeps the sizes
 * and replaces the pixels. No state is kept between calls.
 */
#include "tools/datakit/frontend_art.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "tools/datakit/kit_levels.h"
#include "tools/datakit/sprite_encoder.h"

namespace datakit {
namespace {

// Columns of each glyph, bit 0 the top row (codes 32 to 126).
constexpr uint8_t kLetters[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00},  // ' '
    {0x00, 0x00, 0x5F, 0x00, 0x00},  // '!'
    {0x00, 0x07, 0x00, 0x07, 0x00},  // '"'
    {0x14, 0x7F, 0x14, 0x7F, 0x14},  // '#'
    {0x24, 0x2A, 0x7F, 0x2A, 0x12},  // '$'
    {0x23, 0x13, 0x08, 0x64, 0x62},  // '%'
    {0x36, 0x49, 0x55, 0x22, 0x50},  // '&'
    {0x00, 0x05, 0x03, 0x00, 0x00},  // "'"
    {0x00, 0x1C, 0x22, 0x41, 0x00},  // '('
    {0x00, 0x41, 0x22, 0x1C, 0x00},  // ')'
    {0x08, 0x2A, 0x1C, 0x2A, 0x08},  // '*'
    {0x08, 0x08, 0x3E, 0x08, 0x08},  // '+'
    {0x00, 0x50, 0x30, 0x00, 0x00},  // ','
    {0x08, 0x08, 0x08, 0x08, 0x08},  // '-'
    {0x00, 0x60, 0x60, 0x00, 0x00},  // '.'
    {0x20, 0x10, 0x08, 0x04, 0x02},  // '/'
    {0x3E, 0x51, 0x49, 0x45, 0x3E},  // '0'
    {0x00, 0x42, 0x7F, 0x40, 0x00},  // '1'
    {0x42, 0x61, 0x51, 0x49, 0x46},  // '2'
    {0x21, 0x41, 0x45, 0x4B, 0x31},  // '3'
    {0x18, 0x14, 0x12, 0x7F, 0x10},  // '4'
    {0x27, 0x45, 0x45, 0x45, 0x39},  // '5'
    {0x3C, 0x4A, 0x49, 0x49, 0x30},  // '6'
    {0x01, 0x71, 0x09, 0x05, 0x03},  // '7'
    {0x36, 0x49, 0x49, 0x49, 0x36},  // '8'
    {0x06, 0x49, 0x49, 0x29, 0x1E},  // '9'
    {0x00, 0x36, 0x36, 0x00, 0x00},  // ':'
    {0x00, 0x56, 0x36, 0x00, 0x00},  // ';'
    {0x00, 0x08, 0x14, 0x22, 0x41},  // '<'
    {0x14, 0x14, 0x14, 0x14, 0x14},  // '='
    {0x41, 0x22, 0x14, 0x08, 0x00},  // '>'
    {0x02, 0x01, 0x51, 0x09, 0x06},  // '?'
    {0x32, 0x49, 0x79, 0x41, 0x3E},  // '@'
    {0x7E, 0x11, 0x11, 0x11, 0x7E},  // 'A'
    {0x7F, 0x49, 0x49, 0x49, 0x36},  // 'B'
    {0x3E, 0x41, 0x41, 0x41, 0x22},  // 'C'
    {0x7F, 0x41, 0x41, 0x22, 0x1C},  // 'D'
    {0x7F, 0x49, 0x49, 0x49, 0x41},  // 'E'
    {0x7F, 0x09, 0x09, 0x01, 0x01},  // 'F'
    {0x3E, 0x41, 0x41, 0x51, 0x32},  // 'G'
    {0x7F, 0x08, 0x08, 0x08, 0x7F},  // 'H'
    {0x00, 0x41, 0x7F, 0x41, 0x00},  // 'I'
    {0x20, 0x40, 0x41, 0x3F, 0x01},  // 'J'
    {0x7F, 0x08, 0x14, 0x22, 0x41},  // 'K'
    {0x7F, 0x40, 0x40, 0x40, 0x40},  // 'L'
    {0x7F, 0x02, 0x04, 0x02, 0x7F},  // 'M'
    {0x7F, 0x04, 0x08, 0x10, 0x7F},  // 'N'
    {0x3E, 0x41, 0x41, 0x41, 0x3E},  // 'O'
    {0x7F, 0x09, 0x09, 0x09, 0x06},  // 'P'
    {0x3E, 0x41, 0x51, 0x21, 0x5E},  // 'Q'
    {0x7F, 0x09, 0x19, 0x29, 0x46},  // 'R'
    {0x46, 0x49, 0x49, 0x49, 0x31},  // 'S'
    {0x01, 0x01, 0x7F, 0x01, 0x01},  // 'T'
    {0x3F, 0x40, 0x40, 0x40, 0x3F},  // 'U'
    {0x1F, 0x20, 0x40, 0x20, 0x1F},  // 'V'
    {0x7F, 0x20, 0x18, 0x20, 0x7F},  // 'W'
    {0x63, 0x14, 0x08, 0x14, 0x63},  // 'X'
    {0x03, 0x04, 0x78, 0x04, 0x03},  // 'Y'
    {0x61, 0x51, 0x49, 0x45, 0x43},  // 'Z'
    {0x00, 0x00, 0x7F, 0x41, 0x41},  // '['
    {0x02, 0x04, 0x08, 0x10, 0x20},  // backslash
    {0x41, 0x41, 0x7F, 0x00, 0x00},  // ']'
    {0x04, 0x02, 0x01, 0x02, 0x04},  // '^'
    {0x40, 0x40, 0x40, 0x40, 0x40},  // '_'
    {0x00, 0x01, 0x02, 0x04, 0x00},  // '`'
    {0x20, 0x54, 0x54, 0x54, 0x78},  // 'a'
    {0x7F, 0x48, 0x44, 0x44, 0x38},  // 'b'
    {0x38, 0x44, 0x44, 0x44, 0x20},  // 'c'
    {0x38, 0x44, 0x44, 0x48, 0x7F},  // 'd'
    {0x38, 0x54, 0x54, 0x54, 0x18},  // 'e'
    {0x08, 0x7E, 0x09, 0x01, 0x02},  // 'f'
    {0x08, 0x14, 0x54, 0x54, 0x3C},  // 'g'
    {0x7F, 0x08, 0x04, 0x04, 0x78},  // 'h'
    {0x00, 0x44, 0x7D, 0x40, 0x00},  // 'i'
    {0x20, 0x40, 0x44, 0x3D, 0x00},  // 'j'
    {0x00, 0x7F, 0x10, 0x28, 0x44},  // 'k'
    {0x00, 0x41, 0x7F, 0x40, 0x00},  // 'l'
    {0x7C, 0x04, 0x18, 0x04, 0x78},  // 'm'
    {0x7C, 0x08, 0x04, 0x04, 0x78},  // 'n'
    {0x38, 0x44, 0x44, 0x44, 0x38},  // 'o'
    {0x7C, 0x14, 0x14, 0x14, 0x08},  // 'p'
    {0x08, 0x14, 0x14, 0x18, 0x7C},  // 'q'
    {0x7C, 0x08, 0x04, 0x04, 0x08},  // 'r'
    {0x48, 0x54, 0x54, 0x54, 0x20},  // 's'
    {0x04, 0x3F, 0x44, 0x40, 0x20},  // 't'
    {0x3C, 0x40, 0x40, 0x20, 0x7C},  // 'u'
    {0x1C, 0x20, 0x40, 0x20, 0x1C},  // 'v'
    {0x3C, 0x40, 0x30, 0x40, 0x3C},  // 'w'
    {0x44, 0x28, 0x10, 0x28, 0x44},  // 'x'
    {0x0C, 0x50, 0x50, 0x50, 0x3C},  // 'y'
    {0x44, 0x64, 0x54, 0x4C, 0x44},  // 'z'
    {0x00, 0x08, 0x36, 0x41, 0x00},  // '{'
    {0x00, 0x00, 0x7F, 0x00, 0x00},  // '|'
    {0x00, 0x41, 0x36, 0x08, 0x00},  // '}'
    {0x08, 0x08, 0x2A, 0x1C, 0x08},  // '~'
};

// Colours of the front-end palette.
constexpr int16_t kShadow = 1;
// Plate insides are written as kPlateFirst plus an offset, where a larger offset glows more. An
// offset must stay below 16, or it leaves the ramp that front_palette fills; the largest used here
// is 12.
constexpr int16_t kPlateFirst = 100;  // 100..115 a ramp from dark to glowing
constexpr int16_t kGrey = 119;
constexpr int16_t kStoneDark = 120, kStoneLight = 121, kStoneFill = 122, kBarFill = 123;
constexpr int16_t kGold = 238, kBone = 243, kBright = 248;
constexpr int16_t kPlaceColours[4] = {130, 131, 132, 133};  // the network places' flags

// The default colour -1 lies outside the palette's 0 to 255, so a pixel that was never drawn stays
// distinct from every colour, index 0 included. The knobs, the pointer, the flags and the glyphs
// rely on it around their shapes.
Bitmap blank(int w, int h, int16_t colour = -1) {
  Bitmap b;
  b.width = w;
  b.height = h;
  b.pixels.assign(size_t(w) * size_t(h), colour);
  return b;
}

// The rectangle is clipped to the bitmap on all four sides, so one that hangs over an edge draws
// just its inner part, and a width or height of zero or less draws nothing.
void fill(Bitmap& b, int x, int y, int w, int h, int16_t colour) {
  for (int j = std::max(0, y); j < std::min(b.height, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(b.width, x + w); ++i) b.pixels[size_t(j) * size_t(b.width) + size_t(i)] = colour;
}

// A plate piece: fill with a border on the sides named.
Bitmap plate(int w, int h, int16_t inside, bool left, bool right, bool top = true, bool bottom = true) {
  // A wide plate is put together from pieces, and a side is left without a border where the next
  // piece joins on.
  Bitmap b = blank(w, h, inside);
  if (top) fill(b, 0, 0, w, 2, kGold);
  if (bottom) fill(b, 0, h - 2, w, 2, kGold);
  if (left) fill(b, 0, 0, 2, h, kGold);
  if (right) fill(b, w - 2, 0, 2, h, kGold);
  // Drawn last and across the full width, so the shadow under the top border also crosses the side
  // borders at row 2. Drawn earlier, it would be cut short by them.
  if (top) fill(b, 0, 2, w, 1, kShadow);
  return b;
}

// The triangle has its tip in column 12 and widens by two pixels a row, from 1 to 19. Pointing up,
// it runs from row 6 down to row 15; pointing down, from row 17 up to row 8.
Bitmap arrow(bool up, bool lit) {
  Bitmap b = blank(24, 24, kStoneFill);
  const int16_t c = lit ? kBright : kGold;
  for (int r = 0; r < 10; ++r) {
    const int y = up ? 6 + r : 17 - r;
    fill(b, 12 - r, y, 2 * r + 1, 1, c);
  }
  return b;
}

// A disc with a darker middle, centred on pixel (12, 12); the corners stay undrawn. The limits are
// squared distances, so 110 gives a radius of about 10 and 40 one of about 6.
Bitmap knob(bool dragged) {
  Bitmap b = blank(24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const int dx = x - 12, dy = y - 12;
      if (dx * dx + dy * dy <= 110) b.pixels[size_t(y * 24 + x)] = dragged ? kBright : kGold;
      // This test must follow the one above: the middle lies inside the disc, and the later write
      // wins.
      if (dx * dx + dy * dy <= 40) b.pixels[size_t(y * 24 + x)] = kPlateFirst + 4;
    }
  return b;
}

Bitmap pointer() {
  Bitmap b = blank(12, 18);
  for (int y = 0; y < 16; ++y) {
    // The width grows by one a row to 11 at row 10, then shrinks by two a row: 9, 7, 5, 3 and 1 at
    // row 15. That gives the slanted lower edge of an arrow head.
    const int w = std::min(y + 1, 11 - std::max(0, y - 10) * 2);
    if (w <= 0) continue;
    fill(b, 0, y, w, 1, kShadow);
    // The inner fill leaves one shadow pixel at either end as an outline. Rows of one or two
    // pixels have no inside and stay all shadow.
    if (w > 2) fill(b, 1, y, w - 2, 1, kBone);
  }
  // The tail starts at row 14, over the last two rows of the head, so that it joins without a gap,
  // and ends on the bitmap's last row, 17.
  fill(b, 4, 14, 3, 4, kBone);
  return b;
}

// Draws one of two pictures of the same size: a musical note when note is true, otherwise a
// loudspeaker with two sound bars.
Bitmap speaker(bool note) {
  Bitmap b = blank(60, 40);
  if (note) {
    fill(b, 30, 4, 3, 26, kBone);
    fill(b, 22, 26, 10, 8, kBone);
    fill(b, 33, 4, 10, 3, kBone);
  } else {
    fill(b, 14, 14, 8, 12, kBone);
    // The cone opens by one pixel above and below with each column: column 22 is 12 high from row
    // 14, column 31 is 30 high from row 5.
    for (int i = 0; i < 10; ++i) fill(b, 22 + i, 14 - i, 1, 12 + 2 * i, kBone);
    fill(b, 38, 12, 2, 16, kGold);
    fill(b, 44, 8, 2, 24, kGold);
  }
  return b;
}

// The front-end sprite set, numbered from 0 (sprite 0 is a dot).
std::vector<Bitmap> front_sprites() {
  // All 100 numbers get a small stone square first, so a number that is not assigned below still
  // has a valid sprite and the later ones keep their places. A new sprite numbered 100 or more
  // needs a larger vector.
  std::vector<Bitmap> s(100, blank(8, 8, kStoneFill));
  s[0] = blank(1, 1, kShadow);
  s[1] = pointer();
  // Each group is three consecutive sprites, left end, middle and right end, together 123 + 125 +
  // 123 = 371 pixels wide with one middle.
  const int groups[5] = {2, 5, 8, 11, 14};
  for (int k = 0; k < 5; ++k) {
    // The offsets are 12, 9, 6, 3 and 0, so the insides take colours 112, 109, 106, 103 and 100.
    const int16_t inside = int16_t(kPlateFirst + 12 - 3 * k);  // 2 glows most, 14 is at rest
    s[size_t(groups[k])] = plate(123, 46, inside, true, false);
    s[size_t(groups[k] + 1)] = plate(125, 46, inside, false, false);
    s[size_t(groups[k] + 2)] = plate(123, 46, inside, false, true);
  }
  // Each band is a row of six sprites numbered on from first, making a frame 6 * 75 = 450 wide.
  // The first and last pieces carry the light left and dark right edge; band 25 adds the top edge
  // and band 47 the bottom one.
  const struct {
    int first, height;
  } bands[] = {{25, 12}, {33, 22}, {40, 66}, {47, 12}};
  for (const auto& band : bands)
    for (int i = 0; i < 6; ++i) {
      Bitmap b = blank(75, band.height, kStoneFill);
      if (i == 0) fill(b, 0, 0, 3, band.height, kStoneLight);
      if (i == 5) fill(b, 72, 0, 3, band.height, kStoneDark);
      if (band.first == 25) fill(b, 0, 0, 75, 3, kStoneLight);
      if (band.first == 47) fill(b, 0, 9, 75, 3, kStoneDark);
      s[size_t(band.first + i)] = b;
    }
  s[31] = arrow(true, false);
  s[32] = arrow(true, true);
  // The two bar fills are 24 wide like the arrows, and as high as the bands numbered just before
  // them: 22 for band 33, 66 for band 40.
  s[39] = blank(24, 22, kBarFill);
  s[46] = blank(24, 66, kBarFill);
  s[53] = arrow(false, false);
  s[54] = arrow(false, true);
  s[55] = plate(20, 30, kPlateFirst + 2, true, false);
  s[56] = plate(100, 30, kPlateFirst + 2, false, false);
  s[60] = plate(20, 30, kPlateFirst + 2, false, true);
  s[71] = plate(40, 46, kPlateFirst + 3, true, false);
  s[72] = plate(104, 46, kPlateFirst + 3, false, false);
  s[73] = plate(40, 46, kPlateFirst + 3, false, true);
  // The label plate spans a list's 450 units, a little taller than the caption plate
  // the lists draw inside it, 100 units in and 2 down.
  s[74] = plate(20, 34, kPlateFirst + 1, true, false);
  // Two ends of 20 and two middles of 205 add up to the 450 units: 20 + 205 + 205 + 20.
  s[75] = plate(205, 34, kPlateFirst + 1, false, false);
  s[76] = plate(20, 34, kPlateFirst + 1, false, true);
  // The same size as sprite 75 but four steps further up the ramp, so one can stand in for the
  // other without moving anything.
  s[77] = plate(205, 34, kPlateFirst + 5, false, false);
  s[78] = knob(false);
  s[80] = plate(40, 46, kPlateFirst + 6, true, false);
  s[81] = plate(104, 46, kPlateFirst + 6, false, false);
  s[82] = plate(40, 46, kPlateFirst + 6, false, true);
  // The network places' flags (21..24) and the lobby's alliance cells: 84 apart, 87 allied.
  for (int p = 0; p < 4; ++p) {
    // A light pole two pixels wide with the place's colour as cloth beside it; the rest of the
    // bitmap stays undrawn.
    Bitmap f = blank(24, 22);
    fill(f, 2, 0, 2, 22, kStoneLight);
    fill(f, 4, 1, 16, 10, kPlaceColours[p]);
    s[size_t(21 + p)] = f;
  }
  s[84] = blank(26, 26, kStoneFill);
  fill(s[84], 0, 0, 26, 2, kStoneLight);
  fill(s[84], 0, 24, 26, 2, kStoneDark);
  // Copied once the edges of 84 are drawn, so both cells have the same bevel and differ only in
  // the gold square.
  s[87] = s[84];
  fill(s[87], 6, 6, 14, 14, kGold);
  s[89] = speaker(true);
  s[90] = speaker(false);
  s[91] = knob(true);
  s[92] = plate(24, 26, kBarFill, true, false);
  s[93] = plate(104, 26, kBarFill, false, false);
  s[94] = plate(24, 26, kBarFill, false, true);
  return s;
}

}  // namespace

// A legible sprite font: sprite 1 the space, sprite c - 31 the glyph of code c.
std::vector<Bitmap> legible_font(int scale, int16_t colour) {
  std::vector<Bitmap> glyphs;
  glyphs.push_back(blank(1, 1));  // sprite 0
  // Codes 127 to 255 have no letter, yet each gets an empty cell of full size, so the set has 225
  // sprites and the numbering c - 31 holds for every code from 32.
  for (int c = 32; c <= 255; ++c) {
    // The cell leaves one spare column and two spare rows around the 5 by 7 letter. They space the
    // text and give the shadow room: at scale 1 the shadow of the last dot falls on column 5, row
    // 7, still inside 6 by 9.
    Bitmap b = blank(6 * scale, 9 * scale);
    uint8_t rows[7];
    letter_rows(c, rows);
    for (int r = 0; r < 7; ++r)
      for (int x = 0; x < 5; ++x)
        if (rows[r] & (0x10 >> x)) {
          // The shadow goes down before its own dot, and dots are visited left to right, top to
          // bottom. A shadow can therefore only reach dots still to be drawn, which then cover it;
          // in another order shadows would eat into the letter.
          fill(b, x * scale + 1, r * scale + 1, scale, scale, kShadow);
          fill(b, x * scale, r * scale, scale, scale, colour);
        }
    glyphs.push_back(b);
  }
  return glyphs;
}

namespace {

// Builds 256 entries of red, green and blue. Components stay within 0 to 63, the six-bit range of
// a VGA palette, and entries not set here remain black.
std::vector<uint8_t> front_palette() {
  std::vector<uint8_t> p(768, 0);
  auto set = [&](int i, int r, int g, int b) {
    p[size_t(i) * 3] = uint8_t(r);
    p[size_t(i) * 3 + 1] = uint8_t(g);
    p[size_t(i) * 3 + 2] = uint8_t(b);
  };
  set(1, 2, 1, 1);
  // A dark brown ramp for the background's bricks, from (3, 2, 2) at index 2 to (17, 11, 9) at
  // index 63. The divisions are whole-number ones, so neighbouring entries can be equal.
  for (int i = 2; i < 64; ++i) set(i, 3 + i * 14 / 63, 2 + i * 9 / 63, 2 + i * 7 / 63);
  // The plate ramp climbs from (14, 5, 2) to (59, 35, 17), which is why a larger offset reads as a
  // stronger glow.
  for (int i = 0; i < 16; ++i) set(kPlateFirst + i, 14 + i * 3, 5 + i * 2, 2 + i);
  set(kGrey, 30, 30, 30);
  set(kStoneDark, 8, 7, 6);
  set(kStoneLight, 34, 30, 24);
  set(kStoneFill, 14, 12, 10);
  set(kBarFill, 10, 8, 7);
  set(kGold, 63, 50, 12);
  set(kBone, 62, 60, 52);
  set(kBright, 63, 63, 30);
  set(kPlaceColours[0], 58, 12, 12);
  set(kPlaceColours[1], 14, 24, 60);
  set(kPlaceColours[2], 12, 46, 16);
  set(kPlaceColours[3], 60, 56, 12);
  return p;
}

// Earth and stone behind the menus, with the name lettered at the foot.
std::vector<uint8_t> front_picture() {
  std::vector<uint8_t> px(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Bricks are 80 by 24, and odd courses are shifted by half a brick. Pixel (100, 30) is in
      // course 1, so its number is (100 + 40) / 80 + 1 = 2.
      const int brick = ((y / 24) % 2 ? (x + 40) / 80 : x / 80) + y / 24;
      const bool joint = y % 24 == 0 || (((y / 24) % 2 ? x + 40 : x) % 80) == 0;
      const int dx = x - 320, dy = y - 240;
      // The light falls off with the squared distance from the centre: 40 there, and 40 - 160000 /
      // 9000 = 23 in the far corner.
      const int light = 40 - (dx * dx + dy * dy) / 9000;
      // The brick number adds 0 to 4, so neighbours differ in tone; brick 2 adds 14 % 5 = 4. The
      // clamp keeps bright bricks at 40, within the brown ramp.
      const int shade = std::clamp(light + (brick * 7) % 5, 4, 40);
      px[size_t(y) * 640 + size_t(x)] = uint8_t(joint ? 2 : shade);
    }
  const char* title = "GLOOMHOLD";
  static const uint8_t* none = nullptr;
  (void)none;
  const int n = int(std::strlen(title)), size = 2;
  // Centres the title: nine letters of 12 pixels are 108 wide, so it starts at 320 - 54 = 266.
  int x0 = 320 - (n * 6 * size) / 2;
  for (int k = 0; k < n; ++k, x0 += 6 * size) {
    uint8_t rows[7];
    letter_rows(title[k], rows);
    for (int r = 0; r < 7; ++r)
      for (int b = 0; b < 5; ++b)
        if (rows[r] & (0x10 >> b))
          for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) px[size_t(458 + r * size + j) * 640 + size_t(x0 + b * size + i)] = uint8_t(kGold);
  }
  return px;
}

// Stores one sprite set as its pair of files, base.DAT and base.TAB. The first error is returned
// at once, so a failed .DAT leaves the .TAB unwritten.
std::string write_set(const std::string& dir, const std::string& base, const std::vector<Bitmap>& sprites) {
  const SpriteSetFiles set = encode_sprite_set(sprites);
  if (auto e = write_bytes(dir + "/" + base + ".DAT", set.dat); !e.empty()) return e;
  return write_bytes(dir + "/" + base + ".TAB", set.tab);
}

// The same sizes, ID-coded.
std::vector<Bitmap> id_coded_like(const std::vector<Bitmap>& sprites) {
  std::vector<std::pair<int, int>> sizes;
  for (const Bitmap& b : sprites) sizes.push_back({b.width, b.height});
  // Only the sizes are passed on, in sprite order; the drawn pixels are dropped.
  return id_sprites(0, sizes);
}

// Ties a text number to the words shown for it. The text points at a string literal, so it lives
// as long as the program.
struct Label {
  int number;
  const char* text;
};
// The entries are grouped by use rather than sorted, 407 coming after 941 for instance, so a
// lookup has to scan. Some numbers inside a run have no entry, such as 744 and 754.
constexpr Label kLabels[] = {
    {343, "Gloomhold"}, {344, "Start campaign"}, {345, "Load game"}, {346, "Continue campaign"},
    {347, "Network game"}, {348, "Back"}, {349, "Intro"}, {356, "Level statistics"}, {359, "Quit"},
    {408, "Choose a saved game"}, {419, "OK"}, {431, "High scores"}, {468, "Define keys"},
    {470, "Press a key (Escape keeps the old one)"},
    // The key-definition rows, binding by binding: the camera keys, the rooms the view
    // jumps to, then the held keys and the single actions.
    {471, "Move up"}, {472, "Move down"}, {473, "Move left"}, {474, "Move right"}, {475, "Rotate key"},
    {476, "Fast scroll key"}, {477, "Rotate left"}, {478, "Rotate right"}, {479, "Zoom in"}, {480, "Zoom out"},
    {552, "Treasury"}, {553, "Library"}, {554, "Lair"}, {555, "Prison"}, {556, "Torture room"},
    {557, "Training room"}, {558, "Heart"}, {559, "Workshop"}, {560, "Scavenger room"}, {561, "Temple"},
    {562, "Graveyard"}, {563, "Barracks"}, {564, "Hatchery"}, {565, "Guard post"}, {566, "Bridge"},
    {567, "Battle"}, {568, "Annoyed creature"}, {569, "Shift"}, {570, "Ctrl"}, {571, "Alt"},
    {630, "Possess"}, {857, "Query"}, {852, "Drop"}, {853, "Pause"}, {854, "Map"},
    // The names of the keys that are not a character.
    {481, "Left Ctrl"}, {482, "Right Ctrl"}, {483, "Left Shift"}, {484, "Right Shift"}, {485, "Left Alt"},
    {486, "Right Alt"}, {487, "Space"}, {488, "Enter"}, {489, "Tab"}, {490, "Caps Lock"}, {491, "Backspace"},
    {492, "Insert"}, {493, "Delete"}, {494, "Home"}, {495, "End"}, {496, "Page Up"}, {497, "Page Down"},
    {498, "Num Lock"}, {499, "Keypad /"}, {500, "Keypad *"}, {501, "Keypad -"}, {502, "Keypad +"},
    {503, "Keypad Enter"}, {504, "Keypad ."}, {505, "Keypad 1"}, {506, "Keypad 2"}, {507, "Keypad 3"},
    {508, "Keypad 4"}, {509, "Keypad 5"}, {510, "Keypad 6"}, {511, "Keypad 7"}, {512, "Keypad 8"},
    {513, "Keypad 9"}, {514, "Keypad 0"}, {515, "F1"}, {516, "F2"}, {517, "F3"}, {518, "F4"}, {519, "F5"},
    {520, "F6"}, {521, "F7"}, {522, "F8"}, {523, "F9"}, {524, "F10"}, {525, "F11"}, {526, "F12"},
    {527, "Up arrow"}, {528, "Down arrow"}, {529, "Left arrow"}, {530, "Right arrow"},
    {716, "Options"}, {718, "Sound"}, {840, "Back"}, {843, "Invert mouse"}, {847, "On"},
    {848, "Off"}, {849, "Mouse sensitivity"}, {850, "Mouse"},
    {885, "Greetings from below"}, {941, "Extra levels"}, {407, "Choose a level"},
    // The statistics screen's rows, each named for the dungeon counter it shows.
    {741, "Creatures"},
    {742, "Gold mined"},
    {743, "Room efficiency %"},
    {745, "Gold"},
    {746, "Seconds played"},
    {747, "Room space %"},
    {748, "Level score"},
    {749, "Creatures arrived"},
    {750, "Battles won"},
    {751, "Battles lost"},
    {752, "Times broken into"},
    {753, "Imps"},
    {755, "Doors destroyed"},
    {756, "Rooms destroyed"},
    {757, "Area owned"},
    {758, "Research points"},
    {759, "Creatures won by scavenging"},
    {760, "Creatures lost to scavenging"},
    {761, "Creatures sacrificed"},
    {762, "Creatures tortured"},
    {763, "Creatures trained"},
    {764, "Gold pots stolen"},
    {765, "Spells stolen"},
    {766, "Traps made"},
    {767, "Trap crates held"},
    {768, "Doors made"},
    {769, "Door crates held"},
    {770, "Rooms besides heart and entrances"},
    {771, "Rooms owned"},
    {772, "Slaps given"},
    {773, "Cave-ins cast"},
    {774, "Skeletons from prison"},
    {775, "Traps armed"},
    {776, "Tiles claimed"},
    {777, "Wages paid"},
    {778, "Flies eaten by spiders"},
    {779, "Enemy tiles claimed"},
    {780, "Room tiles built"},
    {781, "Traps placed"},
    {782, "Tiles dug"},
    {783, "Creatures that left"},
    {784, "Long sleeps"},
    {785, "Chickens hatched"},
    {786, "Meals eaten"},
    {787, "Game turns"},
    {788, "Turns imps had no work"},
    {789, "Ghosts from torture"},
    {790, "Doors placed"},
    {791, "Killed by their own side"},
    {792, "Discoveries"},
    {793, "Sacrifice rewards"},
    {794, "Items made"},
    {795, "Converted by torture"},
    {796, "Tiles lost"},
    {797, "Bridges built"},
    {798, "Chickens lost"},
    {799, "Times angered"},
    {800, "Creatures annoyed"},
    {801, "Bodies decomposed"},
    {802, "Vampires risen"},
    {803, "The moon is full. Creatures stir in the deep."}, {804, "Under a full moon the earth listens."},
};

}  // namespace

// Turns the table's columns into seven rows, with 0x10 as the leftmost dot and 0x01 as the
// rightmost. For 'L', whose columns are 7F 40 40 40 40, rows 0 to 5 become 0x10 and row 6 becomes
// 0x1F. The rows are cleared first, so a code outside 32 to 126, a negative one included, yields
// an empty letter.
void letter_rows(int c, uint8_t rows[7]) {
  std::memset(rows, 0, 7);
  if (c < 32 || c > 126) return;
  const uint8_t* cols = kLetters[c - 32];
  for (int r = 0; r < 7; ++r)
    for (int x = 0; x < 5; ++x)
      if (cols[x] & (1 << r)) rows[r] = uint8_t(rows[r] | (0x10 >> x));
}

// Overwrites all 256 glyphs of a one-bit font in place, blanking codes without a letter. The
// vector must already hold 256 * 12 = 3072 bytes when which is 0 and 256 * 16 = 4096 otherwise,
// since nothing here checks or enlarges it.
void draw_legible_single_bytes(std::vector<uint8_t>& font, int which) {
  const int glyph_bytes = which == 0 ? 12 : 16;
  for (int c = 0; c < 256; ++c) {
    uint8_t* g = &font[size_t(c * glyph_bytes)];
    std::memset(g, 0, size_t(glyph_bytes));
    uint8_t rows[7];
    letter_rows(c, rows);
    for (int r = 0; r < 7; ++r) {
      // Moves the leftmost dot from 0x10 to 0x80, the top bit of the byte; a full row 0x1F becomes
      // 0xF8.
      const uint8_t bits = uint8_t(rows[r] << 3);  // 5 columns from the left
      if (which == 0) {
        // One byte a row, with two empty rows above the letter and three below.
        g[2 + r] = bits;
      } else {
        // Widens each stroke by one pixel to the right, to suit the doubled height: 0xF8 becomes
        // 0xFC.
        const uint8_t bold = uint8_t(bits | bits >> 1);
        // Each letter row fills two bytes, so the seven rows take bytes 1 to 14 and leave one
        // empty row above and one below.
        g[1 + 2 * r] = bold;
        g[2 + 2 * r] = bold;
      }
    }
  }
}

// Returns null for a number that has no label, so the caller must test the result. The string is a
// constant and must not be freed.
const char* frontend_text_label(int number) {
  for (const Label& l : kLabels)
    if (l.number == number) return l.text;
  return nullptr;
}

// Writes everything in turn and returns the first error, or an empty string when all is written.
// Files stored before a failure stay where they are.
std::string write_frontend_art(const std::string& dir, bool id_coded) {
  const std::string ldata = dir + "/LDATA";
  std::error_code ec;
  std::filesystem::create_directories(ldata, ec);
  if (auto e = write_bytes(ldata + "/FRONT.PAL", front_palette()); !e.empty()) return e;
  std::vector<uint8_t> picture = front_picture();
  // Replaces the whole picture: every pixel of a row gets the colour for that row's number counted
  // from 1, so pixel 1300, in row 2, takes id_colour(3). The palette file is the same either way.
  if (id_coded)
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = id_colour(int(i / 640) + 1);
  if (auto e = write_bytes(ldata + "/FRONT.RAW", picture); !e.empty()) return e;
  std::vector<Bitmap> sprites = front_sprites();
  // Done after drawing, because the coded set takes its sizes from the drawn one.
  if (id_coded) sprites = id_coded_like(sprites);
  if (auto e = write_set(ldata, "FRONTBIT", sprites); !e.empty()) return e;
  // The extra levels: the kit's levels under names of their own.
  std::string lif = "; the kit's levels, played one by one\r\n";
  // One line a level: its number, a comma, then the level's name after the word Alone.
  for (const KitLevel& level : kit_levels()) lif += std::to_string(level.number) + ", Alone: " + level.name + "\r\n";
  std::filesystem::create_directories(dir + "/LEVELS", ec);
  if (auto e = write_bytes(dir + "/LEVELS/XP1EXTRA.LIF", std::vector<uint8_t>(lif.begin(), lif.end())); !e.empty())
    return e;
  // Colours and scales are read by the same index: font 1 is gold in cells of 12 by 18, fonts 2 to
  // 4 are bone, bright and grey in cells of 6 by 9.
  const int16_t colours[4] = {kGold, kBone, kBright, kGrey};
  const int scales[4] = {2, 1, 1, 1};
  for (int f = 0; f < 4; ++f) {
    std::vector<Bitmap> font = legible_font(scales[f], colours[f]);
    if (id_coded) font = id_coded_like(font);
    if (auto e = write_set(ldata, "FRONTFT" + std::to_string(f + 1), font); !e.empty()) return e;
  }
  return "";
}

}  // namespace datakit
