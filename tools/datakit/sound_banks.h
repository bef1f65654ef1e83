#pragma once
// Sample bank files (SOUND/SOUND.DAT, SOUND/SPEECH.DAT) of invented tones, and
// broken banks for the tests. A bank ends with the offset of its header; the
// header lists one directory per sample format, and a directory entry gives a
// sample's offset, length and info byte.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

inline constexpr int kKitSoundSamples = 900;   // every sample the sound sets and the game play
inline constexpr int kKitSpeechSamples = 126;

struct BankEntry {
  std::vector<uint8_t> data;  // empty: an entry of length 0
  uint8_t info = 0;
};

// A bank with the entries under format 1622 and, as a second format, 811 (which
// lists the same data). `format` replaces 1622 when not 0.
std::vector<uint8_t> sound_bank_file(const std::vector<BankEntry>& entries, int format = 0);

// The kit's banks: entry 0 empty, then short tones shared between entries.
std::vector<BankEntry> kit_sound_entries();
std::vector<BankEntry> kit_speech_entries();

// Broken banks, each with the reason it is broken.
struct BrokenBank {
  std::string name;
  std::vector<uint8_t> bytes;
};
std::vector<BrokenBank> broken_sound_banks();

// A bank that opens but whose sample 1 has length 0 and whose sample 2 runs past
// the end of the file; sample 3 is sound.
std::vector<uint8_t> bank_with_broken_samples();

// Writes SOUND/SOUND.DAT and SOUND/SPEECH.DAT under `dir`; "" or the failure.
std::string write_sound_banks(const std::string& dir);

}  // namespace datakit
