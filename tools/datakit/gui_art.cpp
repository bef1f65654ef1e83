#include "tools/datakit/gui_art.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "gui/button_draw.h"
#include "gui/ingame_gui.h"
#include "gui/menu_records.h"
#include "rooms/room_kinds.h"
#include "tools/datakit/frontend_art.h"

namespace datakit {
namespace {

// Colours of the game palette: 16 ramps of 15 shades (ramp × 16 + shade), shade 12
// the ramp's full colour, 13-15 towards white.
constexpr int16_t shade(int ramp, int level) { return int16_t(ramp * 16 + level); }
constexpr int16_t grey(int level) { return shade(0, level); }  // 1..15
constexpr int16_t kTransparent = -1;
constexpr int16_t kBlack = 0;
constexpr int16_t kGold = shade(3, 12);
constexpr int16_t kBone = shade(11, 14);
constexpr int16_t kWarn = shade(7, 13);
constexpr int16_t kStone = shade(1, 6), kStoneDark = shade(1, 4), kStoneLight = shade(1, 8);

// The tool buttons' colours, by kind number: each ramp but the greys, fairly dark.
constexpr int16_t kKindColours[] = {
    shade(2, 7), shade(3, 6), shade(4, 6), shade(5, 7), shade(6, 7), shade(7, 7), shade(8, 7),
    shade(9, 6), shade(10, 6), shade(12, 7), shade(14, 7), shade(15, 5), shade(2, 5), shade(4, 4),
    shade(6, 5), shade(9, 4), shade(12, 5), shade(13, 6), shade(7, 5), shade(5, 5),
};

int16_t kind_colour(int n) { return kKindColours[size_t(n) % (sizeof kKindColours / sizeof kKindColours[0])]; }

struct Name {
  const char* title;
  const char* use;
};
constexpr Name kRoomNames[] = {
    {"", ""},
    {"Portal", "creatures arrive through it"},
    {"Treasury", "gold is kept here"},
    {"Library", "spells and rooms are researched here"},
    {"Prison", "captured foes are held here"},
    {"Torture", "prisoners are questioned here"},
    {"Training", "creatures gain experience here"},
    {"Heart", "the core of the realm"},
    {"Workshop", "traps and doors are made here"},
    {"Scavenger", "lures creatures from elsewhere"},
    {"Temple", "creatures pray here"},
    {"Graveyard", "the dead are laid to rest here"},
    {"Barracks", "creatures gather into groups here"},
    {"Hatchery", "food grows here"},
    {"Lair", "creatures sleep here"},
    {"Bridge", "crosses water and lava"},
    {"Guard post", "creatures stand watch here"},
};
constexpr Name kPowerNames[] = {
    {"", ""},
    {"Hand", "pick up and drop"},
    {"Create imp", "a new worker"},
    {"Obey", "creatures work harder"},
    {"Slap", "a creature hurries"},
    {"Sight", "reveals the ground below"},
    {"Call to arms", "creatures gather at a place"},
    {"Cave in", "brings the ceiling down"},
    {"Heal", "restores a creature's health"},
    {"Hold audience", "every creature comes home"},
    {"Lightning", "strikes a place"},
    {"Speed", "a creature moves faster"},
    {"Protect", "a creature takes less harm"},
    {"Conceal", "a creature cannot be seen"},
    {"Disease", "a creature falls ill"},
    {"Chicken", "a creature turns into a bird"},
    {"Destroy walls", "breaks fortified walls"},
    {"", ""},
    {"Possess", "see through a creature's eyes"},
    {"Armageddon", "the final battle"},
};
constexpr Name kWorkshopNames[] = {
    {"", ""},
    {"Boulder trap", "rolls down a corridor"},
    {"Alarm trap", "calls creatures to it"},
    {"Gas trap", "a cloud of poison"},
    {"Lightning trap", "strikes who passes"},
    {"Word trap", "a blast around it"},
    {"Lava trap", "turns the floor to lava"},
    {"Wooden door", "a simple door"},
    {"Braced door", "a stronger door"},
    {"Iron door", "a very strong door"},
    {"Magic door", "the strongest door"},
};
// Other panel buttons whose look is a word.
constexpr struct {
  int tooltip;
  const char* label;
} kButtonWords[] = {
    {321, "-"}, {322, "+"}, {323, "Map"}, {722, "Menu"}, {462, "Sell"}, {463, "Sell"},
    {447, "Realm"}, {448, "Rooms"}, {449, "Power"}, {450, "Works"}, {451, "Crea"},
};

template <size_t N>
const Name* name_of(const Name (&names)[N], int n) {
  return n > 0 && size_t(n) < N && names[n].title[0] ? &names[n] : nullptr;
}

// What a button row shows and says, when it is a tool of a known kind.
const Name* tool_name(const ButtonInit& b) {
  const int item = int(reinterpret_cast<intptr_t>(b.content));
  if (b.draw == gui_area_room_button) return name_of(kRoomNames, item);
  if (b.draw == gui_area_spell_button) return name_of(kPowerNames, item);
  if (b.draw == gui_area_trap_button) return name_of(kWorkshopNames, item);
  return nullptr;
}

const char* button_word(int tooltip) {
  for (const auto& w : kButtonWords)
    if (w.tooltip == tooltip) return w.label;
  return nullptr;
}

// --- drawing --------------------------------------------------------------------------------------

Bitmap blank(int w, int h, int16_t colour) {
  Bitmap b;
  b.width = w;
  b.height = h;
  b.pixels.assign(size_t(w) * size_t(h), colour);
  return b;
}

void fill(Bitmap& b, int x, int y, int w, int h, int16_t colour) {
  for (int j = std::max(0, y); j < std::min(b.height, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(b.width, x + w); ++i) b.pixels[size_t(j) * size_t(b.width) + size_t(i)] = colour;
}

// Rough stone: grey with darker and lighter specks, the same from the same seed.
Bitmap stone(int w, int h, uint32_t seed) {
  Bitmap b = blank(w, h, kStone);
  for (int16_t& p : b.pixels) {
    seed = seed * 1664525u + 1013904223u;
    const int r = int(seed >> 28);
    p = r < 3 ? kStoneDark : r > 13 ? kStoneLight : kStone;
  }
  return b;
}

// Gold lines along the sides named.
void border(Bitmap& b, bool left, bool right, bool top, bool bottom, int16_t colour = kGold) {
  if (top) fill(b, 0, 0, b.width, 2, colour);
  if (bottom) fill(b, 0, b.height - 2, b.width, 2, colour);
  if (left) fill(b, 0, 0, 2, b.height, colour);
  if (right) fill(b, b.width - 2, 0, 2, b.height, colour);
}

void letter(Bitmap& b, char c, int x, int y, int16_t colour) {
  uint8_t rows[7];
  letter_rows(std::toupper(static_cast<unsigned char>(c)), rows);
  for (int r = 0; r < 7; ++r)
    for (int k = 0; k < 5; ++k)
      if (rows[r] & (0x10 >> k)) fill(b, x + k, y + r, 1, 1, colour);
}

// The words of text, one a line, each cut to the width, centred in the bitmap.
void lettering(Bitmap& b, const std::string& text, int16_t colour, int shift) {
  std::vector<std::string> lines;
  const size_t fit = size_t(std::max(1, (b.width - 2) / 6));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) lines.push_back(text.substr(at, std::min(end - at, fit)));
    at = end + 1;
  }
  const size_t max_lines = size_t(std::max(1, (b.height - 2) / 9));
  if (lines.size() > max_lines) lines.resize(max_lines);
  int y = (b.height - int(lines.size()) * 9 + 2) / 2 + shift;
  for (const std::string& line : lines) {
    int x = (b.width - int(line.size()) * 6 + 1) / 2 + shift;
    for (char c : line) {
      letter(b, c, x, y, colour);
      x += 6;
    }
    y += 9;
  }
}

// A framed button: raised (light top-left edge) or pressed, with its word.
Bitmap button(int w, int h, int16_t inside, const std::string& word, bool pressed, int16_t ink, int margin) {
  Bitmap b = blank(w, h, margin ? kTransparent : kBlack);
  Bitmap face = blank(w - 2 * margin, h - 2 * margin, inside);
  const int16_t light = pressed ? grey(3) : grey(11), dark = pressed ? grey(11) : grey(3);
  fill(face, 0, 0, face.width, 1, light);
  fill(face, 0, 0, 1, face.height, light);
  fill(face, 0, face.height - 1, face.width, 1, dark);
  fill(face, face.width - 1, 0, 1, face.height, dark);
  lettering(face, word, ink, pressed ? 1 : 0);
  for (int y = 0; y < face.height; ++y)
    for (int x = 0; x < face.width; ++x) b.pixels[size_t(y + margin) * size_t(w) + size_t(x + margin)] = face.at(x, y);
  return b;
}

Bitmap half(const Bitmap& b) {
  Bitmap h = blank(std::max(1, b.width / 2), std::max(1, b.height / 2), kTransparent);
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x) h.pixels[size_t(y) * size_t(h.width) + size_t(x)] = b.at(x * 2, y * 2);
  return h;
}

std::vector<Bitmap> halved_unless(bool high, std::vector<Bitmap> set) {
  if (!high)
    for (Bitmap& b : set) b = half(b);
  return set;
}

// --- the panel set --------------------------------------------------------------------------------

// The side panel's background pieces: two columns of 70 units, rows of 116, 38, 84 and 162.
void panel_background(std::vector<Bitmap>& set, std::vector<bool>& placed) {
  constexpr int kPieces[][2] = {{1, 116}, {2, 116}, {3, 38}, {4, 38}, {5, 84}, {6, 84}, {21, 162}, {22, 162}};
  for (const auto& [n, h] : kPieces) {
    set[size_t(n)] = stone(70, h, uint32_t(n) * 7919u);
    border(set[size_t(n)], n % 2 == 1, false, n <= 2, false, kStoneDark);
    placed[size_t(n)] = true;
  }
  // Behind the tools, and the mark of an owned or chosen one.
  set[24] = stone(32, 36, 24u);
  border(set[24], true, true, true, true, kStoneDark);
  set[27] = blank(32, 36, kTransparent);
  border(set[27], true, true, true, true, kGold);
  placed[24] = placed[27] = true;
  // The selected-tool box across the panel, with and without its gauge's track.
  for (int n : {23, 26}) {
    set[size_t(n)] = stone(120, 26, uint32_t(n));
    border(set[size_t(n)], true, true, true, true, kStoneDark);
    placed[size_t(n)] = true;
  }
  fill(set[23], 70, 10, 46, 10, kBlack);
}

void place(std::vector<Bitmap>& set, std::vector<bool>& placed, int n, Bitmap b) {
  if (n <= 0 || n >= int(set.size()) || placed[size_t(n)]) return;
  set[size_t(n)] = std::move(b);
  placed[size_t(n)] = true;
}

void panel_buttons(std::vector<Bitmap>& set, std::vector<bool>& placed) {
  for (int type = 0; type < 64; ++type) {
    const MenuDefinition* menu = ingame_menu(type);
    for (const ButtonInit* b = menu ? menu->buttons : nullptr; b && b->kind != kButtonListEnd; ++b) {
      if (b->sprite <= 0 || !b->draw || b->width < 8 || b->height < 8) continue;
      const int w = b->width, h = b->height;
      if (const Name* tool = tool_name(*b)) {
        const int16_t colour = kind_colour(int(reinterpret_cast<intptr_t>(b->content)));
        // The tool, and its look when the gold is short.
        place(set, placed, b->sprite, button(w, h, colour, tool->title, false, kBone, 2));
        place(set, placed, b->sprite + 1, button(w, h, colour, tool->title, false, kWarn, 2));
        continue;
      }
      const char* word = button_word(b->tooltip);
      const std::string text = word ? word : "";
      // Pressed at the sprite, raised at the next (and at +3, the toggles' blink).
      place(set, placed, b->sprite, button(w, h, shade(13, 5), text, true, kGold, 0));
      place(set, placed, b->sprite + 1, button(w, h, shade(13, 7), text, false, kBone, 0));
    }
  }
  // The toggles' blink (+3) only where no button's own look is.
  for (int type = 0; type < 64; ++type) {
    const MenuDefinition* menu = ingame_menu(type);
    for (const ButtonInit* b = menu ? menu->buttons : nullptr; b && b->kind != kButtonListEnd; ++b)
      if (b->draw == gui_area_toggle_button && b->sprite > 0 && b->width >= 8 && b->height >= 8)
        place(set, placed, b->sprite + 3, button(b->width, b->height, shade(3, 6), "", false, kBone, 0));
  }
}

// --- the GUI set ----------------------------------------------------------------------------------

// Frame and bar pieces: corners, edges and caps in gold over dark stone.
Bitmap frame_piece(int size, bool left, bool right, bool top, bool bottom, uint32_t seed) {
  Bitmap b = stone(size, size, seed);
  for (int16_t& p : b.pixels) p = p == kStone ? shade(13, 3) : shade(13, 4);
  border(b, left, right, top, bottom);
  return b;
}

}  // namespace

std::vector<Bitmap> legible_panel_set(bool high) {
  std::vector<Bitmap> set(kPanelSetSprites);
  std::vector<bool> placed(kPanelSetSprites, false);
  panel_background(set, placed);
  panel_buttons(set, placed);
  for (int n = 0; n < kPanelSetSprites; ++n)
    if (!placed[size_t(n)]) {
      set[size_t(n)] = stone(32, 32, uint32_t(n));
      border(set[size_t(n)], true, true, true, true, kStoneDark);
    }
  return halved_unless(high, std::move(set));
}

// What a creature is about, shown over its head: a pale bubble (70) and, on it, the
// state's word (50-69).
void status_icons(std::vector<Bitmap>& set) {
  static const char* const kWords[] = {"Guard", "Fight", "Pay",   "Flee", "Sleep", "Sulk", "Study",
                                       "Train", "Lair",  "Eat",   "Wait", "Leave", "Arms", "Camp",
                                       "Help",  "Pain",  "Jail",  "Work", "Pray",  "Lure"};
  Bitmap bubble = blank(32, 32, kTransparent);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int dx = 2 * x - 31, dy = 2 * y - 31, r = dx * dx + dy * dy;
      if (r <= 31 * 31) bubble.pixels[size_t(y) * 32 + size_t(x)] = r > 27 * 27 ? kBlack : kBone;
    }
  set[70] = bubble;
  for (int n = 50; n < 70; ++n) {
    set[size_t(n)] = blank(32, 32, kTransparent);
    lettering(set[size_t(n)], kWords[n - 50], kBlack, 0);
  }
}

std::vector<Bitmap> legible_gui_set(bool high) {
  std::vector<Bitmap> set(kGuiSetSprites);
  for (int n = 0; n < kGuiSetSprites; ++n) {
    set[size_t(n)] = stone(32, 32, uint32_t(n) * 31u);
    border(set[size_t(n)], true, true, true, true, kStoneDark);
  }
  // Bar pieces 1-9: left caps, middles and right caps, three of each.
  for (int n = 1; n <= 9; ++n) set[size_t(n)] = frame_piece(32, n % 3 == 1, n % 3 == 0, true, true, uint32_t(n));
  // The dialog frame 10-19: corners, top and bottom, sides, ornaments.
  const bool sides[10][4] = {{1, 0, 1, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0},
                             {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int k = 0; k < 10; ++k)
    set[size_t(10 + k)] = frame_piece(32, sides[k][0], sides[k][1], sides[k][2], sides[k][3], uint32_t(10 + k));
  for (int n : {18, 19}) fill(set[size_t(n)], 12, 12, 8, 8, kGold);
  status_icons(set);
  // The box edges and corners, 16 units, in the same order as the frame's first eight.
  for (int k = 0; k < 8; ++k)
    set[size_t(206 + k)] = frame_piece(16, sides[k][0], sides[k][1], sides[k][2], sides[k][3], uint32_t(206 + k));
  // The flash: a bright rim that blinks over a button.
  for (int n = 176; n <= 183; ++n) {
    set[size_t(n)] = blank(32, 32, kTransparent);
    border(set[size_t(n)], true, true, true, true, n % 2 ? kBone : kGold);
  }
  return halved_unless(high, std::move(set));
}

namespace {

void dot(Bitmap& b, int x, int y, int16_t colour) {
  if (x >= 0 && y >= 0 && x < b.width && y < b.height) b.pixels[size_t(y) * size_t(b.width) + size_t(x)] = colour;
}

// A dark outline around every drawn pixel keeps a pointer visible on light ground.
Bitmap outlined(const Bitmap& b) {
  Bitmap out = b;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      if (b.at(x, y) != kTransparent) continue;
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < b.width && ny < b.height && b.at(nx, ny) != kTransparent) dot(out, x, y, kBlack);
      }
    }
  return out;
}

// An arrow whose tip is at (tx, ty), pointing up and left.
Bitmap arrow(int w, int h, int tx, int ty, int16_t colour) {
  Bitmap b = blank(w, h, kTransparent);
  const int size = std::min(w - tx, h - ty);
  const int head = size * 5 / 8;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool in_head = y < head && x <= y * 3 / 4;
      const bool in_tail = y >= head / 2 && x >= y / 2 && x <= y / 2 + size / 6 && y < size - 1;
      if (in_head || in_tail) dot(b, tx + x, ty + y, colour);
    }
  return outlined(b);
}

// A pin whose point is at (tx, ty): a head above a stem, for the tools that build.
Bitmap pin(int w, int h, int tx, int ty, int16_t colour) {
  Bitmap b = blank(w, h, kTransparent);
  for (int y = ty - 14; y <= ty; ++y) dot(b, tx, y, colour);
  for (int y = -5; y <= 5; ++y)
    for (int x = -5; x <= 5; ++x)
      if (x * x + y * y <= 25) dot(b, tx + x, ty - 20 + y, colour);
  return outlined(b);
}

// A ring with a centre dot at (cx, cy), for the powers.
Bitmap ring(int w, int h, int cx, int cy, int16_t colour) {
  Bitmap b = blank(w, h, kTransparent);
  for (int y = -8; y <= 8; ++y)
    for (int x = -8; x <= 8; ++x) {
      const int d = x * x + y * y;
      if ((d >= 36 && d <= 64) || d <= 1) dot(b, cx + x, cy + y, colour);
    }
  return outlined(b);
}

}  // namespace

std::vector<Bitmap> legible_play_pointers() {
  std::vector<Bitmap> out;
  for (int n = 0; n < kPlayPointers; ++n) {
    const int16_t colour = n < 5 ? kBone : kind_colour(n);
    if ((n >= 5 && n <= 14) || (n >= 25 && n <= 38))
      out.push_back(pin(32, 48, 12, 38, colour));  // the building tools' point
    else if (n >= 16 && n <= 24)
      out.push_back(ring(40, 40, 20, 20, colour));  // a power being charged
    else if (n >= 40)
      out.push_back(ring(32, 32, 16, 16, colour));  // a power and its frames
    else
      out.push_back(arrow(32, 32, 12, 15, n == 15 ? kWarn : colour));  // the hand
  }
  return out;
}

const char* tool_tooltip_text(int number) {
  static std::string text;
  for (int type = 0; type < 64; ++type) {
    const MenuDefinition* menu = ingame_menu(type);
    for (const ButtonInit* b = menu ? menu->buttons : nullptr; b && b->kind != kButtonListEnd; ++b)
      if (b->tooltip == number)
        if (const Name* tool = tool_name(*b)) {
          text = std::string(tool->title) + ": " + tool->use;
          return text.c_str();
        }
  }
  return nullptr;
}

const char* room_text(int number) {
  static std::string text;
  for (int kind = 1; kind < kRoomKinds; ++kind) {
    const Name* name = name_of(kRoomNames, kind);
    if (name == nullptr) continue;
    if (room_kind_row(kind).name_text == number) return name->title;
    if (room_kind_row(kind).help_text == number) {
      text = std::string(name->title) + ": " + name->use;
      return text.c_str();
    }
  }
  return nullptr;
}

}  // namespace datakit
