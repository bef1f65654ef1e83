/*
 * Draws sprites, lines, boxes, circles, pixels and bitmask glyphs into small memory buffers and
 * checks the bytes they leave. The drawing calls take their target from the global graphics_window
 * and their flags from the global draw_state, so a Canvas has to exist first, and the one built
 * last is drawn on. A SpriteSet encodes bitmaps and registers the result, and draw_expected paints
 * the same bitmap pixel by pixel with plain arithmetic. The two sprite comparison tests then
 * compare whole buffers, so a stray write outside the window fails as surely as a wrong colour.
 */
#include <cstring>
#include <vector>

#include "platform_fixture.h"
#include "tools/datakit/sprite_encoder.h"

namespace {

using datakit::Bitmap;

// A screen buffer of its own with the graphics window over part of it.
struct Canvas {
  int width, height;
  std::vector<uint8_t> pixels;
  // Building a Canvas takes the global window over. With two alive, the later one is the target
  // until screen_buffer is pointed elsewhere.
  Canvas(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {
    graphics_window = GraphicsWindow{};
    graphics_window.screen_buffer = pixels.data();
    graphics_window.pitch = w;
    graphics_window.physical_height = h;
    graphics_window.screen_width = w;
    graphics_window.screen_height = h;
    // The window is clipped against pitch and physical_height, so this call has to follow their
    // assignments.
    KySetGraphicsWindow(0, 0, w, h);
  }
  // Drops the global pointer to pixels, which are about to be freed.
  ~Canvas() { graphics_window = GraphicsWindow{}; }
  // Takes buffer coordinates, not the window's, and does no range check.
  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  int count(uint8_t c) const { return int(std::count(pixels.begin(), pixels.end(), c)); }
};

// A registered sprite set built from bitmaps.
struct SpriteSet {
  // Sprite pointers from first() and operator[] point into files.tab, so the set must outlive
  // them.
  datakit::SpriteSetFiles files;
  explicit SpriteSet(const std::vector<Bitmap>& bitmaps)
      : files(datakit::encode_sprite_set(bitmaps)) {
    setup();
  }
  void setup() {
    // A record takes 6 bytes: a 4-byte offset into the data, then width and height of one byte
    // each. A 12-byte table thus ends at first() + 2.
    KySpriteSetup(first(), first() + files.tab.size() / 6, files.dat.data(), files.dat.size());
  }
  const Sprite* first() const { return reinterpret_cast<const Sprite*>(files.tab.data()); }
  const Sprite* operator[](int i) const { return first() + i; }
};

// Several colours, holes inside rows and a cut corner: every run kind and edge.
Bitmap patterned(int w, int h) {
  Bitmap b{w, h, std::vector<int16_t>(size_t(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Colours run from 1 to 200, so a 0 left on a cleared canvas means that nothing was drawn
      // there. At (3, 1) the value is 1 + (21 + 13) = 35.
      int16_t v = int16_t(1 + (x * 7 + y * 13) % 200);
      // -1 marks a transparent pixel. The corner loses six pixels, columns 2, 7, 12 and so on are
      // broken except in every third row, and the last column is empty in each row.
      if (x + y < 3 || (x % 5 == 2 && y % 3 != 0) || x == w - 1) v = -1;
      b.pixels[size_t(y) * w + x] = v;
    }
  return b;
}

// Runs of every length from 1 to 24, in several colours, so that each way of cutting
// a run into blocks is drawn.
Bitmap run_lengths() {
  // The loop leaves one hole in row y, at column y + 1, which splits the row into runs of y + 1
  // and 24 - y pixels. Row 0 gives 1 and 24, row 23 gives 24 and 1.
  Bitmap b{26, 24, std::vector<int16_t>(26 * 24, -1)};
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 26; ++x)
      if (x != y + 1) b.pixels[size_t(y) * 26 + x] = int16_t(1 + (x * 5 + y * 11) % 250);
  return b;
}

// Where the drawn colour comes from: the sprite itself, the fixed colour 77, or a 256-entry table
// indexed by the sprite's colour.
enum class Kind { plain, one_colour, remapped };

// What drawing `b` at (x, y) with the flags must leave on the canvas.
void draw_expected(Canvas& c, const Bitmap& b, int x, int y, uint16_t flags, Kind kind,
                   const uint8_t* ghost, const uint8_t* remap) {
  // The window is read from the global even though the pixels go to `c`, so the caller must have
  // set the same window that the tested call used.
  const auto& gw = graphics_window;
  for (int sy = 0; sy < b.height; ++sy)
    for (int sx = 0; sx < b.width; ++sx) {
      if (b.at(sx, sy) < 0) continue;
      // Flipping moves a pixel within the sprite's own box, so clipping has to come after it. In a
      // sprite 21 wide, source column 0 lands on column 20.
      int dx = (flags & kDrawMirror) ? b.width - 1 - sx : sx;
      int dy = (flags & kDrawUpsideDown) ? b.height - 1 - sy : sy;
      int wx = x + dx, wy = y + dy;
      if (wx < 0 || wy < 0 || wx >= gw.window_width || wy >= gw.window_height) continue;
      // From window to buffer coordinates. With the window at (10, 8), window position (5, 4) is
      // buffer position (15, 12), index 12 * 64 + 15 = 783 on a canvas 64 wide.
      uint8_t& d = c.pixels[size_t(wy + gw.window_y) * c.width + wx + gw.window_x];
      uint8_t src = uint8_t(b.at(sx, sy));
      // The colour is replaced before blending, so the ghost table is looked up with the new
      // colour. 77 must match the argument given to KyDrawSpriteOneColour.
      uint8_t v = kind == Kind::plain ? src : kind == Kind::one_colour ? 77 : remap[src];
      // The first name in the flag picks the row of 256 and the second the column. When both flags
      // are set, kDrawBlendNewOld wins; the last flag set in the test below checks that.
      if (flags & kDrawBlendNewOld)
        v = ghost[v * 256 + d];
      else if (flags & kDrawBlendOldNew)
        v = ghost[d * 256 + v];
      d = v;
    }
}

class SpriteTest : public PlatformTest {};

// Both with the wider vector instructions, where the processor has them, and without.
TEST_F(SpriteTest, EveryFlagAndClipAgainstAReference) {
  for (bool wide : {true, false})
  for (const Bitmap& b : {patterned(21, 13), run_lengths()}) {
    sprite_use_wide_vectors(wide);
    SpriteSet set({b});
    std::vector<uint8_t> ghost(65536), remap(256);
    // The table is lopsided so that swapped operands show: row 2, column 1 holds 2 * 3 + 1 = 7,
    // while row 1, column 2 holds 5.
    for (int i = 0; i < 65536; ++i) ghost[i] = uint8_t((i >> 8) * 3 + (i & 255));
    for (int i = 0; i < 256; ++i) remap[i] = uint8_t(255 - i);
    const uint16_t flag_sets[] = {0,
                                  kDrawMirror,
                                  kDrawUpsideDown,
                                  kDrawMirror | kDrawUpsideDown,
                                  kDrawBlendNewOld,
                                  kDrawBlendOldNew | kDrawMirror,
                                  kDrawBlendNewOld | kDrawBlendOldNew | kDrawUpsideDown};
    // Positions in a window of 40 by 30. The first fits whole, the next four each cross one edge,
    // two cross a corner, and the last two lie wholly outside. At x = 30 the 21-pixel sprite keeps
    // its first 10 columns.
    const std::pair<int, int> places[] = {{5, 4},  {-7, 3},  {30, 6},  {4, -5},
                                          {9, 22}, {-8, -6}, {35, 25}, {-30, 0}, {0, 40}};
    for (Kind kind : {Kind::plain, Kind::one_colour, Kind::remapped})
      for (uint16_t flags : flag_sets)
        for (auto [x, y] : places) {
          Canvas got(64, 48, 9), want(64, 48, 9);
          for (size_t i = 0; i < got.pixels.size(); ++i)
            got.pixels[i] = want.pixels[i] = uint8_t(i);
          Canvas* active = &got;
          // `want` was built last, so the window points at it. The target is put back to `got`;
          // the other fields serve both, as the canvases have the same size.
          graphics_window.screen_buffer = active->pixels.data();
          KySetGraphicsWindow(10, 8, 40, 30);
          // Set after the canvases are built, because each constructor resets graphics_window and
          // would lose the table.
          graphics_window.ghost_table = ghost.data();
          draw_state.draw_flags = flags;
          if (kind == Kind::plain) KyDrawSprite(x, y, set[0]);
          if (kind == Kind::one_colour) KyDrawSpriteOneColour(x, y, set[0], 77);
          if (kind == Kind::remapped) KyDrawSpriteRemapped(x, y, set[0], remap.data());
          draw_expected(want, b, x, y, flags, kind, ghost.data(), remap.data());
          ASSERT_EQ(got.pixels, want.pixels)
              << "kind " << int(kind) << " flags " << flags << " at " << x << "," << y
              << (wide ? " wide" : "");
          graphics_window.screen_buffer = nullptr;
        }
  }
  // The switch outlasts the test, so it is turned on again for the tests that follow.
  sprite_use_wide_vectors(true);
}

// Runs longer than one vector of 64 pixels, and the longest a code can hold.
TEST_F(SpriteTest, LongRunsAgainstAReference) {
  Bitmap b{150, 2, std::vector<int16_t>(300)};
  for (int x = 0; x < 150; ++x) {
    // Row 0 is one unbroken run of 150 pixels, two full vectors and 22 more. It begins with colour
    // 0, which must be drawn like any other.
    b.pixels[size_t(x)] = int16_t((x * 37) % 256);
    // The hole at column 70 leaves runs of 70 and 79 pixels, each one full vector and a remainder.
    b.pixels[size_t(150 + x)] = x == 70 ? -1 : int16_t((x * 91 + 5) % 256);
  }
  SpriteSet set({b});
  std::vector<uint8_t> ghost(65536), remap(256);
  for (int i = 0; i < 65536; ++i) ghost[i] = uint8_t((i >> 8) * 5 + (i & 255));
  for (int i = 0; i < 256; ++i) remap[i] = uint8_t(i * 7 + 3);
  for (bool wide : {true, false})
    for (Kind kind : {Kind::plain, Kind::remapped})
      for (uint16_t flags : {0, int(kDrawMirror), kDrawBlendOldNew | kDrawMirror}) {
        sprite_use_wide_vectors(wide);
        Canvas want(160, 4);
        for (size_t i = 0; i < want.pixels.size(); ++i) want.pixels[i] = uint8_t(i * 3);
        // Here `got` is built last, so the window already points at it. The sizes must stay equal:
        // an assignment that reallocated would leave screen_buffer pointing at freed storage.
        Canvas got(160, 4);
        got.pixels = want.pixels;
        graphics_window.ghost_table = ghost.data();
        draw_state.draw_flags = uint16_t(flags);
        if (kind == Kind::plain) KyDrawSprite(4, 1, set[0]);
        if (kind == Kind::remapped) KyDrawSpriteRemapped(4, 1, set[0], remap.data());
        draw_expected(want, b, 4, 1, uint16_t(flags), kind, ghost.data(), remap.data());
        EXPECT_EQ(got.pixels, want.pixels)
            << "kind " << int(kind) << " flags " << flags << (wide ? " wide" : "");
      }
  sprite_use_wide_vectors(true);
}

TEST_F(SpriteTest, NothingForEmptySpritesWindowsOrUnknownTables) {
  // The second sprite has rows but no width.
  SpriteSet set({patterned(8, 8), Bitmap{0, 5, {}}});
  Canvas c(32, 32);
  KyDrawSprite(0, 0, set[1]);
  KySetGraphicsWindow(4, 4, 0, 10);
  KyDrawSprite(0, 0, set[0]);
  EXPECT_EQ(c.count(0), 32 * 32);
  // Its size is plausible, so only its absence from a registered table can stop it.
  Sprite stray{0, 8, 8};  // not in a set-up table
  KySetGraphicsWindow(0, 0, 32, 32);
  KyDrawSprite(0, 0, &stray);
  EXPECT_EQ(c.count(0), 32 * 32);
  // The counterpart: the same sprite does draw once the window is open, so the counts above come
  // from the refusals.
  KyDrawSprite(0, 0, set[0]);
  EXPECT_NE(c.count(0), 32 * 32);
}

// Each of the first five records is damaged in its own way before set-up. Those must yield no rows
// and leave both targets untouched, while the sixth still draws.
TEST_F(SpriteTest, MalformedSpritesDrawNothingAndReadNothingOutside) {
  Bitmap good = datakit::id_sprite(3, 6, 4);
  auto files = datakit::encode_sprite_set({good, good, good, good, good, good});
  // Copied bytewise, since records 6 bytes apart are not all aligned for a 4-byte write.
  auto put_offset = [&](int i, uint32_t off) { std::memcpy(&files.tab[i * 6], &off, 4); };
  put_offset(1, uint32_t(files.dat.size()));  // data offset past the end
  files.tab[2 * 6 + 4] = 3;                    // rows wider than the sprite
  files.tab[3 * 6 + 5] = 200;                  // more rows than the data holds
  // Adding 16 or more to this offset in 32 bits wraps to a small number, so a bounds check on such
  // a sum would let it through.
  put_offset(4, 0xFFFFFFF0u);
  put_offset(0, 0x7E7E7E7Eu);  // an empty sprite with an offset far outside
  files.tab[4] = 0;
  // sprite 5 keeps its own rows: it still draws
  std::vector<uint8_t> dat(files.dat.begin(), files.dat.end());
  auto* first = reinterpret_cast<const Sprite*>(files.tab.data());
  KySpriteSetup(first, first + 6, dat.data(), dat.size());
  Canvas c(40, 40);
  // sprite_draw_into takes its target as arguments instead of using the window, so it needs a
  // buffer of its own.
  std::vector<uint8_t> pointer(64 * 64, 0);
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(sprite_rows(first + i), nullptr) << i;
    KyDrawSprite(2, 2, first + i);
    sprite_draw_into(pointer.data(), 64, 64, 64, first + i);
  }
  EXPECT_EQ(std::count(pointer.begin(), pointer.end(), 0), 64 * 64);
  EXPECT_EQ(c.count(0), 40 * 40);
  KyDrawSprite(2, 2, first + 5);
  EXPECT_EQ(c.count(datakit::id_colour(3)), 6 * 4 - 1);  // the cut corner
}

TEST_F(SpriteTest, SettingUpTwiceChangesNothing) {
  SpriteSet set({patterned(9, 7), datakit::id_sprite(4, 5, 5)});
  // The constructor has already set the table up once, so this copy shows whether a second pass
  // alters the records.
  auto tab_before = set.files.tab;
  const uint8_t* rows = sprite_rows(set[1]);
  set.setup();
  EXPECT_EQ(set.files.tab, tab_before);  // records keep their offsets
  EXPECT_EQ(sprite_rows(set[1]), rows);
  uint8_t* table = set.files.tab.data();
  uint8_t* table_end = table + set.files.tab.size();
  uint8_t* data = set.files.dat.data();
  uint8_t* data_end = data + set.files.dat.size();
  // An entry holds the addresses of the four pointers, not the pointers themselves, and an entry
  // of nulls ends the list.
  SpriteSetupEntry list[] = {{&table, &table_end, &data, &data_end}, {nullptr, nullptr, nullptr, nullptr}};
  // Forgetting drops the registration only. The table and data stay in memory, which is why the
  // next set-up gives back the same row address.
  sprite_forget_all();
  EXPECT_EQ(sprite_rows(set[1]), nullptr);
  EXPECT_EQ(KySpriteSetupAll(list), 1);
  EXPECT_EQ(sprite_rows(set[1]), rows);
}

TEST_F(SpriteTest, LinesAndBoxes) {
  Canvas c(40, 30);
  // A line with different x values is horizontal at the first y; the 9 has no effect. Both ends
  // count, so 10 to 20 is 11 pixels.
  KyDrawLine(10, 5, 20, 9, 1);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(c.at(x, 5), x >= 10 && x <= 20 ? 1 : 0) << x;
  EXPECT_EQ(c.count(1), 11);
  // Ends may come in either order: rows 25 up to 20 make 6 pixels.
  KyDrawLine(3, 25, 3, 20, 2);
  EXPECT_EQ(c.count(2), 6);
  KyDrawLine(-10, 0, 100, 0, 3);  // clipped at both ends
  EXPECT_EQ(c.count(3), 40);

  // From here on the window points at `b`, and `c` gets no more drawing.
  Canvas b(40, 30);
  draw_state.draw_flags = kDrawOutline;
  EXPECT_EQ(KyDrawBox(2, 2, 5, 1, 4), 1);  // top and bottom on one row
  EXPECT_EQ(b.count(4), 5);
  EXPECT_EQ(KyDrawBox(2, 10, 5, 2, 5), 1);  // no sides
  EXPECT_EQ(b.count(5), 10);
  EXPECT_EQ(KyDrawBox(20, 10, 5, 4, 6), 1);
  EXPECT_EQ(b.count(6), 5 + 5 + 2 + 2);
  EXPECT_EQ(KyDrawBox(0, 0, 0, 4, 7), -1);
  draw_state.draw_flags = 0;
  KySetGraphicsWindow(10, 10, 10, 10);
  // The box covers -5 to 2 on both axes, and 0 to 2 lies inside the window. That leaves 3 by 3
  // pixels, starting at buffer position (10, 10).
  EXPECT_EQ(KyDrawBox(-5, -5, 8, 8, 8), 1);  // loses the part outside the window
  EXPECT_EQ(b.count(8), 9);
  EXPECT_EQ(b.at(10, 10), 8);
  EXPECT_EQ(b.at(12, 12), 8);
}

TEST_F(SpriteTest, CirclesAndPixels) {
  Canvas c(40, 40);
  KyDrawCircle(5, 5, 0, 1);
  EXPECT_EQ(c.count(1), 1);
  // Radius 1 is the centre and its four neighbours; radius 0 above is the centre alone.
  KyDrawCircle(20, 20, 1, 2);
  EXPECT_EQ(c.count(2), 5);
  EXPECT_EQ(c.at(20, 19), 2);
  EXPECT_EQ(c.at(21, 20), 2);
  draw_state.draw_flags = kDrawOutline;
  KyDrawCircle(20, 20, 8, 3);
  for (auto [x, y] : {std::pair{28, 20}, {12, 20}, {20, 28}, {20, 12}}) EXPECT_EQ(c.at(x, y), 3);
  EXPECT_EQ(c.at(20, 20), 2);  // the outline leaves the inside
  KyDrawCircle(0, 0, 30, 4);  // mostly outside: clipped
  draw_state.draw_flags = 0;

  Canvas p(10, 10);
  KySetGraphicsWindow(5, 5, 2, 2);
  KyDrawPixel(1, 1, 9);  // screen coordinates, not the window's
  KyDrawPixel(-1, 0, 9);
  KyDrawPixel(10, 0, 9);
  KyDrawPixel(0, 10, 9);
  EXPECT_EQ(p.at(1, 1), 9);
  EXPECT_EQ(p.count(9), 1);
  // Unlike KyDrawPixel, this takes window coordinates: (0, 0) lands on (5, 5), and x = 2 is just
  // past a window 2 wide.
  draw_clipped_pixel(0, 0, 8);
  draw_clipped_pixel(2, 0, 8);
  EXPECT_EQ(p.at(5, 5), 8);
  EXPECT_EQ(p.count(8), 1);
}

TEST_F(SpriteTest, BitmaskRows) {
  // a 10-bit wide glyph of 2 rows: 1011000011 / 0100111100
  const uint8_t bits[] = {0b10110000, 0b11000000, 0b01001111, 0b00000000};
  std::vector<uint8_t> dest(2 * 16, 0xEE);
  // Copies 8 columns and 2 rows of the glyph, starting at its column 1, row 0. Each glyph row is
  // padded to whole bytes, so 10 bits take 2. Set bits get colour 5, and 256 as the background
  // leaves clear bits untouched, which the 0xEE filling shows.
  EXPECT_EQ(KyDrawBitmask(dest.data(), 16, bits, 10, 1, 0, 8, 2, 5, 256), 0);
  const uint8_t row0[] = {0xEE, 5, 5, 0xEE, 0xEE, 0xEE, 0xEE, 5};  // bits 1..8 of row 0
  EXPECT_EQ(std::memcmp(dest.data(), row0, 8), 0);
  EXPECT_EQ(dest[8], 0xEE);
  EXPECT_EQ(dest[16 + 0], 5);
  EXPECT_EQ(dest[16 + 1], 0xEE);
  // Now from column 0 of row 1, whose bits begin 0, 1, 0, with the foreground transparent: clear
  // bits become 7, and the set one keeps the 5 from the first call.
  EXPECT_EQ(KyDrawBitmask(dest.data(), 16, bits, 10, 0, 1, 3, 1, 256, 7), 0);
  EXPECT_EQ(dest[0], 7);
  EXPECT_EQ(dest[1], 5);  // foreground transparent: left as it was
}

// A lookup returns the code itself when its table lists it and 0 otherwise. The start and end
// tables are separate.
TEST(LineBreaks, Tables) {
  EXPECT_EQ(KyDbcNoLineStart(0x8141), 0x8141);
  EXPECT_EQ(KyDbcNoLineEnd(0x8141), 0);
  EXPECT_EQ(KyDbcNoLineEnd(0x818F), 0x818F);
  EXPECT_EQ(KyDbcNoLineStart(0x818F), 0);
  EXPECT_EQ(KyDbcNoLineStart(0x8396), 0x8396);
}

}  // namespace
