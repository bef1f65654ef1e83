#include "core/HEAPMGR.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/error_capture.h"

namespace {

// An area of 4-byte words so that the heap record is aligned.
struct Area {
  explicit Area(int32_t bytes) : words((bytes + 3) / 4, 0u), size(bytes) {}
  void* data() { return words.data(); }
  std::vector<uint32_t> words;
  int32_t size;
};

constexpr int32_t kHandles = 8;
constexpr int32_t kOverhead = 36 + 28 * kHandles;

struct HeapFixture : ::testing::Test {
  Area area{kOverhead + 100};
  HandleHeap* heap = heap_init(area.data(), area.size, kHandles);

  HeapHandle* alloc(int32_t n, uint16_t id, uint8_t fill) {
    HeapHandle* h = heap_alloc(heap, n);
    if (!h) return nullptr;
    h->user_id = id;
    std::memset(heap_block_data(heap, h), fill, static_cast<size_t>(n));
    return h;
  }
  uint32_t offset(const HeapHandle* h) const { return h->address - heap->data_start; }
  bool holds(HeapHandle* h, uint8_t fill) {
    uint8_t* p = heap_block_data(heap, h);
    for (int32_t i = 0; i < h->size; ++i)
      if (p[i] != fill) return false;
    return true;
  }
};

TEST(HeapInit, DataAreaMustHoldOneByte) {
  Area exact(kOverhead);
  EXPECT_EQ(heap_init(exact.data(), exact.size, kHandles), nullptr);
  Area one(kOverhead + 1);
  HandleHeap* heap = heap_init(one.data(), one.size, kHandles);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(heap->data_size, 1);
  EXPECT_EQ(heap->data_start, static_cast<uint32_t>(kOverhead));
  HeapHandle* h = heap_alloc(heap, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->address, heap->data_start);
  EXPECT_EQ(heap_alloc(heap, 1), nullptr);
}

TEST_F(HeapFixture, AllocatesLowestGapAndCountsUse) {
  HeapHandle* a = alloc(10, 1, 0xA1);
  HeapHandle* b = alloc(20, 2, 0xB2);
  HeapHandle* c = alloc(30, 3, 0xC3);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(offset(a), 0u);
  EXPECT_EQ(offset(b), 10u);
  EXPECT_EQ(offset(c), 30u);
  EXPECT_EQ(heap->handles_in_use, 3);
  EXPECT_EQ(heap->bytes_in_use, 60);
  // Too large for what is left, and more than the table's handles.
  EXPECT_EQ(heap_alloc(heap, 41), nullptr);
  EXPECT_NE(alloc(40, 4, 0xD4), nullptr);
  EXPECT_EQ(heap_alloc(heap, 1), nullptr);
}

TEST_F(HeapFixture, FreeMovesOnlyTheImmediateSuccessorUnlessPinned) {
  HeapHandle* a = alloc(10, 1, 0xA1);
  HeapHandle* b = alloc(20, 2, 0xB2);
  HeapHandle* c = alloc(30, 3, 0xC3);
  HeapHandle* d = alloc(5, 4, 0xD4);
  EXPECT_EQ(heap_free_block(heap, b), 2);
  EXPECT_EQ(offset(c), 10u);  // moved down against a
  EXPECT_EQ(offset(d), 60u);  // not moved
  EXPECT_TRUE(holds(c, 0xC3));
  EXPECT_TRUE(holds(d, 0xD4));
  EXPECT_TRUE(holds(a, 0xA1));
  EXPECT_EQ(b->flags, 0);  // the handle is cleared
  // A new block takes the lowest gap: between c and d.
  HeapHandle* e = alloc(20, 5, 0xE5);
  EXPECT_EQ(offset(e), 40u);

  c->flags |= kHeapPinned;
  heap_free_block(heap, a);
  EXPECT_EQ(offset(c), 10u);  // pinned: stays
  // Freeing the first block moves its successor to data start.
  c->flags &= ~kHeapPinned;
  HeapHandle* f = alloc(4, 6, 0xF6);  // fills the gap at data start
  EXPECT_EQ(offset(f), 0u);
  heap_free_block(heap, f);
  EXPECT_EQ(offset(c), 0u);
  EXPECT_TRUE(holds(c, 0xC3));
}

TEST_F(HeapFixture, EvictsOldestUnlockedInAgeOrder) {
  HeapHandle* a = alloc(10, 1, 1);
  HeapHandle* b = alloc(10, 2, 2);
  HeapHandle* c = alloc(10, 3, 3);
  heap_touch_block(heap, a);  // order now b, c, a
  b->flags |= kHeapLocked;
  EXPECT_EQ(heap_free_oldest(heap), 3);
  EXPECT_EQ(heap_free_oldest(heap), 1);
  EXPECT_EQ(heap_free_oldest(heap), -1);  // only the locked block is left
  EXPECT_EQ(heap->handles_in_use, 1);
  heap_free_block(heap, b);
  EXPECT_EQ(heap_free_oldest(heap), -1);  // empty
  EXPECT_EQ(heap->oldest_block, 0u);
  EXPECT_EQ(heap->newest_block, 0u);
  (void)c;
}

TEST_F(HeapFixture, TouchingTheNewestChangesNothing) {
  alloc(10, 1, 1);
  HeapHandle* b = alloc(10, 2, 2);
  HandleHeap before = *heap;
  HeapHandle copy = *b;
  heap_touch_block(heap, b);
  EXPECT_EQ(std::memcmp(&before, heap, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&copy, b, sizeof copy), 0);
}

TEST_F(HeapFixture, CompactionClosesGapsAndKeepsContents) {
  HeapHandle* a = alloc(10, 1, 0xA1);
  HeapHandle* b = alloc(10, 2, 0xB2);
  HeapHandle* c = alloc(10, 3, 0xC3);
  HeapHandle* d = alloc(10, 4, 0xD4);
  HeapHandle* e = alloc(10, 5, 0xE5);
  c->flags |= kHeapPinned;
  d->flags |= kHeapPinned;
  heap_free_block(heap, b);  // c is pinned: a gap stays before it
  heap_free_block(heap, d);  // e moves down against c
  EXPECT_EQ(offset(c), 20u);
  EXPECT_EQ(offset(e), 30u);
  // The whole 100 bytes hold only 30; a 70-byte block needs compaction.
  EXPECT_EQ(heap_alloc(heap, 71), nullptr);
  heap_compact(heap);  // pinned blocks move too
  EXPECT_EQ(offset(a), 0u);
  EXPECT_EQ(offset(c), 10u);
  EXPECT_EQ(offset(e), 20u);
  EXPECT_TRUE(holds(a, 0xA1));
  EXPECT_TRUE(holds(c, 0xC3));
  EXPECT_TRUE(holds(e, 0xE5));
  HeapHandle* big = heap_alloc(heap, 70);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(offset(big), 30u);
}

TEST_F(HeapFixture, CacheLoopEvictsThenCompacts) {
  // The caches' way: evict the oldest until the request fits, then compact.
  std::vector<HeapHandle*> blocks;
  for (uint16_t i = 0; i < 5; ++i) blocks.push_back(alloc(20, i, static_cast<uint8_t>(i)));
  blocks[1]->flags |= kHeapLocked | kHeapPinned;
  blocks[3]->flags |= kHeapLocked | kHeapPinned;
  std::vector<int> evicted;
  HeapHandle* h = nullptr;
  for (;;) {
    if ((h = heap_alloc(heap, 40))) break;
    int id = heap_free_oldest(heap);
    if (id < 0) {
      heap_compact(heap);
      h = heap_alloc(heap, 40);
      break;
    }
    evicted.push_back(id);
  }
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(evicted, (std::vector<int>{0, 2, 4}));
  // Compaction leaves the first block where it is, so 40 is the most that fits.
  EXPECT_EQ(offset(blocks[1]), 20u);
  EXPECT_EQ(offset(blocks[3]), 40u);
  EXPECT_EQ(offset(h), 60u);
  EXPECT_TRUE(holds(blocks[1], 1));
  EXPECT_TRUE(holds(blocks[3], 3));
}

TEST_F(HeapFixture, OverlappingBlocksAreReported) {
  ErrorCapture errors;
  HeapHandle* a = alloc(10, 1, 1);
  HeapHandle* b = alloc(10, 2, 2);
  a->size = 15;  // a now runs into b
  EXPECT_EQ(heap_alloc(heap, 10), nullptr);
  EXPECT_TRUE(errors.saw("Overlapping heap blocks"));
  (void)b;
}

}  // namespace
