// The attack swipes drawn over a possessed creature's view: one set of five sprite
// files loaded at a time. The set and its buffers are this machine's alone (only the
// local player's possession loads them), so neither is kept in the game structure.
#include <cstddef>
#include <cstdio>

#include "creatures/creature_kinds.h"
#include "creatures/instances.h"
#include "core/report_error.h"
#include "platform/Kydata.h"
#include "platform/Kysprite.h"

namespace {

constexpr int kSwipeFiles = 5;
constexpr int kNoSwipeSet = 255;

int loaded_set = kNoSwipeSet;
uint8_t* tables[kSwipeFiles];
uint8_t* table_ends[kSwipeFiles];
uint8_t* datas[kSwipeFiles];
uint8_t* data_ends[kSwipeFiles];
// Two records per file, .dat before .tab, plus one more for the end of the list.
LoadRecord load_list[2 * kSwipeFiles + 1];

void fill_load_list(int set) {
  for (int i = 0; i < kSwipeFiles; ++i) {
    // Files are numbered across the sets from 0: set 3, i 2 gives 5 * 2 + 2 = 12, so swpe12.dat
    // and swpe12.tab.
    const int number = kSwipeFiles * (set - 1) + i;
    LoadRecord& dat = load_list[2 * i];
    LoadRecord& tab = load_list[2 * i + 1];
    dat = LoadRecord{};
    tab = LoadRecord{};
    std::snprintf(dat.name, sizeof dat.name, "data\\swpe%02d.dat", number);
    std::snprintf(tab.name, sizeof tab.name, "data\\swpe%02d.tab", number);
    dat.buffer = &datas[i];
    dat.end = &data_ends[i];
    tab.buffer = &tables[i];
    tab.end = &table_ends[i];
  }
  // The list is passed on without a count, so this zeroed record has to mark its end.
  load_list[2 * kSwipeFiles] = LoadRecord{};
}

void free_buffers() {
  // Before the first fill the list is all zero and there is nothing to free.
  if (load_list[0].buffer != nullptr) KyDataFreeAll(load_list);
}

// A table is whole records, at least one.
bool tables_well_formed() {
  for (int i = 0; i < kSwipeFiles; ++i) {
    const std::ptrdiff_t bytes = table_ends[i] - tables[i];
    // The cast keeps the comparison signed, so an end that lies before its start is rejected too.
    if (tables[i] == nullptr || bytes < static_cast<std::ptrdiff_t>(sizeof(Sprite)) || bytes % sizeof(Sprite) != 0)
      return false;
  }
  return true;
}

}  // namespace

void load_swipe_graphics_set(int set) {
  // Set 0 leaves the set already loaded in place; it does not unload it.
  if (set == 0 || set == loaded_set) return;
  if (set < 1 || set > 6) {
    report_error("INSTANCES", __LINE__, "Invalid swipe set");
    return;
  }
  // This must come before loading, which reuses the same buffer pointers.
  free_swipe_graphics();
  fill_load_list(set);
  if (KyDataLoadAll(load_list) != 0 || !tables_well_formed()) {
    // Also releases the files that did load, and leaves the set at 255, so a later request for
    // this set tries again.
    free_swipe_graphics();
    report_error("INSTANCES", __LINE__, "Unable to load swipe graphics");
    return;
  }
  SpriteSetupEntry setup[kSwipeFiles + 1] = {};
  for (int i = 0; i < kSwipeFiles; ++i) setup[i] = {&tables[i], &table_ends[i], &datas[i], &data_ends[i]};
  KySpriteSetupAll(setup);
  // Recorded last, so a set number here means its tables passed the check and were set up.
  loaded_set = set;
}

void load_swipe_graphics(Thing& creature) { load_swipe_graphics_set(creature_model_info(creature.model).swipe_set); }

void free_swipe_graphics() {
  free_buffers();
  loaded_set = kNoSwipeSet;
}

int swipe_graphics_set() { return loaded_set; }

const uint8_t* swipe_sprite_table(int file) { return (file >= 0 && file < kSwipeFiles) ? tables[file] : nullptr; }

const Sprite* swipe_sprite(int file, int n) {
  if (file < 0 || file >= kSwipeFiles || tables[file] == nullptr || n < 0) return nullptr;
  // Pointers are to bytes, so the size in records comes from a division; n must be below it.
  const std::ptrdiff_t count = (table_ends[file] - tables[file]) / static_cast<std::ptrdiff_t>(sizeof(Sprite));
  return n < count ? reinterpret_cast<const Sprite*>(tables[file]) + n : nullptr;
}
