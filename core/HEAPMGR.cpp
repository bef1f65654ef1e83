/*
 * Hands out variable-sized blocks from one area supplied by the caller and names each by a handle
 * in a table at its start, so data can slide down while the handle stays put. Two doubly linked
 * lists of handle numbers run through that table: address order serves the gap search, freeing and
 * compaction, while age order picks what to evict. heap_init must come first; after it, heap_alloc
 * and heap_free_block change both lists and the usage totals together, so a handle is in both
 * lists or in neither.
 */
#include "core/HEAPMGR.h"

#include <cstring>

#include "core/report_error.h"

namespace {

constexpr int64_t kHeaderBytes = sizeof(HandleHeap);
constexpr int64_t kHandleBytes = sizeof(HeapHandle);

uint8_t* area_of(HandleHeap* heap) { return reinterpret_cast<uint8_t*>(heap); }

HeapHandle* table(HandleHeap* heap) {
  return reinterpret_cast<HeapHandle*>(area_of(heap) + kHeaderBytes);
}

// Numbers start at 1 so that 0 can mean "no link": the first table entry is 1, and at() takes the
// one off again.
uint32_t number_of(HandleHeap* heap, const HeapHandle* h) {
  return static_cast<uint32_t>(h - table(heap)) + 1;
}

HeapHandle* at(HandleHeap* heap, uint32_t number) {
  return number == 0 ? nullptr : &table(heap)[number - 1];
}

// Widened to 64 bits so that offset plus size cannot wrap before it is compared with a limit.
int64_t end_of(const HeapHandle* h) { return int64_t{h->address} + h->size; }

void append_to_age_list(HandleHeap* heap, HeapHandle* h) {
  uint32_t n = number_of(heap, h);
  h->next_by_age = 0;
  h->prev_by_age = heap->newest_block;
  if (HeapHandle* newest = at(heap, heap->newest_block))
    newest->next_by_age = n;
  else
    heap->oldest_block = n;
  heap->newest_block = n;
}

// A missing neighbour means h stood at that end of the list, so the heap's own end field is
// updated instead. h must be linked: with both links 0 and h not in the list, both ends would be
// overwritten with 0.
void unlink_from_age_list(HandleHeap* heap, HeapHandle* h) {
  if (HeapHandle* p = at(heap, h->prev_by_age))
    p->next_by_age = h->next_by_age;
  else
    heap->oldest_block = h->next_by_age;
  if (HeapHandle* n = at(heap, h->next_by_age))
    n->prev_by_age = h->prev_by_age;
  else
    heap->newest_block = h->prev_by_age;
  h->prev_by_age = h->next_by_age = 0;
}

void move_block(HandleHeap* heap, HeapHandle* h, uint32_t to) {
  if (h->address == to) return;
  // Source and target overlap when a block slides by less than its size: 30 bytes going from 120
  // to 100 share 10 bytes, which memcpy may not handle.
  std::memmove(area_of(heap) + to, area_of(heap) + h->address, static_cast<size_t>(h->size));
  h->address = to;
}

HeapHandle* first_free_handle(HandleHeap* heap) {
  for (int32_t i = 0; i < heap->handle_count; ++i)
    if (table(heap)[i].flags == 0) return &table(heap)[i];
  return nullptr;
}

// Places a block of n bytes at the lowest gap that holds it and links it by
// address. False when no gap is large enough or the blocks overlap.
bool place_block(HandleHeap* heap, HeapHandle* h, int32_t n) {
  uint32_t num = number_of(heap, h);
  HeapHandle* first = at(heap, heap->first_block);
  // The space below the first block is tried before the walk. An empty heap needs no size test
  // because heap_alloc has already compared n with the free total.
  if (!first || int64_t{first->address} - heap->data_start >= n) {
    h->address = heap->data_start;
    h->prev_by_address = 0;
    h->next_by_address = heap->first_block;
    if (first) first->prev_by_address = num;
    heap->first_block = num;
    return true;
  }
  for (HeapHandle* cur = first; cur; cur = at(heap, cur->next_by_address)) {
    HeapHandle* next = at(heap, cur->next_by_address);
    int64_t limit = next ? int64_t{next->address} : int64_t{heap->data_end};
    // With blocks at 100-120 and 150-170 the gap is 30: n = 30 fits exactly and lands at 120,
    // while n = 31 moves on. Behind the last block the gap runs to data_end.
    int64_t gap = limit - end_of(cur);
    if (gap < 0) {
      report_error("HEAPMGR", __LINE__, "Overlapping heap blocks");
      return false;
    }
    if (gap >= n) {
      h->address = static_cast<uint32_t>(end_of(cur));
      h->prev_by_address = number_of(heap, cur);
      h->next_by_address = cur->next_by_address;
      if (next) next->prev_by_address = num;
      cur->next_by_address = num;
      return true;
    }
  }
  return false;
}

}  // namespace

HandleHeap* heap_init(void* area, int32_t area_size, int32_t handle_count) {
  if (!area || handle_count < 0) return nullptr;
  // An area of 1000 bytes with 10 handles leaves 1000 - 280 - 36 = 684 data bytes, starting at
  // offset 316.
  int64_t data_size = int64_t{area_size} - kHandleBytes * handle_count - kHeaderBytes;
  if (data_size < 1) return nullptr;
  auto* heap = static_cast<HandleHeap*>(area);
  heap->data_start = static_cast<uint32_t>(kHeaderBytes + kHandleBytes * handle_count);
  heap->data_end = static_cast<uint32_t>(area_size);
  heap->data_size = static_cast<int32_t>(data_size);
  heap->handle_count = handle_count;
  heap->handles_in_use = 0;
  heap->bytes_in_use = 0;
  heap->first_block = heap->oldest_block = heap->newest_block = 0;
  return heap;
}

HeapHandle* heap_alloc(HandleHeap* heap, int32_t n) {
  // This compares the sum of all free bytes, not a single gap, so place_block can still fail on a
  // fragmented heap. It writes nothing to h in that case, and the handle stays free.
  if (n < 0 || int64_t{heap->data_size} - heap->bytes_in_use < n) return nullptr;
  if (heap->handles_in_use >= heap->handle_count) return nullptr;
  HeapHandle* h = first_free_handle(heap);
  if (!h || !place_block(heap, h, n)) return nullptr;
  h->flags = kHeapInUse;
  h->size = n;
  heap->handles_in_use += 1;
  heap->bytes_in_use += n;
  append_to_age_list(heap, h);
  if (end_of(h) > heap->data_end)
    report_error("HEAPMGR", __LINE__, "Disaster. Handle allocated past end of heap area");
  return h;
}

void heap_touch_block(HandleHeap* heap, HeapHandle* handle) {
  if (heap->newest_block == number_of(heap, handle)) return;
  unlink_from_age_list(heap, handle);
  append_to_age_list(heap, handle);
}

// Locked blocks are passed over, not reordered. A user id is 16 bits wide, so it can't be confused
// with -1.
int heap_free_oldest(HandleHeap* heap) {
  for (HeapHandle* h = at(heap, heap->oldest_block); h; h = at(heap, h->next_by_age))
    if (!(h->flags & kHeapLocked)) return heap_free_block(heap, h);
  return -1;
}

// With blocks at 100 (size 20), 120 (30) and 150 (10), freeing the middle one moves the last to
// 120. Any block beyond it stays, so the hole now starts at 130.
int heap_free_block(HandleHeap* heap, HeapHandle* handle) {
  HeapHandle* prev = at(heap, handle->prev_by_address);
  HeapHandle* next = at(heap, handle->next_by_address);
  if (prev)
    prev->next_by_address = handle->next_by_address;
  else
    heap->first_block = handle->next_by_address;
  if (next) next->prev_by_address = handle->prev_by_address;

  // Only the immediate successor closes the gap; compaction does the rest.
  if (next && !(next->flags & kHeapPinned))
    move_block(heap, next, prev ? static_cast<uint32_t>(end_of(prev)) : heap->data_start);

  unlink_from_age_list(heap, handle);
  heap->handles_in_use -= 1;
  heap->bytes_in_use -= handle->size;
  // The id must be read before the handle is cleared; the zero flags are what let
  // first_free_handle find it again.
  int id = handle->user_id;
  std::memset(handle, 0, sizeof(*handle));
  return id;
}

// Walking upwards, each block is closed up against one that has already settled, so a single pass
// is enough: sizes 20, 30 and 10 at 100, 150 and 200 end at 100, 120 and 150. Pinned blocks move
// too.
void heap_compact(HandleHeap* heap) {
  HeapHandle* prev = at(heap, heap->first_block);
  if (!prev) return;
  for (HeapHandle* h = at(heap, prev->next_by_address); h; h = at(heap, h->next_by_address)) {
    if (h->address > end_of(prev)) move_block(heap, h, static_cast<uint32_t>(end_of(prev)));
    prev = h;
  }
}

uint8_t* heap_block_data(HandleHeap* heap, const HeapHandle* handle) {
  return area_of(heap) + handle->address;
}

HeapHandle* heap_handle(HandleHeap* heap, uint32_t number) {
  if (number == 0 || number > static_cast<uint32_t>(heap->handle_count)) return nullptr;
  return at(heap, number);
}
