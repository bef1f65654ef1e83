#include "tools/datakit/gui_art.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "creatures/creature_kinds.h"
#include "gui/button_draw.h"
#include "gui/creature_panel.h"
#include "gui/ingame_gui.h"
#include "gui/menu_catalogue.h"
#include "gui/menu_records.h"
#include "render/graphic_frames.h"
#include "rooms/room_kinds.h"
#include "tools/datakit/creature_art.h"
#include "tools/datakit/frontend_art.h"
#include "tools/datakit/startup_files.h"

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
    {466, "Go to"}, {465, "Hide"}, {432, "Query"}, {728, "Assis- tant"}, {729, "Warlord"}, {730, "Builder"}, {731, "Mason"}, {732, "Raider"},
    // The tabs are four letters wide.
    {447, "Info"}, {448, "Room"}, {449, "Cast"}, {450, "Trap"}, {451, "Crew"},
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

// The lists' and the message bar's scroll arrows, which have no tooltip, by sprite.
const char* arrow_word(int sprite) {
  switch (sprite) {
    case 278: case 486: return "Up";
    case 280: case 272: return "Dn";
    default: return nullptr;
  }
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

void dot(Bitmap& b, int x, int y, int16_t colour) {
  if (x >= 0 && y >= 0 && x < b.width && y < b.height) b.pixels[size_t(y) * size_t(b.width) + size_t(x)] = colour;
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

// The faces draw each of their pixels as a square of `scale` units: the low mode's art is
// drawn at the high size and halved, and a 2 x 2 square keeps exactly one of its units
// through halving, wherever it lies.
void letter(Bitmap& b, char c, int x, int y, int16_t colour, int scale) {
  uint8_t rows[7];
  letter_rows(std::toupper(static_cast<unsigned char>(c)), rows);
  for (int r = 0; r < 7; ++r)
    for (int k = 0; k < 5; ++k)
      if (rows[r] & (0x10 >> k)) fill(b, x + k * scale, y + r * scale, scale, scale, colour);
}

// A small face, 3 x 5 on a 4-unit advance, for names the large one cannot show whole and
// for the low mode's labels.
void small_letter(Bitmap& b, char c, int x, int y, int16_t colour, int scale) {
  static const char* const kGlyphs[] = {
      "010101111101101", "110101110101110", "011100100100011", "110101101101110", "111100110100111",
      "111100110100100", "011100101101011", "101101111101101", "111010010010111", "001001001101010",
      "101101110101101", "100100100100111", "101111101101101", "110101101101101", "010101101101010",
      "110101110100100", "010101101110011", "110101110101101", "011100010001110", "111010010010010",
      "101101101101111", "101101101101010", "101101111111101", "101101010101101", "101101010010010",
      "111001010100111"};
  static const char* const kDigits[] = {"111101101101111", "010110010010111", "111001111100111", "111001011001111",
                                        "101101111001001", "111100111001111", "111100111101111", "111001001010010",
                                        "111101111101111", "111101111001111"};
  const int u = std::toupper(static_cast<unsigned char>(c));
  const char* glyph = u >= 'A' && u <= 'Z' ? kGlyphs[u - 'A']
                      : u >= '0' && u <= '9' ? kDigits[u - '0']
                      : u == '-'             ? "000000111000000"
                                             : nullptr;
  for (int i = 0; glyph && i < 15; ++i)
    if (glyph[i] == '1') fill(b, x + i % 3 * scale, y + i / 3 * scale, scale, scale, colour);
}

struct Face {
  int advance, line, glyph_width, glyph_height;
  void (*draw)(Bitmap&, char, int, int, int16_t, int);
};
constexpr Face kLargeFace{6, 9, 5, 7, letter};
constexpr Face kSmallFace{4, 6, 3, 5, small_letter};

// How many letters a line and how many lines a face holds in a label's space.
struct Room {
  size_t letters, lines;
};
// The high mode's: inside a 1-unit edge, with a whole advance and line for each.
Room edged_room(const Face& face, int w, int h) {
  return {size_t(std::max(1, (w - 2) / face.advance)), size_t(std::max(1, (h - 2) / face.line))};
}
// The low mode's: every unit of w x h, the gap after the last letter and line not needed.
Room tight_room(const Face& face, int w, int h) {
  const int gap = face.advance - face.glyph_width, leading = face.line - face.glyph_height;
  return {size_t(std::max(0, (w + gap) / face.advance)), size_t(std::max(0, (h + leading) / face.line))};
}

// The lines of text in a room: each word on a line of its own, a word wider than a line
// split into even parts over up to `parts_most` lines. Empty when they do not fit, or
// when a name of several words would need more than a line a word.
std::vector<std::string> whole_lines(const std::string& text, Room room, size_t parts_most) {
  std::vector<std::string> lines;
  if (room.letters == 0) return {};
  const size_t fit = room.letters;
  size_t words = 0, at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const size_t length = end - at, parts = (length + fit - 1) / fit;
    if (parts > parts_most) return {};
    for (size_t k = 0; k < parts; ++k) {
      const size_t from = (length * k + parts - 1) / parts, to = (length * (k + 1) + parts - 1) / parts;
      lines.push_back(text.substr(at + from, to - from));
    }
    words += length > 0;
    at = end + 1;
  }
  if (lines.size() > room.lines || (words > 1 && lines.size() > words)) return {};
  return lines;
}

}  // namespace

LabelLines label_lines(const std::string& text, int width, int height) {
  const struct {
    const Face* face;
    size_t parts_most;
  } kWays[] = {{&kLargeFace, 1}, {&kSmallFace, 1}, {&kLargeFace, 2}, {&kSmallFace, 8}};
  for (const auto& way : kWays) {
    if (text.empty()) break;
    std::vector<std::string> lines = whole_lines(text, edged_room(*way.face, width, height), way.parts_most);
    if (!lines.empty()) return {std::move(lines), way.face == &kSmallFace};
  }
  LabelLines cut;
  const size_t fit = size_t(std::max(1, (width - 2) / kLargeFace.advance));
  const size_t most = size_t(std::max(1, (height - 2) / kLargeFace.line));
  for (size_t at = 0; at < text.size() && cut.lines.size() < most;) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) cut.lines.push_back(text.substr(at, std::min(end - at, fit)));
    at = end + 1;
  }
  return cut;
}

LabelLines low_label_lines(const std::string& text, int width, int height) {
  const struct {
    const Face* face;
    size_t parts_most;
  } kWays[] = {{&kLargeFace, 1}, {&kSmallFace, 1}, {&kSmallFace, 2}};
  if (text.empty()) return {};
  for (const auto& way : kWays) {
    std::vector<std::string> lines = whole_lines(text, tight_room(*way.face, width, height), way.parts_most);
    if (!lines.empty()) return {std::move(lines), way.face == &kSmallFace};
  }
  // A name's first letters: a single word's over every line, a word's a line otherwise.
  const Room room = tight_room(kSmallFace, width, height);
  const bool one_word = text.find(' ') == std::string::npos;
  LabelLines cut{{}, true};
  for (size_t at = 0; at < text.size() && cut.lines.size() < room.lines;) {
    size_t end = one_word ? std::min(text.size(), at + room.letters) : text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) cut.lines.push_back(text.substr(at, std::min(end - at, room.letters)));
    at = one_word ? end : end + 1;
  }
  return cut;
}

namespace {

// The label centred in the bitmap. The low mode's is laid out by low_label_lines in the
// half-size bitmap, right of and below its lit edge, and drawn in squares that halving
// keeps. (The high mode centres its lines as if the small face were 4 units tall.)
void lettering(Bitmap& b, const std::string& text, int16_t colour, int shift, bool high) {
  const int scale = high ? 1 : 2, edge = high ? 0 : 1;
  const int w = b.width / scale - edge, h = b.height / scale - edge;
  const LabelLines label = high ? label_lines(text, w, h) : low_label_lines(text, w, h);
  const Face& face = label.small ? kSmallFace : kLargeFace;
  const int glyph_height = high ? face.line - 2 : face.glyph_height;
  int y = edge + (h - (int(label.lines.size()) - 1) * face.line - glyph_height) / 2 + shift;
  for (const std::string& line : label.lines) {
    int x = edge + (w - int(line.size()) * face.advance + face.advance - face.glyph_width) / 2 + shift;
    for (char c : line) {
      face.draw(b, c, x * scale, y * scale, colour, scale);
      x += face.advance;
    }
    y += face.line;
  }
}

Bitmap plate(int w, int h, int16_t edge) {
  Bitmap b = blank(w, h, shade(13, 3));
  border(b, true, true, true, true, edge);
  return b;
}

// A word from (x, y), left to right; in the low mode, in the small face at half of (x, y).
void lettering_at(Bitmap& b, const std::string& word, int x, int y, int16_t colour, bool high) {
  const Face& face = high ? kLargeFace : kSmallFace;
  const int scale = high ? 1 : 2;
  for (char c : word) {
    face.draw(b, c, x / scale * scale, y / scale * scale, colour, scale);
    x += face.advance * scale;
  }
}

// A framed button: raised (light top-left edge) or pressed, with its word.
Bitmap button(int w, int h, int16_t inside, const std::string& word, bool pressed, int16_t ink, int margin, bool high) {
  Bitmap b = blank(w, h, margin ? kTransparent : kBlack);
  Bitmap face = blank(w - 2 * margin, h - 2 * margin, inside);
  const int16_t light = pressed ? grey(3) : grey(11), dark = pressed ? grey(11) : grey(3);
  fill(face, 0, 0, face.width, 1, light);
  fill(face, 0, 0, 1, face.height, light);
  fill(face, 0, face.height - 1, face.width, 1, dark);
  fill(face, face.width - 1, 0, 1, face.height, dark);
  lettering(face, word, ink, pressed ? 1 : 0, high);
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

// The dungeon's two tendencies, a sprite for off and one for on; the first shows a third
// look (354) while the dungeon has no prison.
void panel_cycle(std::vector<Bitmap>& set, std::vector<bool>& placed, const ButtonInit& b, bool high) {
  const char* word = b.tooltip == 307 ? "Jail" : "Flee";
  place(set, placed, b.sprite, button(b.width, b.height, shade(13, 5), std::string(word) + " off", false, grey(11), 0, high));
  place(set, placed, b.sprite + 1, button(b.width, b.height, shade(9, 5), std::string(word) + " on", false, kBone, 0, high));
  if (b.tooltip == 307) place(set, placed, 354, button(b.width, b.height, grey(4), "No jail", false, grey(9), 0, high));
}

// The information panel's gauges, each with its track where the panel covers the part
// not yet filled: the pay day's from 28 to 124 units, research and manufacture 22 to 54.
void information_gauges(std::vector<Bitmap>& set, std::vector<bool>& placed, bool high) {
  Bitmap pay = plate(130, 24, kStoneDark);
  fill(pay, 28, 12, 96, 8, shade(3, 9));
  lettering_at(pay, "Pay", 4, 8, kGold, high);
  place(set, placed, 341, pay);
  Bitmap progress = plate(60, 24, kStoneDark);
  fill(progress, 22, 8, 32, 8, shade(5, 9));
  place(set, placed, 461, progress);
}

void panel_buttons(std::vector<Bitmap>& set, std::vector<bool>& placed, bool high) {
  for (int type = 0; type < 64; ++type) {
    const MenuDefinition* menu = ingame_menu(type);
    for (const ButtonInit* b = menu ? menu->buttons : nullptr; b && b->kind != kButtonListEnd; ++b) {
      if (b->sprite <= 0 || !b->draw || b->width < 8 || b->height < 8) continue;
      const int w = b->width, h = b->height;
      if (const Name* tool = tool_name(*b)) {
        const int16_t colour = kind_colour(int(reinterpret_cast<intptr_t>(b->content)));
        // The tool, and its look when the gold is short.
        place(set, placed, b->sprite, button(w, h, colour, tool->title, false, kBone, 2, high));
        place(set, placed, b->sprite + 1, button(w, h, colour, tool->title, false, kWarn, 2, high));
        continue;
      }
      if (b->draw == gui_area_cycle_button_2) {
        panel_cycle(set, placed, *b, high);
        continue;
      }
      const char* word = b->tooltip == kNoTooltip ? arrow_word(b->sprite) : button_word(b->tooltip);
      const std::string text = word ? word : "";
      // A plain icon is its sprite alone; the others are pressed at the sprite, raised at
      // the next (and at +3, the toggles' blink).
      if (b->draw == gui_area_plain_icon) {
        place(set, placed, b->sprite, button(w, h, shade(13, 7), text, false, kBone, 0, high));
        continue;
      }
      place(set, placed, b->sprite, button(w, h, shade(13, 5), text, true, kGold, 0, high));
      place(set, placed, b->sprite + 1, button(w, h, shade(13, 7), text, false, kBone, 0, high));
    }
  }
  // The toggles' blink (+3) only where no button's own look is.
  for (int type = 0; type < 64; ++type) {
    const MenuDefinition* menu = ingame_menu(type);
    for (const ButtonInit* b = menu ? menu->buttons : nullptr; b && b->kind != kButtonListEnd; ++b)
      if (b->draw == gui_area_toggle_button && b->sprite > 0 && b->width >= 8 && b->height >= 8)
        place(set, placed, b->sprite + 3, button(b->width, b->height, shade(3, 6), "", false, kBone, 0, high));
  }
}

// --- the creature pages ---------------------------------------------------------------------------

// A text of the kit's table up to its colon: the name a tooltip starts with.
std::string text_name(int number) {
  static const std::vector<uint8_t> table = make_text_table();
  size_t at = 0;
  for (int n = 0; n < number && at < table.size(); ++n) at = size_t(std::find(table.begin() + long(at), table.end(), 0) - table.begin()) + 1;
  std::string text;
  for (; at < table.size() && table[at] && table[at] != ':'; ++at) text += char(table[at]);
  return text;
}


// A disc of a mood's colour with two eyes and a mouth that turns down as anger grows.
Bitmap face(int mood) {
  constexpr int16_t kMoods[5] = {shade(9, 10), shade(10, 11), shade(3, 11), shade(6, 11), shade(7, 11)};
  Bitmap b = blank(16, 16, kTransparent);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) <= 56) dot(b, x, y, kMoods[mood]);
  fill(b, 4, 5, 2, 2, kBlack);
  fill(b, 10, 5, 2, 2, kBlack);
  for (int x = 4; x < 12; ++x) dot(b, x, 11 + (mood >= 3 ? -std::abs(x * 2 - 15) / 6 : std::abs(x * 2 - 15) / 6 - 1), kBlack);
  return b;
}

// The pictures of the creature pages, at the places the pages draw them (the page
// draws each value over its box, and a gauge's lost part over the gauge in the bar colour).
void creature_pages(std::vector<Bitmap>& set, std::vector<bool>& placed, bool high) {
  // The header: the health bar under the name.
  Bitmap header = plate(132, 22, kGold);
  fill(header, 2, 4, 126, 14, shade(9, 9));
  place(set, placed, 458, header);
  // The portrait's frame, drawn over the portrait: only its rim.
  Bitmap frame = blank(132, 72, kTransparent);
  border(frame, true, true, true, true, kStoneDark);
  place(set, placed, 464, frame);
  // Mood: the box, and the faces from calm to furious above it.
  place(set, placed, 466, button(56, 24, shade(13, 5), "Mood", false, kBone, 0, high));
  for (int m = 0; m < 5; ++m) place(set, placed, 468 + m, face(m));
  // Experience: a gauge of 48 units the page covers from the right, the level over it.
  Bitmap experience = plate(56, 24, kStoneDark);
  fill(experience, 4, 4, 48, 16, shade(3, 8));
  place(set, placed, 467, experience);
  // The instance buttons: the gauge of the one in use has a gold rim; its cool-down
  // track at 22..54; the icon, drawn 4 left of and 8 above the button, names it.
  for (int n : {462, 463}) {
    Bitmap gauge = plate(60, 24, n == 462 ? kGold : kStoneDark);
    fill(gauge, 22, 8, 32, 8, shade(5, 9));
    place(set, placed, n, gauge);
  }
  for (int instance = 1; instance < 48; ++instance) {
    const InstanceButtonLook look = instance_button_look(instance);
    if (look.sprite <= 0) continue;
    const std::string name = text_name(look.tooltip);
    place(set, placed, look.sprite, button(26, 22, shade(12, 6), name, false, kBone, 0, high));
    place(set, placed, look.sprite + 1, button(26, 22, grey(5), name, false, grey(9), 0, high));
  }
  // The buttons' own sprite shows only while no instance is there: nothing.
  place(set, placed, 45, blank(1, 1, kTransparent));
  place(set, placed, 46, blank(1, 1, kTransparent));
  // The values: a box with the value at its top and its name below, drawn from the
  // name's sprite, 6 left of and 12 above the box.
  place(set, placed, 459, plate(60, 24, kStoneDark));
  constexpr const char* kValueNames[10] = {"Kills", "Str", "Gold", "Wage", "Armour", "Def", "Age", "Dex", "Luck", "Blood"};
  for (int v = 0; v < 10; ++v) {
    // The word at the tag's foot, a little taller in the low mode for its small face.
    Bitmap tag = blank(66, 36, kTransparent);
    Bitmap word = blank(58, high ? 9 : 12, kTransparent);
    lettering(word, kValueNames[v], kGold, 0, high);
    for (int y = 0; y < word.height; ++y)
      for (int x = 0; x < word.width; ++x) tag.pixels[size_t(y + 36 - word.height) * 66 + size_t(x + 7)] = word.at(x, y);
    place(set, placed, 331 + v, tag);
  }
  // The page button.
  place(set, placed, 473, button(52, 20, shade(13, 5), "Next", true, kGold, 0, high));
  place(set, placed, 474, button(52, 20, shade(13, 7), "Next", false, kBone, 0, high));
}

// --- the GUI set ----------------------------------------------------------------------------------

// What the dialogs' buttons of the GUI set say, by sprite; a word too long for a button
// is split over two lines.
constexpr struct {
  int sprite;
  const char* word;
} kGuiWords[] = {
    {22, "Save"}, {23, "Load"}, {24, "Sound"}, {25, "Graph- ics"}, {26, "Quit"}, {46, "Cancel"},
    {48, "OK"},   {40, "Music"}, {41, "Sound"}, {44, "Bright- ness"},
};
// The cycle buttons: a word over the value the button shows, one sprite a value.
constexpr struct {
  int tooltip;
  const char* word;
  const char* values[5];
} kCycleWords[] = {
    {313, "Shadows", {"none", "few", "some", "many", "all"}},
    {316, "View", {"near", "mid", "far", "all"}},
    {314, "Front view", {"off", "on"}},
    {315, "Low walls", {"off", "on"}},
};

const char* gui_word(int sprite) {
  for (const auto& w : kGuiWords)
    if (w.sprite == sprite) return w.word;
  return nullptr;
}

// The picture a button shows, drawn where the pointer finds the button: a row whose
// rectangle for the pointer lies right of or below its drawing position gets a sprite
// that is transparent up to that rectangle.
Bitmap at_hit_rectangle(const ButtonInit& b, const Bitmap& face) {
  const int dx = b.x == kCentred || b.hit_x == kCentred ? 0 : std::max(0, b.hit_x - b.x);
  const int dy = b.y == kCentred || b.hit_y == kCentred ? 0 : std::max(0, b.hit_y - b.y);
  Bitmap out = blank(dx + face.width, dy + face.height, kTransparent);
  for (int y = 0; y < face.height; ++y)
    for (int x = 0; x < face.width; ++x) out.pixels[size_t(y + dy) * size_t(out.width) + size_t(x + dx)] = face.at(x, y);
  return out;
}

// A word with no plate, for the pictures beside the sound dialog's bars.
Bitmap word_only(int w, int h, const std::string& word, bool high) {
  Bitmap b = blank(w, h, kTransparent);
  lettering(b, word, kBone, 0, high);
  return b;
}

void place_gui_button(std::vector<Bitmap>& set, std::vector<bool>& placed, const ButtonInit& b, bool high) {
  const int w = b.width, h = b.height;
  if (b.draw == gui_area_cycle_button) {
    for (const auto& c : kCycleWords) {
      if (c.tooltip != b.tooltip) continue;
      for (int v = 0; v <= b.max && v < 5 && c.values[v]; ++v)
        place(set, placed, b.sprite + v,
              at_hit_rectangle(b, button(w, h, shade(13, 7), std::string(c.word) + " " + c.values[v], false, kBone, 0, high)));
    }
    return;
  }
  const char* word = gui_word(b.sprite);
  if (!word) return;
  if (b.draw == gui_area_panel_sprite) {
    place(set, placed, b.sprite, at_hit_rectangle(b, word_only(w, h, word, high)));
    return;
  }
  if (b.draw != gui_area_normal_button) return;
  // Raised at the sprite, pressed at the next where no button's own look is.
  place(set, placed, b.sprite, at_hit_rectangle(b, button(w, h, shade(13, 7), word, false, kBone, 0, high)));
}

void gui_buttons(std::vector<Bitmap>& set, std::vector<bool>& placed, bool high) {
  for (int pass = 0; pass < 2; ++pass)
    for (int type = 0; type < 64; ++type) {
      const MenuDefinition* menu = ingame_menu(type);
      for (const ButtonInit* b = menu ? menu->buttons : nullptr; b && b->kind != kButtonListEnd; ++b) {
        if (b->sprite <= 0 || b->width < 8 || b->height < 8) continue;
        if (pass == 0) {
          place_gui_button(set, placed, *b, high);
        } else if (b->draw == gui_area_normal_button && gui_word(b->sprite)) {
          place(set, placed, b->sprite + 1,
                at_hit_rectangle(*b, button(b->width, b->height, shade(13, 5), gui_word(b->sprite), true, kGold, 0, high)));
        }
      }
    }
}

// Frame and bar pieces: corners, edges and caps in gold over dark stone.
Bitmap frame_piece(int size, bool left, bool right, bool top, bool bottom, uint32_t seed) {
  Bitmap b = stone(size, size, seed);
  for (int16_t& p : b.pixels) p = p == kStone ? shade(13, 3) : shade(13, 4);
  border(b, left, right, top, bottom);
  return b;
}

// A piece of the framed box's border (k: corners top left, top right, bottom left,
// bottom right, then the top, bottom, left and right edges), with its gold line on the
// box's outer edge, where the box's drawing puts each piece.
Bitmap box_border_piece(int k) {
  const bool corner = k < 4, left = k == 0 || k == 2 || k == 6, right = k == 1 || k == 3 || k == 7;
  const bool top = k == 0 || k == 1 || k == 4, bottom = k == 2 || k == 3 || k == 5;
  const int w = corner || k >= 6 ? (corner ? 16 : 6) : 16, h = corner || k < 6 ? (corner ? 16 : 6) : 16;
  Bitmap b = blank(w, h, kTransparent);
  const int16_t band = shade(13, 4);
  if (top) fill(b, 0, 0, w, 6, band);
  if (bottom) fill(b, 0, h - 6, w, 6, band);
  if (left) fill(b, 0, 0, 6, h, band);
  if (right) fill(b, w - 6, 0, 6, h, band);
  if (top) fill(b, 0, 0, w, 2, kGold);
  if (bottom) fill(b, 0, h - 2, w, 2, kGold);
  if (left) fill(b, 0, 0, 2, h, kGold);
  if (right) fill(b, w - 2, 0, 2, h, kGold);
  return b;
}

}  // namespace

std::vector<Bitmap> legible_panel_font(bool high) {
  const int scale = high ? 2 : 1;
  std::vector<Bitmap> glyphs{blank(1, 1, kTransparent)};
  for (int c = 32; c <= 255; ++c) {
    Bitmap b = blank(6 * scale, 8 * scale, kTransparent);
    uint8_t rows[7];
    letter_rows(c, rows);
    for (int r = 0; r < 7; ++r)
      for (int x = 0; x < 5; ++x)
        if (rows[r] & (0x10 >> x)) {
          if (high) fill(b, x * scale + 1, r * scale + 1, scale, scale, kBlack);
          fill(b, x * scale, r * scale, scale, scale, kBone);
        }
    glyphs.push_back(b);
  }
  return glyphs;
}

std::vector<uint8_t> legible_box_texture() {
  const Bitmap b = stone(64, 64, 0x5EEDu);
  std::vector<uint8_t> bytes;
  for (int16_t p : b.pixels) bytes.push_back(uint8_t(p == kStone ? shade(13, 2) : p == kStoneDark ? shade(13, 1) : shade(13, 3)));
  return bytes;
}

// Each creature kind's portrait, the size of a creature tab row's button: the kind
// standing, on a dark plate edged in the kind's colour.
Bitmap creature_portrait(int row) {
  constexpr int kSize = 22;
  Bitmap b = plate(kSize, kSize, kind_colour(row));
  const Bitmap body = creature_picture(row, kPoseIdle, 0, 0);
  // Scaled to fit the plate inside its edge, keeping the body's proportions.
  const int h = kSize - 4, w = body.width * h / body.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int16_t p = body.at(x * body.width / w, y * body.height / h);
      if (p != kTransparent) dot(b, (kSize - w) / 2 + x, 2 + y, p);
    }
  return b;
}

// The event bar's icons (24 x 30), pressed at the kind's sprite and raised at the next:
// a word for what the event is about; the battle and information icons blink by turns
// to the ones two higher, drawn brighter.
void event_icons(std::vector<Bitmap>& set, std::vector<bool>& placed, bool high) {
  constexpr struct {
    int sprite;
    const char* word;
    int ramp;
  } kIcons[] = {{250, "Room", 13},  {252, "Power", 12}, {254, "Trap", 14}, {256, "New", 9},
                {258, "Goal", 2},   {260, "Alert", 7},  {262, "Fight", 7}, {264, "Fight", 6},
                {266, "News", 8},   {268, "Info", 8},   {270, "Info", 5}};
  for (const auto& icon : kIcons) {
    place(set, placed, icon.sprite, button(24, 30, shade(icon.ramp, 5), icon.word, true, kGold, 0, high));
    place(set, placed, icon.sprite + 1, button(24, 30, shade(icon.ramp, 7), icon.word, false, kBone, 0, high));
  }
}

void creature_portraits(std::vector<Bitmap>& set, std::vector<bool>& placed) {
  for (int row = 1; row < kCreatureKindRows; ++row) {
    const int sprite = creature_possession_row(row).panel[0];
    if (sprite > 0) place(set, placed, sprite, creature_portrait(row));
  }
}

std::vector<Bitmap> legible_panel_set(bool high) {
  std::vector<Bitmap> set(kPanelSetSprites);
  std::vector<bool> placed(kPanelSetSprites, false);
  panel_background(set, placed);
  creature_pages(set, placed, high);
  creature_portraits(set, placed);
  event_icons(set, placed, high);
  information_gauges(set, placed, high);
  panel_buttons(set, placed, high);
  // Sprite 0 is no picture: the kinds' portraits the data leaves unset.
  set[0] = blank(1, 1, kTransparent);
  placed[0] = true;
  for (int n = 0; n < kPanelSetSprites; ++n)
    if (!placed[size_t(n)]) {
      set[size_t(n)] = stone(32, 32, uint32_t(n));
      border(set[size_t(n)], true, true, true, true, kStoneDark);
    }
  return halved_unless(high, std::move(set));
}

// What a creature is about, shown over its head: a pale bubble (70) and, on it, the
// state's word (50-69).
void status_icons(std::vector<Bitmap>& set, bool high) {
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
  // The low mode's small words keep off the bubble's dark rim.
  const int inset = high ? 0 : 4;
  for (int n = 50; n < 70; ++n) {
    Bitmap word = blank(32 - 2 * inset, 32 - 2 * inset, kTransparent);
    lettering(word, kWords[n - 50], kBlack, 0, high);
    set[size_t(n)] = blank(32, 32, kTransparent);
    for (int y = 0; y < word.height; ++y)
      for (int x = 0; x < word.width; ++x) set[size_t(n)].pixels[size_t(y + inset) * 32 + size_t(x + inset)] = word.at(x, y);
  }
}

// A creature's experience level, 1 to 10 (sprites 184-193), by its icon in the hand and
// in the battle bars: the number in gold on a dark badge.
void experience_badges(std::vector<Bitmap>& set, bool high) {
  for (int level = 0; level < 10; ++level) {
    const std::string number = std::to_string(level + 1);
    const int w = 6 * int(number.size()) + 3;
    Bitmap badge = blank(w, 11, kBlack);
    // The low mode's small digits fill its half-size badge.
    lettering_at(badge, number, high ? 2 : 0, high ? 2 : 0, kGold, high);
    set[size_t(184 + level)] = badge;
  }
}

// The parchment map's magnifying glass: four quarters of a gold rim and a handle, drawn
// at (-24, -20), (54, -20), (-24, 50) and (54, 50) from the 104-unit glass's corner,
// clear over the glass itself.
void magnifier_frame(std::vector<Bitmap>& set) {
  constexpr int kQuarters[4][4] = {{-24, -20, 78, 70}, {54, -20, 74, 70}, {-24, 50, 78, 74}, {54, 50, 74, 74}};
  for (int q = 0; q < 4; ++q) {
    const auto [ox, oy, w, h] = kQuarters[q];
    Bitmap b = blank(w, h, kTransparent);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int gx = ox + x, gy = oy + y;
        const int out = std::max({-gx, -gy, gx - 103, gy - 103});  // units outside the glass
        if (out >= 1 && out <= 6) dot(b, x, y, out == 1 || out == 6 ? shade(3, 6) : kGold);
        const int along = gx + gy - 216, across = gx - gy;  // the handle, off the corner
        if (along > 0 && along < 36 && across >= -4 && across <= 4)
          dot(b, x, y, across == -4 || across == 4 ? shade(14, 4) : shade(14, 9));
      }
    set[size_t(194 + q)] = b;
  }
}

// The parchment's two corner decorations (198-201 left, 202-205 right): a candle whose
// flame flickers through the four frames.
void parchment_candles(std::vector<Bitmap>& set) {
  for (int n = 198; n <= 205; ++n) {
    const int frame = (n - 198) % 4;
    Bitmap b = blank(32, 32, kTransparent);
    fill(b, 12, 14, 8, 16, kBone);
    fill(b, 12, 14, 1, 16, shade(11, 10));
    fill(b, 8, 29, 16, 3, kGold);
    fill(b, 15, 11, 2, 3, kBlack);  // the wick
    const int lean = frame == 1 ? -1 : frame == 3 ? 1 : 0, tall = frame % 2 ? 7 : 9;
    for (int y = 0; y < tall; ++y) {
      const int half = y < 2 ? 0 : y < tall - 3 ? 2 : 1;
      fill(b, 16 - half + lean * (tall - y) / 4, 11 - tall + y, 2 * half + 1, 1, y < tall - 3 ? shade(10, 14) : shade(6, 12));
    }
    set[size_t(n)] = b;
  }
}

std::vector<Bitmap> legible_gui_set(bool high) {
  std::vector<Bitmap> set(kGuiSetSprites);
  std::vector<bool> placed(kGuiSetSprites, false);
  gui_buttons(set, placed, high);
  set[0] = blank(1, 1, kTransparent);
  placed[0] = true;
  for (int n = 0; n < kGuiSetSprites; ++n) {
    if (placed[size_t(n)]) continue;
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
  // The framed box's border, 6 units wide just outside the box: corners 206-209 (16
  // units, reaching 10 into the box, clear there), edges 210-213 every 16 units.
  for (int k = 0; k < 8; ++k) set[size_t(206 + k)] = box_border_piece(k);
  // The side panel's gold figure: the digits 0 to 9.
  for (int d = 0; d <= 9; ++d) {
    Bitmap digit = blank(12, 16, kTransparent);
    uint8_t rows[7];
    letter_rows('0' + d, rows);
    for (int r = 0; r < 7; ++r)
      for (int x = 0; x < 5; ++x)
        if (rows[r] & (0x10 >> x)) {
          fill(digit, x * 2 + 1, r * 2 + 1, 2, 2, kBlack);
          fill(digit, x * 2, r * 2, 2, 2, kGold);
        }
    set[size_t(71 + d)] = digit;
  }
  // The volume bars' knob, brighter while it is dragged; the pointer takes it 22 to 44
  // units right of its place on the track, where it is drawn from 24.
  for (int n : {20, 21}) {
    set[size_t(n)] = blank(20, 20, kTransparent);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const double d = (x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5);
        if (d <= 90) dot(set[size_t(n)], x, y, d >= 45 ? kGold : (n == 21 ? kBone : shade(13, 5)));
      }
  }
  status_icons(set, high);
  experience_badges(set, high);
  magnifier_frame(set);
  parchment_candles(set);
  // The flash: a bright rim that blinks over a button.
  for (int n = 176; n <= 183; ++n) {
    set[size_t(n)] = blank(32, 32, kTransparent);
    border(set[size_t(n)], true, true, true, true, n % 2 ? kBone : kGold);
  }
  return halved_unless(high, std::move(set));
}

namespace {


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
