// The data kit's level scripts: they parse without a report, CR-LF and LF files give
// the same tables, and level 1 gives a fixed byte image of the script block.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/script_state.h"
#include "script_fixture.h"
#include "tools/datakit/scripts.h"

#ifndef GH_SCRIPT_TEST_DATA
#error "GH_SCRIPT_TEST_DATA must name the folder of the golden files"
#endif

namespace {

std::string without_cr(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

std::string table_image() {
  const char* p = reinterpret_cast<const char*>(&script_tables());
  return {p, p + sizeof(ScriptTables)};
}

TEST_F(ScriptTest, KitScriptsParseCleanlyFromCrLfAndLfAlike) {
  for (int level : datakit::script_levels()) {
    SCOPED_TRACE(level);
    std::string crlf = datakit::level_script_text(level);
    ASSERT_FALSE(crlf.empty());
    std::string images[2];
    std::vector<uint8_t> worlds[2];
    int i = 0;
    for (const std::string& text : {crlf, without_cr(crlf)}) {
      SetUp();
      ErrorCapture errors;
      parse_text(text);
      for (auto& e : errors.all()) ADD_FAILURE() << e.message;
      EXPECT_EQ(script_current_condition(), kNoCondition);
      EXPECT_GT(+t().win_count, 0);
      images[i] = table_image();
      worlds[i] = world_bytes();
      ++i;
    }
    EXPECT_EQ(images[0], images[1]);
    EXPECT_TRUE(worlds[0] == worlds[1]);
  }
}

TEST_F(ScriptTest, KitLevelOneGivesTheGoldenScriptBlock) {
  std::string text = datakit::level_script_text(1);
  parse_text(text);
  std::string path = std::string(GH_SCRIPT_TEST_DATA) + "/level1_script_block.bin";
  std::string image = table_image();
  // When the kit's script changes on purpose, the new image is left here to review
  // and copy over the golden file.
  auto fresh = std::filesystem::temp_directory_path() / "level1_script_block.bin";
  std::ofstream(fresh, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << path << "; this run's image is " << fresh;
  std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(golden.size(), kScriptTablesSize);
  for (size_t k = 0; k < golden.size(); ++k)
    if (image[k] != golden[k]) {
      ADD_FAILURE() << "first difference at block offset " << k << " (game structure offset "
                    << kScriptTablesOffset + k << "); this run's image is " << fresh;
      break;
    }
}

// A kit script line cut into its command word and its parameters, spaces dropped.
std::vector<std::string> words_of(const std::string& line) {
  size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) return {};
  const size_t end = line.find_first_of(" (\r", at);
  std::vector<std::string> words{line.substr(at, end == std::string::npos ? std::string::npos : end - at)};
  const size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return words;
  std::string word;
  for (char c : line.substr(open + 1, close - open - 1)) {
    if (c == ',') {
      words.push_back(word);
      word.clear();
    } else if (c != ' ') {
      word += c;
    }
  }
  words.push_back(word);
  return words;
}

std::set<std::string> table_words(const ScriptKeyword* table) {
  std::set<std::string> out;
  for (; table->word != nullptr; ++table) out.insert(table->word);
  return out;
}

// What a location parameter names: a player's heart, an action point or a hero gate.
char location_kind(const std::string& word) {
  if (find_script_keyword(player_keywords, word.c_str()) >= 0) return 'P';
  return word[0] == '-' ? 'G' : 'A';
}

// Between them the kit's scripts use every command, every condition, IF_AVAILABLE of
// each kind, every head-for and every kind of location, so that loading them runs the
// whole language.
TEST_F(ScriptTest, KitScriptsTogetherUseTheWholeLanguage) {
  std::set<std::string> commands, conditions, available, head_for, locations;
  int nested = 0, depth = 0;
  for (int level : datakit::script_levels()) {
    std::istringstream in(datakit::level_script_text(level));
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> w = words_of(line);
      if (w.empty() || w[0].empty()) continue;
      commands.insert(w[0]);
      if (w[0] == "IF" || w[0] == "IF_ACTION_POINT" || w[0] == "IF_AVAILABLE") nested += depth++ > 0;
      if (w[0] == "ENDIF") --depth;
      if (w[0] == "IF" && w.size() > 2) conditions.insert(w[2]);
      if (w[0] == "IF_AVAILABLE" && w.size() > 2) available.insert(w[2]);
      if (w[0] == "ADD_TUNNELLER_TO_LEVEL" && w.size() > 3) head_for.insert(w[3]), locations.insert({location_kind(w[2])});
      if (w[0] == "ADD_TUNNELLER_PARTY_TO_LEVEL" && w.size() > 4) head_for.insert(w[4]), locations.insert({location_kind(w[3])});
      if ((w[0] == "ADD_PARTY_TO_LEVEL" || w[0] == "ADD_CREATURE_TO_LEVEL") && w.size() > 3)
        locations.insert({location_kind(w[3])});
    }
  }
  // A swap has no kind values to give yet (the creature data text holds none for the new
  // creatures) and reports so at every level start, which no kit level may do.
  for (const ScriptCommand* c = script_commands; c->word != nullptr; ++c) {
    if (c->id != kCmdSwapCreature) {
      EXPECT_EQ(commands.count(c->word), 1u) << c->word;
    }
  }
  for (const std::string& v : table_words(variable_keywords)) EXPECT_EQ(conditions.count(v), 1u) << v;
  // The conditions a kind word makes: a creature, a timer, a flag, a room and a door.
  for (const ScriptKeyword* kinds : {creature_keywords, timer_keywords, flag_keywords, room_keywords, door_keywords}) {
    bool used = false;
    for (const std::string& word : table_words(kinds)) used |= conditions.count(word) > 0;
    EXPECT_TRUE(used) << "no IF on a word of the table starting " << kinds->word;
  }
  for (const ScriptKeyword* kinds : {power_keywords, trap_keywords, door_keywords, room_keywords}) {
    bool used = false;
    for (const std::string& word : table_words(kinds)) used |= available.count(word) > 0;
    EXPECT_TRUE(used) << "no IF_AVAILABLE on a word of the table starting " << kinds->word;
  }
  EXPECT_EQ(head_for, table_words(head_for_keywords));
  EXPECT_EQ(locations, (std::set<std::string>{"A", "G", "P"}));
  EXPECT_GT(nested, 0);
}

}  // namespace
