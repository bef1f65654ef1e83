/*
 * Checks the loader that fills a list of records, using real files in a temporary directory. The
 * fixture writes one plain and one packed file; the tests build lists whose records point at local
 * variables, then read the results back through those variables, the records and the allocator's
 * table of blocks. The allocator and the file-name hook outlive a test, so both are put back after
 * each one.
 */
#include "platform/Kydata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Kymem.h"
#include "support/temp_dir.h"
#include "tools/datakit/rnc_packer.h"

namespace {

class KyData : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    dir.write("data/plain.dat", "0123456789");
    std::vector<uint8_t> content;
    // Six runs of 500 bytes, each one letter step further on, repeat enough to pack yet would show
    // a misplaced run: byte 0 is 'g' and byte 500 is 'h'.
    for (int i = 0; i < 3000; ++i) content.push_back(uint8_t("gloom"[i % 5] + i / 500));
    packed_content = content;
    dir.write("data/packed.dat", datakit::rnc_pack(content));
  }
  void TearDown() override {
    KySetFileNameHook(nullptr);
    KyMemReset();
  }
  static LoadRecord entry(const char* name, uint8_t** buffer, uint8_t** end = nullptr, uint32_t size = 0,
                          uint32_t flags = 0) {
    LoadRecord r{};
    // The record starts zeroed and the copy stops one byte short, so the name always ends in a
    // null; a longer name is cut.
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.buffer = buffer;
    r.end = end;
    r.size = size;
    r.flags = flags;
    return r;
  }
  TempDir dir;
  std::vector<uint8_t> packed_content;
};

TEST_F(KyData, LoadsFilesPackedFilesAndStarEntries) {
  uint8_t *plain = nullptr, *plain_end = nullptr, *packed = nullptr, *scratch = nullptr, *scratch_end = nullptr;
  LoadRecord list[] = {
      entry("data\\plain.dat", &plain, &plain_end),
      entry("DATA\\PACKED.DAT", &packed, nullptr, 0, kLoadRecordAltAlloc),
      entry("*scratch", &scratch, &scratch_end, 100),
      entry("", nullptr),
  };
  EXPECT_EQ(KyDataLoadAll(list), 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(std::memcmp(plain, "0123456789", 10), 0);
  EXPECT_EQ(list[0].size, 10u);
  EXPECT_EQ(plain_end, plain + 10);
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(list[1].size, packed_content.size());
  EXPECT_EQ(std::memcmp(packed, packed_content.data(), packed_content.size()), 0);
  ASSERT_NE(scratch, nullptr);
  EXPECT_EQ(scratch_end, scratch + 100);
  EXPECT_EQ(scratch[99], 0);
  EXPECT_EQ(KyMemRecordedCount(), 3u);
  // Each file's block is 512 bytes larger than its contents, while the star entry's is exactly as
  // asked: 10 + 512 + 3000 + 512 + 100 = 4134. The sizes in the records leave the extra out.
  EXPECT_EQ(KyMemRecordedTotal(), 10u + 512 + packed_content.size() + 512 + 100);

  // Loading again frees the old buffers first.
  EXPECT_EQ(KyDataLoadAll(list), 0);
  EXPECT_EQ(KyMemRecordedCount(), 3u);
  EXPECT_EQ(KyDataFreeAll(list), 1);
  EXPECT_EQ(plain, nullptr);
  EXPECT_EQ(packed, nullptr);
  EXPECT_EQ(scratch, nullptr);
  EXPECT_EQ(KyMemRecordedCount(), 0u);
}

TEST_F(KyData, FailuresAreCountedAndLoadingGoesOn) {
  // The header claims 5000 bytes but the stream is garbage: the loaded length differs.
  std::vector<uint8_t> corrupt = {'R', 'N', 'C', 1, 0, 0, 0x13, 0x88, 0, 0, 0, 4, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
  dir.write("data/corrupt.dat", corrupt);
  // b_end starts as a non-null dummy, so finding null later proves that the failed load cleared
  // it.
  uint8_t *a = nullptr, *b = nullptr, *b_end = reinterpret_cast<uint8_t*>(1), *c = nullptr, *d = nullptr;
  LoadRecord list[] = {
      entry("data\\missing.dat", &a),
      entry("data\\corrupt.dat", &b, &b_end),
      entry("data\\plain.dat", &c),
      entry("data\\empty.dat", &d),
      entry("", nullptr),
  };
  dir.write("data/empty.dat", "");
  EXPECT_EQ(KyDataLoadAll(list), 3);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(list[0].size, 0xFFFFFFFFu);  // could not be measured
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(b_end, nullptr);
  EXPECT_EQ(list[1].size, 0u);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(KyDataLoadOne(&list[1]), -101);
  EXPECT_EQ(KyMemRecordedCount(), 1u);  // the failed load's buffer is not left behind

  // A null buffer ends the list even when a name is given; no further record follows here to stop
  // the loader.
  LoadRecord empty_list[] = {entry("data\\plain.dat", nullptr)};
  EXPECT_EQ(KyDataLoadAll(empty_list), 0);
}

TEST_F(KyData, TheFileNameHookChoosesWhatIsOpened) {
  // The hook has no captures, so the prefix must be static to be reached, and the name inside is
  // static so that the returned text outlives the call.
  static std::string prefix;
  prefix = dir.path() + "\\DATA\\";
  KySetFileNameHook([](LoadRecord* e) -> const char* {
    static std::string name;
    if (e->name[0] == '*') return e->name;
    name = prefix + e->name;
    return name.c_str();
  });
  uint8_t *p = nullptr, *s = nullptr;
  LoadRecord list[] = {entry("PLAIN.DAT", &p), entry("*work", &s, nullptr, 16), entry("", nullptr)};
  EXPECT_EQ(KyDataLoadAll(list), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[9], '9');
  KySetFileNameHook(nullptr);
  EXPECT_EQ(KyDataLoadAll(list), 1);  // "PLAIN.DAT" is not in the current directory
}

}  // namespace
