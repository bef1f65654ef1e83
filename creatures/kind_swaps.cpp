// Kind swaps. A swap record keeps a kind's seven rows as they were before its swap,
// so that leaving the level puts every row back byte for byte.
#include "creatures/kind_swaps.h"

#include <cstdio>
#include <cstring>

#include "creatures/creature_kinds.h"
#include "core/GameStructure.h"
#include "core/report_error.h"

namespace {

constexpr const char* kModule = "CREATURE";

#pragma pack(push, 1)
struct SwapRecord {
  uint16_t anim_slots[kAnimationSlots];
  CreatureSoundSet sounds;
  CreaturePossessionLair possession_lair;
  CreatureModelInfo model;
  uint16_t draw_height;
  CreatureHandOffset hand;
  uint8_t stats[kCreatureStatsSize];
};
#pragma pack(pop)
static_assert(sizeof(SwapRecord) == 393, "a swap record holds the seven rows");

int32_t swap_values[kCreatureKinds];
SwapRecord swap_records[kCreatureKinds];

bool valid_swap(int new_creature, int kind) {
  return new_creature >= 1 && new_creature <= 2 && kind >= 1 && kind < kCreatureKinds;
}

void save_rows(int kind) {
  SwapRecord& r = swap_records[kind];
  std::memcpy(r.anim_slots, creature_anim_slots[kind], sizeof r.anim_slots);
  r.sounds = creature_sound_sets[kind];
  r.possession_lair = creature_possession_lair[kind];
  r.model = creature_model_rows[kind];
  r.draw_height = creature_draw_heights[kind];
  r.hand = creature_hand_offsets[kind];
  std::memcpy(r.stats, &game.creature_stats[kind], sizeof r.stats);
}

// The six static rows; the kind data row too when `with_stats` (a reset: a restart has
// just read that row afresh and keeps it).
void restore_rows(int kind, bool with_stats) {
  const SwapRecord& r = swap_records[kind];
  if (with_stats) std::memcpy(&game.creature_stats[kind], r.stats, sizeof r.stats);
  std::memcpy(creature_anim_slots[kind], r.anim_slots, sizeof r.anim_slots);
  creature_sound_sets[kind] = r.sounds;
  creature_possession_lair[kind] = r.possession_lair;
  creature_model_rows[kind] = r.model;
  creature_draw_heights[kind] = r.draw_height;
  creature_hand_offsets[kind] = r.hand;
}

// The six static rows take the new creature's source row. Nothing fills the new
// creatures' CreatureStats rows, so the kind keeps its own and this is reported.
void copy_source_rows(int new_creature, int kind) {
  const int source = kNewCreatureRow + new_creature;
  std::memcpy(creature_anim_slots[kind], creature_anim_slots[source], sizeof creature_anim_slots[kind]);
  creature_sound_sets[kind] = creature_sound_sets[source];
  creature_possession_lair[kind] = creature_possession_lair[source];
  creature_model_rows[kind] = creature_model_rows[source];
  creature_draw_heights[kind] = creature_draw_heights[source];
  creature_hand_offsets[kind] = creature_hand_offsets[source];
  char text[80];
  std::snprintf(text, sizeof text, "Creature %d keeps its own values: new creature %d has none", kind, new_creature);
  report_error(kModule, __LINE__, text);
}

}  // namespace

int swap_creature_model(int new_creature, int kind) {
  char text[64];
  if (!valid_swap(new_creature, kind)) {
    std::snprintf(text, sizeof text, "Creature %d cannot take new creature %d", kind, new_creature);
    report_error(kModule, __LINE__, text);
    return 0;
  }
  if (swap_values[kind] != 0) {
    std::snprintf(text, sizeof text, "Creature %d, already swapped", kind);
    report_error(kModule, __LINE__, text);
    return 0;
  }
  apply_creature_swap(new_creature, kind);
  return 1;
}

void apply_creature_swap(int new_creature, int kind) {
  if (!valid_swap(new_creature, kind)) return;
  swap_values[kind] = new_creature;
  save_rows(kind);
  copy_source_rows(new_creature, kind);
}

// The static rows still hold a swap from before the restart: they go back first, so
// the record always keeps the kind's own rows.
void reapply_creature_swaps() {
  for (int kind = 1; kind < kCreatureKinds; ++kind) {
    const int value = swap_values[kind];
    if (value == 0) continue;
    restore_rows(kind, false);
    apply_creature_swap(value, kind);
  }
}

void reset_creature_swaps() {
  for (int kind = 1; kind < kCreatureKinds; ++kind) {
    if (swap_values[kind] == 0) continue;
    restore_rows(kind, true);
    swap_values[kind] = 0;
  }
}

int32_t creature_swap_value(int kind) { return (kind >= 0 && kind < kCreatureKinds) ? swap_values[kind] : 0; }
