// Bank files and the sound heap. Every offset and length a bank file gives is
// checked against the file's size before it is read; a sample that cannot be read
// whole is refused with a report and never reaches the library.
#include "sound/SNDHEAP.h"

#include <cstdio>
#include <cstring>

#include "core/HEAPMGR.h"
#include "core/report_error.h"
#include "platform/Kyfile.h"

namespace {

constexpr const char* kModule = "SNDHEAP";

// A file of -1 marks a closed bank. The index points into the area given to open_sound_bank, so it
// is dropped without being freed.
struct Bank {
  KyFileHandle file = -1;
  uint32_t count = 0;
  uint32_t file_size = 0;
  SampleIndexEntry* index = nullptr;
};

Bank banks[2];
HandleHeap* heap = nullptr;
int two_banks = 0;

uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void report(int line, const char* message) { report_error(kModule, line, message); }

// Reads `n` bytes at `offset` of the file, all or nothing.
bool read_at(KyFileHandle file, uint64_t offset, void* out, uint32_t n) {
  // The seek takes a signed 32-bit position, so a larger offset is refused before the cast could
  // make it negative.
  if (offset > 0x7FFFFFFF || KyFileSeek(file, int32_t(offset), 0) != int32_t(offset)) return false;
  return KyFileRead(file, out, n) == int32_t(n);
}

// The position in the code list is also the position in a bank's format table: 1622 gives slot 2.
// An unknown code gives -1.
int32_t format_slot(int format_code) {
  for (int i = 0; i < 9; ++i)
    if (kSampleFormatCodes[i] == format_code) return i;
  return -1;
}

bool two_banks_check(int bank) {
  if (bank != 1 || two_banks) return true;
  report(__LINE__, "Trying to use two sound banks when only one has been set up");
  return false;
}

// Valid samples run from 1 to count - 1; entry 0 is never handed out. A closed bank gives nullptr
// as well.
SampleIndexEntry* entry_of(int sample, int bank) {
  if (bank < 0 || bank > 1) return nullptr;
  const Bank& b = banks[bank];
  if (b.file < 0 || !b.index || sample <= 0 || uint32_t(sample) >= b.count) return nullptr;
  return &b.index[sample];
}

HeapHandle* block_of(const SampleIndexEntry* e) {
  return e && e->block && heap ? heap_handle(heap, e->block) : nullptr;
}

// Numbers start at 1, because 0 in an entry's block field means that the sample is not loaded.
uint32_t handle_number(HeapHandle* h) { return uint32_t(h - heap_handle(heap, 1)) + 1; }

// Forgets the block of the sample that owned an evicted block.
void forget_owner(int owner) {
  if (owner < 0) return;
  const uint32_t n = uint32_t(owner);
  // Owner numbers run through bank 0 and then bank 1, the reverse of what load_sample stores: with
  // 100 entries in bank 0, owner 130 is sample 30 of bank 1.
  Bank& b = n < banks[0].count ? banks[0] : banks[1];
  const uint32_t sample = n < banks[0].count ? n : n - banks[0].count;
  if (b.index && sample < b.count) b.index[sample].block = 0;
}

// A heap block of `length` bytes, evicting the oldest unlocked blocks for it.
HeapHandle* allocate_block(uint32_t length) {
  if (length > 0x7FFFFFFF) return nullptr;
  // Each pass evicts one block and tries again, until the allocation fits or nothing more can be
  // evicted.
  for (;;) {
    if (HeapHandle* h = heap_alloc(heap, int32_t(length))) return h;
    const int owner = heap_free_oldest(heap);
    if (owner < 0) return nullptr;
    // The evicted sample's entry must be cleared at once, or it would go on naming a handle that
    // may soon hold another sample's data.
    forget_owner(owner);
  }
}

void refuse_sample(int line, int sample, int bank, const char* why) {
  char message[96];
  std::snprintf(message, sizeof message, "Sample %d of bank %d %s", sample, bank, why);
  report(line, message);
}

// Loads the sample's data into a new block; false (and no block) when it cannot.
bool load_sample(SampleIndexEntry& e, int sample, int bank) {
  const Bank& b = banks[bank];
  if (e.length == 0) {
    refuse_sample(__LINE__, sample, bank, "is empty");
    return false;
  }
  // The sum is made in 64 bits so that a huge length cannot wrap round and pass the test.
  if (uint64_t(e.file_offset) + e.length > b.file_size) {
    refuse_sample(__LINE__, sample, bank, "lies past the end of its file");
    return false;
  }
  // A sample larger than the whole heap is turned away before allocate_block, which would
  // otherwise evict blocks for nothing.
  HeapHandle* h = e.length <= uint32_t(heap->data_size) ? allocate_block(e.length) : nullptr;
  if (!h) {
    // Only the oversized case is reported; when no room can be made for a sample that would fit,
    // the load fails silently.
    if (e.length > uint32_t(heap->data_size)) refuse_sample(__LINE__, sample, bank, "is larger than the heap");
    return false;
  }
  h->user_id = uint16_t(bank == 0 ? uint32_t(sample) : banks[0].count + uint32_t(sample));
  if (!read_at(b.file, e.file_offset, heap_block_data(heap, h), e.length)) {
    refuse_sample(__LINE__, sample, bank, "could not be read");
    heap_free_block(heap, h);
    return false;
  }
  // The entry is linked only after a complete read, so a failed load leaves it marked as not
  // loaded.
  e.block = handle_number(h);
  return true;
}

// Sets or clears both lock bits and keeps the others: flags of 1 become 7 when locked and 1 again
// when unlocked. A sample that is not loaded is passed over.
void set_lock(const SampleIndexEntry* e, bool locked) {
  if (HeapHandle* h = block_of(e)) h->flags = uint16_t(locked ? h->flags | kHeapBlockLock : h->flags & ~kHeapBlockLock);
}

// Index and heap lie in the caller's area, so their pointers are only forgotten. The two_banks
// flag is left to the callers.
void close_bank_files() {
  for (Bank& b : banks) {
    if (b.file >= 0) KyFileClose(b.file);
    b = Bank{};
  }
  heap = nullptr;
}

// Reads the index of an open bank.
bool read_bank(Bank& b, uint8_t* at, uint32_t space, int format_code) {
  const int32_t size = KyFileSeek(b.file, 0, 2);
  b.file_size = size > 0 ? uint32_t(size) : 0;
  b.index = reinterpret_cast<SampleIndexEntry*>(at);
  return read_sound_bank_index(b.file, b.index, &b.count, space, format_code) != 0;
}

// Opens one bank and reads its index; false on failure.
bool open_bank(Bank& b, const char* name, uint8_t* at, uint32_t space, int format_code) {
  b.file = name ? KyFileOpen(name, 2) : -1;
  return b.file >= 0 && read_bank(b, at, space, format_code);
}

}  // namespace

// The file's last four bytes give the header's offset. The format table starts 18 bytes into the
// header with 16 bytes per slot, so slot 2 is at 18 + 32 = 50, and holds the directory offset, the
// data base and the directory's size in bytes. The count stays 0 unless every entry was read.
uint32_t read_sound_bank_index(int32_t file, SampleIndexEntry* index, uint32_t* count, uint32_t space,
                               int format_code) {
  *count = 0;
  const int32_t slot = format_slot(format_code);
  const int32_t size = KyFileSeek(file, 0, 2);
  if (slot < 0 || size < 4) return 0;
  const uint32_t file_size = uint32_t(size);
  uint8_t word[4];
  if (!read_at(file, file_size - 4, word, 4)) return 0;
  const uint32_t h = get_u32(word);
  uint8_t header[kBankHeaderSkip + 9 * kBankFormatEntrySize];
  if (uint64_t(h) + sizeof header > file_size || !read_at(file, h, header, sizeof header)) return 0;
  const uint8_t* format = header + kBankHeaderSkip + uint32_t(slot) * kBankFormatEntrySize;
  const uint32_t directory = get_u32(format), data_base = get_u32(format + 4), bytes = get_u32(format + 8);
  if (directory == 0 || bytes == 0 || uint64_t(directory) + bytes > file_size) return 0;
  // A directory shorter than one 32-byte entry gives n = 0, and the function then returns 0, which
  // read_bank takes as failure.
  const uint32_t n = bytes / kBankDirectoryEntrySize;
  if (uint64_t(n) * sizeof(SampleIndexEntry) >= space) return 0;
  uint8_t entry[kBankDirectoryEntrySize];
  for (uint32_t i = 0; i < n; ++i) {
    if (!read_at(file, uint64_t(directory) + uint64_t(i) * kBankDirectoryEntrySize, entry, sizeof entry)) return 0;
    const uint64_t at = uint64_t(data_base) + get_u32(entry + 18);
    // An offset beyond the file keeps the entry but can never be read.
    index[i] = SampleIndexEntry{at > file_size ? file_size : uint32_t(at), get_u32(entry + 26), entry[30], 0};
  }
  *count = n;
  return n * kBankDirectoryEntrySize;
}

int open_sound_bank(uint8_t* area, uint32_t size, const char* sound_bank, const char* speech_bank,
                    int format_code) {
  if (area) std::memset(area, 0, size);
  // Opening again first closes the banks that were open, so each failure below leaves everything
  // closed.
  close_bank_files();
  two_banks = 0;
  banks[0].file = area && sound_bank ? KyFileOpen(sound_bank, 2) : -1;
  if (banks[0].file < 0) return 0;
  if (!read_bank(banks[0], area, size, format_code)) {
    close_bank_files();
    return 0;
  }
  // An entry takes 16 bytes in memory but 32 are set aside for it, so the index can fit where the
  // reservation does not. With 100 samples in 2000 bytes, 1600 passes the index check, but 2000 -
  // 3200 is negative and is caught below.
  uint64_t space = uint64_t(size) - uint64_t(banks[0].count) * kBankDirectoryEntrySize;
  if (space == 0 || int64_t(space) < 0 ||
      !open_bank(banks[1], speech_bank, area + banks[0].count * kBankDirectoryEntrySize, uint32_t(space),
                 format_code)) {
    close_bank_files();
    return 0;
  }
  // A block's owner number is 16 bits wide: both banks together hold at most 65,536.
  const uint64_t samples = uint64_t(banks[0].count) + banks[1].count;
  // The heap starts behind both reservations: 300 and 200 samples put it 16000 bytes into the
  // area.
  const uint64_t used = samples * kBankDirectoryEntrySize;
  if (samples > 65536 || used >= size) {
    close_bank_files();
    return 0;
  }
  heap = heap_init(area + used, int32_t(size - used), int32_t(banks[0].count + banks[1].count));
  if (!heap) {
    close_bank_files();
    return 0;
  }
  // Set last, so that two_banks_check refuses bank 1 until both indexes and the heap are ready.
  two_banks = 1;
  return 1;
}

void close_sound_bank() {
  close_bank_files();
  two_banks = 0;
}

// Loads the sample if it has no block, marks the block as recently used and hands its data to the
// library. The block is locked only once a voice has been given; if none is, it stays loaded with
// its lock unchanged.
SampleInfo* play_heap_sample(uint32_t owner, int sample, int volume, int pan, int pitch, int loops,
                             uint8_t play_kind, int bank) {
  if (!two_banks_check(bank)) return nullptr;
  SampleIndexEntry* e = entry_of(sample, bank);
  if (!e || !heap) return nullptr;
  if (!block_of(e) && !load_sample(*e, sample, bank)) return nullptr;
  // Looked up again because load_sample may just have given the entry its block.
  HeapHandle* h = block_of(e);
  heap_touch_block(heap, h);
  SampleInfo* voice = PlaySampleFromAddress(owner, sample, volume, pan, pitch, loops, play_kind,
                                            heap_block_data(heap, h), e->info, e->length);
  if (!voice) return nullptr;
  // The speech bit is cleared first so that an earlier use of the voice cannot leave it set. For
  // bank 1, flags of 0x02 become 0x07.
  voice->flags = uint8_t((voice->flags & ~kVoiceSpeechBank) | kVoiceHeapSample | (bank == 1 ? kVoiceSpeechBank : 0));
  set_lock(e, true);
  return voice;
}

// Several owners can play one sample from the same block, so after stopping this owner's voice the
// lock is lifted only if no matching voice is still playing.
void stop_heap_sample(uint32_t owner, int sample, int bank) {
  if (!two_banks_check(bank)) return;
  StopSample(owner, sample);
  for (SampleInfo *v = GetFirstSampleInfoStructure(), *last = GetLastSampleInfoStructure(); v <= last; ++v) {
    if (!v->handle || v->sample != sample || !(v->flags & kVoiceHeapSample)) continue;
    if (bank == 1 && !(v->flags & kVoiceSpeechBank)) continue;
    if (IsSamplePlaying(0, 0, v->handle)) return;
  }
  set_lock(entry_of(sample, bank), false);
}

// Rebuilds the locks from the voices: it unlocks every sample, then locks again those still
// playing. Blocks whose voices have ended can then be evicted.
void mark_playing_samples() {
  for (int bank = 0; bank < (two_banks ? 2 : 1); ++bank)
    for (uint32_t i = 1; i < banks[bank].count; ++i) set_lock(&banks[bank].index[i], false);
  for (SampleInfo *v = GetFirstSampleInfoStructure(), *last = GetLastSampleInfoStructure(); v <= last; ++v) {
    if (!v->handle || !(v->flags & kVoiceHeapSample)) continue;
    if (IsSamplePlaying(0, 0, v->handle)) {
      set_lock(entry_of(v->sample, two_banks && (v->flags & kVoiceSpeechBank) ? 1 : 0), true);
    } else {
      // Clearing the heap bit makes later passes skip this finished voice.
      v->flags = uint8_t(v->flags & ~(kVoiceHeapSample | kVoiceSpeechBank));
    }
  }
}

// Gives 0 for an invalid sample, which looks the same as an entry whose info is 0.
uint32_t get_sample_info(int sample, int bank) {
  const SampleIndexEntry* e = entry_of(sample, bank);
  return e ? e->info : 0;
}

uint32_t sound_bank_count(int bank) { return bank == 0 || bank == 1 ? banks[bank].count : 0; }
HandleHeap* sound_heap_manager() { return heap; }
bool sample_is_loaded(int sample, int bank) { return block_of(entry_of(sample, bank)) != nullptr; }
bool sample_is_locked(int sample, int bank) {
  const HeapHandle* h = block_of(entry_of(sample, bank));
  // Both lock bits must be set; one alone does not count as locked.
  return h && (h->flags & kHeapBlockLock) == kHeapBlockLock;
}
