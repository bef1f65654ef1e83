/*
 * Keeps sprite frames from creature.rvx in one memory block run as a handle heap.
 * allocate_graphics_heap takes the block and open_gaoler_data_file lays the heap over it and opens
 * the file, so they must run in that order before a frame can load. mark_sprites_used brings in a
 * whole graphic, loading misses through load_sprite_frame, which evicts the oldest frames when
 * space runs out. frame_handle leads from frame to handle and a block's user_id leads back, so
 * loads and evictions must keep the two in step.
 */
#include "render/graphics_heap.h"

#include <algorithm>
#include <cstring>

#include "core/HEAPMGR.h"
#include "kernel/SETUP.h"
#include "core/report_error.h"
#include "platform/Kyerror.h"
#include "platform/Kyfile.h"
#include "platform/Kymem.h"
#include "core/install_config.h"
#include "render/data_files.h"
#include "render/graphic_frames.h"

void* (*graphics_heap_allocator)(uint32_t size) = KyMemAlloc;

namespace {

constexpr const char* kModule = "graphics_heap";
constexpr uint32_t kSmallestGraphicsHeap = 0x80000;
constexpr uint32_t kLadderStep = 0x4000;
constexpr int kMaxEvictions = 100;

struct HeapClass {
  int32_t memory_class;
  uint32_t size;
};
// Must stay in descending order, since first_class_index takes the first row that memory_class
// reaches and the size ladder walks down from there.
constexpr HeapClass kHeapClasses[] = {{32, 8388608}, {24, 5242880}, {16, 2097152}, {8, 786432}};
constexpr int kLastClass = 3;

HandleHeap* heap = nullptr;
KyFileHandle sprite_file = -1;
uint32_t sprite_file_size = 0;
// The heap handle holding each frame, 0 when the frame is not loaded.
uint16_t frame_handle[kCreatureFrames];

void clear_frame_index() { std::memset(frame_handle, 0, sizeof frame_handle); }

int first_class_index() {
  for (int i = 0; i <= kLastClass; ++i)
    if (memory_class >= kHeapClasses[i].memory_class) return i;
  return kLastClass;
}

HeapHandle* frame_in_heap(int frame) {
  if (heap == nullptr || frame < 0 || frame >= kCreatureFrames || frame_handle[frame] == 0) return nullptr;
  return heap_handle(heap, frame_handle[frame]);
}

// The inverse of heap_handle. Handles count from 1, which leaves 0 free to mean "not loaded" in
// frame_handle.
uint32_t handle_number(HeapHandle* h) { return static_cast<uint32_t>(h - heap_handle(heap, 1)) + 1; }

// The frame's bytes run to the next frame's data, or to the end of the file.
int32_t frame_size(int frame) {
  const FrameRecord* r = frame_record(frame);
  if (r == nullptr) return -1;
  const FrameRecord* next = frame_record(frame + 1);
  const uint32_t end = next ? next->data_offset : sprite_file_size;
  // Offsets have to rise from record to record; an empty or backward stretch gives -1, which
  // load_sprite_frame refuses.
  return end > r->data_offset ? static_cast<int32_t>(end - r->data_offset) : -1;
}

// Makes room for a block of n bytes, evicting the oldest unlocked frames.
HeapHandle* allocate_frame_block(int32_t n) {
  for (int evictions = 0;; ++evictions) {
    if (HeapHandle* h = heap_alloc(heap, n)) return h;
    if (evictions == kMaxEvictions) break;
    const int evicted = heap_free_oldest(heap);
    if (evicted >= 0) {
      // Without this, frame_in_heap would go on handing out the handle of a block that no longer
      // holds the frame.
      if (evicted < kCreatureFrames) frame_handle[evicted] = 0;
      continue;
    }
    // Nothing unlocked is left to evict, so the heap is compacted and the block tried one last
    // time.
    heap_compact(heap);
    if (HeapHandle* h = heap_alloc(heap, n)) return h;
    report_error(kModule, __LINE__, "Unable to find freeable item");
    return nullptr;
  }
  report_error(kModule, __LINE__, "Unable to make room for new item on heap");
  return nullptr;
}

void set_locked(int first, int count, bool locked) {
  for (int k = first; k < first + count; ++k)
    if (HeapHandle* h = frame_in_heap(k))
      h->flags = static_cast<uint16_t>(locked ? h->flags | kHeapLocked : h->flags & ~kHeapLocked);
}

}  // namespace

int allocate_graphics_heap() {
  if (graphics_heap) {
    report_error(kModule, __LINE__, "Graphics heap already allocated");
    free_graphics_heap();
  }
  int cls = first_class_index();
  uint32_t size = kHeapClasses[cls].size;
  while (size >= kSmallestGraphicsHeap) {
    if (void* block = graphics_heap_allocator(size)) {
      graphics_heap = static_cast<uint8_t*>(block);
      graphics_heap_size_bytes = size;
      KyErrorLogPrintf("GraphicsHeap Size %u\n", size);
      return 1;
    }
    // Once the class sizes are refused, the request shrinks by 16 KB at a time: 786432, 770048 and
    // so on down to 524288, the last size tried.
    size = cls < kLastClass ? kHeapClasses[++cls].size : size - kLadderStep;
  }
  report_error(kModule, __LINE__, "Unable to allocate Graphic Heap");
  return 0;
}

void free_graphics_heap() {
  // Closing first empties the frame index, so no entry outlives the block its handle belongs to.
  close_creature_sprite_file();
  if (graphics_heap) KyMemFree(graphics_heap);
  graphics_heap = nullptr;
  graphics_heap_size_bytes = 0;
  heap = nullptr;
}

void open_gaoler_data_file() {
  if (!graphics_heap) {
    report_error(kModule, __LINE__, "Graphics Heap not allocated");
    return;
  }
  std::memset(graphics_heap, 0, graphics_heap_size_bytes);
  // One handle for each 512 bytes, but no more than there are frames: 786432 bytes give 1536,
  // while 8388608 would give 16384 and is held to 9149.
  const int32_t items = static_cast<int32_t>(std::min<uint32_t>(graphics_heap_size_bytes / 512, kCreatureFrames));
  heap = heap_init(graphics_heap, static_cast<int32_t>(graphics_heap_size_bytes), items);
  if (heap == nullptr) {
    report_error(kModule, __LINE__, "NOT ENOUGH MEMORY TO INITIALISE HEAP.");
    return;
  }
  if (sprite_file != -1) KyFileClose(sprite_file);
  char name[kProgramDirectoryChars + 64];
  program_data_name(name, sizeof name, "DATA\\creature.rvx");
  sprite_file = KyFileOpen(name, 2);
  clear_frame_index();
  if (sprite_file == -1) {
    report_error(kModule, __LINE__, "can not open creature.rvx <open_gaoler_data_file()>");
    return;
  }
  const int32_t size = KyFileSeek(sprite_file, 0, 2);
  sprite_file_size = size > 0 ? static_cast<uint32_t>(size) : 0;
  if (!check_creature_frames(sprite_file_size)) {
    KyFileClose(sprite_file);
    sprite_file = -1;
  }
}

void close_creature_sprite_file() {
  if (sprite_file != -1) KyFileClose(sprite_file);
  sprite_file = -1;
  clear_frame_index();
}

void reopen_creature_sprite_file() {
  close_creature_sprite_file();
  if (graphics_heap) open_gaoler_data_file();
}

int load_sprite_frame(int frame) {
  if (sprite_file == -1 || heap == nullptr) {
    report_error(kModule, __LINE__, "Load Fail On GaolSprite");
    return 0;
  }
  const int32_t size = frame_size(frame);
  if (size <= 0 || frame >= kCreatureFrames) {
    report_error(kModule, __LINE__, "Bad frame in creature.tab");
    return 0;
  }
  HeapHandle* h = allocate_frame_block(size);
  if (h == nullptr) return 0;
  // Eviction reports this number back, which is how allocate_frame_block finds the index entry to
  // clear.
  h->user_id = static_cast<uint16_t>(frame);
  const bool read = KyFileSeek(sprite_file, static_cast<int32_t>(frame_record(frame)->data_offset), 0) >= 0 &&
                    KyFileRead(sprite_file, heap_block_data(heap, h), static_cast<uint32_t>(size)) == size;
  if (!read) {
    heap_free_block(heap, h);
    report_error(kModule, __LINE__, "Load Fail On GaolSprite");
    return 0;
  }
  // Entered only after the whole frame is read, so a failed read leaves the frame marked as not
  // loaded.
  frame_handle[frame] = static_cast<uint16_t>(handle_number(h));
  return 1;
}

int mark_sprites_used(int first) {
  const FrameRecord* head = frame_record(first);
  if (head == nullptr) return 0;
  // A graphic of eight frames in five views takes 40 records. The cap keeps the run inside the
  // table.
  const int count = std::min(head->frame_count * (head->view_kind != 0 ? 5 : 1), kCreatureFrames - first);
  // Locks the frames already present, so that loading a missing one cannot evict others of the
  // same graphic.
  set_locked(first, count, true);
  bool all = true;
  for (int k = first; k < first + count; ++k) {
    if (HeapHandle* h = frame_in_heap(k)) {
      heap_touch_block(heap, h);
      continue;
    }
    if (!load_sprite_frame(k)) {
      all = false;
      break;
    }
    set_locked(k, 1, true);
  }
  // Runs after a failure too, since frames left locked could not be evicted later.
  set_locked(first, count, false);
  return all ? 1 : 0;
}

// The pointer must not be kept across a later load, which may evict the frame.
const uint8_t* loaded_frame_data(int frame) {
  HeapHandle* h = frame_in_heap(frame);
  return h ? heap_block_data(heap, h) : nullptr;
}

int32_t loaded_frame_size(int frame) { return frame_size(frame); }
