/*
 * Builds sample banks in memory and writes two of them to disk. Lists of generated tones go
 * through sound_bank_file, which lays out the sample data, one directory, a header and a four-byte
 * footer holding the header's offset. The damaged banks come from the same builder, through
 * unusual input or bytes patched afterwards, so a change to the layout there must be repeated in
 * the patching code.
 */
#include "tools/datakit/sound_banks.h"

#include <filesystem>
#include <fstream>

#include "tools/datakit/wav_writer.h"

namespace datakit {
namespace {

// A code's position here is its slot in the bank header, so the order is part of the file layout;
// bank_with_broken_samples counts on 1622 being at index 2.
constexpr int kFormats[9] = {1644, 1640, 1622, 1620, 1611, 1610, 822, 811, 800};

// Stores the low byte first over bytes that must already exist, which is why append_u32 grows the
// vector before calling it.
void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void append_u32(std::vector<uint8_t>& out, uint32_t v) {
  out.resize(out.size() + 4);
  put_u32(out, out.size() - 4, v);
}

// A short tone: `n` picks its pitch; 8-bit mono at 11025 keeps the banks small.
std::vector<uint8_t> tone(int n, int frames) {
  return wav_file(11025, 1, 8, square_wave(frames, 1, 12 + 4 * n, 9000));
}

std::string write_bytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return f.good() ? "" : "cannot write " + p.string();
}

}  // namespace

std::vector<uint8_t> sound_bank_file(const std::vector<BankEntry>& entries, int format) {
  // Data first, from offset 16 (the data base), shared tones written once.
  std::vector<uint8_t> out(16, 0);
  const uint32_t data_base = 16;
  std::vector<uint32_t> offsets;
  for (size_t i = 0; i < entries.size(); ++i) {
    uint32_t at = uint32_t(out.size()) - data_base;
    for (size_t j = 0; j < i; ++j) {
      if (!entries[j].data.empty() && entries[j].data == entries[i].data) {
        at = offsets[j];
        break;
      }
    }
    // Only non-empty data is matched, so a reused offset lies below the current end; equality
    // means no match was found and the bytes still have to be appended.
    if (at == uint32_t(out.size()) - data_base) out.insert(out.end(), entries[i].data.begin(), entries[i].data.end());
    offsets.push_back(at);
  }
  const uint32_t directory = uint32_t(out.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = out.size();
    out.resize(at + 32, 0);
    put_u32(out, at + 18, entries[i].data.empty() ? 0 : offsets[i]);
    put_u32(out, at + 26, uint32_t(entries[i].data.size()));
    out[at + 30] = entries[i].info;
  }
  const uint32_t directory_size = uint32_t(entries.size() * 32);
  const uint32_t header = uint32_t(out.size());
  out.resize(header + 18, 0);
  for (int code : kFormats) {
    // Unlisted formats keep an all-zero slot. With format 1620, slots 3 and 7 are filled and slot
    // 2, for 1622, stays empty.
    const bool listed = code == (format ? format : 1622) || code == 811;
    append_u32(out, listed ? directory : 0);
    append_u32(out, listed ? data_base : 0);
    append_u32(out, listed ? directory_size : 0);
    append_u32(out, 0);
  }
  append_u32(out, header);
  return out;
}

std::vector<BankEntry> kit_sound_entries() {
  std::vector<BankEntry> entries(kKitSoundSamples);
  // Eight tones serve all 899 non-empty entries, and sound_bank_file stores each one once.
  for (int i = 1; i < kKitSoundSamples; ++i) entries[size_t(i)] = {tone(i % 8, 1100), uint8_t(i % 4)};
  return entries;
}

std::vector<BankEntry> kit_speech_entries() {
  std::vector<BankEntry> entries(kKitSpeechSamples);
  for (int i = 1; i < kKitSpeechSamples; ++i) entries[size_t(i)] = {tone(8 + i % 4, 5500), 0};
  return entries;
}

std::vector<BrokenBank> broken_sound_banks() {
  const std::vector<BankEntry> few = {{}, {tone(1, 400), 0}, {tone(2, 400), 0}};
  std::vector<BrokenBank> out;
  out.push_back({"no 1622 entry", sound_bank_file(few, 1620)});
  std::vector<BankEntry> many(40000);  // 40,000 × 16 bytes of index: more than a 512 KB heap
  many[1] = few[1];
  out.push_back({"a directory larger than the heap", sound_bank_file(many)});
  std::vector<uint8_t> footer = sound_bank_file(few);
  // The file's own size is one past its last valid offset, so no header can be read there.
  put_u32(footer, footer.size() - 4, uint32_t(footer.size()));
  out.push_back({"a footer past the end", footer});
  return out;
}

std::vector<uint8_t> bank_with_broken_samples() {
  const std::vector<BankEntry> entries = {{}, {tone(1, 400), 0}, {tone(2, 400), 0}, {tone(3, 400), 0}};
  std::vector<uint8_t> bank = sound_bank_file(entries);
  auto get = [&](size_t at) { return uint32_t(bank[at] | bank[at + 1] << 8 | bank[at + 2] << 16 | uint32_t(bank[at + 3]) << 24); };
  const uint32_t header = get(bank.size() - 4);
  // Skips the header's 18 leading bytes and two 16-byte slots to reach the directory offset of
  // 1622.
  const uint32_t directory = get(header + 18 + 2 * 16);
  put_u32(bank, directory + 1 * 32 + 26, 0);                            // sample 1: length 0
  put_u32(bank, directory + 2 * 32 + 26, uint32_t(bank.size()));        // sample 2: runs past the end
  return bank;
}

std::string write_sound_banks(const std::string& dir) {
  const std::filesystem::path root(dir);
  if (auto e = write_bytes(root / "SOUND" / "SOUND.DAT", sound_bank_file(kit_sound_entries())); !e.empty()) return e;
  return write_bytes(root / "SOUND" / "SPEECH.DAT", sound_bank_file(kit_speech_entries()));
}

}  // namespace datakit
