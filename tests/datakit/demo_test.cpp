/*
 * Writes the demo directory into a temporary folder, then checks its configuration text, its
 * campaign speech files and the refusal of an overlong path.
 */
#include "tools/datakit/demo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Kyfile.h"
#include "support/temp_dir.h"

namespace {

TEST(DemoDirectory, GaolerCfgNamesTheDirectoryAndEnglish) {
  TempDir dir;
  ASSERT_EQ(datakit::write_demo_directory(dir / "demo"), "");
  dir.enter();
  std::vector<uint8_t> cfg(512);
  int32_t n = KyFileLoad("DEMO\\GAOLER.CFG", cfg.data(), uint32_t(cfg.size()));
  ASSERT_GT(n, 0);
  // Only the n bytes read are compared; the rest of the 512-byte buffer is zero padding.
  std::string text(cfg.begin(), cfg.begin() + n);
  EXPECT_EQ(text, "INSTALL_PATH=" + dir.path() + "/demo\r\nINSTALL_TYPE=MAX\r\nLANGUAGE=ENG\r\n");
  // The campaign map's speech for every level: GOOD on arrival, BAD after a loss.
  for (int level = 1; level <= 20; ++level) {
    char good[32], bad[32];
    std::snprintf(good, sizeof good, "demo/SOUND/ATLAS/GOOD%02d.WAV", level);
    // BAD runs one behind GOOD: level 1 checks GOOD01 and BAD00, level 20 GOOD20 and BAD19.
    std::snprintf(bad, sizeof bad, "demo/SOUND/ATLAS/BAD%02d.WAV", level - 1);
    EXPECT_TRUE(std::filesystem::exists(dir / good)) << good;
    EXPECT_TRUE(std::filesystem::exists(dir / bad)) << bad;
  }

  // A 150-letter directory name must be reported as an error.
  std::string deep = dir / std::string(150, 'd');
  EXPECT_NE(datakit::write_demo_directory(deep), "");
}

}  // namespace
