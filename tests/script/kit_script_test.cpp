// The data kit's level scripts: they parse without a report, CR-LF and LF files give
// the same tables, and level 1 gives a fixed byte image of the script block.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
