#include "tools/datakit/startup_files.h"
#include "tools/datakit/creature_sprites.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "kernel/SETUP.h"
#include "script/COMMAND.h"
#include "tools/datakit/creature_text.h"
#include "tools/datakit/network_art.h"
#include "tools/datakit/frontend_art.h"
#include "tools/datakit/gui_art.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/torture_art.h"
#include "tools/datakit/sprite_encoder.h"

namespace datakit {
namespace {

// Glyphs of a 5 x 7 block alphabet, for the words on the pictures.
struct BlockGlyph {
  char c;
  uint8_t rows[7];
};
constexpr BlockGlyph kBlockGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
};

const uint8_t* block_rows(char c) {
  for (const auto& g : kBlockGlyphs)
    if (g.c == c) return g.rows;
  return kBlockGlyphs[sizeof kBlockGlyphs / sizeof kBlockGlyphs[0] - 1].rows;
}

struct Canvas {
  int width, height;
  std::vector<uint8_t> pixels;
  void fill(int x, int y, int w, int h, uint8_t colour) {
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
      for (int i = std::max(0, x); i < std::min(width, x + w); ++i) pixels[size_t(j) * size_t(width) + size_t(i)] = colour;
  }
  // Block letters, each pixel a size x size square, centred on cx.
  void words(const char* text, int cx, int y, int size, uint8_t colour) {
    int n = int(std::strlen(text));
    int x = cx - (n * 6 * size - size) / 2;
    for (int k = 0; k < n; ++k, x += 6 * size) {
      const uint8_t* rows = block_rows(text[k]);
      for (int r = 0; r < 7; ++r)
        for (int b = 0; b < 5; ++b)
          if (rows[r] & (0x10 >> b)) fill(x + b * size, y + r * size, size, size, colour);
    }
  }
};

// Colours of the pictures' palette: 0 black, 1..63 a ramp from deep earth to torch
// light, 64 bone white, 65 gold, 66 blood red.
constexpr uint8_t kBone = 64;
constexpr uint8_t kGold = 65;
constexpr uint8_t kBlood = 66;

Canvas picture(int width, int height) {
  Canvas c{width, height, std::vector<uint8_t>(size_t(width) * size_t(height), 0)};
  for (int y = 0; y < height; ++y) c.fill(0, y, width, 1, uint8_t(1 + y * 62 / (height - 1)));
  return c;
}

std::string write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  return write_bytes(path.string(), bytes);
}

std::string write_set(const std::filesystem::path& dir, const std::string& base,
                      const std::string& dat_ext, const std::string& tab_ext,
                      const std::vector<Bitmap>& sprites) {
  auto set = encode_sprite_set(sprites);
  if (auto e = write(dir / (base + dat_ext), set.dat); !e.empty()) return e;
  return write(dir / (base + tab_ext), set.tab);
}

// A sprite font: sprite 1 is the space, sprite c - 31 the glyph of code c.
std::vector<Bitmap> sprite_font(int width, int height) {
  std::vector<std::pair<int, int>> sizes(225, {width, height});
  return id_sprites(1, sizes);
}

}  // namespace

std::vector<uint8_t> make_dbc_font(int font) {
  const int single_bytes = font == 0 ? 12 : 16;
  const int double_bytes = font == 0 ? 24 : 32;
  const int glyphs = font == 0 ? kFont12GlyphCount : kFont16GlyphCount;
  const int row_bytes = 2;
  std::vector<uint8_t> out(size_t(256 * single_bytes + glyphs * double_bytes), 0);
  for (int c = 0; c < 256; ++c) {
    uint8_t* g = &out[size_t(c * single_bytes)];
    g[0] = uint8_t(c);
    g[1] = uint8_t(c << 6);      // the low bits that a 6-pixel row cannot show
    g[single_bytes - 1] = 0xFF;  // a base line under every glyph
  }
  uint8_t* base = &out[size_t(256 * single_bytes)];
  for (int i = 0; i < glyphs; ++i) {
    uint8_t* g = base + size_t(i) * size_t(double_bytes);
    g[0] = uint8_t(i >> 8);
    g[row_bytes] = uint8_t(i);
    g[2 * row_bytes + 1] = 0xF0;  // marks a two-byte glyph
    g[double_bytes - row_bytes] = 0xFF;
    g[double_bytes - row_bytes + 1] = 0xF0;
  }
  return out;
}

namespace {

// Our own texts for some numbers the GUI shows; tooltips read "Title: text".
struct KitText {
  int number;
  const char* text;
};
constexpr KitText kGuiTexts[] = {
    // The objective a level ends with, won or lost.
    {0, "This realm is yours. Your foes are no more."},
    {335, "Your heart is broken. This realm is lost."},
    // The kit levels' objectives and information. Texts 1 to 20 are the levels' names
    // (the parchment map's caption), so these come after them.
    {31, "Dig out your realm. Build a treasury and a lair."},
    {32, "Heroes have been seen near your realm."},
    {33, "A wizard comes for your library. Stop him."},
    {34, "A rival keeps a realm nearby. Destroy its heart."},
    {35, "Your walls have been breached."},
    {36, "One of your rooms was destroyed."},
    {37, "One of your spells was stolen."},
    {119, "Paused"},
    {342, "Empty"},
    {406, "Level"},
    {358, "Empty"},
    {447, "Realm: gold, creatures and rivals"},
    {448, "Rooms: choose a room to build"},
    {449, "Powers: choose a power to cast"},
    {450, "Workshop: choose a trap or a door"},
    {451, "Creatures: who does what"},
    {577, "lair"},
    {733, "pick one up or zoom to it"},
    {719, "Load game"},
    {720, "Save game"},
    // The names of the slab kinds the kit's maps use, shown when the pointer rests on one.
    {324, "Rock"},
    {325, "Earth"},
    {326, "Gold"},
    {327, "Lava"},
    {328, "Water"},
    {329, "Wall"},
    {331, "Path"},
    {332, "Claimed floor"},
    {544, "Gems"},
    {590, "Wooden door"},
    {591, "Braced door"},
    {592, "Iron door"},
    {593, "Magic door"},
    // The mini-map compass's letters.
    {676, "N"},
    {677, "E"},
    {678, "S"},
    {679, "W"},
    // What the message bar says when an event of the bar is opened.
    {664, "Your treasure rooms are full."},
    {665, "A creature has been lured to your side."},
    {666, "Pay day"},
    {667, "A spell book has been found."},
    {668, "You have claimed a room."},
    {669, "Your diggers have broken into a new cavern."},
    {671, "An enemy has claimed one of your rooms."},
    {672, "Your creatures are under fire."},
    {673, "Your creatures are fighting."},
    {675, "Foes can reach your heart."},
    {680, "A new creature has come."},
    {681, "A creature is annoyed."},
    {682, "A creature has no lair."},
    {683, "An alarm has gone off."},
    {684, "Your realm is under attack."},
    {685, "You need a treasure room for your gold."},
    {686, "Your creatures are hungry."},
    {687, "A trap box has been found."},
    {688, "A door box has been found."},
    {689, "A special box has been found."},
    // The titles of the dialogs and lists, and the lists' closing bar.
    {309, "Quit this level?"},
    {403, "Back"},
    {428, "Resurrect a creature"},
    {429, "Transfer a creature"},
    {634, "Hold audience"},
    {646, "Armageddon"},
    {717, "Graphics"},
    {845, "Assistant"},
    {886, "Message"},
    {887, "The game could not be saved."},
    {888, "The saved game is damaged and cannot be loaded."},
    {889, "The level's files are missing or damaged, so it cannot start."},
    // The main panel, and the sell tools of the rooms and workshop panels.
    {321, "Zoom out: see more of the realm"},
    {322, "Zoom in: look closer"},
    {323, "Map: the whole realm on parchment"},
    {441, "Gold: the treasure you hold"},
    {722, "Menu: options, saving and quitting"},
    {462, "Sell rooms: click a tile of one of your rooms to sell it"},
    {463, "Sell traps and doors: click one of yours to sell it"},
    // The creatures panel: its three job columns and their counts.
    {302, "Idle: click to pick one up, right click to find one"},
    {303, "Working: click to pick one up, right click to find one"},
    {304, "Fighting: click to pick one up, right click to find one"},
    {734, "Idle: how many of this kind are idle"},
    {735, "Working: how many of this kind are at work"},
    {736, "Fighting: how many of this kind are fighting"},
    // The information panel; 455 and 456 are followed by the player's name.
    {432, "Query: click a creature to see what it is made of"},
    {307, "Imprison: beaten foes are taken to your prison"},
    {306, "Flee: your creatures run when badly hurt"},
    {454, "Pay day: time to the next one and the wages due"},
    {452, "Research: how near the next discovery is"},
    {453, "Manufacture: how near the next trap or door is"},
    {455, "Rooms owned"},
    {456, "Creatures owned"},
    {469, "Alliance: offer or break an alliance with this Gaoler"},
    // The options menu and its dialogs.
    {723, "Graphics: shadows, view distance and brightness"},
    {724, "Sound: the volume of sounds and music"},
    {725, "Load: go back to a saved game"},
    {726, "Save: keep this game to play on later"},
    {727, "Quit: leave this level"},
    {728, "Assistant: let a helper run part of your realm"},
    {310, "Quit: leave this level now"},
    {311, "Cancel: go back to the game"},
    {313, "Shadows: how many lights cast shadows"},
    {316, "View distance: how far into the dark you see"},
    {314, "Front view: look at the realm from the front"},
    {315, "Low walls: walls drawn low so you see over them"},
    {317, "Brightness: click for the next of five levels"},
    {340, "Sound: the volume of the sounds"},
    {341, "Music: the volume of the music"},
    // The assistants, as the dialog offers them and the main panel names the one at work.
    {729, "Warlord assistant: digs, builds and attacks for you"},
    {730, "Builder assistant: digs gold and builds, never attacks"},
    {731, "Mason assistant: builds rooms, leaves the gold to you"},
    {732, "Raider assistant: spies on foes and attacks, builds nothing"},
    // The message and battle bars.
    {466, "Go there: show the place this message is about"},
    {465, "Close: put this bar away"},
    // The creature panel pages.
    {433, "Next page: more about this creature"},
    {222, "Health: this creature's name and how hurt it is"},
    {223, "Experience: its level and how near the next one is"},
    {291, "Mood: how angry this creature is"},
    {292, "Kills: foes this creature has slain"},
    {293, "Strength: how hard it hits"},
    {294, "Wage: the gold it wants each pay day"},
    {295, "Gold: the gold it carries"},
    {296, "Armour: how much a blow hurts it"},
    {297, "Defence: how well it dodges blows"},
    {298, "Age: how long it has lived"},
    {299, "Dexterity: how surely it hits"},
    {300, "Luck: the chance of a blow twice as hard"},
    {301, "Blood type"},
    // What each event's icon says when the pointer rests on it.
    {674, "Objective: what you must do here"},
    {690, "Treasury full: no room left for more gold"},
    {691, "Lured: a creature was won over to your side"},
    {692, "Pay day: your creatures want their wages"},
    {693, "Spell book: a spell book was found"},
    {694, "Room claimed: a room is now yours"},
    {695, "New cavern: your diggers broke into a cavern"},
    {696, "Information: click to read it"},
    {697, "Room lost: an enemy claimed one of your rooms"},
    {698, "Under fire: a creature of yours was shot"},
    {699, "Battle: your creatures are fighting"},
    {701, "Heart in danger: foes can reach your heart"},
    {702, "New power: a new power is yours to cast"},
    {703, "New room: a new room is yours to build"},
    {704, "New trap: a trap of a new kind was made"},
    {705, "New door: a door of a new kind was made"},
    {706, "New creature: a creature has joined you"},
    {707, "Annoyed: a creature of yours is unhappy"},
    {708, "No lair: a creature has nowhere to sleep"},
    {709, "Alarm: one of your alarm traps went off"},
    {710, "Attack: your realm is under attack"},
    {711, "No treasury: your gold has nowhere to go"},
    {712, "Hunger: your creatures have nothing to eat"},
    {713, "Trap box: a box holding a trap was found"},
    {714, "Door box: a box holding a door was found"},
    {715, "Special box: a box of strange power was found"},
    // The powers' names, as events and spell books show them.
    {631, "Create imp"},
    {632, "Sight"},
    {633, "Call to arms"},
    {635, "Cave in"},
    {636, "Obey"},
    {637, "Speed"},
    {638, "Protect"},
    {639, "Conceal"},
    {640, "Lightning"},
    {641, "Chicken"},
    {642, "Disease"},
    {643, "Destroy walls"},
    {644, "Heal"},
    // A power kind no Gaoler is ever given.
    {645, "Forgotten power"},
    {662, "Forgotten power: no Gaoler can cast it"},
    // What each power does, at more length than its button says.
    {824, "Armageddon: every creature meets at your heart for a last fight"},
    {825, "Protect: a creature takes less harm for a while"},
    {826, "Call to arms: your creatures gather at the banner you plant"},
    {827, "Chicken: turns a creature into a chicken for a while"},
    {828, "Sight: reveals the ground around the place you choose"},
    {829, "Heal: gives a creature back some of its health"},
    {830, "Hold audience: calls all your creatures to your heart"},
    {831, "Create imp: a new imp to dig, claim and carry"},
    {832, "Conceal: a creature of yours cannot be seen"},
    {833, "Lightning: strikes the place you choose"},
    {834, "Obey: your creatures work faster while you pay"},
    {835, "Disease: a creature falls ill and loses health"},
    {836, "Possess: take a creature over and see through its eyes"},
    {837, "Cave in: brings the ceiling down on a place"},
    {838, "Speed: a creature moves faster for a while"},
    {839, "Destroy walls: breaks through fortified walls"},
    // The attack and ability buttons of the creature pages, by what the ability does.
    {252, "Attack: strike the foe in front of you"},
    {226, "Arrow: shoot an arrow at a foe"},
    {251, "Fireball: hurl a ball of fire at a foe"},
    {250, "Fire bomb: a ball of fire that bursts where it lands"},
    {227, "Freeze: turns a foe to ice for a while"},
    {228, "Armour: blows hurt less for a while"},
    {229, "Lightning: a bolt that strikes a foe"},
    {230, "Rebound: shots bounce back at whoever fired them"},
    {248, "Heal: gives back some lost health"},
    {237, "Poison cloud: a shot that bursts into foul gas"},
    {239, "Invisibility: foes cannot see you"},
    {240, "Teleport: vanish and appear somewhere else"},
    {236, "Speed: move twice as fast for a while"},
    {245, "Slow: a foe moves slower for a while"},
    {246, "Drain: a ray that steals a foe's health"},
    {231, "Meditate: a moment of calm"},
    {233, "Missile: a bolt of magic at a foe"},
    {235, "Homing bolt: a missile that chases its foe"},
    {241, "Flame breath: hold to pour fire on a foe close by"},
    {249, "Wind: blows the creatures around you away"},
    {242, "Chant: a spell of no known power"},
    {243, "Fly: rise off the ground for a while"},
    {232, "Sight: see the creatures that hide"},
    {234, "Grenade: a bomb that bounces, then bursts"},
    {244, "Hailstorm: a spray of hail at a foe"},
    {247, "Blast: hurts every foe in sight"},
    {253, "Gas: a foul cloud that chokes foes around you"},
    {254, "Dig: break the earth in front of you"},
    // The buttons of these last four keep the text they had, so these never show there.
    {238, "Recruit: a creature struck joins your group"},
    {255, "Disease: a foe falls ill and gives it to others"},
    {256, "Chicken: turns a foe into a chicken"},
    {257, "Hex: a bolt of harm at a foe"},
    // The special boxes, as the map and the message of their finding name them.
    {420, "Reveal map box"},
    {421, "Resurrect creature box"},
    {422, "Transfer creature box"},
    {423, "Steal hero box"},
    {424, "Multiply creatures box"},
    {425, "Increase level box"},
    {426, "Make safe box"},
    {427, "Bonus level box"},
    // The door heroes come out of.
    {545, "Hero gate"},
};

// Every text has to fit the table's buffer, and a number given twice would lose one of
// its texts without a word.
constexpr size_t kTextBytes = 64;
constexpr bool texts_fit_and_numbers_differ() {
  for (size_t i = 0; i < std::size(kGuiTexts); ++i) {
    if (std::char_traits<char>::length(kGuiTexts[i].text) >= kTextBytes) return false;
    for (size_t j = 0; j < i; ++j)
      if (kGuiTexts[j].number == kGuiTexts[i].number) return false;
  }
  return true;
}
static_assert(texts_fit_and_numbers_differ());

}  // namespace

// A creature kind's name as a player reads it: its script keyword, capitalised, with
// spaces for underscores.
static void kind_name(int kind, char* text, size_t size) {
  for (const ScriptKeyword* k = creature_keywords; k->word != nullptr; ++k) {
    if (k->value != kind) continue;
    size_t i = 0;
    for (; k->word[i] != '\0' && i + 1 < size; ++i) {
      const char c = k->word[i];
      text[i] = c == '_' ? ' ' : i == 0 || k->word[i - 1] == '_' ? c : char(std::tolower(static_cast<unsigned char>(c)));
    }
    text[i] = '\0';
    return;
  }
}

std::vector<uint8_t> make_text_table(int count) {
  const std::vector<KitLevel> levels = kit_levels();
  std::vector<uint8_t> out;
  for (int n = 0; n < count; ++n) {
    char text[kTextBytes];
    std::snprintf(text, sizeof text, "Text %d", n);
    for (const KitText& t : kGuiTexts)
      if (t.number == n) std::snprintf(text, sizeof text, "%s", t.text);
    // The parchment map's caption: text L names level L, for the levels that have one.
    for (const KitLevel& level : levels)
      if (level.number == n && n >= 1 && n <= kLevelNameTexts) std::snprintf(text, sizeof text, "%s", level.name.c_str());
    if (const char* label = frontend_text_label(n)) std::snprintf(text, sizeof text, "%s", label);
    if (const char* label = network_text_label(n)) std::snprintf(text, sizeof text, "%s", label);
    if (const char* label = tool_tooltip_text(n)) std::snprintf(text, sizeof text, "%s", label);
    if (const char* room = room_text(n)) std::snprintf(text, sizeof text, "%s", room);
    if (n >= kKindNameTexts && n < kKindNameTexts + 32) kind_name(n - kKindNameTexts, text, sizeof text);
    out.insert(out.end(), text, text + std::strlen(text) + 1);
  }
  return out;
}

std::vector<uint8_t> make_picture_palette() {
  std::vector<uint8_t> p(768, 0);
  for (int i = 1; i < 64; ++i) {
    p[i * 3] = uint8_t(4 + i * 40 / 63);
    p[i * 3 + 1] = uint8_t(2 + i * 22 / 63);
    p[i * 3 + 2] = uint8_t(6 + i * 10 / 63);
  }
  const uint8_t extra[][3] = {{60, 58, 50}, {63, 50, 10}, {50, 4, 4}};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) p[(64 + k) * 3 + j] = extra[k][j];
  return p;
}

std::vector<uint8_t> make_legal_picture() {
  Canvas c = picture(640, 480);
  c.fill(40, 40, 560, 4, kGold);
  c.fill(40, 436, 560, 4, kGold);
  c.fill(40, 40, 4, 400, kGold);
  c.fill(596, 40, 4, 400, kGold);
  c.words("GLOOMHOLD", 320, 120, 8, kBone);
  c.fill(200, 200, 240, 3, kBlood);
  c.words("DEMO DATA", 320, 260, 4, kBone);
  c.words("NO TITLE. NO KIN.", 320, 340, 3, kGold);
  return c.pixels;
}

// The parchment map's picture in the game palette (a 6 × 6 × 6 colour cube): light
// tan paper with darker speckles, a border and a title, at 320 × 200 or 640 × 480.
std::vector<uint8_t> make_map_picture(int width, int height, bool legible) {
  // The test face's palette is a colour cube; the legible face's is hue ramps of 16
  // (texture_art): pale earth for the paper, dark wood for the border and the ink.
  constexpr int kEarthRamp = 2 * 16, kWoodRamp = 14 * 16;
  const uint8_t kPaper = legible ? kEarthRamp + 14 : 5 * 36 + 4 * 6 + 3;
  const uint8_t kPaperDark = legible ? kEarthRamp + 13 : 5 * 36 + 4 * 6 + 2;
  const uint8_t kBorder = legible ? kWoodRamp + 5 : 3 * 36 + 2 * 6 + 1;
  const uint8_t kInk = legible ? kWoodRamp + 3 : 2 * 36 + 1 * 6;
  Canvas c{width, height, std::vector<uint8_t>(size_t(width) * size_t(height), kPaper)};
  uint32_t seed = 0x2545F491u;
  for (uint8_t& p : c.pixels) {
    seed = seed * 1664525u + 1013904223u;
    if ((seed >> 27) == 0) p = kPaperDark;
  }
  const int unit = width / 320;
  c.fill(4 * unit, 4 * unit, width - 8 * unit, 2 * unit, kBorder);
  c.fill(4 * unit, height - 6 * unit, width - 8 * unit, 2 * unit, kBorder);
  c.fill(4 * unit, 4 * unit, 2 * unit, height - 8 * unit, kBorder);
  c.fill(width - 6 * unit, 4 * unit, 2 * unit, height - 8 * unit, kBorder);
  c.words("THE DOMAIN", width / 2, 10 * unit, unit, kInk);
  return c.pixels;
}

// A fractal lens texture: octaves of value noise that wrap at 256, from a fixed seed.
std::vector<uint8_t> make_fractal_texture(int n) {
  std::vector<uint32_t> sum(65536, 0);
  uint32_t seed = 0x9E3779B9u * uint32_t(n + 1);
  for (int octave = 0; octave < 5; ++octave) {
    const int cells = 4 << octave, size = 256 / cells, weight = 128 >> octave;
    std::vector<uint8_t> lattice(size_t(cells) * size_t(cells));
    for (uint8_t& v : lattice) {
      seed = seed * 1664525u + 1013904223u;
      v = uint8_t(seed >> 24);
    }
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const int gx = x / size, gy = y / size, fx = x % size, fy = y % size;
        auto at = [&](int i, int j) { return int(lattice[size_t((j % cells) * cells + (i % cells))]); };
        const int top = at(gx, gy) * (size - fx) + at(gx + 1, gy) * fx;
        const int bottom = at(gx, gy + 1) * (size - fx) + at(gx + 1, gy + 1) * fx;
        sum[size_t(y * 256 + x)] += uint32_t((top * (size - fy) + bottom * fy) / (size * size) * weight);
      }
  }
  std::vector<uint8_t> out(65536);
  for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(std::min<uint32_t>(sum[i] / 248, 255));
  return out;
}

std::vector<uint8_t> make_loading_picture() {
  Canvas c = picture(320, 200);
  c.words("LOADING", 160, 80, 4, kBone);
  c.fill(60, 130, 200, 2, kGold);
  return c.pixels;
}

std::string write_startup_files(const std::string& dir, bool id_coded) {
  namespace fs = std::filesystem;
  fs::path root(dir), data = root / "DATA", ldata = root / "LDATA", levels = root / "LEVELS";
  std::error_code ec;
  for (const auto& d : {data, ldata, levels}) {
    fs::create_directories(d, ec);
    if (ec) return "cannot create " + d.string();
  }
  for (int f = 0; f < 2; ++f) {
    std::vector<uint8_t> font = make_dbc_font(f);
    if (!id_coded) draw_legible_single_bytes(font, f);
    if (auto e = write(root / (f ? "font16c.fon" : "font12c.fon"), font); !e.empty()) return e;
  }
  if (auto e = write(root / kLanguageTextFile, make_text_table()); !e.empty()) return e;
  if (auto e = write(data / "LEGAL.RAW", make_legal_picture()); !e.empty()) return e;
  if (auto e = write(data / "LEGAL.PAL", make_picture_palette()); !e.empty()) return e;
  if (auto e = write(data / "LOADING.RAW", make_loading_picture()); !e.empty()) return e;
  if (auto e = write(data / "LOADING.PAL", make_picture_palette()); !e.empty()) return e;

  // The game set's palettes.
  const std::pair<const char*, int> palettes[] = {{"palette.dat", 0}, {"bluepal.dat", 3},
                                                  {"redpall.dat", 1}, {"lightng.pal", 4},
                                                  {"dogpal.pal", 2},  {"vampal.pal", 1}};
  for (auto [name, tint] : palettes)
    if (auto e = write(data / name, make_palette(tint)); !e.empty()) return e;

  // The parchment map's pictures and the nine fractal lens textures.
  if (auto e = write(data / "gmap.raw", make_map_picture(320, 200, !id_coded)); !e.empty()) return e;
  if (auto e = write(data / "gmaphi.raw", make_map_picture(640, 480, !id_coded)); !e.empty()) return e;
  for (int n = 0; n < 9; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "frac%02d.dat", n);
    if (auto e = write(data / name, make_fractal_texture(n)); !e.empty()) return e;
  }

  // The creature sprite file and its frame records.
  const CreatureSpriteFiles creatures = make_creature_sprites(!id_coded);
  if (auto e = write(data / "creature.tab", creatures.tab); !e.empty()) return e;
  if (auto e = write(data / "creature.rvx", creatures.rvx); !e.empty()) return e;

  // The attack swipes: six sets of five files (swpe00 .. swpe29), four tiny frames
  // each; frame f of file n is sprite number 4n + f + 1, so its colour tells the set
  // (n / 5 + 1), the file and the frame apart.
  for (int n = 0; n < 30; ++n) {
    char base[16];
    std::snprintf(base, sizeof base, "swpe%02d", n);
    if (auto e = write_set(data, base, ".dat", ".tab", id_sprites(4 * n + 1, {{4, 4}, {4, 4}, {4, 4}, {4, 4}}));
        !e.empty())
      return e;
  }

  // Both modes' GUI, panel and font sets (the high mode's twice the size): 214 GUI
  // sprites, 32 units square except the box edges and corners (206-213, 16 units), and
  // 520 panel sprites of 32 units. The panel set's numbers start at 1000.
  for (int high = 0; high < 2; ++high) {
    const int unit = high ? 1 : 2;
    std::vector<std::pair<int, int>> gui_sizes(214, {32 / unit, 32 / unit});
    for (int n = 206; n <= 213; ++n) gui_sizes[size_t(n)] = {16 / unit, 16 / unit};
    std::vector<std::pair<int, int>> panel_sizes(520, {32 / unit, 32 / unit});
    // The demo's sets are legible; the tests' keep their numbers' colours.
    const std::vector<Bitmap> gui = id_coded ? id_sprites(1, gui_sizes) : legible_gui_set(high);
    const std::vector<Bitmap> panel = id_coded ? id_sprites(1000, panel_sizes) : legible_panel_set(high);
    if (auto e = write_set(data, high ? "guihi" : "gui", ".dat", ".tab", gui); !e.empty()) return e;
    if (auto e = write_set(data, high ? "gui2-0-1" : "gui2-0-0", ".dat", ".tab", panel); !e.empty()) return e;
  }
  const auto panel_font = [&](bool high) {
    return id_coded ? sprite_font(high ? 12 : 6, high ? 16 : 8) : legible_panel_font(high);
  };
  if (auto e = write_set(data, "font2-0", ".dat", ".tab", panel_font(false)); !e.empty()) return e;
  if (auto e = write_set(data, "font2-1", ".dat", ".tab", panel_font(true)); !e.empty()) return e;
  // The slab panel pictures, one per mode, whose first 64 x 64 bytes are the boxes'
  // background: dark stone in the demo, blocks of colour-coded bytes for the tests.
  std::vector<uint8_t> slab_low(4096), slab_high(16384);
  for (size_t i = 0; i < slab_low.size(); ++i) slab_low[i] = id_colour(int(i / 256) + 1);
  for (size_t i = 0; i < slab_high.size(); ++i) slab_high[i] = id_colour(int(i / 1024) + 1);
  if (!id_coded) slab_low = slab_high = legible_box_texture(), slab_high.resize(16384);
  if (auto e = write(data / "slab0-0.dat", slab_low); !e.empty()) return e;
  if (auto e = write(data / "slab0-1.dat", slab_high); !e.empty()) return e;

  // The low mode's pointer sets (the display's files hold the high ones).
  std::vector<std::pair<int, int>> pointer_low(8, {16, 16}), pointer_small(8, {8, 8});
  if (id_coded) {
    if (auto e = write_set(data, "lpointer", ".dat", ".tab", id_sprites(1, pointer_low)); !e.empty()) return e;
    if (auto e = write_set(data, "lpoints", ".dat", ".tab", id_sprites(1, pointer_small)); !e.empty()) return e;
  } else {
    // Every mode and memory class plays with the whole pointer set (the display's
    // files hold ID-coded high ones); the hotspots are the same in each.
    for (const char* base : {"lpointer", "lpoints", "hpoints", "hpointer"})
      if (auto e = write_set(data, base, ".dat", ".tab", legible_play_pointers()); !e.empty()) return e;
  }

  // The front end's picture, sprites and four fonts, under the installation path.
  if (auto e = write_frontend_art(dir, id_coded); !e.empty()) return e;
  if (auto e = write_torture_art(dir, id_coded); !e.empty()) return e;
  if (auto e = write_network_art(dir, id_coded); !e.empty()) return e;

  // The level list: number, players, flag x, flag y, name; a blank line at the end.
  const char* list = "1,4,320,240,The First Delve\n2,2,900,610,Twin Hearts\n\n";
  return write(root / kLevelListFile, std::vector<uint8_t>(list, list + std::strlen(list)));
}

}  // namespace datakit
