#pragma once
// The static per-kind tables of the creatures: rows 0..31 for the 32 kinds (row 0
// unused), then rows 33 and 34 holding the two new creatures that a level script may
// swap in. They live in process memory, not in the game structure: a kind swap
// rewrites a kind's rows in place, and the swap is replayed at every level start.
#include <cstdint>

#include "core/GameStructure.h"
#include "core/layout.h"
#include "sound/creature_sound_set.h"

#pragma pack(push, 1)

struct CreatureModelInfo {
  int16_t default_state;       // for a creature of a Gaoler
  int16_t hero_default_state;  // for a creature of the heroes
  uint8_t death_kind;
  uint8_t foot_type;  // footprints: 3 and 4 none, 5 one under the creature, others by the stepping foot
  uint8_t walk_anim_mode;  // 4: the walk plays at speed 256 whatever the distance
  uint8_t see_through;     // drawn translucent
  uint8_t swipe_set;       // 1..6
  int16_t shot_origin[3];
  uint8_t unnamed_15;
};
GH_ASSERT_SIZE(CreatureModelInfo, 16);
GH_ASSERT_OFFSET(CreatureModelInfo, walk_anim_mode, 6);
GH_ASSERT_OFFSET(CreatureModelInfo, see_through, 7);
GH_ASSERT_OFFSET(CreatureModelInfo, shot_origin, 9);

// The kind's sounds: the sound layer's pairs, swapped with the kind's other rows.
struct CreatureSoundSet {
  SoundSetPair pairs[kSoundSetPairs];
};
GH_ASSERT_SIZE(CreatureSoundSet, 88);

struct CreaturePossessionLair {
  uint8_t possession_attack;  // the attack a possessing player starts with
  uint8_t lair_object;
  // Portraits: [0] the panel set's, in the creature tab's rows and the battle bars;
  // [1] the GUI set's large one and [2] the panel set's, on the creature panel (0 none).
  uint8_t panel[3];
};
GH_ASSERT_SIZE(CreaturePossessionLair, 5);

struct CreatureHandOffset {
  int32_t x;
  int32_t y;
};
GH_ASSERT_SIZE(CreatureHandOffset, 8);

#pragma pack(pop)

// Kind row r's own portrait in the panel set is sprite kCreaturePortraits + r (the
// number is a byte of the kind's row, so it sits below 256, clear of the panel's pieces).
inline constexpr int kCreaturePortraits = 180;
inline constexpr int kCreatureKindRows = 35;  // 0..31 kinds, 32 unused, 33 and 34 new creatures
inline constexpr int kNewCreatureRow = 32;    // + 1 or 2
inline constexpr int kAnimationSlots = 22;

// Animation slots with a name.
enum CreatureAnimSlot : int {
  kAnimIdle = 0,
  kAnimWalk = 1,
  kAnimDragWalk = 2,
  kAnimAlert = 4,
  kAnimHurt = 8,
  kAnimInHand = 9,
  kAnimSlapped = 10,
  kAnimAsleep = 12,
  kAnimDying = 15,
  kAnimUnconscious = 16,
  kAnimDead = 17,
};

// The seven swappable tables. Rows out of range are refused by the accessors below.
extern uint16_t creature_anim_slots[kCreatureKindRows][kAnimationSlots];
extern CreatureSoundSet creature_sound_sets[kCreatureKindRows];
extern CreaturePossessionLair creature_possession_lair[kCreatureKindRows];
extern CreatureModelInfo creature_model_rows[kCreatureKindRows];
extern uint16_t creature_draw_heights[kCreatureKindRows];
extern CreatureHandOffset creature_hand_offsets[kCreatureKindRows];
// The new creatures' CreatureStats rows (1 and 2 used). Nothing fills them.
inline constexpr int kCreatureStatsSize = 230;
extern uint8_t creature_stats_swap_sources[3][kCreatureStatsSize];

// Bodies: solid and second box sizes per kind; not part of a swap.
struct CreatureBody {
  uint16_t solid_width;
  uint16_t solid_height;
  uint16_t second_width;
  uint16_t second_height;
};
const CreatureBody& creature_body(int kind);

// Accessors: a kind out of 0..34 reads row 0.
const CreatureModelInfo& creature_model_info(int kind);
int creature_kind_anim_graphic(int kind, int slot);  // 0 for a slot out of range
// The kind's icon, a panel sprite: in the hand, on the parchment map and in the panels
// (0 none: kind 0 and the rows past the kinds).
uint16_t creature_kind_icon(int kind);
const CreatureSoundSet& creature_sound_set(int kind);
const CreaturePossessionLair& creature_possession_row(int kind);
uint16_t creature_draw_height(int kind);
const CreatureHandOffset& creature_hand_offset(int kind);

// Restores every static row to the values the program starts with.
void reset_creature_kind_tables();

// The kind's row of the creature data text; kinds out of range read row 0.
inline const CreatureStats& creature_stats_of(int kind) {
  return game.creature_stats[kind >= 0 && kind < kCreatureKinds ? kind : 0];
}
