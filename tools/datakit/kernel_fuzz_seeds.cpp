#include "tools/datakit/kernel_fuzz_seeds.h"

#include <cstddef>
#include <cstdint>

#include "core/records/computer.h"
#include "core/GameStructure.h"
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

std::string u16(uint16_t v) { return u32(v).substr(0, 2); }
std::string u8(uint8_t v) { return std::string(1, static_cast<char>(v)); }

// A valid save whose script tables hold conditions, commands, an arrival, a tunneller
// and a win condition, and an action point in use, so that the turns the harness runs
// after loading carry out a script.
std::string save_with_script() {
  std::string s(1, '\1');
  s += patch(1368938 + 10, u8(1) + u16(40 * 256) + u16(40 * 256) + u16(768) + u16(1) + u8(0));
  s += patch(1373015, u16(0xFFFF) + u8(0) + u8(0) + u8(5) + u16(0) + u8(6) + u32(0));   // GAME_TURN >= 0
  s += patch(1373027, u16(0) + u8(0) + u8(8) + u8(19) + u16(1) + u8(0) + u32(0));       // action point 1
  s += patch(1373591, u32(2));
  s += patch(1371987, u8(1) + u8(0) + u8(18) + u8(8) + u32(3) + u32(0) + u32(0));       // SET_TIMER
  s += patch(1372003, u8(0) + u8(0) + u8(37) + u8(0) + u32(5) + u32(0xFFFFFFFF) + u32(0));
  s += patch(1373011, u32(2));
  s += patch(1371359, u8(0) + u8(0) + u8(1) + u8(4) + u32(0xFFFFFFFF) + u8(2) + u16(10) + u16(2));
  s += patch(1371983, u32(1));
  s += patch(1371067, u8(0) + u8(0) + u8(4) + u32(0xFFFFFFFF) + u8(3) + u32(0) + u32(100) + u8(1) + u8(0));
  s += patch(1371355, u32(1));
  s += patch(1376927, u16(1));
  s += patch(1376935, u32(1));
  return s;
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

namespace {

// Room record r of a save: its bytes from the field at `field` on.
uint32_t room_at(int r, size_t field) {
  return static_cast<uint32_t>(offsetof(GameStructure, rooms) + sizeof(Room) * size_t(r) + field);
}

uint32_t slab_room_at(int slab) {
  return static_cast<uint32_t>(offsetof(GameStructure, slab_map) + sizeof(SlabMap) * size_t(slab) + offsetof(SlabMap, room));
}

// A valid save holding room 1, a treasure room of player 0 on slab 40 x 40, with
// `change` patched over it.
std::string save_with_room(const std::string& change = "") {
  constexpr int kSlab = 40 * 85 + 40;
  std::string s(1, '\1');
  s += patch(room_at(1, 0), u8(1) + u16(1) + u8(0) + u16(0) + u16(0) + u8(121) + u8(121) + u16(2) + u16(100) + u16(9) +
                                u16(0));
  s += patch(room_at(1, offsetof(Room, first_slab)), u16(kSlab) + u16(kSlab) + u16(1) + u16(0) + u16(256));
  s += patch(slab_room_at(kSlab), u8(1));
  return s + change;
}

}  // namespace

// Player 0 a computer Gaoler whose set-up record names a bad current process and heads
// its task list with the given task (record 5, linked to itself).
std::string save_with_computer(const std::string& task) {
  constexpr uint32_t kPlayer0 = offsetof(GameStructure, players);
  constexpr uint32_t kComputer0 = offsetof(GameStructure, computers);
  constexpr uint32_t kTask5 = offsetof(GameStructure, computer_tasks) + 5 * sizeof(ComputerTask);
  std::string s(1, '\1');
  s += patch(kPlayer0, u8(0x41));       // in use, computer controlled
  s += patch(kPlayer0 + 44, u8(1));     // a Gaoler
  s += patch(kComputer0, u32(3) + u32(0) + u32(0) + u32(1) + u32(1) + u32(1) + u32(1));  // running, set up, acts
  s += patch(kComputer0 + 5316, u16(30) + u16(5));  // current process out of range; first task 5
  s += patch(kTask5, task);
  s += patch(kTask5 + 146, u16(5));
  return s;
}

FuzzSeeds saved_game_fuzz_seeds() {
  constexpr uint32_t kPerson1WorkRoom = offsetof(GameStructure, persons) + sizeof(Person) + offsetof(Person, work_room);
  constexpr uint32_t kEntranceHead = offsetof(GameStructure, level_values) + offsetof(LevelValues, entrance_head);
  return {
      {"whole_valid", std::string(1, '\1')},
      {"version9", std::string(1, '\1') + patch(5, u32(9))},
      {"bad_free_count", std::string(1, '\1') + patch(1354583 + 4094, "\xff\x7f")},
      {"packet_file_open", std::string(1, '\1') + patch(1351469, "\x01\x44\x33\x22\x11")},
      {"restart_v11", std::string(1, '\0') + save_header(3, 1, 11)},
      {"short", std::string(1, '\0') + "RNC"},
      {"header_only", std::string(1, '\0') + save_header(200, 1, 12)},
      {"script_tables", save_with_script()},
      {"room_valid", save_with_room()},
      {"room_kind_out_of_range", save_with_room(patch(room_at(1, offsetof(Room, kind)), u16(200)))},
      {"room_slab_out_of_range", save_with_room(patch(room_at(1, offsetof(Room, first_slab)), u16(0xFFFF)))},
      {"room_creature_out_of_range", save_with_room(patch(room_at(1, offsetof(Room, first_creature)), u16(9999)))},
      {"room_entrance_link", save_with_room(patch(room_at(1, offsetof(Room, kind)), u16(1)) +
                                            patch(room_at(1, offsetof(Room, kind_data)), u16(0) + u16(500)))},
      {"slab_room_out_of_range", save_with_room(patch(slab_room_at(41 * 85 + 40), u8(200)))},
      {"entrance_head_out_of_range", save_with_room(patch(kEntranceHead, u16(150)))},
      {"person_work_room_out_of_range", save_with_room(patch(kPerson1WorkRoom, u16(300)))},
      {"computer_task_of_no_kind", save_with_computer(u8(1) + u8(0) + u8(0))},
      {"computer_gold_dig_far_off", save_with_computer(u8(1) + u8(0) + u8(6) + u8(0) + std::string(10, '\0') +
                                                       u16(0xFFFF) + u16(0xFFFF) + u16(300) + u16(300))},
  };
}

}  // namespace datakit
