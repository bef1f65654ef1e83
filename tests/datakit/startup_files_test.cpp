#include "tools/datakit/startup_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/Kyfile.h"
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

TEST(StartupFiles, FontGlyphsCarryTheirCodes) {
  auto font = datakit::make_dbc_font(1);
  EXPECT_EQ(font[16 * 'A'], 'A');
  const size_t two_byte = 4096, glyph = 32;
  EXPECT_EQ(font[two_byte + glyph * 8000], 8000 >> 8);
  EXPECT_EQ(font[two_byte + glyph * 8000 + 2], 8000 & 0xFF);
}

}  // namespace
