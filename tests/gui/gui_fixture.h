#pragma once
// A screen buffer of its own, the kit's ID-coded two-byte fonts and an ID-coded
// sprite font, and a reader that turns drawn glyphs back into text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/dbcfont.h"
#include "gui/text_output.h"
#include "kernel/SETUP.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "support/temp_dir.h"
#include "tools/datakit/sprite_encoder.h"
#include "tools/datakit/startup_files.h"

struct Screen {
  int width, height;
  std::vector<uint8_t> pixels;
  Screen(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {
    graphics_window = GraphicsWindow{};
    graphics_window.screen_buffer = pixels.data();
    graphics_window.pitch = graphics_window.screen_width = w;
    graphics_window.physical_height = graphics_window.screen_height = h;
    KySetGraphicsWindow(0, 0, w, h);
    set_text_window(0, 0, w, h);
  }
  ~Screen() { graphics_window = GraphicsWindow{}; }
  uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool set(int x, int y, uint8_t colour) const {
    return x >= 0 && y >= 0 && x < width && y < height && at(x, y) == colour;
  }
  int count(uint8_t c) const { return int(std::count(pixels.begin(), pixels.end(), c)); }
  void clear() { std::fill(pixels.begin(), pixels.end(), 0); }
};

// A registered sprite set from bitmaps.
struct TestSprites {
  datakit::SpriteSetFiles files;
  explicit TestSprites(const std::vector<datakit::Bitmap>& bitmaps) : files(datakit::encode_sprite_set(bitmaps)) {
    KySpriteSetup(first(), first() + files.tab.size() / 6, files.dat.data(), files.dat.size());
  }
  const Sprite* first() const { return reinterpret_cast<const Sprite*>(files.tab.data()); }
};

inline std::vector<datakit::Bitmap> id_font(int width, int height) {
  std::vector<std::pair<int, int>> sizes(225, {width, height});
  return datakit::id_sprites(1, sizes);
}

// The kit's two-byte fonts, loaded from a temporary directory.
struct LoadedFonts {
  TempDir dir;
  LoadedFonts() {
    datakit::write_bytes(dir / "font12c.fon", datakit::make_dbc_font(0));
    datakit::write_bytes(dir / "font16c.fon", datakit::make_dbc_font(1));
    EXPECT_EQ(dbcfont_load(dir.path().c_str()), 0);
  }
  ~LoadedFonts() { dbcfont_free(); }
};

// Reads one line of two-byte text drawn with the kit's ID font in `colour`, whose pen
// was at row `pen_y`: spaces come from gaps in the base line. Sets `first_x` to the
// first glyph's column. Two-byte glyphs read as "<index>".
inline std::string read_dbc_line(const Screen& s, int pen_y, uint8_t colour, int* first_x = nullptr) {
  const DbcFont& f = dbc_fonts[dbcfont_selected()];
  const int top = pen_y + f.y_offset;
  const int base = top + f.single_height - 1;
  int x = 0;
  while (x < s.width && !s.set(x, base, colour)) ++x;
  if (first_x) *first_x = x < s.width ? x : -1;
  int last = s.width - 1;
  while (last > x && !s.set(last, base, colour)) --last;
  std::string text;
  auto bits = [&](int x0, int y, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 2 + (s.set(x0 + i, y, colour) ? 1 : 0);
    return v;
  };
  while (x <= last) {
    if (!s.set(x, base, colour)) {
      text += ' ';
      x += f.single_width + f.single_spacing;
      continue;
    }
    if (s.set(x + 8, top + 2, colour)) {
      int index = bits(x, top, 8) * 256 + bits(x, top + 1, 8);
      text += "<" + std::to_string(index) + ">";
      x += f.double_width + f.double_spacing;
      continue;
    }
    int code = f.single_width == 8 ? bits(x, top, 8) : bits(x, top, 6) * 4 + bits(x, top + 1, 2);
    text += char(code);
    x += f.single_width + f.single_spacing;
  }
  return text;
}
