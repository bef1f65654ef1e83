// The library heap. The heap proper is every live block (so that a reset can free them
// all and a free can refuse a block it never handed out); the 256-entry table beside it
// records only the first blocks that find a free entry.
#include "platform/Kymem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

struct Heap {
  std::mutex lock;
  std::unordered_map<void*, uint64_t>* blocks = nullptr;  // rounded sizes; null until the first allocation
  KyMemBlockRecord table[kKyMemTableSize] = {};
  uint32_t count = 0;
  uint64_t total = 0;
};

Heap& heap() {
  static Heap h;
  return h;
}

void clear_table(Heap& h) {
  for (auto& e : h.table) e = {};
  h.count = 0;
  h.total = 0;
}

uint64_t rounded_size(uint32_t size) {
  const uint64_t rounded = (uint64_t(size) + 3) & ~uint64_t(3);
  return rounded ? rounded : 4;
}

void* allocate(uint32_t size) {
  Heap& h = heap();
  std::lock_guard<std::mutex> guard(h.lock);
  if (!h.blocks) {
    h.blocks = new std::unordered_map<void*, uint64_t>;
    clear_table(h);
  }
  const uint64_t rounded = rounded_size(size);
  void* block = std::calloc(1, size_t(rounded));
  if (!block) return nullptr;
  h.blocks->emplace(block, rounded);
  for (auto& e : h.table) {
    if (!e.block) {
      e = {block, size};
      ++h.count;
      h.total += size;
      break;
    }
  }
  return block;
}

}  // namespace

void* KyMemAlloc(uint32_t size) { return allocate(size); }
void* KyMemAllocAlt(uint32_t size) { return allocate(size); }

int KyMemFree(void* block) {
  if (!block) return -1;
  Heap& h = heap();
  std::lock_guard<std::mutex> guard(h.lock);
  if (!h.blocks || h.blocks->erase(block) == 0) return -1;
  std::free(block);
  for (auto& e : h.table) {
    if (e.block == block) {
      --h.count;
      h.total -= e.size;
      e = {};
      break;
    }
  }
  return 1;
}

int KyMemReset() {
  Heap& h = heap();
  std::lock_guard<std::mutex> guard(h.lock);
  if (h.blocks) {
    for (auto& b : *h.blocks) std::free(b.first);
    delete h.blocks;
    h.blocks = nullptr;
  }
  clear_table(h);
  return 1;
}

#if !GH_VARIANT_XP
namespace {

int reallocate(void** block, uint32_t size, bool record) {
  if (block == nullptr || *block == nullptr) return -1;
  Heap& h = heap();
  std::lock_guard<std::mutex> guard(h.lock);
  if (!h.blocks) return -1;
  const auto found = h.blocks->find(*block);
  if (found == h.blocks->end()) return -1;
  const uint64_t old_size = found->second, new_size = rounded_size(size);
  void* moved = std::realloc(*block, size_t(new_size));
  if (!moved) return -1;
  if (new_size > old_size) std::memset(static_cast<uint8_t*>(moved) + old_size, 0, size_t(new_size - old_size));
  h.blocks->erase(found);
  h.blocks->emplace(moved, new_size);
  for (auto& e : h.table) {
    if (e.block != *block) continue;
    // The unrecorded form leaves the entry's size; its address must follow the block.
    e.block = moved;
    if (record) {
      h.total = h.total - e.size + size;
      e.size = size;
    }
    break;
  }
  *block = moved;
  return 1;
}

}  // namespace

int KyMemRealloc(void** block, uint32_t size) { return reallocate(block, size, false); }
int KyMemReallocRecorded(void** block, uint32_t size) { return reallocate(block, size, true); }
#endif

const KyMemBlockRecord* KyMemTable() { return heap().table; }
uint32_t KyMemRecordedCount() { return heap().count; }
uint64_t KyMemRecordedTotal() { return heap().total; }
