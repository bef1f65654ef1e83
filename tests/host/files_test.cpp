/*
 * Checks how DOS-style names are turned into host paths and how files are then opened, read,
 * listed and measured through them. Each file test starts in a fresh temporary directory whose
 * entries mix upper and lower case, so a name typed in another case must be looked up to be found.
 * A last test checks the clock and memory queries against loose bounds.
 */
#include "host/files.h"

#include <gtest/gtest.h>

#include "host/system.h"
#include "support/temp_dir.h"

namespace {

class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("Data/Creature.TXT", "c");
    dir.write("Data/levels/MAP00001.DAT", "m");
    dir.write("data2/x", "x");
    // Two names that differ only in case need a case-sensitive file system; on another they would
    // be one file.
    dir.write("Mixed/readme", "lower");
    dir.write("Mixed/README", "upper");
    dir.enter();
  }
  TempDir dir;
};

TEST_F(HostFiles, MapsGameNamesToHostPaths) {
  struct Case {
    const char* name;
    bool ok;
    const char* path;
  } cases[] = {
      {"Data/Creature.TXT", true, "Data/Creature.TXT"},         // exact
      {"DATA\\CREATURE.TXT", true, "Data/Creature.TXT"},        // backslash, any case
      {"c:data\\LEVELS\\map00001.dat", true, "Data/levels/MAP00001.DAT"},  // drive dropped
      {"C:data\\creature.txt", true, "Data/Creature.TXT"},      // drive-relative
      {"data\\new\\FILE.NEW", true, "Data/new/FILE.NEW"},       // missing parts keep spelling
      {".\\data\\.\\creature.txt", true, "Data/Creature.TXT"},
      {"data\\levels\\..\\creature.txt", true, "Data/Creature.TXT"},
      {"mixed\\README", true, "Mixed/README"},                  // exact match wins
      {"mixed\\ReadMe", true, "Mixed/README"},                  // else first in byte order
      {"..\\outside", false, ""},                               // no escape
      {"data\\..\\..\\x", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(host::map_path(c.name, &out), c.ok) << c.name;
    // The output is compared only for accepted names; a refusal promises nothing about it.
    if (c.ok) {
      EXPECT_EQ(out, c.path) << c.name;
    }
  }
  std::string out;
  // Mixes the host's slashes with backslashes after a drive letter, and the whole still maps as an
  // absolute path.
  std::string absolute = "C:" + dir.path() + "\\DATA\\creature.txt";  // an absolute name
  EXPECT_TRUE(host::map_path(absolute, &out));
  EXPECT_EQ(out, dir.path() + "/Data/Creature.TXT");
  EXPECT_TRUE(host::map_path("\\", &out));
  EXPECT_EQ(out, "/");
  EXPECT_FALSE(host::map_path("\\..\\x", &out));
  // The explicit length keeps the zero byte inside the name; a plain literal would end at "a".
  EXPECT_FALSE(host::map_path(std::string_view("a\0b", 3), &out));
}

TEST_F(HostFiles, NamesFromOutsideStayUnderTheirBase) {
  std::string out;
  EXPECT_TRUE(host::map_path_under("data", "LEVELS\\map00001.dat", &out));
  EXPECT_EQ(out, "Data/levels/MAP00001.DAT");
  // "data2" begins with "data", so comparing path prefixes alone would let it through. A drive,
  // which map_path() simply drops, is refused here.
  for (const char* bad : {"..\\data2\\x", "levels\\..\\..\\data2\\x", "\\etc\\passwd", "c:\\x", "C:x", ""})
    EXPECT_FALSE(host::map_path_under("data", bad, &out)) << bad;
}

TEST_F(HostFiles, OpenModesReadWriteSeek) {
  using host::FileMode;
  EXPECT_EQ(host::file_open("none.bin", FileMode::kReadExisting), host::kNoFile);
  EXPECT_FALSE(host::file_exists("none.bin"));

  host::FileHandle h = host::file_open("NEW.BIN", FileMode::kReadWriteCreate);  // creates
  ASSERT_NE(h, host::kNoFile);
  EXPECT_EQ(host::file_write(h, "abcdef", 6), 6);
  EXPECT_EQ(host::file_tell(h), 6);
  // The last argument is the origin: 0 the start, 1 the current position, 2 the end. So 2 + 1
  // gives 3, and 6 - 1 gives 5.
  EXPECT_EQ(host::file_seek(h, 2, 0), 2);
  EXPECT_EQ(host::file_seek(h, 1, 1), 3);
  EXPECT_EQ(host::file_seek(h, -1, 2), 5);
  EXPECT_EQ(host::file_seek(h, 0, 3), -1);
  EXPECT_EQ(host::file_seek(h, -10, 0), -1);
  EXPECT_EQ(host::file_tell(h), 5);  // failed seeks do not move
  char c = 0;
  EXPECT_EQ(host::file_read(h, &c, 1), 1);
  EXPECT_EQ(c, 'f');
  // At the end of the file a read returns 0, not an error.
  EXPECT_EQ(host::file_read(h, &c, 1), 0);
  EXPECT_TRUE(host::file_close(h));

  EXPECT_EQ(host::file_size("new.bin"), 6);  // found again without regard to case
  h = host::file_open("new.bin", FileMode::kReadWriteCreate);  // keeps the contents
  EXPECT_EQ(host::file_seek(h, 0, 2), 6);
  host::file_close(h);
  h = host::file_open("new.bin", FileMode::kCreateTruncate);
  host::file_close(h);
  EXPECT_EQ(host::file_size("new.bin"), 0);

  h = host::file_open("new.bin", FileMode::kReadExisting);
  EXPECT_EQ(host::file_write(h, "x", 1), -1);  // read only
  host::file_close(h);

  // A directory exists but can be neither opened nor measured as a file.
  EXPECT_EQ(host::file_open("data", FileMode::kReadExisting), host::kNoFile);  // a directory
  EXPECT_TRUE(host::file_exists("DATA"));
  EXPECT_EQ(host::file_size("data"), -1);
}

TEST_F(HostFiles, ListingsAreSortedAndFiltered) {
  dir.write("Data/b.dat", "");
  dir.write("Data/A.DAT", "");
  dir.write("Data/c.txt", "");
  std::vector<std::string> names;
  for (auto& e : host::list_directory("DATA", "*.dat")) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.DAT", "b.dat"}));
  auto all = host::list_directory("data", "*.*");
  // The three files written here, and Creature.TXT and levels from the fixture; "*.*" also takes
  // names without a dot.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].name, "A.DAT");
  // Names sort by byte, capitals first: A.DAT, Creature.TXT, b.dat, c.txt. Ignoring case would put
  // Creature.TXT here.
  EXPECT_EQ(all[3].name, "c.txt");
  EXPECT_TRUE(all[4].directory);  // "levels"
  EXPECT_TRUE(host::name_matches("map?????.d*", "MAP00001.DAT"));
  // Each question mark stands for one character, so a single one cannot cover "00001".
  EXPECT_FALSE(host::name_matches("map?.dat", "map00001.dat"));
}

TEST(HostSystem, DateAndMemoryArePlausible) {
  host::LocalDateTime t = host::local_date_time();
  EXPECT_GE(t.year, 2020);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.weekday, 0);
  EXPECT_LE(t.weekday, 6);
  EXPECT_GT(host::calendar_seconds(), 1600000000);
  EXPECT_GT(host::physical_memory_bytes(), uint64_t(64) << 20);
}

}  // namespace
