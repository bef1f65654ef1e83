#include "tools/datakit/kit_movies.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/datakit/frontend_art.h"

namespace datakit {
namespace {

constexpr uint32_t kFramesPerSecond = 15;
constexpr int32_t kFifteenFramesASecond = -6667;
constexpr uint8_t kShadow = 1, kLetters = 250, kRingFirst = 16;

struct Look {
  const char* title;
  const char* subtitle;
  double tone_hz;
  // Two palettes, before and after the half-way change: rings from `dark` to `light`.
  uint8_t dark[2][3], light[2][3], letters[2][3];
};

std::vector<uint8_t> ring_palette(const Look& look, int half) {
  std::vector<uint8_t> p(768, 0);
  p[kShadow * 3] = 4, p[kShadow * 3 + 1] = 3, p[kShadow * 3 + 2] = 6;
  for (int i = 0; i < 16; ++i) {
    const int t = i < 8 ? i : 15 - i;  // dark to light and back: the rings wrap smoothly
    for (int c = 0; c < 3; ++c)
      p[size_t(kRingFirst + i) * 3 + size_t(c)] =
          uint8_t(look.dark[half][c] + (look.light[half][c] - look.dark[half][c]) * t / 7);
  }
  for (int c = 0; c < 3; ++c) p[kLetters * 3 + size_t(c)] = look.letters[half][c];
  return p;
}

void letter_line(std::vector<uint8_t>& px, uint32_t width, const char* text, int scale, int top, uint8_t colour,
                 int shift) {
  const int n = int(std::strlen(text));
  const int left = int(width) / 2 - n * 6 * scale / 2 + shift;
  for (int k = 0; k < n; ++k) {
    uint8_t rows[7];
    letter_rows(text[k], rows);
    for (int r = 0; r < 7; ++r)
      for (int b = 0; b < 5; ++b)
        if (rows[r] & (0x10 >> b))
          for (int j = 0; j < scale; ++j)
            for (int i = 0; i < scale; ++i) {
              const int x = left + k * 6 * scale + b * scale + i, y = top + shift + r * scale + j;
              if (x >= 0 && y >= 0 && x < int(width)) px[size_t(y) * width + size_t(x)] = colour;
            }
  }
}

// Rings moving out from the middle, a block of 4 × 4 pixels at a time, with the
// name and a line below it lettered over them, each with its shadow.
std::vector<uint8_t> title_picture(const Look& look, uint32_t frame) {
  const uint32_t w = 320, h = 200;
  std::vector<uint8_t> px(size_t(w) * h);
  for (uint32_t by = 0; by < h / 4; ++by)
    for (uint32_t bx = 0; bx < w / 4; ++bx) {
      const double dx = double(bx * 4 + 2) - 160.0, dy = (double(by * 4 + 2) - 100.0) * 1.4;
      const int ring = (int(std::sqrt(dx * dx + dy * dy) / 5.0) - int(frame) + 1600) % 16;
      for (uint32_t y = 0; y < 4; ++y)
        std::memset(&px[size_t(by * 4 + y) * w + bx * 4], kRingFirst + ring, 4);
    }
  for (auto [colour, shift] : {std::pair<uint8_t, int>{kShadow, 2}, {kLetters, 0}}) {
    letter_line(px, w, look.title, 4, 64, colour, shift);
    letter_line(px, w, look.subtitle, 2, 120, colour, shift);
  }
  return px;
}

std::vector<int16_t> tone(double hz, uint32_t first, uint32_t count, uint32_t total, uint32_t rate) {
  std::vector<int16_t> s(count);
  const double fade = rate / 5.0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t n = first + i;
    const double envelope = std::min({1.0, double(n) / fade, double(total - n) / fade});
    s[i] = int16_t(std::lround(6000.0 * envelope * std::sin(2.0 * M_PI * hz * n / rate)));
  }
  return s;
}

KitMovie title_movie(const char* name, const Look& look) {
  KitMovie k{name, {}, {}};
  MovieSource& m = k.source;
  m.width = 320, m.height = 200;
  m.frame_rate = kFifteenFramesASecond;
  m.sound_rate = kKitToneRate;
  const uint32_t frames = 4 * kFramesPerSecond, per_frame = kKitToneRate / kFramesPerSecond;
  for (uint32_t f = 0; f < frames; ++f) {
    MovieFrame frame;
    frame.pixels = title_picture(look, f);
    if (f == 0 || f == frames / 2) frame.palette = ring_palette(look, f == 0 ? 0 : 1);
    frame.sound = tone(look.tone_hz, f * per_frame, per_frame, frames * per_frame, kKitToneRate);
    m.frames.push_back(std::move(frame));
  }
  k.bytes = encode_movie(m);
  return k;
}

// --- test movies ------------------------------------------------------------------------

// The left half in solid blocks, the right half in pixels that differ.
std::vector<uint8_t> test_picture(uint32_t w, uint32_t h, uint32_t frame) {
  std::vector<uint8_t> px(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      px[size_t(y) * w + x] = x < w / 2 ? uint8_t(1 + (x / 4 + y / 4 + frame) % 7)
                                        : uint8_t(1 + (x * 3 + y * 5 + frame * 11) % 200);
  return px;
}

std::vector<uint8_t> test_palette(uint32_t frame) {
  std::vector<uint8_t> p(768);
  for (uint32_t i = 0; i < 256; ++i) {
    p[i * 3] = uint8_t((i + frame) & 63);
    p[i * 3 + 1] = uint8_t((i * 3 + frame * 5) & 63);
    p[i * 3 + 2] = uint8_t((i * 7) & 63);
  }
  return p;
}

struct TestShape {
  const char* name;
  uint32_t width, height, frames;
  bool palette_every_frame;
  uint32_t sound_rate;  // 0: none
};

KitMovie test_movie(const TestShape& t) {
  KitMovie k{t.name, {}, {}};
  MovieSource& m = k.source;
  m.width = t.width, m.height = t.height;
  m.frame_rate = kFifteenFramesASecond;
  m.sound_rate = t.sound_rate;
  const uint32_t per_frame = t.sound_rate / kFramesPerSecond;
  for (uint32_t f = 0; f < t.frames; ++f) {
    MovieFrame frame;
    frame.pixels = test_picture(t.width, t.height, f);
    if (f == 0 || t.palette_every_frame) frame.palette = test_palette(f);
    if (t.sound_rate == kKitToneRate)
      frame.sound = tone(440, f * per_frame, per_frame, t.frames * per_frame, t.sound_rate);
    else if (t.sound_rate)
      frame.sound.assign(per_frame, int16_t(1000 * (f + 1)));
    m.frames.push_back(std::move(frame));
  }
  k.bytes = encode_movie(m);
  return k;
}

KitMovie changed(KitMovie k, const char* name, size_t offset, uint32_t value) {
  k.name = name;
  for (int i = 0; i < 4; ++i) k.bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
  return k;
}

}  // namespace

KitMovie intro_movie() {
  return title_movie("INTROMIX.SMK", {"GLOOMHOLD", "DIG DEEP, RULE BELOW", 220.0,
                                      {{8, 3, 2}, {2, 4, 12}}, {{40, 20, 8}, {20, 30, 50}},
                                      {{63, 52, 16}, {60, 62, 63}}});
}

KitMovie outro_movie() {
  return title_movie("OUTROMIX.SMK", {"GLOOMHOLD", "THE REALM IS YOURS", 165.0,
                                      {{2, 6, 3}, {10, 2, 8}}, {{16, 40, 20}, {50, 20, 40}},
                                      {{63, 63, 40}, {63, 50, 20}}});
}

std::vector<KitMovie> test_movies() {
  const TestShape shapes[] = {
      {"one_frame", 32, 16, 1, false, kKitToneRate},
      {"palette_every_frame", 32, 16, 6, true, kKitToneRate},
      {"silent", 32, 16, 5, false, 0},
      {"larger", 400, 240, 3, false, kKitToneRate},
      {"smaller", 64, 32, 4, false, kKitToneRate},
      {"counted_sound", 32, 16, 8, false, 22050},
  };
  std::vector<KitMovie> movies;
  for (const TestShape& t : shapes) movies.push_back(test_movie(t));
  return movies;
}

std::vector<KitMovie> faulty_movies() {
  const KitMovie good = test_movie({"smaller", 64, 32, 4, false, kKitToneRate});
  std::vector<KitMovie> out;
  KitMovie cut = good;
  cut.name = "truncated";
  auto size_of = [&](int frame) {
    const uint8_t* p = &good.bytes[kMovieHeaderBytes + size_t(frame) * 4];
    return size_t((uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16) & ~3u);
  };
  cut.bytes.resize(cut.bytes.size() - size_of(3) - size_of(2) / 2);
  out.push_back(cut);
  out.push_back(changed(good, "lying_frame_count", kMovieFramesOffset, 1000));
  out.push_back(changed(good, "lying_width", kMovieWidthOffset, 0x40000));
  out.push_back(changed(good, "lying_frame_size", kMovieHeaderBytes + 4, 0x100001));
  out.push_back(changed(good, "lying_tree_size", kMovieTreeSizesOffset + 8, 4));
  return out;
}

FuzzSeeds movie_fuzz_seeds() {
  FuzzSeeds seeds;
  auto add = [&](const KitMovie& k) { seeds.push_back({k.name, std::string(k.bytes.begin(), k.bytes.end())}); };
  for (const KitMovie& k : test_movies()) add(k);
  for (const KitMovie& k : faulty_movies()) add(k);
  for (auto [k, name] : {std::pair{intro_movie(), "intro_opening"}, {outro_movie(), "outro_opening"}}) {
    std::vector<MovieFrame>& frames = k.source.frames;
    const size_t half = frames.size() / 2;
    frames = {frames[0], frames[1], frames[2], frames[half], frames[half + 1]};
    k.name = name;
    k.bytes = encode_movie(k.source);
    add(k);
  }
  return seeds;
}

std::string write_kit_movies(const std::string& dir) {
  // Written once a process: the tests write many kit directories.
  static const KitMovie movies[] = {intro_movie(), outro_movie()};
  for (const KitMovie& k : movies) {
    const std::filesystem::path path = std::filesystem::path(dir) / "LDATA" / k.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.write(reinterpret_cast<const char*>(k.bytes.data()), std::streamsize(k.bytes.size())))
      return "cannot write " + path.string();
  }
  return "";
}

}  // namespace datakit
