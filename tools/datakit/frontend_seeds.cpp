/*
 * Builds images of front-end files as byte strings, both well-formed ones and ones with a
 * deliberate fault. Most faulty images start from a good one and change a single length, field or
 * offset, leaving the rest intact. The functions returning FuzzSeeds pair the images with names,
 * which gh_datakit uses as file names under a folder for each harness. Where one harness reads
 * several formats, a leading byte selects the format.
 */
#include "tools/datakit/frontend_seeds.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "gui/high_scores.h"
#include "core/settings.h"
#include "tools/datakit/campaign_maps.h"

namespace datakit {

namespace {

constexpr size_t kWindTableBytes = 720 * 4;
constexpr size_t kMaxLifBytes = 65535;

// Shifts the value out low byte first, so the result is little-endian on any host: 0x7FFF gives FF
// 7F 00 00.
std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char(v >> (8 * i));
  return s;
}

// Overwrites in place and keeps the length as long as at + 4 lies within the string; nearer the
// end, replace would lengthen it.
void put_u32(std::string& s, size_t at, uint32_t v) { s.replace(at, 4, u32(v)); }

std::string wind_file() {
  const std::vector<uint8_t> w = wind_overlay();
  return std::string(w.begin(), w.end());
}

std::string level_line(int level) { return std::to_string(level) + ",1,10,10,L\n"; }

// A record of the continue-file harness: {u32 offset, u8 length, bytes} over a good image.
std::string patch(uint32_t offset, const std::string& bytes) { return u32(offset) + char(bytes.size()) + bytes; }

}  // namespace

// default_high_scores fills the global table, so the current contents are set aside first and put
// back after the copy. The table holds the defaults in between, so nothing else may use it during
// the call.
std::string high_scores_file() {
  HighScore kept[kHighScores];
  std::memcpy(kept, high_scores, sizeof kept);
  default_high_scores();
  std::string bytes(reinterpret_cast<const char*>(high_scores), size_t(kHighScoreBytes));
  std::memcpy(high_scores, kept, sizeof kept);
  return bytes;
}

std::string high_scores_cut() { return high_scores_file().substr(0, kHighScoreBytes - 1); }

std::string high_scores_lengthened() { return high_scores_file() + '\0'; }

// Entries are 72 bytes with the name 4 bytes in, so entry 3's name covers bytes 220 to 283.
// Filling all 64 leaves no room for a terminator, while the file size stays the same.
std::string high_scores_unterminated() {
  std::string s = high_scores_file();
  s.replace(72 * 3 + 4, 64, 64, 'a');
  return s;
}

// Entries count from 0: the score at byte 360 becomes 32767.
std::string high_scores_unordered() {
  std::string s = high_scores_file();
  put_u32(s, 72 * 5, 0x7FFF);
  return s;
}

std::string level_list_lines(int lines) {
  std::string s;
  for (int i = 1; i <= lines; ++i) s += level_line(i);
  return s;
}

std::string level_list_without_last_lf() {
  std::string s = level_list_lines(2);
  s.pop_back();
  return s;
}

std::string level_list_zero_field() { return level_line(1) + "12, ;: name\n" + level_line(3); }

// The padding is line feeds, so the list is one ordinary entry followed by blank lines, 65,536
// bytes in all.
std::string oversize_extra_level_list() {
  std::string s = "7,Deep\n";
  s.resize(kMaxLifBytes + 1, '\n');
  return s;
}

std::string completion_table(size_t bytes) { return std::string(bytes, '\1'); }

std::string wind_table_cut() { return wind_file().substr(0, kWindTableBytes - 4); }

// Offsets count from the end of the 2,880-byte table, so the body's length is the first offset
// with no byte behind it.
std::string wind_offset_past_end() {
  std::string s = wind_file();
  put_u32(s, kWindTableBytes - 4, uint32_t(s.size() - kWindTableBytes));
  return s;
}

// The whole file's size exceeds the body's by the table's 2,880 bytes, so this run cannot fit
// wherever it starts in the body.
std::string wind_run_past_end() {
  std::string s = wind_file();
  put_u32(s, kWindTableBytes, uint32_t(s.size()));  // line 0's first run
  return s;
}

FuzzSeeds high_scores_fuzz_seeds() {
  return {{"defaults", high_scores_file()},
          {"short", high_scores_cut()},
          {"long", high_scores_lengthened()},
          {"unterminated", high_scores_unterminated()},
          {"unordered", high_scores_unordered()}};
}

FuzzSeeds level_list_fuzz_seeds() {
  return {{"empty", ""},
          {"kit_list", "1,4,320,240,The First Delve\n2,2,900,610,Twin Hearts\n\n"},
          {"no_last_lf", level_list_without_last_lf()},
          {"zero_field", level_list_zero_field()},
          {"lines_101", level_list_lines(101)}};
}

// The harness's first byte: 0 a .LIF list, 1 XLVCOMP.DAT, 2 the settings, 3 the save
// catalogue, 4 patches over a good continue file.
FuzzSeeds frontend_files_fuzz_seeds() {
  // Each byte holds its own offset, so neighbouring fields differ.
  std::string settings(sizeof(Settings), '\0');
  for (size_t i = 0; i < settings.size(); ++i) settings[i] = char(i);
  std::string catalogue;
  // Eight slots of 17 bytes make 136; catalogue_short is one byte less.
  for (int slot = 0; slot < 8; ++slot) catalogue += '\1' + std::string(16, 'A');  // no terminators
  std::string completed = completion_table(1024);
  for (size_t i = 1; i < completed.size(); i += 2) completed[i] = '\0';
  // The choice byte is added as a char because a literal starting with a zero byte would convert
  // to an empty string.
  return {
      {"lif_lines", '\0' + std::string("intro 12, ;: Twelve Deep\r\n0 skipped\n2000,Far\nname\n")},
      {"lif_long_name", '\0' + std::string("7,") + std::string(81, 'N') + "\n8,Ok"},
      {"xlvcomp_good", '\1' + completed},
      {"xlvcomp_2000", '\1' + completion_table(2000)},
      {"settings_81", '\2' + std::string(sizeof(Settings) - 1, '\0')},
      {"settings_82", '\2' + settings},
      {"settings_hostile_keys", '\2' + std::string(sizeof(Settings), '\xFF')},
      {"catalogue_short", '\3' + std::string(135, '\1')},
      {"catalogue_unterminated", '\3' + catalogue},
      {"continue_good", "\4"},
      {"continue_level_30", '\4' + patch(9, "\x1E")},
      {"continue_version", '\4' + patch(1, u32(2))},
  };
}

// The harness's first byte: 0 GHWIND01.DAT, 1 GHFLAG00.TAB, 2 GHFLAG00.DAT.
FuzzSeeds frontend_pictures_fuzz_seeds() {
  return {{"wind_kit", '\0' + wind_file()},
          {"wind_table_cut", '\0' + wind_table_cut()},
          {"wind_offset_past_end", '\0' + wind_offset_past_end()},
          {"wind_run_past_end", '\0' + wind_run_past_end()}};
}

}  // namespace datakit
