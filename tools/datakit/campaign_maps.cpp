/*
 * Paints the campaign map's files from arithmetic alone, so the same arguments give the same bytes
 * on each run. A height formula chooses a palette index per pixel, which ties the picture code to
 * the ranges laid out in the palette; the cloud and flag colours depend on it in the same way.
 * write_campaign_maps() puts the files under LDATA and stops at the first failed write, returning
 * its error text, or an empty string when all went well.
 */
#include "tools/datakit/campaign_maps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tools/datakit/sprite_encoder.h"

namespace datakit {
namespace {

constexpr int kWidth = 1280, kHeight = 960;

// Sea 1..15, lowland 16..47, hills 48..79, snow 80..95; cloud 200..207; flags 220..231;
// 182 and 251 two of the network map's player colours.
std::vector<uint8_t> map_palette() {
  std::vector<uint8_t> p(768, 0);
  // Channels run 0..63 and sums past that are cut: the last snow entry asks for 65, 65, 67 and
  // gets 63 in all three.
  auto set = [&](int i, int r, int g, int b) {
    p[size_t(i) * 3] = uint8_t(std::clamp(r, 0, 63));
    p[size_t(i) * 3 + 1] = uint8_t(std::clamp(g, 0, 63));
    p[size_t(i) * 3 + 2] = uint8_t(std::clamp(b, 0, 63));
  };
  for (int i = 1; i < 16; ++i) set(i, 2, 6 + i, 14 + i * 2);
  for (int i = 0; i < 32; ++i) set(16 + i, 10 + i / 2, 24 + i / 2, 6);
  for (int i = 0; i < 32; ++i) set(48 + i, 26 + i / 2, 20 + i / 3, 10 + i / 4);
  for (int i = 0; i < 16; ++i) set(80 + i, 50 + i, 50 + i, 52 + i);
  for (int i = 0; i < 8; ++i) set(200 + i, 44 + i * 2, 44 + i * 2, 48 + i * 2);
  set(220, 60, 8, 8);
  set(221, 63, 40, 10);
  set(222, 20, 20, 60);
  set(223, 30, 20, 10);
  set(224, 63, 63, 40);
  set(251, 58, 12, 12);  // the network map's player colours 251 and 182
  set(182, 12, 46, 16);
  return p;
}

// A smooth height from a few waves; the land's shape changes a little per map.
int height_at(int x, int y, int n) {
  const int a = ((x * 7 + y * 3 + n * 97) % 512);
  const int b = ((x * 2 - y * 5 + 4096 + n * 31) % 384);
  const int dx = x - 700, dy = y - 520;
  // A dome centred on (700, 520) that does not vary with n. Along row 520 it falls from 30 to 0 at
  // 347 columns from the centre, and beyond that it goes negative and makes the sea.
  const int island = 30 - (dx * dx / 4000 + dy * dy / 2800);
  return island + (a < 256 ? a : 511 - a) / 20 + (b < 192 ? b : 383 - b) / 20;
}

std::vector<uint8_t> map_picture(int n) {
  std::vector<uint8_t> px(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int h = height_at(x, y, n);
      uint8_t c;
      // Deeper water takes a lower index but never 0: h = -1 gives 15, h = -40 gives 11, and -120
      // or below gives 1. On land, h = 20 gives 31 and h = 50 gives 55.
      if (h < 0) c = uint8_t(1 + std::clamp(15 + h / 8, 0, 14));
      else if (h < 40) c = uint8_t(16 + h * 31 / 40);
      else if (h < 80) c = uint8_t(48 + (h - 40) * 31 / 40);
      else c = uint8_t(80 + std::min(15, (h - 80) / 4));
      px[size_t(y) * kWidth + size_t(x)] = c;
    }
  return px;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  // Low byte first whatever the host's byte order, so 0x1234 is stored as 34 12 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

// 720 lines of wisps: a run of cloud pixels, then a gap, until past 1280 columns.
std::vector<uint8_t> wind_overlay() {
  std::vector<uint8_t> table, body;
  for (int line = 0; line < 720; ++line) {
    put32(table, uint32_t(body.size()));
    int column = 0;
    int k = line * 37;
    while (column <= 1280) {
      // Clouds lie in bands of 24 lines whose first nine stay clear. The 160-column blocks that
      // carry them shift from band to band, giving a slanted pattern.
      const bool cloud = (line / 24 + column / 160) % 5 == 0 && (line % 24) > 8;
      const uint32_t run = cloud ? uint32_t(6 + k % 20) : 0;
      // A clear stretch still writes a run of 0, because each gap has to follow a run.
      put32(body, run);
      for (uint32_t i = 0; i < run; ++i) body.push_back(uint8_t(200 + (i + uint32_t(line)) % 8));
      const uint32_t gap = uint32_t(60 + k % 90);
      put32(body, gap);
      column += int(run + gap);
      // A fixed number sequence varies the runs (6..25) and gaps (60..149) without a random
      // source.
      k = k * 13 + 7;
      k %= 1000;
    }
  }
  table.insert(table.end(), body.begin(), body.end());
  return table;
}

namespace {

Bitmap flag(int frame, int16_t cloth, bool lit) {
  Bitmap b;
  b.width = 20;
  b.height = 28;
  b.pixels.assign(size_t(b.width * b.height), -1);
  for (int y = 0; y < 28; ++y) b.pixels[size_t(y * 20 + 1)] = 223;
  for (int y = 2; y < 12; ++y)
    for (int x = 2; x < 18; ++x) {
      // Half of each 8-column wave hangs one row lower, and each frame moves it by 3 columns. The
      // row test below stops the cloth at row 11.
      const int wave = (x + frame * 3) % 8 < 4 ? 0 : 1;
      if (y + wave < 12) b.pixels[size_t((y + wave) * 20 + x)] = lit ? 224 : cloth;
    }
  return b;
}

}  // namespace

std::string write_campaign_maps(const std::string& dir, bool id_coded) {
  const std::string ldata = dir + "/LDATA";
  std::error_code ec;
  std::filesystem::create_directories(ldata, ec);
  const std::vector<uint8_t> wind = wind_overlay();
  for (int n = 0; n <= 20; ++n) {
    char name[32];
    std::vector<uint8_t> picture = map_picture(n);
    // Each pixel row gets a single colour, so a test can tell which row it sees; the colours
    // repeat after 200 rows.
    if (id_coded)
      for (size_t i = 0; i < picture.size(); ++i) picture[i] = id_colour(int(i / kWidth) % 200 + 1);
    std::snprintf(name, sizeof name, "/GHMAP%02d.RAW", n);
    if (auto e = write_bytes(ldata + name, picture); !e.empty()) return e;
    std::snprintf(name, sizeof name, "/GHMAP%02d.PAL", n);
    if (auto e = write_bytes(ldata + name, map_palette()); !e.empty()) return e;
    std::snprintf(name, sizeof name, "/GHWIND%02d.DAT", n);
    if (auto e = write_bytes(ldata + name, wind); !e.empty()) return e;
  }
  // Sprite 1 the pointer; 2..9 campaign flags (4 frames, 4 lit), 10..17 the later
  // levels', 18..25 bonus flags, 26..33 the moon's, 34 the moon.
  std::vector<Bitmap> flags;
  for (int i = 0; i < 35; ++i) {
    // Sprite 23 is in group 21 / 8 = 2, with frame 21 % 4 = 1, and is lit since 21 % 8 = 5. Sprite
    // 34 works out as group 4 and is held to the last cloth.
    const int group = i < 2 ? -1 : (i - 2) / 8;
    const int16_t cloths[4] = {220, 221, 222, 224};
    flags.push_back(group < 0 ? flag(0, 221, true) : flag((i - 2) % 4, cloths[std::min(group, 3)], (i - 2) % 8 >= 4));
  }
  if (id_coded) {
    // The size must match what flag() draws, so that coded sprites take the same room as the
    // painted ones.
    std::vector<std::pair<int, int>> sizes(flags.size(), {20, 28});
    flags = id_sprites(0, sizes);
  }
  const SpriteSetFiles set = encode_sprite_set(flags);
  if (auto e = write_bytes(ldata + "/GHFLAG00.DAT", set.dat); !e.empty()) return e;
  return write_bytes(ldata + "/GHFLAG00.TAB", set.tab);
}

}  // namespace datakit
