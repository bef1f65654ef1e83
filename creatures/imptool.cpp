// The dungeon's imp task list: one entry per slab tagged for digging, kept in the
// dungeon record as {kind byte, u16 centre cell} with a high-water used length. The
// number of live entries is counted from the entries, never stored.
#include <algorithm>
#include <cstring>

#include "creatures/imp_common.h"
#include "creatures/imp_tasks.h"
#include "core/report_error.h"

namespace {

constexpr const char* kModule = "imptool";

// Caps the stored length so that no loop here runs past the slots of the record.
int used_length(const Dungeon& d) { return std::min<int>(d.imp_task_length, kImpTaskSlots); }
uint8_t* entry(Dungeon& d, int i) { return d.imp_tasks + 3 * i; }
const uint8_t* entry(const Dungeon& d, int i) { return d.imp_tasks + 3 * i; }
uint16_t entry_cell(const uint8_t* e) { return uint16_t(e[1] | (e[2] << 8)); }

// A cell holds x in its low byte and y in its high byte. The slab indexes are capped at 84, the
// last one on a side of 85 slabs.
uint16_t centre_of(uint16_t cell) {
  const int x = map_to_slab[cell & 0xFF], y = map_to_slab[cell >> 8];
  return imp::slab_centre_cell(std::min(x, 84), std::min(y, 84));
}

// Cells are compared exactly, so callers must pass the centre cell that add_imp_task stored. With
// skip_tag_only the search passes over a tag-only entry and goes on to later ones.
int find_task(int player, uint16_t cell, bool skip_tag_only) {
  const Dungeon* d = dungeon_get(player);
  if (!d) return -1;
  for (int i = 0; i < used_length(*d); ++i) {
    const uint8_t* e = entry(*d, i);
    if (entry_cell(e) == cell && !(skip_tag_only && e[0] == kTaskTagOnly)) return i;
  }
  return -1;
}

}  // namespace

// Fills the first free slot and lengthens the list only when there is no gap. It does not look for
// the slab first, so a second call for the same slab adds a second entry.
int add_imp_task(int player, int kind, uint16_t cell) {
  Dungeon* d = dungeon_get(player);
  if (!d) return 0;
  const int used = used_length(*d);
  int slot = -1;
  for (int i = 0; i < used && slot < 0; ++i)
    if (entry(*d, i)[0] == kTaskFree) slot = i;
  if (slot < 0) {
    if (used >= kImpTaskSlots) return 0;
    slot = used;
    d->imp_task_length = uint16_t(used + 1);
  }
  const uint16_t centre = centre_of(cell);
  uint8_t* e = entry(*d, slot);
  e[0] = uint8_t(kind);
  e[1] = uint8_t(centre);
  e[2] = uint8_t(centre >> 8);
  return 1;
}

int remove_imp_task(int player, int index) {
  Dungeon* d = dungeon_get(player);
  if (!d || index < 0 || index >= used_length(*d)) {
    report_error(kModule, __LINE__, "INVALID STACK POS");
    return 0;
  }
  // The slot is zeroed in place and the gap stays, because instance_dig reads a task index kept in
  // the creature's record and other tasks must not move.
  std::memset(entry(*d, index), 0, 3);
  // Trims free slots off the end only. With 5 used and slots 2 and 3 already free, removing slot 4
  // brings the length down to 2.
  int used = used_length(*d);
  while (used > 0 && entry(*d, used - 1)[0] == kTaskFree) --used;
  d->imp_task_length = uint16_t(used);
  return 1;
}

int find_imp_task_at(int player, uint16_t cell) { return find_task(player, cell, false); }
int find_imp_task_not_kind3(int player, uint16_t cell) { return find_task(player, cell, true); }

int imp_task_used_length(int player) {
  const Dungeon* d = dungeon_get(player);
  return d ? used_length(*d) : 0;
}

int imp_task_count(int player) {
  const Dungeon* d = dungeon_get(player);
  if (!d) return 0;
  int n = 0;
  for (int i = 0; i < used_length(*d); ++i) n += entry(*d, i)[0] != kTaskFree;
  return n;
}

int imp_task_kind(int player, int index) {
  const Dungeon* d = dungeon_get(player);
  if (!d || index < 0 || index >= used_length(*d)) return 0;
  return entry(*d, index)[0];
}

uint16_t imp_task_cell(int player, int index) {
  const Dungeon* d = dungeon_get(player);
  if (!d || index < 0 || index >= used_length(*d)) return 0;
  return entry_cell(entry(*d, index));
}

void dungeon_add_slab_dug(int player) {
  // The sum is made unsigned so that it wraps at the top instead of being a signed overflow.
  if (Dungeon* d = dungeon_get(player)) d->slabs_dug = int32_t(uint32_t(d->slabs_dug) + 1u);
}

int32_t dungeon_slabs_dug(int player) {
  const Dungeon* d = dungeon_get(player);
  return d ? d->slabs_dug : 0;
}
