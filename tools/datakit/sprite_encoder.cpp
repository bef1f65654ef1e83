/*
 * Turns bitmaps into run-length sprite data with a matching table, and generates the numbered test
 * sprites and palettes that fill such files. write_display_files runs the whole path: sizes become
 * coloured bitmaps, these become a .dat and .tab pair, and each result is written in turn. It
 * stops at the first failure, leaving the files already written in place.
 */
#include "tools/datakit/sprite_encoder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace datakit {

// Alternates between transparent and opaque runs until the row is used up; a wholly transparent
// row becomes a single 0 byte.
std::vector<uint8_t> encode_sprite_rows(const Bitmap& b) {
  std::vector<uint8_t> out;
  for (int y = 0; y < b.height; ++y) {
    int x = 0;
    while (x < b.width) {
      int start = x;
      if (b.at(x, y) < 0) {
        while (x < b.width && b.at(x, y) < 0) ++x;
        if (x == b.width) break;  // a row's trailing transparency needs no code
        // A signed byte reaches down to -128, so a gap of 200 becomes -128 and then -72.
        for (int left = x - start; left > 0; left -= 128)
          out.push_back(uint8_t(int8_t(-std::min(left, 128))));
      } else {
        while (x < b.width && b.at(x, y) >= 0 && x - start < 127) ++x;
        // Opaque runs stop at 127, the largest positive signed byte; a run of 200 goes out as 127
        // pixels and then 73.
        out.push_back(uint8_t(x - start));
        for (int i = start; i < x; ++i) out.push_back(uint8_t(b.at(i, y)));
      }
    }
    out.push_back(0);
  }
  return out;
}

SpriteSetFiles encode_sprite_set(const std::vector<Bitmap>& sprites) {
  SpriteSetFiles files;
  for (const auto& b : sprites) {
    uint32_t offset = uint32_t(files.dat.size());
    auto rows = encode_sprite_rows(b);
    files.dat.insert(files.dat.end(), rows.begin(), rows.end());
    // The offset was taken before the rows were appended, so it marks where this sprite starts.
    // Width and height get one byte each and must not exceed 255.
    for (int i = 0; i < 4; ++i) files.tab.push_back(uint8_t(offset >> (8 * i)));
    files.tab.push_back(uint8_t(b.width));
    files.tab.push_back(uint8_t(b.height));
  }
  return files;
}

// Colours repeat every 254 numbers: 0 gives 1, 253 gives 254, and 254 gives 1 again.
uint8_t id_colour(int number) { return uint8_t(1 + unsigned(number) % 254u); }

Bitmap id_sprite(int number, int width, int height) {
  Bitmap b;
  b.width = width;
  b.height = height;
  b.pixels.assign(size_t(width) * size_t(height), id_colour(number));
  // A 32 x 32 sprite gets a cut of 10, so row 0 loses ten pixels and row 9 loses one; a side below
  // 3 leaves the corner whole.
  int cut = std::min(width, height) / 3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x + y < cut) b.pixels[size_t(y) * size_t(width) + size_t(x)] = -1;
  return b;
}

std::vector<Bitmap> id_sprites(int first, const std::vector<std::pair<int, int>>& sizes) {
  std::vector<Bitmap> out;
  for (size_t i = 0; i < sizes.size(); ++i)
    out.push_back(id_sprite(first + int(i), sizes[i].first, sizes[i].second));
  return out;
}

std::vector<uint8_t> make_palette(int n) {
  std::vector<uint8_t> p(768, 0);
  for (int i = 0; i < 216; ++i) {
    p[i * 3] = uint8_t((i / 36) * 63 / 5);
    p[i * 3 + 1] = uint8_t((i / 6 % 6) * 63 / 5);
    p[i * 3 + 2] = uint8_t((i % 6) * 63 / 5);
  }
  for (int i = 216; i < 256; ++i) p[i * 3] = p[i * 3 + 1] = p[i * 3 + 2] = uint8_t((i - 216) * 63 / 39);
  int tint = std::clamp(n, 0, 4);
  // Tints 1 to 3 raise red, green and blue, and 4 raises red again by 32; the cap at 63 keeps
  // components within 6 bits.
  for (int i = 0; i < 256 && tint > 0; ++i) p[i * 3 + (tint - 1) % 3] = uint8_t(std::min(63, p[i * 3 + (tint - 1) % 3] + 8 * tint));
  return p;
}

std::string write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return "cannot write " + path;
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return f.good() ? "" : "cannot write " + path;
}

std::string write_display_files(const std::string& dir) {
  std::string data = dir + "/DATA";
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (ec) return "cannot create " + data;
  for (int n = 0; n <= 4; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/pal%05d.dat", n);
    if (auto e = write_bytes(data + name, make_palette(n)); !e.empty()) return e;
  }
  // pointer sets: the high-resolution one and the small one
  for (auto [name, size] : {std::pair{"hpointer", 32}, std::pair{"hpoints", 16}}) {
    std::vector<std::pair<int, int>> sizes(8, {size, size});
    auto set = encode_sprite_set(id_sprites(1, sizes));
    if (auto e = write_bytes(data + "/" + name + ".dat", set.dat); !e.empty()) return e;
    if (auto e = write_bytes(data + "/" + name + ".tab", set.tab); !e.empty()) return e;
  }
  return "";
}

}  // namespace datakit
