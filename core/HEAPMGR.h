#pragma once
// Handle heap: one fixed memory area used as a cache of variable-sized blocks that
// may move (when a block below them is freed, or on compaction) and may be thrown
// away (least recently used first, unless locked). Users hold a block only through
// its handle; its address is meaningful only until the next free or compaction.
//
// The area starts with the heap record (36 bytes), then the table of handles
// (28 bytes each), then the data area. Addresses and links are stored as offsets
// and handle numbers, so the layout keeps its sizes on every machine.
#include <cstdint>

struct HeapHandle {
  uint32_t address;     // offset of the block's data from the start of the area
  int32_t size;         // block size in bytes
  uint16_t flags;       // kHeapInUse | kHeapLocked | kHeapPinned; 0 = free handle
  uint16_t user_id;     // the user's number for the block, given back on eviction
  uint32_t prev_by_address;  // handle numbers (1-based), 0 = none
  uint32_t next_by_address;
  uint32_t prev_by_age;      // the age list runs oldest to newest
  uint32_t next_by_age;
};
static_assert(sizeof(HeapHandle) == 28);

struct HandleHeap {
  uint32_t data_start;  // offsets from the start of the area
  uint32_t data_end;
  int32_t data_size;
  int32_t handle_count;
  int32_t handles_in_use;
  int32_t bytes_in_use;
  uint32_t first_block;   // lowest block by address
  uint32_t oldest_block;  // head of the age list
  uint32_t newest_block;  // tail of the age list
};
static_assert(sizeof(HandleHeap) == 36);

inline constexpr uint16_t kHeapInUse = 0x0001;
inline constexpr uint16_t kHeapLocked = 0x0002;  // never evicted
inline constexpr uint16_t kHeapPinned = 0x0004;  // never moved when the block below is freed

// The area must be 4-byte aligned and its handle table zero. None when the data area
// would be smaller than one byte.
HandleHeap* heap_init(void* area, int32_t area_size, int32_t handle_count);
HeapHandle* heap_alloc(HandleHeap* heap, int32_t n);
void heap_touch_block(HandleHeap* heap, HeapHandle* handle);
// The user id of the evicted block, or -1 when every block is locked or none exists.
int heap_free_oldest(HandleHeap* heap);
int heap_free_block(HandleHeap* heap, HeapHandle* handle);
void heap_compact(HandleHeap* heap);

// Where a block's data lies now.
uint8_t* heap_block_data(HandleHeap* heap, const HeapHandle* handle);
// Handle number n (1-based) of the table, or none.
HeapHandle* heap_handle(HandleHeap* heap, uint32_t number);
