#pragma once
// The library heap: zero-filled blocks, with a table of the first 256 live blocks.
#include <cstdint>

#include "programs/variant.h"

inline constexpr int kKyMemTableSize = 256;

struct KyMemBlockRecord {
  void* block;    // null when the entry is free
  uint32_t size;  // the size as asked
};

// A zero-filled block of size bytes (rounded up to a multiple of 4 for the heap), or null.
void* KyMemAlloc(uint32_t size);
// The same through the second entry point (data-file list entries with flag bit 0).
void* KyMemAllocAlt(uint32_t size);
// 1, or -1 for a null block or one the heap does not own.
int KyMemFree(void* block);
// Frees every block of the heap and clears the table; 1.
int KyMemReset();

#if !GH_VARIANT_XP
// Resizes a block of this heap (rounded up to a multiple of 4, the new bytes zero);
// *block follows it when it moves. 1, or -1 (the block is left as it was). The second
// form also records the new size in the block's table entry.
int KyMemRealloc(void** block, uint32_t size);
int KyMemReallocRecorded(void** block, uint32_t size);
#endif

// The table of recorded blocks, their count and total size (for checks and tests).
const KyMemBlockRecord* KyMemTable();
uint32_t KyMemRecordedCount();
uint64_t KyMemRecordedTotal();
