/*
 * Loads and frees lists of data files, placing each buffer in a pointer owned by the program. Each
 * load first frees what that pointer holds, asks the name hook which file to open, then allocates
 * and fills a new block.
 */
#include "platform/Kydata.h"

#include <atomic>
#include <cstring>

#include "platform/Kyerror.h"
#include "platform/Kyfile.h"
#include "platform/Kymem.h"

namespace {

// A name field filled to all 28 characters has no terminator; it is cut, never read on.
const char* plain_name(LoadRecord* entry) {
  entry->name[sizeof entry->name - 1] = '\0';
  return entry->name;
}

std::atomic<KyFileNameHook> name_hook{plain_name};

// Slack beyond the unpacked length, for a packed file's leeway.
constexpr uint32_t kLoadSlack = 512;

}  // namespace

// Null is replaced by the default here, so the stored hook can be called without a check.
void KySetFileNameHook(KyFileNameHook hook) { name_hook.store(hook ? hook : plain_name); }

const char* KyDataFileName(LoadRecord* entry) { return name_hook.load()(entry); }

int KyDataFreeOne(LoadRecord* entry) {
  if (entry->buffer && *entry->buffer) {
    KyMemFree(*entry->buffer);
    *entry->buffer = nullptr;
  }
  return 1;
}

int KyDataFreeAll(LoadRecord* list) {
  // The list ends at a null buffer field; an entry whose pointer is merely empty does not end it.
  for (LoadRecord* e = list; e && e->buffer; ++e) KyDataFreeOne(e);
  return 1;
}

int KyDataLoadOne(LoadRecord* entry) {
  if (!entry || !entry->buffer) return -101;
  void* (*allocate)(uint32_t) = (entry->flags & kLoadRecordAltAlloc) ? KyMemAllocAlt : KyMemAlloc;
  // The pointer must be null or hold a KyMem block beforehand, since it is freed here; a failed
  // load leaves it null.
  KyDataFreeOne(entry);
  const char* name = KyDataFileName(entry);
  if (!name) return -101;
  // The hook's answer decides, not the entry's own name.
  if (name[0] == '*') {
    *entry->buffer = static_cast<uint8_t*>(allocate(entry->size));
    if (!*entry->buffer) return -100;
  } else {
    int32_t length = KyFileUnpackedLength(name);
    entry->size = uint32_t(length);
    if (length <= 0) return -101;
    // A file of 1000 unpacked bytes gets a block of 1512, while size and end still describe 1000.
    auto* block = static_cast<uint8_t*>(allocate(uint32_t(length) + kLoadSlack));
    if (!block) return -100;
    if (KyFileLoad(name, block, uint32_t(length) + kLoadSlack) != length) {
      KyMemFree(block);  // not kept: nothing would ever free it
      if (entry->end) *entry->end = nullptr;
      entry->size = 0;
      return -101;
    }
    *entry->buffer = block;
  }
  if (entry->end) *entry->end = *entry->buffer + entry->size;
  return 1;
}

int KyDataLoadAll(LoadRecord* list) {
  KyErrorLogPrintf("KyDataLoadAll");
  KyDataFreeAll(list);
  int failures = 0;
  // A failed entry is counted and the rest are still loaded.
  for (LoadRecord* e = list; e && e->buffer; ++e) {
    switch (KyDataLoadOne(e)) {
      case -100:
        KyDebugPrintf("ERROR: Allocation %s.\n", e->name);
        ++failures;
        break;
      case -101:
        KyDebugPrintf("ERROR: File %s.\n", e->name);
        ++failures;
        break;
      default:
        break;
    }
  }
  return int(int16_t(failures));
}
