#include "tools/datakit/kernel_fuzz_seeds.h"

#include <cstdint>

#include "tools/datakit/creature_text.h"

namespace datakit {

namespace {

std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

std::string patch(uint32_t offset, const std::string& bytes) {
  return u32(offset) + static_cast<char>(bytes.size()) + bytes;
}

std::string save_header(uint8_t level, uint32_t v1, uint32_t v2) {
  return std::string(1, static_cast<char>(level)) + u32(v1) + u32(v2) + std::string(1, '\0');
}

}  // namespace

FuzzSeeds creature_text_fuzz_seeds() {
  std::string full = creature_data_text();
  return {
      {"creature_full.txt", full},
      {"creature_head.txt", full.substr(0, 4000)},
      {"ceiling.txt", ceiling_table_text()},
      {"gaoler.cfg", "INSTALL_PATH=C:\\GAME\\\\\r\nINSTALL_TYPE=MAX\r\nlanguage=ger\r\n"},
      {"odd_lines.txt",
       "MAGICAL\t3\t1\t2\t3\nGame\t1\t5\nGAME\t80\t1\nHEALTH\t3\t9\nCREATURE\t5\t\t\t-7x\t+3\n"
       "RESEARCH_ROOMS\t99\t1\nDOOR\t4\t1\t2\t3\t4\t5\nSPELL\t-1\t2\n\t\t\nCREATURE\t31"},
  };
}

FuzzSeeds saved_game_fuzz_seeds() {
  return {
      {"whole_valid", std::string(1, '\1')},
      {"version9", std::string(1, '\1') + patch(5, u32(9))},
      {"bad_free_count", std::string(1, '\1') + patch(1354583 + 4094, "\xff\x7f")},
      {"packet_file_open", std::string(1, '\1') + patch(1351469, "\x01\x44\x33\x22\x11")},
      {"restart_v11", std::string(1, '\0') + save_header(3, 1, 11)},
      {"short", std::string(1, '\0') + "RNC"},
      {"header_only", std::string(1, '\0') + save_header(200, 1, 12)},
  };
}

}  // namespace datakit
