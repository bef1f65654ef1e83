#include "tools/datakit/network_art.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tools/datakit/frontend_art.h"
#include "tools/datakit/sprite_encoder.h"

namespace datakit {
namespace {

// Map palette 0: red 220, orange 221, blue 222, brown 223, pale yellow 224; the
// players' colours 251, 58, 182, 11.
constexpr int16_t kRed = 220, kOrange = 221, kBlue = 222, kBrown = 223, kPale = 224;

Bitmap blank(int w, int h) {
  Bitmap b;
  b.width = w;
  b.height = h;
  b.pixels.assign(size_t(w) * size_t(h), -1);
  return b;
}
void fill(Bitmap& b, int x, int y, int w, int h, int16_t colour) {
  for (int yy = std::max(0, y); yy < std::min(b.height, y + h); ++yy)
    for (int xx = std::max(0, x); xx < std::min(b.width, x + w); ++xx) b.pixels[size_t(yy * b.width + xx)] = colour;
}

// A pennant on a pole; lit ones are pale.
Bitmap level_flag(int16_t cloth, bool lit) {
  Bitmap b = blank(24, 32);
  fill(b, 1, 0, 2, 32, kBrown);
  for (int y = 1; y < 15; ++y) {
    const int reach = 20 - std::abs(y - 8) * 2;
    fill(b, 3, y, reach, 1, lit ? kPale : cloth);
  }
  return b;
}

// A hand seen from above, its fingers pointing up-left: a palm, four fingers bent by
// `curl` (0 open .. 4 fist) and spread by `spread`, and a thumb; `lift` raises the
// whole hand (a swing).
Bitmap hand(int curl, int spread, int lift, int16_t skin) {
  Bitmap b = blank(40, 44);
  const int top = 4 + lift;
  fill(b, 10, top + 16, 20, 18, skin);              // palm
  fill(b, 10, top + 16, 20, 1, kBrown);             // knuckles
  for (int f = 0; f < 4; ++f) {
    const int x = 10 + f * 5 + (f - 1) * spread / 2;
    const int length = std::max(2, 15 - curl * 3 - (f == 3 ? 3 : 0));
    fill(b, x, top + 16 - length, 4, length, skin);
    fill(b, x, top + 16 - length, 4, 1, kBrown);
  }
  fill(b, 30, top + 22, 8, 5, skin);                // thumb
  fill(b, 14, top + 34, 12, 6, kBrown);             // cuff
  return b;
}

std::string write_set(const std::string& dir, const std::string& base, const std::vector<Bitmap>& sprites) {
  const SpriteSetFiles set = encode_sprite_set(sprites);
  if (auto e = write_bytes(dir + "/" + base + ".DAT", set.dat); !e.empty()) return e;
  return write_bytes(dir + "/" + base + ".TAB", set.tab);
}

std::vector<Bitmap> id_coded(const std::vector<Bitmap>& sprites) {
  std::vector<std::pair<int, int>> sizes;
  for (const Bitmap& b : sprites) sizes.push_back({b.width, b.height});
  return id_sprites(0, sizes);
}

struct Text {
  int number;
  const char* text;
};
constexpr Text kTexts[] = {
    {350, "Network game"},
    {351, "Sessions"},
    {352, "Speed"},
    {353, "Port"},
    {395, "Sessions"},
    {396, "Your name"},
    {397, "Services"},
    {398, "Chat"},
    {399, "Create"},
    {400, "Join"},
    {401, "Start"},
    {402, "Lobby"},
    {404, "Gaoler"},
    {405, "Players"},
    {410, "Serial link"},
    {534, "Start"},
    {535, "The session is full"},
    {536, "The session has closed"},
    {537, "The other machine does not answer"},
    {538, "The link was lost"},
    {539, "The network failed"},
    {540, "The network is out of memory"},
    {541, "The network service cannot start"},
    {542, "The session cannot be created"},
    {543, "The session cannot be joined"},
    {868, "Joining the session ..."},
    {870, "One player"},
    {871, "Session service"},
    {872, "Network"},
    {873, "Local network"},
    {874, "Serial cable"},
    {875, "Modem"},
    {876, "IPX network"},
};

}  // namespace

const char* network_text_label(int number) {
  for (const Text& t : kTexts)
    if (t.number == number) return t.text;
  return nullptr;
}

std::string write_network_art(const std::string& dir, bool id) {
  const std::string ldata = dir + "/LDATA";
  std::error_code ec;
  std::filesystem::create_directories(ldata, ec);
  // Flags: 1 the plain one (its width spaces the voting hands), 5/6, 7/8, 9/10 the
  // levels for two, three and four players (plain, lit).
  std::vector<Bitmap> flags;
  const int16_t cloths[11] = {kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kOrange, kOrange, kRed, kRed};
  for (int i = 0; i < 11; ++i) flags.push_back(level_flag(cloths[i], i >= 5 && i % 2 == 0));
  // Hands: 1..8 pointing (a finger wiggle), 9..16 the slap's swing (13 the blow),
  // 17..20 resting on a flag, 21 knocked away.
  std::vector<Bitmap> hands{blank(1, 1)};
  for (int i = 0; i < 8; ++i) hands.push_back(hand(i % 4 == 3 ? 1 : 0, 0, 0, kPale));
  const int swing_lift[8] = {0, -2, -3, -4, 0, 2, 1, 0};
  for (int i = 0; i < 8; ++i) hands.push_back(hand(0, i == 4 ? 6 : 2, swing_lift[i] + 3, kPale));
  for (int i = 0; i < 4; ++i) hands.push_back(hand(2 + (i % 2), 0, 2, kPale));
  hands.push_back(hand(4, 0, 0, kOrange));
  std::vector<Bitmap> font = legible_font(1, kPale);
  if (id) {
    flags = id_coded(flags);
    hands = id_coded(hands);
    font = id_coded(font);
  }
  if (auto e = write_set(ldata, "NETFLAG", flags); !e.empty()) return e;
  if (auto e = write_set(ldata, "MAPHAND", hands); !e.empty()) return e;
  return write_set(ldata, "NETFONT", font);
}

}  // namespace datakit
