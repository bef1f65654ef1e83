// The high-score table's file and insertion, the level list's lines and the
// replace-by-rename writer, on files in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "gui/extra_levels.h"
#include "gui/high_scores.h"
#include "gui/level_list.h"
#include "core/install_config.h"
#include "core/replace_file.h"
#include "core/report_error.h"
#include "support/error_capture.h"
#include "support/temp_dir.h"
#include "tools/datakit/frontend_seeds.h"

namespace {

// A file that is missing or cannot be opened reads as empty, so comparing it with real contents
// fails instead of throwing.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Also resets the global table to its defaults, so a caller that changes high_scores must do it
// afterwards. The bytes are the table's memory image, which is what the file is expected to hold.
std::vector<uint8_t> table_bytes() {
  default_high_scores();
  std::vector<uint8_t> bytes(kHighScoreBytes);
  std::memcpy(bytes.data(), high_scores, bytes.size());
  return bytes;
}

int reports = 0;
void count_report(const char*, int, const char*) { ++reports; }

// The error sink is global, so it is set for each test and taken away again afterwards.
class HighScoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.enter();
    std::filesystem::create_directories(dir_ / "DATA");
    reports = 0;
    set_error_sink(count_report);
  }
  void TearDown() override { set_error_sink(nullptr); }
  TempDir dir_;
};

TEST_F(HighScoreFiles, EachMalformedFileIsRefusedKeptAndReplacedByDefaults) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"719 bytes", datakit::high_scores_cut()},
      {"721 bytes", datakit::high_scores_lengthened()},
      {"unterminated name", datakit::high_scores_unterminated()},
      {"unordered", datakit::high_scores_unordered()},
  };
  const std::vector<uint8_t> good = table_bytes();
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
    dir_.write("DATA/HISCORES.DAT", bytes);
    // Without this, the copy kept in the previous case would still be there, and a load that kept
    // nothing would leave it behind.
    std::filesystem::remove(dir_ / "DATA/HISCORES.BAD");
    reports = 0;
    load_high_scores();
    EXPECT_GT(reports, 0) << c.name;
    EXPECT_EQ(read_file(dir_ / "DATA/HISCORES.BAD"), bytes) << c.name;
    EXPECT_EQ(read_file(dir_ / "DATA/HISCORES.DAT"), good) << c.name;
    EXPECT_EQ(high_scores[0].score, 1000) << c.name;
  }
}

TEST_F(HighScoreFiles, AGoodFileIsReadAndNeverReplaced) {
  std::vector<uint8_t> bytes = table_bytes();
  // The score is stored low byte first: 1000 is 0x03E8, so changing its second byte to 4 gives
  // 0x04E8. The first entry stays the highest, so the order still holds and the file is accepted.
  bytes[1] = 0x04;  // 1000 -> 1256
  dir_.write("DATA/HISCORES.DAT", bytes);
  // The time is compared because rewriting the file with the same bytes would not show in its
  // contents.
  const auto before = std::filesystem::last_write_time(dir_ / "DATA/HISCORES.DAT");
  load_high_scores();
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(high_scores[0].score, 0x4E8);
  EXPECT_EQ(std::filesystem::last_write_time(dir_ / "DATA/HISCORES.DAT"), before);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "DATA/HISCORES.BAD"));
}

TEST_F(HighScoreFiles, AFailedWriteIsReportedAndLeavesTheOldFile) {
  const std::vector<uint8_t> old = table_bytes();
  dir_.write("DATA/HISCORES.DAT", old);
  // A folder under the temporary's name makes opening it for writing fail even for the superuser,
  // whom the permission check further down does not bind.
  std::filesystem::create_directories(dir_ / "DATA/HISCORES.TMP");  // the temporary cannot be made
  // Makes the table differ from the file, so that a write that got through in spite of the failure
  // would show.
  high_scores[0].score = 5000;
  EXPECT_FALSE(save_high_scores());
  EXPECT_GT(reports, 0);
  EXPECT_EQ(read_file(dir_ / "DATA/HISCORES.DAT"), old);
  std::filesystem::remove(dir_ / "DATA/HISCORES.TMP");
  if (geteuid() != 0) {  // a read-only folder binds everyone but the superuser
    chmod((dir_ / "DATA").c_str(), 0555);
    EXPECT_FALSE(save_high_scores());
    // Write permission must be back before the final save, which has to create its temporary file
    // in this folder.
    chmod((dir_ / "DATA").c_str(), 0755);
    EXPECT_EQ(read_file(dir_ / "DATA/HISCORES.DAT"), old);
  }
  EXPECT_TRUE(save_high_scores());
  // 5000 is 0x1388, so the second byte becomes 0x13; the old table's 1000 has 3 there.
  EXPECT_EQ(read_file(dir_ / "DATA/HISCORES.DAT")[1], 5000 >> 8);
}

TEST(HighScoreInsertion, PlacesByScoreBelowEqualOnes) {
  // A place is the number of entries scoring at least as much as the new one. Four defaults reach
  // 700, so another 700 goes to place 4. All ten reach 100, which leaves no place and gives -1,
  // while 101 passes only the tenth.
  struct Case {
    const char* name;
    int32_t score;
    int place;
  } cases[] = {
      {"equal to the tenth", 100, -1},
      {"equal to an existing one", 700, 4},
      {"highest", 2000, 0},
      {"just above the tenth", 101, 9},
  };
  for (const Case& c : cases) {
    // Each successful insertion pushes an entry out, and the expected places count from the full
    // default table.
    default_high_scores();
    EXPECT_EQ(insert_high_score(c.score, 7), c.place) << c.name;
    // A refused score has no entry to look at, and -1 must not be used as an index.
    if (c.place < 0) continue;
    EXPECT_EQ(high_scores[c.place].score, c.score) << c.name;
    EXPECT_EQ(high_scores[c.place].name[0], '\0') << c.name;
    for (int i = 1; i < kHighScores; ++i) EXPECT_GE(high_scores[i - 1].score, high_scores[i].score) << c.name;
  }
  default_high_scores();
  insert_high_score(2000, 7);
  EXPECT_EQ(high_scores[1].score, 1000);  // every other entry one place down
  EXPECT_EQ(high_scores[9].score, 200);
}

TEST(LevelList, LinesAreReadUntilOneIsRefused) {
  // The count is of the lines accepted before the first refused one, so a bad first line gives 0
  // and a bad second line gives 1. Reading also ends at an empty line and after 100 entries.
  struct Case {
    const char* name;
    std::string text;
    int count;
  } cases[] = {
      {"two lines", "1,4,320,240,First\n2,2,900,610,Second\n\n", 2},
      {"no last line feed", datakit::level_list_without_last_lf(), 2},
      {"a zero field", datakit::level_list_zero_field(), 1},
      {"101 lines", datakit::level_list_lines(101), 100},
      {"players above 4: listed, the map reports it", "1,5,320,240,First\n", 1},
      {"players above 255", "1,256,320,240,First\n", 0},
      {"flag outside the map", "1,4,1280,240,First\n", 0},
      {"level above 255", "256,4,320,240,First\n", 0},
      {"carriage returns", "7,1,10,10,Name\r\n", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_level_name_text(reinterpret_cast<const uint8_t*>(c.text.data()), int64_t(c.text.size())), c.count)
        << c.name;
  }
  // The 21 bytes run up to and including the line feed, without the string's closing null. The
  // name ends at the first carriage return, so "Tail" is dropped.
  parse_level_name_text(reinterpret_cast<const uint8_t*>("7,1,10,10,Name\rTail\r\n"), 21);
  EXPECT_STREQ(level_entries[0].name, "Name");
  EXPECT_EQ(level_is_in_level_list(7), 1);
  EXPECT_EQ(level_is_in_level_list(8), 0);
}

TEST_F(HighScoreFiles, ExtraLevelLinesAndTheCompletionTable) {
  extra_levels.clear();
  // Text before the number is skipped, so the first line gives level 12. A line with level 0 or
  // with no number is passed over without ending the list, unlike in the level list: "2000,Far" is
  // still read, which makes two entries.
  const std::string text = "intro 12, ;: Twelve Deep\r\n0 skipped\n2000,Far\nname\n";
  EXPECT_EQ(parse_extra_level_text(reinterpret_cast<const uint8_t*>(text.data()), int64_t(text.size()), "T.LIF"), 2);
  ASSERT_EQ(extra_levels.size(), 2u);
  EXPECT_EQ(extra_levels[0].level, 12);
  EXPECT_STREQ(extra_levels[0].name, "Twelve Deep");
  char name[64];
  EXPECT_EQ(get_extra_level_name(12, name, sizeof name), 1);
  EXPECT_EQ(extra_level_exists(2000), 1);
  EXPECT_EQ(extra_level_exists(13), 0);
  // Blanks, commas, semicolons and colons part the number from the name; a tab is the
  // name's own.
  extra_levels.clear();
  const std::string tabbed = "14,\tTabbed\n";
  EXPECT_EQ(parse_extra_level_text(reinterpret_cast<const uint8_t*>(tabbed.data()), int64_t(tabbed.size()), "T.LIF"), 1);
  EXPECT_STREQ(extra_levels[0].name, "\tTabbed");
  std::filesystem::create_directories(dir_ / "SAVE");
  // The list holds only level 14 by now, so marking a level does not depend on its being listed.
  // The table has one byte for each level from 0 to 1023, which is why 2000 has no place in it.
  mark_extra_level_completed(12);
  mark_extra_level_completed(2000);  // listed and playable, never recorded
  const std::vector<uint8_t> table = read_file(dir_ / "SAVE/XLVCOMP.DAT");
  ASSERT_EQ(table.size(), 1024u);
  EXPECT_EQ(table[12], 1);
  // A table of another length is read as far as it goes, no further than 1024 bytes.
  for (size_t length : {size_t(2000), size_t(10)}) {
    std::vector<uint8_t> other(length, 0);
    other[5] = 1;
    dir_.write("SAVE/XLVCOMP.DAT", other);
    load_extra_levels();
    EXPECT_EQ(extra_levels_completed[5], 1) << length;
    EXPECT_EQ(extra_levels_completed[12], 0) << length;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "SAVE/XLVCOMP.BAD")) << length;
  }
  // A name of 64 characters or more is reported by itself and passed over.
  extra_levels.clear();
  // 64 characters are one too many, since a name takes at most 63.
  const std::string long_name = "3," + std::string(64, 'N') + "\n";
  {
    ErrorCapture errors;
    EXPECT_EQ(parse_extra_level_text(reinterpret_cast<const uint8_t*>(long_name.data()), int64_t(long_name.size()), "L.LIF"), 0);
    EXPECT_TRUE(errors.saw("Level name, " + std::string(64, 'N') + ", too long (max 63)"));
  }
  // The counts below need the counting sink, so it is set again once the ErrorCapture is gone.
  set_error_sink(count_report);
  // No more than 1,024 entries are read, whatever the lists hold.
  extra_levels.clear();
  std::string many;
  // Six lines are over the limit, yet they give a single report between them.
  for (int i = 1; i <= 1030; ++i) many += std::to_string(i) + ",L\n";
  reports = 0;
  EXPECT_EQ(parse_extra_level_text(reinterpret_cast<const uint8_t*>(many.data()), int64_t(many.size()), "M.LIF"), 1024);
  EXPECT_EQ(extra_levels.size(), 1024u);
  EXPECT_EQ(reports, 1);
  // A list over 65,535 bytes is refused whole; the others are read.
  const std::string oversize = datakit::oversize_extra_level_list();
  std::filesystem::create_directories(dir_ / "LEVELS");
  dir_.write("LEVELS/BIG.LIF", std::vector<uint8_t>(oversize.begin(), oversize.end()));
  dir_.write("LEVELS/OK.LIF", std::vector<uint8_t>{'9', ',', 'F', 'i', 'n', 'e', '\n'});
  char kept[sizeof install_path];
  // The path is global, so it is saved whole and put back straight after the load, for the tests
  // that follow.
  std::memcpy(kept, install_path, sizeof kept);
  std::snprintf(install_path, sizeof install_path, "%s", dir_.path().c_str());
  reports = 0;
  // The list still holds levels 1 to 1024 from the step before. Level 7 being gone afterwards
  // shows that loading starts from an empty list, and level 9 is there because OK.LIF names it.
  load_extra_levels();
  std::memcpy(install_path, kept, sizeof kept);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(extra_level_exists(9), 1);
  EXPECT_EQ(extra_level_exists(7), 0);
}

// The list scrolls until its last level is the first row; an empty one stays at the top.
TEST(ExtraLevelList, ScrollsUntilTheLastLevelIsTheFirstRow) {
  // The largest scroll is the count less one, but never below 0: nine levels bring 100 down to 8,
  // while an empty list gives 0 and not -1.
  for (const auto& [count, from, to] : {std::tuple{9, 100, 8}, {9, -3, 0}, {1, 5, 0}, {0, 5, 0}}) {
    extra_levels.assign(size_t(count), ExtraLevel{});
    extra_levels_scroll = from;
    clamp_extra_levels_scroll();
    EXPECT_EQ(extra_levels_scroll, to) << count << " levels from " << from;
  }
  extra_levels.clear();
}

// The front-end harnesses' seeds are the datakit's builders' files, so that the
// malformed inputs the readers' tests refuse are the ones the fuzzers start from
// (gh_datakit --fuzz-seeds fuzz/corpus writes them).
TEST(FrontendSeeds, TheCorporaHoldTheBuildersFiles) {
  const std::pair<const char*, datakit::FuzzSeeds> harnesses[] = {
      {"high_scores", datakit::high_scores_fuzz_seeds()},
      {"level_list", datakit::level_list_fuzz_seeds()},
      {"frontend_files", datakit::frontend_files_fuzz_seeds()},
      {"frontend_pictures", datakit::frontend_pictures_fuzz_seeds()},
  };
  // The loop goes through the builders' seeds, so further files in a corpus folder do not matter.
  // A missing one reads as empty and fails against any seed that has bytes.
  for (const auto& [harness, seeds] : harnesses)
    for (const auto& [name, bytes] : seeds) {
      const std::vector<uint8_t> file = read_file(std::string(GH_FUZZ_CORPUS) + "/" + harness + "/" + name);
      EXPECT_TRUE(file == std::vector<uint8_t>(bytes.begin(), bytes.end())) << harness << "/" << name;
    }
}

}  // namespace
