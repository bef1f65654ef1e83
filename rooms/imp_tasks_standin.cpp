/*
 * Keeps a player's task list inside the raw bytes of the dungeon record. Each list call turns the
 * player number into a byte pointer, null when out of range, then works on three-byte entries in
 * which kind 0 marks a free slot. Adding fills holes first and removing never shifts entries, so a
 * task keeps its index while it lives. The remaining functions count dug slabs, test side slabs
 * and edit the revealed bits of a slab's cells.
 */
#include "rooms/imp_tasks_standin.h"

#include <algorithm>
#include <cstring>

#include "kernel/GameStructure.h"
#include "kernel/report_error.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

constexpr std::size_t kUsedLengthAt = 2807;
constexpr std::size_t kEntriesAt = 2827;
int32_t slabs_dug[kPlayerCount];

uint8_t* dungeon_bytes(int player) {
  if (player < 0 || player >= kPlayerCount) return nullptr;
  return reinterpret_cast<uint8_t*>(&game.dungeons[player]);
}

// Clamped to the slot count so that a bad stored length cannot send a loop past the last entry.
// The length spans holes too, so it can exceed the number of live tasks.
int used_length(const uint8_t* d) {
  const int n = d[kUsedLengthAt] | (d[kUsedLengthAt + 1] << 8);
  return n > kImpTaskSlots ? kImpTaskSlots : n;
}
void set_used_length(uint8_t* d, int n) {
  d[kUsedLengthAt] = uint8_t(n);
  d[kUsedLengthAt + 1] = uint8_t(n >> 8);
}
uint8_t* entry(uint8_t* d, int i) { return d + kEntriesAt + 3 * i; }
uint16_t entry_cell(const uint8_t* e) { return uint16_t(e[1] | (e[2] << 8)); }

}  // namespace

int add_imp_task(int player, int kind, uint16_t cell) {
  uint8_t* d = dungeon_bytes(player);
  if (!d) return 0;
  const int used = used_length(d);
  int slot = -1;
  for (int i = 0; i < used && slot < 0; ++i)
    if (entry(d, i)[0] == 0) slot = i;
  if (slot < 0) {
    if (used >= kImpTaskSlots) return 0;
    slot = used;
    set_used_length(d, used + 1);
  }
  // Moves the cell to the centre of its 3x3 slab: x 8, y 5 becomes x 7, y 4. A coordinate of 255
  // would give 256, hence the cap when packing.
  const int x = (cell & 255) / 3 * 3 + 1, y = (cell >> 8) / 3 * 3 + 1;
  const uint16_t centre = uint16_t(std::min(y, 255) * 256 + std::min(x, 255));
  uint8_t* e = entry(d, slot);
  e[0] = uint8_t(kind);
  e[1] = uint8_t(centre);
  e[2] = uint8_t(centre >> 8);
  return 1;
}

int remove_imp_task(int player, int index) {
  uint8_t* d = dungeon_bytes(player);
  if (!d || index < 0 || index >= used_length(d)) {
    report_error("imptool", __LINE__, "INVALID STACK POS");
    return 0;
  }
  std::memset(entry(d, index), 0, 3);
  // Free slots at the end are trimmed, while holes in the middle stay. With kinds 5, 0, 7,
  // removing index 2 leaves a used length of 1.
  int used = used_length(d);
  while (used > 0 && entry(d, used - 1)[0] == 0) --used;
  set_used_length(d, used);
  return 1;
}

// Compares exactly, so pass a slab's centre cell. Cleared slots hold cell 0, which no stored
// centre can equal.
int find_imp_task_at(int player, uint16_t cell) {
  uint8_t* d = dungeon_bytes(player);
  if (!d) return -1;
  for (int i = 0; i < used_length(d); ++i)
    if (entry_cell(entry(d, i)) == cell) return i;
  return -1;
}

int imp_task_count(int player) {
  uint8_t* d = dungeon_bytes(player);
  if (!d) return 0;
  int n = 0;
  for (int i = 0; i < used_length(d); ++i) n += entry(d, i)[0] != 0;
  return n;
}

int imp_task_used_length(int player) {
  uint8_t* d = dungeon_bytes(player);
  return d ? used_length(d) : 0;
}

int imp_task_kind(int player, int index) {
  uint8_t* d = dungeon_bytes(player);
  if (!d || index < 0 || index >= used_length(d)) return 0;
  return entry(d, index)[0];
}

void dungeon_add_slab_dug(int player) {
  if (player >= 0 && player < kPlayerCount) ++slabs_dug[player];
}
int32_t dungeon_slabs_dug(int player) {
  return player >= 0 && player < kPlayerCount ? slabs_dug[player] : 0;
}

int slab_has_owned_neighbour(int player, int sx, int sy) {
  static const int kSide[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (const auto& s : kSide) {
    const int nx = sx + s[0], ny = sy + s[1];
    if (!slab_on_map(nx, ny)) continue;
    const SlabMap& n = slab_at(uint32_t(nx), uint32_t(ny));
    if (slab_owner(n) != player || n.slab == 12 || n.slab == 13) continue;
    if (slab_kind_attributes(n.slab).is_floor) return 1;
  }
  return 0;
}

void set_slab_revealed_mask(int player, int sx, int sy) {
  // A player outside 0 to 3 gets no bit, so the call then hides the slab from all four.
  const uint32_t bit = player >= 0 && player < 4 ? 1u << player : 0;
  for (int j = 0; j < 9; ++j) {
    MapElement& m = map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3));
    m.data = (m.data & 0x0FFFFFFFu) | (bit << 28);
  }
}

void reveal_slab_for_player(int player, int sx, int sy) {
  if (player < 0 || player >= 4) return;
  for (int j = 0; j < 9; ++j) {
    MapElement& m = map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3));
    // Unlike the mask setter above, this leaves the other players' bits as they are.
    m.data |= 1u << (28 + player);
  }
}

