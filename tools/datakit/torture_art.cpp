// The torture screen's art for the data kit: a stone wall with nine doorways, each
// door a sprite set of thirteen frames (closed, opening, the action with a glow that
// swells) the size of its place, and the screen's pointer set.
#include "tools/datakit/torture_art.h"

#include <algorithm>
#include <filesystem>

#include "tools/datakit/sprite_encoder.h"

namespace datakit {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kFrames = 13;

// Colours of palette 0 (a 6 x 6 x 6 cube, then greys from 216).
constexpr int16_t cube(int r, int g, int b) { return int16_t(r * 36 + g * 6 + b); }
constexpr int16_t grey(int level) { return int16_t(216 + level); }  // 0..39

struct Place {
  int x, y, w, h;  // the sprite's place: from its corner to the far edge of the hot box
};

Place place_of(int door) {
  // Sprite corner and hot box of each door, as the screen places them.
  static const int kDoors[9][6] = {
      {102, 13, 102, 20, 97, 155},  {253, 0, 257, 0, 103, 118},  {399, 0, 413, 0, 114, 144},
      {511, 65, 546, 85, 94, 160},  {149, 211, 153, 232, 55, 84}, {258, 176, 262, 178, 60, 84},
      {364, 183, 375, 191, 70, 95}, {466, 257, 473, 261, 67, 94}, {254, 368, 260, 391, 128, 80},
  };
  const int* d = kDoors[door];
  return {d[0], d[1], std::min(d[2] + d[4], kWidth) - d[0], std::min(d[3] + d[5], kHeight) - d[1]};
}

std::vector<uint8_t> wall_picture() {
  std::vector<uint8_t> px(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool joint = y % 20 == 0 || ((y / 20) % 2 ? x + 30 : x) % 60 == 0;
      px[size_t(y) * kWidth + size_t(x)] = uint8_t(joint ? grey(3) : grey(10 + (x / 60 + y / 20) % 4));
    }
  for (int d = 0; d < 9; ++d) {
    const Place p = place_of(d);
    for (int y = p.y; y < p.y + p.h; ++y)
      for (int x = p.x; x < p.x + p.w; ++x) px[size_t(y) * kWidth + size_t(x)] = uint8_t(grey(1));
  }
  return px;
}

// Frame 0 and 1 closed, 2..7 the door swinging open, 8..12 the doorway aglow.
Bitmap door_frame(const Place& p, int frame) {
  Bitmap b{p.w, p.h, std::vector<int16_t>(size_t(p.w) * size_t(p.h), grey(1))};
  const int open = std::clamp(frame - 1, 0, 6);  // 0 closed .. 6 wide open
  const int leaf = p.w - p.w * open / 7;
  const int glow = std::max(0, frame - 7);       // 0..5
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      int16_t c = glow > 0 ? cube(std::min(5, 1 + glow), glow / 2, 0) : grey(2);
      if (x < leaf) c = (x % 12 == 0 || y % 40 == 0) ? cube(1, 0, 0) : cube(2, 1, 0);  // planks
      if (x == 0 || y == 0 || x == p.w - 1 || y == p.h - 1) c = grey(20);               // the frame
      b.pixels[size_t(y) * size_t(p.w) + size_t(x)] = c;
    }
  return b;
}

Bitmap pointer_hand() {
  Bitmap b{16, 16, std::vector<int16_t>(256, -1)};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x <= y && x < 12; ++x) b.pixels[size_t(y) * 16 + size_t(x)] = (x == 0 || x == y) ? grey(39) : cube(5, 4, 1);
  return b;
}

std::string write_set(const std::string& dir, const std::string& base, const std::vector<Bitmap>& sprites) {
  const SpriteSetFiles set = encode_sprite_set(sprites);
  if (auto e = write_bytes(dir + "/" + base + ".DAT", set.dat); !e.empty()) return e;
  return write_bytes(dir + "/" + base + ".TAB", set.tab);
}

}  // namespace

std::string write_torture_art(const std::string& dir, bool id_coded) {
  const std::string ldata = dir + "/LDATA";
  std::error_code ec;
  std::filesystem::create_directories(ldata, ec);
  std::vector<uint8_t> picture = wall_picture();
  if (id_coded)
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = id_colour(int(i / kWidth) % 200 + 1);
  if (auto e = write_bytes(ldata + "/TORTURE.RAW", picture); !e.empty()) return e;
  if (auto e = write_bytes(ldata + "/TORTURE.PAL", make_palette(0)); !e.empty()) return e;
  for (int d = 0; d < 9; ++d) {
    const Place p = place_of(d);
    std::vector<Bitmap> frames;
    if (id_coded) {
      frames = id_sprites(d * kFrames, std::vector<std::pair<int, int>>(kFrames, {p.w, p.h}));
    } else {
      for (int f = 0; f < kFrames; ++f) frames.push_back(door_frame(p, f));
    }
    const std::string base = "DOOR0" + std::to_string(d + 1);
    if (auto e = write_set(ldata, base, frames); !e.empty()) return e;
  }
  std::vector<Bitmap> pointers = {pointer_hand(), pointer_hand()};
  if (id_coded) pointers = id_sprites(0, {{16, 16}, {16, 16}});
  return write_set(ldata, "FRONTTOR", pointers);
}

}  // namespace datakit
