#include "tools/datakit/startup_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "gui/NEWGUI.h"
#include "gui/ingame_gui.h"
#include "platform/Kyfile.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"
#include "rooms/room_kinds.h"
#include "tools/datakit/map_builder.h"
#include "world/SLAB.h"
#include "support/temp_dir.h"

namespace {

TEST(StartupFiles, SizesTheGameChecks) {
  TempDir dir;
  ASSERT_EQ(datakit::write_startup_files(dir.path()), "");
  dir.enter();
  struct Case {
    const char* name;
    int32_t size;
  } cases[] = {
      {"font12c.fon", 199344},      {"font16c.fon", 271712},      {"DATA\\LEGAL.RAW", 307200},
      {"DATA\\LEGAL.PAL", 768},     {"DATA\\LOADING.RAW", 64000}, {"DATA\\LOADING.PAL", 768},
      {"data\\palette.dat", 768},   {"data\\vampal.pal", 768},    {"LDATA\\FRONTFT4.TAB", 225 * 6},
  };
  for (const auto& c : cases) EXPECT_EQ(KyFileSize(c.name), c.size) << c.name;

  auto text = dir.read("DATA/XP1TEXT.DAT");
  EXPECT_EQ(std::count(text.begin(), text.end(), 0), 952);
  EXPECT_EQ(text.back(), 0);
  auto list = dir.read("LEVELS/XP1LEV.TXT");
  EXPECT_EQ(std::string(list.end() - 2, list.end()), "\n\n");  // ends in a blank line
}

// The texts the room table names for each kind's name and help read as words, not as
// the kit's "Text N" stand-in for numbers it has no text for.
std::vector<std::string> kit_texts() {
  const std::vector<uint8_t> table = datakit::make_text_table();
  std::vector<std::string> texts;
  for (auto at = table.begin(); at != table.end();) {
    const auto end = std::find(at, table.end(), uint8_t(0));
    texts.emplace_back(at, end);
    at = end == table.end() ? end : end + 1;
  }
  return texts;
}

TEST(StartupFiles, EveryRoomKindHasANameAndAHelpText) {
  const std::vector<std::string> texts = kit_texts();
  for (int kind = 1; kind < kRoomKinds; ++kind)
    for (int number : {room_kind_row(kind).name_text, room_kind_row(kind).help_text}) {
      ASSERT_LT(size_t(number), texts.size());
      EXPECT_NE(texts[size_t(number)].rfind("Text ", 0), 0u) << "kind " << kind << ": " << texts[size_t(number)];
    }
  EXPECT_EQ(texts[room_kind_row(2).name_text], "Treasury");
}

// The pointer's tooltip names the slab under it; 201 is the kinds' "no name" number.
TEST(StartupFiles, EverySlabKindOnAKitMapHasAName) {
  const std::vector<std::string> texts = kit_texts();
  for (int c = 32; c < 127; ++c) {
    const int kind = datakit::slab_kind_for_char(char(c));
    if (kind < 0 || kind >= kSlabKinds) continue;
    const int number = slab_attributes[kind].name_text;
    if (number == 201) continue;
    ASSERT_LT(size_t(number), texts.size());
    EXPECT_NE(texts[size_t(number)].rfind("Text ", 0), 0u) << "slab kind " << kind << " ('" << char(c) << "')";
  }
}

// The kit's stand-in for a number it has no words for.
bool is_placeholder(const std::string& text) { return text.rfind("Text ", 0) == 0; }

// Every button of the in-game menus names what it does when the pointer rests on it, and
// a text bar shows its tooltip's text as its label (201: none, or the button's own text).
TEST(StartupFiles, EveryButtonOfTheInGameMenusHasARealTooltipText) {
  const std::vector<std::string> texts = kit_texts();
  std::map<int, std::string> placeholders;  // each text once, with the first button showing it
  for (int type = 0; type < kMenuTypes; ++type) {
    const MenuDefinition* menu = ingame_menu(type);
    if (!menu || !menu->buttons) continue;
    int row = 0;
    for (const ButtonInit* b = menu->buttons; b->kind != kButtonListEnd; ++b, ++row) {
      if (b->tooltip == kNoTooltip) continue;
      const std::string where = "menu type " + std::to_string(type) + " row " + std::to_string(row);
      ASSERT_GE(b->tooltip, 0) << where;
      ASSERT_LT(size_t(b->tooltip), texts.size()) << where;
      if (is_placeholder(texts[size_t(b->tooltip)])) placeholders.emplace(b->tooltip, where);
    }
  }
  for (const auto& [number, where] : placeholders) ADD_FAILURE() << where << ": " << texts[size_t(number)];
}

// An event's icon names it and opening it shows its kind's message (201: none).
TEST(StartupFiles, EveryEventKindHasATooltipAndAMessage) {
  const std::vector<std::string> texts = kit_texts();
  for (int kind = 0; kind < kEventKinds; ++kind)
    for (int number : {int(event_kinds[kind].tooltip_text), int(event_kinds[kind].message_text)}) {
      if (number == 201) continue;
      ASSERT_LT(size_t(number), texts.size());
      EXPECT_FALSE(is_placeholder(texts[size_t(number)])) << "event kind " << kind << ": " << texts[size_t(number)];
    }
}

// A power's name shows in its events and over a spellbook on the map; its tooltip and
// its longer text say what it does. 0 marks a kind that has no texts.
TEST(StartupFiles, EveryPowerKindsNameAndTooltipAreReal) {
  const std::vector<std::string> texts = kit_texts();
  for (int kind = 0; kind < kPowerKinds; ++kind)
    for (int number : power_info[kind].texts) {
      if (number == 0) continue;
      ASSERT_LT(size_t(number), texts.size());
      EXPECT_FALSE(is_placeholder(texts[size_t(number)])) << "power kind " << kind << ": " << texts[size_t(number)];
    }
  EXPECT_EQ(texts[power_info[2].texts[0]], "Create imp");
}

// The mini-map draws these four texts round its disc; anything longer than a letter
// spills over the panel and the view.
TEST(StartupFiles, TheCompassLettersAreOneLetterEach) {
  const std::vector<std::string> texts = kit_texts();
  ASSERT_GT(texts.size(), 679u);
  EXPECT_EQ(texts[676] + texts[677] + texts[678] + texts[679], "NESW");
}

TEST(StartupFiles, FontGlyphsCarryTheirCodes) {
  auto font = datakit::make_dbc_font(1);
  EXPECT_EQ(font[16 * 'A'], 'A');
  const size_t two_byte = 4096, glyph = 32;
  EXPECT_EQ(font[two_byte + glyph * 8000], 8000 >> 8);
  EXPECT_EQ(font[two_byte + glyph * 8000 + 2], 8000 & 0xFF);
}

}  // namespace
