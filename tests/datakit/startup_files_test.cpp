#include "tools/datakit/startup_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "core/records/creature_stats.h"
#include "core/records/dungeon_record.h"
#include "creatures/instance_info.h"
#include "core/records/person.h"
#include "gui/NEWGUI.h"
#include "gui/creature_panel.h"
#include "gui/frontend_keys.h"
#include "gui/frontend_widgets.h"
#include "gui/ingame_gui.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/records/room_record.h"
#include "gui/menu_catalogue.h"
#include "gui/side_panel.h"
#include "gui/statistics_screen.h"
#include "kernel/INITS.h"
#include "kernel/SETUP.h"
#include "core/key_bindings.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "platform/Kyfile.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"
#include "rooms/room_kinds.h"
#include "tools/datakit/kit_levels.h"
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

// The words of the front end's screens, the key list and the pause notice read as words
// too: every text number a screen draws, grouped by where it shows.
TEST(StartupFiles, EveryScreensTextsAreReal) {
  const std::vector<std::string> texts = kit_texts();
  init_key_name_table();
  std::vector<std::pair<std::string, int>> shown;
  for (int c = 0; c < kFrontButtonTexts; ++c)
    if (frontend_button_texts[c].text != kNoButtonText)
      shown.emplace_back("front-end button " + std::to_string(c), frontend_button_texts[c].text);
  for (int binding = 0; binding < kKeyBindings; ++binding)
    shown.emplace_back("key binding " + std::to_string(binding), key_action_text(binding));
  for (int key = 0; key < kKeyNames; ++key)
    if (key_name_table[key] > 0) shown.emplace_back("key " + std::to_string(key), key_name_table[key]);
  const struct {
    const char* where;
    int text;
  } captions[] = {{"key prompt", 470}, {"shift", 569}, {"control", 570}, {"alt", 571},
                  {"load list", 408},  {"extra levels", 407}, {"invert on", 847}, {"invert off", 848},
                  {"sound group", 718}, {"mouse group", 850}, {"greeting", 885}, {"pause", 119}};
  for (const auto& c : captions) shown.emplace_back(c.where, c.text);
  for (const auto& [where, number] : shown) {
    ASSERT_GE(number, 0) << where;
    ASSERT_LT(size_t(number), texts.size()) << where;
    EXPECT_FALSE(is_placeholder(texts[size_t(number)])) << where << ": " << texts[size_t(number)];
  }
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

// Puts back the game structure and the GUI state that a test sets up by hand.
class GameStateRestorer {
 public:
  GameStateRestorer() : game_(std::make_unique<GameStructure>(game)), gui_(ingame), local_(local_player_number) {}
  ~GameStateRestorer() {
    std::memcpy(static_cast<void*>(&game), game_.get(), sizeof game);
    ingame = gui_;
    local_player_number = local_;
  }
  GameStateRestorer(const GameStateRestorer&) = delete;
  GameStateRestorer& operator=(const GameStateRestorer&) = delete;

 private:
  std::unique_ptr<GameStructure> game_;
  InGameGui gui_;
  uint8_t local_;
};

// While a creature is possessed, its pages show a button per attack or ability it may use,
// and the button takes its tooltip from the instance it shows. Each instance is made the
// only one a lone creature may use, and the first button shows it; an instance whose row
// leaves the button as it was shows nothing of its own.
TEST(StartupFiles, EveryInstanceButtonOfTheCreaturePagesHasARealTooltipText) {
  const std::vector<std::string> texts = kit_texts();
  const GameStateRestorer restorer;

  constexpr uint16_t kCreature = 1, kPerson = 1;
  Thing& c = game.things[kCreature];
  c.flags = kThingInUse;
  c.thing_class = kThingCreature;
  c.model = 1;
  c.person = kPerson;
  local_player_number = 0;
  game.players[0].controlled_thing = kCreature;
  Person& p = game.persons[kPerson];
  p.current_instance = 0;
  std::fill(std::begin(game.creature_stats[c.model].learned_instances),
            std::end(game.creature_stats[c.model].learned_instances), uint8_t(0));

  std::map<int, int> placeholders;  // each text once, with the first instance showing it
  int shown = 0;
  for (int instance = 1; instance < kInstanceInfoRows; ++instance) {
    game.creature_stats[c.model].learned_instances[0] = uint8_t(instance);
    std::fill(std::begin(p.instances_known), std::end(p.instances_known), uint8_t(0));
    p.instances_known[instance] = 1;
    Button b{};
    b.tooltip = -1;
    b.content = nullptr;  // the first button of a page
    gui_maint_possession_instances(b);
    if (b.tooltip == -1) continue;
    ++shown;
    ASSERT_GE(b.tooltip, 0) << "instance " << instance;
    ASSERT_LT(size_t(b.tooltip), texts.size()) << "instance " << instance;
    if (is_placeholder(texts[size_t(b.tooltip)])) placeholders.emplace(b.tooltip, instance);
  }

  EXPECT_GT(shown, 0);
  for (const auto& [number, instance] : placeholders)
    ADD_FAILURE() << "instance " << instance << ": " << texts[size_t(number)];
}

// A special box names itself when the pointer rests on it and in the message of its
// finding (box kinds 1 to 8: texts 420 to 427); so does a hero gate (545).
TEST(StartupFiles, EverySpecialBoxKindAndTheHeroGateHaveNames) {
  const std::vector<std::string> texts = kit_texts();
  int boxes = 0;
  for (int model = 0; model < kObjectModelClassRows; ++model)
    if (const int kind = object_class_entry(object_special_kind, model)) {
      ++boxes;
      const size_t number = size_t(420 + kind - 1);
      ASSERT_LT(number, texts.size());
      EXPECT_FALSE(is_placeholder(texts[number])) << "box model " << model << ": " << texts[number];
    }
  EXPECT_EQ(boxes, 8);
  ASSERT_GT(texts.size(), 545u);
  EXPECT_EQ(texts[545], "Hero gate");
}

// The mini-map draws these four texts round its disc; anything longer than a letter
// spills over the panel and the view.
TEST(StartupFiles, TheCompassLettersAreOneLetterEach) {
  const std::vector<std::string> texts = kit_texts();
  ASSERT_GT(texts.size(), 679u);
  EXPECT_EQ(texts[676] + texts[677] + texts[678] + texts[679], "NESW");
}

// The numbers of the texts a level script shows as objectives and messages.
std::vector<int> shown_texts(const std::string& script) {
  static const std::regex kShown(R"(DISPLAY_(OBJECTIVE|INFORMATION)(_WITH_POS)?\((-?[0-9]+))");
  std::vector<int> numbers;
  for (auto m = std::sregex_iterator(script.begin(), script.end(), kShown); m != std::sregex_iterator(); ++m)
    numbers.push_back(std::stoi((*m)[3]));
  return numbers;
}

// The parchment map's caption of level L is text L: it names each kit level of 1 to 20,
// and the objectives and messages the levels' scripts show are texts of their own.
TEST(StartupFiles, TheLevelsNamesAreTheirNumbersTextsAndTheirMessagesLieElsewhere) {
  const std::vector<std::string> texts = kit_texts();
  int named = 0, shown = 0;
  for (const datakit::KitLevel& level : datakit::kit_levels()) {
    if (level.number >= 1 && level.number <= datakit::kLevelNameTexts) {
      ++named;
      EXPECT_EQ(texts[size_t(level.number)], level.name);
    }
    for (int number : shown_texts(level.script)) {
      ++shown;
      const std::string where = "level " + std::to_string(level.number) + " shows text " + std::to_string(number);
      EXPECT_GT(number, datakit::kLevelNameTexts) << where << ", a level's name";
      ASSERT_LT(size_t(number), texts.size()) << where;
      EXPECT_FALSE(is_placeholder(texts[size_t(number)])) << where;
    }
  }
  EXPECT_EQ(named, datakit::kLevelNameTexts);
  EXPECT_GT(shown, 0);
}

// Each row of the statistics screen is named for the counter whose figure it shows: the
// screen's copy of the figures holds each counter's own dungeon offset, and the rows are
// read back through the game's language text.
std::vector<std::pair<std::string, int32_t>> statistics_rows;

TEST(StartupFiles, EveryStatisticsRowIsNamedForWhatItCounts) {
  const std::vector<uint8_t> table = datakit::make_text_table();
  fill_text_strings(table.data(), int32_t(table.size()) - 1);
  for (int i = 0; i < kStatisticsBytes / 4; ++i) {
    const int32_t offset = 4503 + 4 * i;
    std::memcpy(statistics_copy + 4 * i, &offset, 4);
  }
  statistics_rows.clear();
  for_each_statistics_row([](const char* label, int32_t offset) { statistics_rows.emplace_back(label, offset); });
  fill_text_strings(nullptr, 0);

  ASSERT_EQ(statistics_rows.size(), 60u);
  std::map<std::string, int32_t> first_row_of;
  for (const auto& [label, offset] : statistics_rows) {
    EXPECT_FALSE(label.empty() || is_placeholder(label) || label.rfind("Tally ", 0) == 0) << offset << ": " << label;
    const auto [first, added] = first_row_of.emplace(label, offset);
    if (!added)
      ADD_FAILURE() << "\"" << label << "\" names offsets " << first->second << " and " << offset;
  }
  // The counters the game keeps by name in the dungeon record.
  const auto xp = [](size_t at) { return int32_t(at + dungeon_layout::kShift); };
  const struct {
    int32_t offset;
    const char* label;
  } named[] = {
      {xp(offsetof(Dungeon, research_completed)), "Discoveries"},
      {xp(offsetof(Dungeon, gold_mined)), "Gold mined"},
      {xp(offsetof(Dungeon, doors_made)), "Doors made"},
      {xp(offsetof(Dungeon, traps_made)), "Traps made"},
      {xp(offsetof(Dungeon, items_made)), "Items made"},
      {xp(offsetof(Dungeon, sacrificed_creatures)), "Creatures sacrificed"},
      {xp(offsetof(Dungeon, sacrifices)), "Sacrifice rewards"},
      {xp(offsetof(Dungeon, slaps_given)), "Slaps given"},
      {xp(offsetof(Dungeon, cave_ins_cast)), "Cave-ins cast"},
      {xp(offsetof(Dungeon, traps_armed)), "Traps armed"},
      {xp(offsetof(Dungeon, slabs_claimed)), "Tiles claimed"},
      {xp(offsetof(Dungeon, slabs_converted)), "Enemy tiles claimed"},
      {xp(offsetof(Dungeon, slabs_lost)), "Tiles lost"},
      {xp(offsetof(Dungeon, room_slabs_built)), "Room tiles built"},
      {xp(offsetof(Dungeon, traps_placed)), "Traps placed"},
      {xp(offsetof(Dungeon, bridges_built)), "Bridges built"},
      {xp(offsetof(Dungeon, doors_placed)), "Doors placed"},
      {xp(offsetof(Dungeon, imps_without_work)), "Turns imps had no work"},
  };
  for (const auto& n : named) {
    const auto row = std::find_if(statistics_rows.begin(), statistics_rows.end(),
                                  [&](const auto& r) { return r.second == n.offset; });
    ASSERT_NE(row, statistics_rows.end()) << n.label;
    EXPECT_EQ(row->first, n.label) << "offset " << n.offset;
  }
}

// The rows a level's end fills from the dungeon show what their names say: rooms counted
// without the heart and the entrances, rooms owned with them, crates held, and the
// figures the dungeon keeps for the rows no turn counts into.
TEST(StartupFiles, StatisticsRowsGatheredAtTheEndShowWhatTheirNamesSay) {
  const GameStateRestorer restore;
  std::memset(static_cast<void*>(&game), 0, sizeof game);
  local_player_number = 0;
  Dungeon& d = game.dungeons[0];
  // Player 0 holds a heart, an entrance, two treasuries and a lair; player 1 a lair.
  const struct {
    int kind, owner;
  } rooms[] = {{kRoomHeart, 0}, {kRoomEntrance, 0}, {kRoomTreasure, 0}, {kRoomTreasure, 0}, {kRoomLair, 0},
               {kRoomLair, 1}};
  for (int i = 0; i < int(std::size(rooms)); ++i) {
    Room& r = *room_get(uint32_t(i + 1));
    r.flags = kRoomInUse;
    r.kind = uint16_t(rooms[i].kind);
    r.owner = int8_t(rooms[i].owner);
    r.slab_count = 9;
    r.efficiency = 256;
    Dungeon& owner = game.dungeons[rooms[i].owner];
    r.next_of_kind = owner.first_room_of_kind[rooms[i].kind];
    owner.first_room_of_kind[rooms[i].kind] = uint16_t(i + 1);
  }
  d.door_crates[1] = 2;
  d.door_crates[4] = 3;
  d.trap_crates[6] = 4;
  d.room_slabs_built = 1;
  d.slabs_dug = 17;
  d.creatures_left = 3;
  d.script_counters[0] = 2;  // annoyed now
  collect_level_statistics();

  const std::vector<uint8_t> table = datakit::make_text_table();
  fill_text_strings(table.data(), int32_t(table.size()) - 1);
  statistics_rows.clear();
  for_each_statistics_row([](const char* label, int32_t value) { statistics_rows.emplace_back(label, value); });
  fill_text_strings(nullptr, 0);
  std::map<std::string, int32_t> shown(statistics_rows.begin(), statistics_rows.end());
  const std::pair<const char*, int32_t> expected[] = {
      {"Rooms besides heart and entrances", 3}, {"Rooms owned", 5}, {"Room tiles built", 1},
      {"Door crates held", 5}, {"Trap crates held", 4}, {"Tiles dug", 17}, {"Creatures that left", 3},
      {"Creatures annoyed", 2},
  };
  for (const auto& [label, value] : expected) {
    ASSERT_TRUE(shown.count(label)) << label;
    EXPECT_EQ(shown[label], value) << label;
  }
}

TEST(StartupFiles, FontGlyphsCarryTheirCodes) {
  auto font = datakit::make_dbc_font(1);
  EXPECT_EQ(font[16 * 'A'], 'A');
  const size_t two_byte = 4096, glyph = 32;
  EXPECT_EQ(font[two_byte + glyph * 8000], 8000 >> 8);
  EXPECT_EQ(font[two_byte + glyph * 8000 + 2], 8000 & 0xFF);
}

}  // namespace
