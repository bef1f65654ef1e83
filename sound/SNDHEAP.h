#pragma once
// The sound heap: the sample directories of the two bank files (bank 0 effects,
// bank 1 speech) sit at the front of one fixed area, and the samples are loaded on
// demand into a handle heap behind them, evicted least recently used first unless
// a voice of the sound library still plays them. Nothing here is synchronised.
#include <cstdint>

#include "host/audio.h"

inline constexpr int kSampleFormatCodes[9] = {1644, 1640, 1622, 1620, 1611, 1610, 822, 811, 800};
inline constexpr int kGameSampleFormat = 1622;
inline constexpr uint32_t kBankHeaderSkip = 18;
inline constexpr uint32_t kBankFormatEntrySize = 16;
inline constexpr uint32_t kBankDirectoryEntrySize = 32;
inline constexpr uint16_t kHeapBlockLock = 6;  // flag bits 1 and 2 of a block

// Bits of a voice record's caller byte (SampleInfo::flags).
inline constexpr uint8_t kVoiceHeapSample = 0x01;
inline constexpr uint8_t kVoicePlaying = 0x02;
inline constexpr uint8_t kVoiceSpeechBank = 0x04;

// One directory entry of a bank, as the heap keeps it.
struct SampleIndexEntry {
  uint32_t file_offset;  // the data base plus the entry's offset
  uint32_t length;
  uint32_t info;         // handed to the library with the sample
  uint32_t block;        // heap handle number, 0 while not loaded
};
static_assert(sizeof(SampleIndexEntry) == 16);

// Returns count × 32, or 0 when the bank lacks the format or does not fit.
uint32_t read_sound_bank_index(int32_t file, SampleIndexEntry* index, uint32_t* count,
                               uint32_t space, int format_code);
// 1 when both banks are indexed and the heap is made in the area; 0 (files closed) else.
int open_sound_bank(uint8_t* area, uint32_t size, const char* sound_bank, const char* speech_bank,
                    int format_code);
void close_sound_bank();
SampleInfo* play_heap_sample(uint32_t owner, int sample, int volume, int pan, int pitch, int loops,
                             uint8_t play_kind, int bank);
void stop_heap_sample(uint32_t owner, int sample, int bank);
void mark_playing_samples();
uint32_t get_sample_info(int sample, int bank);

// For tests and the fuzzer: the count of a bank (0 when not open), the heap, and
// whether a sample's block is loaded or locked.
uint32_t sound_bank_count(int bank);
struct HandleHeap* sound_heap_manager();
bool sample_is_loaded(int sample, int bank);
bool sample_is_locked(int sample, int bank);
