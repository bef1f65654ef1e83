// The library heap. The heap proper is every live block (so that a reset can free them
// all and a free can refuse a block it never handed out); the 256-entry table beside it
// records only the first blocks that find a free entry.
#include "platform/Kymem.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace {

struct Heap {
  std::mutex lock;
  std::unordered_set<void*>* blocks = nullptr;  // null until the first allocation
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

void* allocate(uint32_t size) {
  Heap& h = heap();
  std::lock_guard<std::mutex> guard(h.lock);
  if (!h.blocks) {
    h.blocks = new std::unordered_set<void*>;
    clear_table(h);
  }
  uint64_t rounded = (uint64_t(size) + 3) & ~uint64_t(3);
  void* block = std::calloc(1, rounded ? size_t(rounded) : 4);
  if (!block) return nullptr;
  h.blocks->insert(block);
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
    for (void* b : *h.blocks) std::free(b);
    delete h.blocks;
    h.blocks = nullptr;
  }
  clear_table(h);
  return 1;
}

const KyMemBlockRecord* KyMemTable() { return heap().table; }
uint32_t KyMemRecordedCount() { return heap().count; }
uint64_t KyMemRecordedTotal() { return heap().total; }
