#include "tools/datakit/startup_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/ingame_gui.h"
#include "platform/Kyfile.h"
#include "rooms/EVENTS.h"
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

// A text bar of an in-game menu shows its tooltip's text as its label (201: the
// button's own text), so every dialog and list title reads a word.
TEST(StartupFiles, EveryTextBarOfTheInGameMenusHasALabel) {
  const std::vector<std::string> texts = kit_texts();
  for (int type = 0; type < kMenuTypes; ++type) {
    const MenuDefinition* menu = ingame_menu(type);
    if (!menu || !menu->buttons) continue;
    for (const ButtonInit* b = menu->buttons; b->kind != kButtonListEnd; ++b) {
      if (b->draw != gui_area_text_bar || b->tooltip == kNoTooltip) continue;
      ASSERT_GE(b->tooltip, 0) << "menu type " << type;
      ASSERT_LT(size_t(b->tooltip), texts.size()) << "menu type " << type;
      EXPECT_NE(texts[size_t(b->tooltip)].rfind("Text ", 0), 0u) << "menu type " << type << ": " << texts[size_t(b->tooltip)];
    }
  }
}

// Opening an event shows its kind's message in the message bar (201: none).
TEST(StartupFiles, EveryEventKindsMessageHasAText) {
  const std::vector<std::string> texts = kit_texts();
  for (int kind = 0; kind < kEventKinds; ++kind) {
    const int number = event_kinds[kind].message_text;
    if (number == 201) continue;
    ASSERT_LT(size_t(number), texts.size());
    EXPECT_NE(texts[size_t(number)].rfind("Text ", 0), 0u) << "event kind " << kind << ": " << texts[size_t(number)];
  }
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
