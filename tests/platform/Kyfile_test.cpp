/*
 * Exercises the file layer and the error log in a temporary directory that each test makes
 * current. Open modes, seeks and whole-file load and save are judged by their return values, with
 * -1 for a refusal, and by what is on disk afterwards. The error log keeps its state between
 * calls, so the fixture resets it after each test; otherwise a later open could be refused as
 * already open.
 */
#include "platform/Kyfile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Kyerror.h"
#include "support/temp_dir.h"

namespace {

class KyFile : public ::testing::Test {
 protected:
  void SetUp() override { dir.enter(); }
  void TearDown() override { error_log_reset(); }
  TempDir dir;
};

TEST_F(KyFile, OpenModes) {
  EXPECT_EQ(KyFileOpen("missing.dat", 2), -1);
  EXPECT_EQ(KyFileOpen("missing.dat", 7), -1);  // other modes open existing files only
  EXPECT_EQ(KyFileExists("missing.dat"), 0);

  KyFileHandle h = KyFileOpen("missing.dat", 1);  // created
  ASSERT_NE(h, -1);
  EXPECT_EQ(KyFileWrite(h, "hello", 5), 5);
  EXPECT_EQ(KyFileClose(h), 1);
  EXPECT_EQ(KyFileExists("MISSING.DAT"), 1);
  EXPECT_EQ(KyFileSize("missing.dat"), 5);

  h = KyFileOpen("missing.dat", 1);  // contents kept
  // Seeking 0 bytes from origin 2, the end, gives the length: 5 shows that mode 1 kept the old
  // contents.
  EXPECT_EQ(KyFileSeek(h, 0, 2), 5);
  KyFileClose(h);
  h = KyFileOpen("missing.dat", 7);  // read only, like mode 2
  ASSERT_NE(h, -1);
  EXPECT_EQ(KyFileWrite(h, "x", 1), -1);
  char buf[8] = {};
  EXPECT_EQ(KyFileRead(h, buf, sizeof buf), 5);
  KyFileClose(h);
  h = KyFileOpen("missing.dat", 0);  // truncated
  KyFileClose(h);
  EXPECT_EQ(KyFileSize("missing.dat"), 0);
  EXPECT_EQ(KyFileSize("nothing"), -1);
  EXPECT_EQ(KyFileClose(-1), -1);
}

TEST_F(KyFile, SeekOrigins) {
  dir.write("ten.bin", "0123456789");
  KyFileHandle h = KyFileOpen("ten.bin", 2);
  ASSERT_NE(h, -1);
  // The rows build on each other, as origin 1 counts from where the last good seek stopped: 4,
  // then 4 + 2 = 6, then 6 - 3 = 3. The last row asks for 10 - 20 = -10 and is refused.
  const int cases[][3] = {  // offset, origin, position after (-1: refused)
      {4, 0, 4}, {2, 1, 6}, {-3, 1, 3}, {-1, 2, 9}, {0, 2, 10}, {5, 3, -1}, {0, -1, -1}, {-20, 1, -1}};
  int32_t pos = 0;
  for (auto& c : cases) {
    int32_t got = KyFileSeek(h, c[0], c[1]);
    EXPECT_EQ(got, c[2]) << c[0] << "/" << c[1];
    if (got >= 0) pos = got;
    EXPECT_EQ(KyFileTell(h), pos);  // a refused seek leaves the position
  }
  KyFileClose(h);
}

TEST_F(KyFile, PlainFilesLoadAndSave) {
  const std::string text = "plain data, not packed";
  EXPECT_EQ(KyFileSave("SAVE.BIN", text.data(), uint32_t(text.size())), int32_t(text.size()));
  EXPECT_EQ(KyFileUnpackedLength("save.bin"), int32_t(text.size()));
  std::vector<char> buf(64, '#');
  EXPECT_EQ(KyFileLoad("save.bin", buf.data(), uint32_t(buf.size())), int32_t(text.size()));
  EXPECT_EQ(std::string(buf.data(), text.size()), text);
  EXPECT_EQ(buf[text.size()], '#');
  // Too long for the buffer: refused, nothing written past it.
  std::vector<char> small(8, '#');
  // The buffer has 8 bytes but the call is told 4, so a write past the limit would land on a '#'
  // still inside the vector and be seen.
  EXPECT_EQ(KyFileLoad("save.bin", small.data(), 4), -1);
  EXPECT_EQ(small[4], '#');
  // Shorter than a header: still loaded whole.
  dir.write("tiny", "RNC");
  EXPECT_EQ(KyFileUnpackedLength("tiny"), 3);
  EXPECT_EQ(KyFileLoad("tiny", buf.data(), 64), 3);
  dir.write("empty", "");
  // An empty file loads as 0 bytes, not as an error, though the record list loader counts such an
  // entry as failed.
  EXPECT_EQ(KyFileLoad("empty", buf.data(), 64), 0);
  EXPECT_EQ(KyFileUnpackedLength("nothing"), -1);
  EXPECT_EQ(KyFileLoad("nothing", buf.data(), 64), -1);
  EXPECT_EQ(KyFileSave("no_dir\\x", "a", 1), -1);
}

TEST_F(KyFile, ErrorLogRecordsItsPathAndWritesNothing) {
  EXPECT_EQ(KyErrorLogPrintf("before %d", 1), -1);  // not open: the line is not taken
  EXPECT_STREQ(KyErrorLogLastLine(), "");
  std::string long_dir(300, 'd');
  std::string long_name(255, 'n');
  EXPECT_EQ(KyErrorLogOpen(long_dir.c_str(), nullptr, 3), -1);  // the path would not fit
  EXPECT_EQ(KyErrorLogOpen("logs", long_name.c_str(), 3), -1);
  ASSERT_EQ(KyErrorLogOpen("logs", nullptr, 3), 1);
  EXPECT_EQ(KyErrorLogOpen("logs", nullptr, 3), -1);  // already open
  std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(std::string(KyErrorLogPath()), cwd + "\\logs\\ERROR.LOG");
  EXPECT_EQ(KyErrorLogMode(), 3);
  EXPECT_STREQ(KyErrorLogPrefix(), "Error: ");
  // Even an open log returns -1, but it keeps the formatted line with a newline added.
  EXPECT_EQ(KyErrorLogPrintf("line %d", 7), -1);
  EXPECT_STREQ(KyErrorLogLastLine(), "line 7\n");
  std::string long_text(2000, 'x');
  KyErrorLogPrintf("%s", long_text.c_str());
  // The 2000 characters are cut to 510 so that the newline still fits: 511 in all.
  EXPECT_EQ(std::strlen(KyErrorLogLastLine()), 511u);
  EXPECT_EQ(KyErrorLogLastLine()[510], '\n');
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // no file, no directory
}

}  // namespace
