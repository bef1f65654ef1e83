#pragma once
// Data-file lists: load a whole set of files into new buffers in one call.
#include <cstdint>

// One entry of a list; a list ends with an entry whose buffer is null.
struct LoadRecord {
  char name[28];     // zero-terminated; "*..." names no file, only a buffer of size bytes
  uint8_t** buffer;  // the program's pointer that receives the buffer
  uint8_t** end;     // receives buffer + size, or null
  uint32_t size;     // "*" entries: bytes to allocate; files: set to the unpacked length
  uint32_t flags;    // bit 0: allocate through KyMemAllocAlt
};

inline constexpr uint32_t kLoadRecordAltAlloc = 1;

// The name to open for an entry. The default gives the entry's own name.
using KyFileNameHook = const char* (*)(LoadRecord* entry);
// Installs a hook; null puts the default back.
void KySetFileNameHook(KyFileNameHook hook);

// The name the entry's file is opened under, through the hook installed now.
const char* KyDataFileName(LoadRecord* entry);

// Frees the list's buffers, then loads every entry; the number of entries that failed.
int KyDataLoadAll(LoadRecord* list);
// 1; -100 when the buffer cannot be allocated; -101 when the file cannot be read or
// its loaded length differs from its unpacked length.
int KyDataLoadOne(LoadRecord* entry);
// Free the buffers and null the pointers; 1.
int KyDataFreeAll(LoadRecord* list);
int KyDataFreeOne(LoadRecord* entry);
