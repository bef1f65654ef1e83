/*
 * Checks the allocator and the table in which it records its blocks: sizes as asked, entries freed
 * and reused, and a block that finds the table full. The heap outlives a test, so the fixture
 * resets it before and after each one to start the counts at zero.
 */
#include "platform/Kymem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class KyMem : public ::testing::Test {
 protected:
  void SetUp() override { KyMemReset(); }
  void TearDown() override { KyMemReset(); }
};

TEST_F(KyMem, BlocksAreZeroedAndRecordedAsAsked) {
  auto* p = static_cast<uint8_t*>(KyMemAlloc(10));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p[i], 0) << i;  // rounded up to 12 for the heap
  void* q = KyMemAllocAlt(7);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(KyMemRecordedCount(), 2u);
  // 10 + 7 as asked; the rounding up to 12 is not counted.
  EXPECT_EQ(KyMemRecordedTotal(), 17u);
  EXPECT_EQ(KyMemTable()[0].block, p);
  EXPECT_EQ(KyMemTable()[0].size, 10u);

  EXPECT_EQ(KyMemFree(p), 1);
  EXPECT_EQ(KyMemTable()[0].block, nullptr);
  EXPECT_EQ(KyMemRecordedCount(), 1u);
  EXPECT_EQ(KyMemRecordedTotal(), 7u);
  EXPECT_EQ(KyMemFree(p), -1);  // not the heap's any more
  EXPECT_EQ(KyMemFree(nullptr), -1);
  int local = 0;
  EXPECT_EQ(KyMemFree(&local), -1);
  EXPECT_EQ(KyMemFree(q), 1);
}

TEST_F(KyMem, BlocksBeyondTheTableAreHandedOutButNotRecorded) {
  std::vector<uint8_t*> blocks;
  for (int i = 0; i < kKyMemTableSize + 1; ++i) blocks.push_back(static_cast<uint8_t*>(KyMemAlloc(4)));
  EXPECT_EQ(KyMemRecordedCount(), uint32_t(kKyMemTableSize));
  uint8_t* extra = blocks.back();
  ASSERT_NE(extra, nullptr);
  extra[3] = 9;  // usable
  // The extra block never had an entry, so freeing it succeeds and leaves the count alone.
  EXPECT_EQ(KyMemFree(extra), 1);
  EXPECT_EQ(KyMemRecordedCount(), uint32_t(kKyMemTableSize));
  // A freed entry is reused by the next block.
  EXPECT_EQ(KyMemFree(blocks[5]), 1);
  void* again = KyMemAlloc(8);
  EXPECT_EQ(KyMemTable()[5].block, again);
}

TEST_F(KyMem, ResetFreesEverythingAndANewHeapStarts) {
  for (int i = 0; i < 300; ++i) KyMemAlloc(100);  // freed by the reset (the leak checker agrees)
  EXPECT_EQ(KyMemReset(), 1);
  EXPECT_EQ(KyMemRecordedCount(), 0u);
  EXPECT_EQ(KyMemRecordedTotal(), 0u);
  // A request for 0 bytes still gets a block, which is recorded and can be freed.
  void* p = KyMemAlloc(0);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(KyMemRecordedCount(), 1u);
  EXPECT_EQ(KyMemFree(p), 1);
}

}  // namespace
