/*
 * Writes small gaoler.cfg files, loads them and compares the result with the global install path,
 * language and keyboard layout, then checks how a file name is joined to the program directory.
 * Loading gives 1 when both a path and a known language were read; a file with just one of them
 * still stores that one but gives 0.
 */
#include "core/install_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "platform/Kykeybd.h"
#include "program_directory_fixture.h"

namespace {

using InstallConfig = ProgramDirectoryTest;

TEST_F(InstallConfig, MissingFileGivesZero) {
  EXPECT_EQ(load_install_config(), 0);
  EXPECT_STREQ(install_path, "");
  EXPECT_EQ(install_language, 0);
}

struct ConfigCase {
  const char* text;
  int result;
  const char* path;
  int language;
};

// The file's text with its line ends shown, not the record's bytes.
void PrintTo(const ConfigCase& c, std::ostream* out) {
  *out << '"';
  for (const char* p = c.text; *p; ++p) *out << (*p == '\r' ? "\\r" : *p == '\n' ? "\\n" : std::string(1, *p));
  *out << '"';
}

class InstallConfigCases : public InstallConfig, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(InstallConfigCases, ReadsPathAndLanguage) {
  const ConfigCase& c = GetParam();
  write("gaoler.cfg", c.text);
  // Put back to 0 first, so that a layout left by an earlier case cannot pass for one set by this
  // load.
  KySetKeyboardLayout(0);
  EXPECT_EQ(load_install_config(), c.result);
  EXPECT_STREQ(install_path, c.path);
  EXPECT_EQ(install_language, c.language);
  EXPECT_EQ(keyboard_state.layout.load(), c.language);
}


// A doubled backslash at the end of a path loses one, and a last line without a line end is still
// read. An unknown code such as XYZ leaves the language at 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, InstallConfigCases,
    ::testing::Values(
        ConfigCase{"INSTALL_PATH=C:\\GAME\r\nINSTALL_TYPE=MAX\r\nLANGUAGE=ENG\r\n", 1, "C:\\GAME", 1},
        ConfigCase{"install_path=d:\\x\\\\\r\nlanguage=ger\r\n", 1, "d:\\x\\", 3},  // lower-case keys
        ConfigCase{"INSTALL_PATH=/data/lf\nLANGUAGE=DUT\n", 1, "/data/lf", 8},      // LF-only lines
        ConfigCase{"LANGUAGE=XYZ\r\nINSTALL_PATH=p\r\n", 0, "p", 0},
        ConfigCase{"INSTALL_PATH=p\r\n", 0, "p", 0},
        ConfigCase{"LANGUAGE=SW", 0, "", 0},                  // too short a code
        ConfigCase{" LANGUAGE=ENG\r\nINSTALL_PATH=\r\n", 0, "", 0},  // keys start the line
        ConfigCase{"LANGUAGE=POL", 0, "", 7}));

// The longest path that fits has 149 characters, which with its terminator makes 150 bytes. One
// more gives an empty path and a result of 0, even though the language line is valid.
TEST_F(InstallConfig, PathLongerThanItsFieldIsRefused) {
  write("gaoler.cfg", "INSTALL_PATH=" + std::string(150, 'x') + "\r\nLANGUAGE=ENG\r\n");
  EXPECT_EQ(load_install_config(), 0);
  EXPECT_STREQ(install_path, "");
  write("gaoler.cfg", "INSTALL_PATH=" + std::string(149, 'y') + "\r\nLANGUAGE=ENG\r\n");
  EXPECT_EQ(load_install_config(), 1);
  EXPECT_EQ(std::string(install_path), std::string(149, 'y'));
}

// A backslash is added unless the directory is empty or already ends in a separator of either
// kind.
TEST(ProgramFileName, JoinsWithOneSeparator) {
  struct Case {
    const char* directory;
    const char* expected;
  } cases[] = {{"", "SAVE\\X"}, {"C:\\GAME", "C:\\GAME\\SAVE\\X"}, {"C:\\GAME\\", "C:\\GAME\\SAVE\\X"},
               {"/tmp/g/", "/tmp/g/SAVE\\X"}};
  char out[64];
  for (const Case& c : cases) {
    std::strcpy(program_directory, c.directory);
    ASSERT_TRUE(program_file_name(out, sizeof out, "SAVE\\X"));
    EXPECT_STREQ(out, c.expected);
  }
  std::strcpy(program_directory, "/a/very/long/directory/name");
  // The directory alone has 27 characters, so the join is refused instead of being cut to 16
  // bytes.
  EXPECT_FALSE(program_file_name(out, 16, "SAVE\\X"));
  // The directory is a global, so it is emptied again for the tests that follow.
  program_directory[0] = '\0';
}

}  // namespace
