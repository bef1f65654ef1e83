#include "creatures/creature_kinds.h"

#include <cstring>

#include "core/GameStructure.h"
#include "render/graphic_frames.h"

uint16_t creature_anim_slots[kCreatureKindRows][kAnimationSlots];
CreatureSoundSet creature_sound_sets[kCreatureKindRows];
CreaturePossessionLair creature_possession_lair[kCreatureKindRows];
CreatureModelInfo creature_model_rows[kCreatureKindRows];
uint16_t creature_draw_heights[kCreatureKindRows];
CreatureHandOffset creature_hand_offsets[kCreatureKindRows];
uint8_t creature_stats_swap_sources[3][kCreatureStatsSize];

namespace {

bool valid_row(int kind) { return kind >= 0 && kind < kCreatureKindRows; }
int row_of(int kind) { return valid_row(kind) ? kind : 0; }

// Kinds flying or floating get a slimmer, shorter body.
bool light_bodied(int kind) { return kind == 19 || kind == kGhostKind || kind == 31; }

// A kind's slots show the kit's nine creature poses: idle, walking (slots 1 and 2),
// attacking (the instance slots), alert, hurt (and slapped), held, asleep,
// unconscious, and dead (and dying).
constexpr uint8_t kSlotPose[kAnimationSlots] = {
    kPoseIdle, kPoseWalk,   kPoseWalk,   kPoseAttack,      kPoseAlert, kPoseAttack, kPoseAttack, kPoseAttack,
    kPoseHurt, kPoseHeld,   kPoseHurt,   kPoseAttack,      kPoseAsleep, kPoseAttack, kPoseAttack, kPoseDead,
    kPoseUnconscious, kPoseDead, kPoseAttack, kPoseAttack, kPoseAttack, kPoseAttack};
static_assert(kCreatureKindRows - 1 == kCreaturePoseRows);
uint16_t anim_graphic(int row, int slot) { return uint16_t(creature_pose_graphic(row, kSlotPose[slot])); }

CreatureModelInfo model_row(int row) {
  CreatureModelInfo m{};
  if (row == 0 || row == kNewCreatureRow) return m;
  const bool digger = row == kTunnellerKind || row == kImpKind;
  m.default_state = digger ? 1 : 17;
  m.hero_default_state = digger ? 77 : 34;
  m.death_kind = 1;  // every kind falls as a dying corpse
  m.walk_anim_mode = 1;
  m.see_through = row == kGhostKind ? 1 : 0;
  m.swipe_set = uint8_t(row % 6 + 1);
  m.foot_type = uint8_t(row % 6);
  m.shot_origin[2] = light_bodied(row) ? 64 : 128;
  if (row > kNewCreatureRow) {  // the new creatures carry their row number as a marker
    m.death_kind = uint8_t(row);
    m.foot_type = uint8_t(row);
    m.unnamed_15 = uint8_t(row);
    m.shot_origin[0] = int16_t(row);
  }
  return m;
}

// Where a kind hangs from the hand, (dx, dy) from the pointer, for kinds 1..30; the rows
// past them take the last.
constexpr CreatureHandOffset kCarryOffsets[] = {
    {0, 0},    {6, 122},  {38, 134}, {0, 82},   {-1, 69}, {14, 44},  {8, 64},   {14, 76},   {12, 50},
    {6, 74},   {10, 90},  {8, 116},  {10, 102}, {4, 104}, {4, 128},  {-5, 54},  {4, 96},   {14, 120},
    {0, 50},   {14, 68},  {-6, 126}, {-8, 84},  {-8, 76}, {-2, 46},  {22, 60},  {0, 70},   {2, 44},
    {-12, 80}, {-8, 60},  {0, 74},   {5, 121}};
constexpr int kCarryRows = int(sizeof kCarryOffsets / sizeof kCarryOffsets[0]);

void fill_row(int row) {
  const bool marker = row > kNewCreatureRow;
  for (int s = 0; s < kAnimationSlots; ++s) creature_anim_slots[row][s] = row == 0 ? 0 : anim_graphic(row, s);
  for (int p = 0; p < kSoundSetPairs; ++p)
    creature_sound_sets[row].pairs[p] = marker ? SoundSetPair{row * 100 + p, 1 + p % 3} : creature_sound_rule(row, p);
  const uint8_t portrait = uint8_t(row == 0 || row == kNewCreatureRow ? 0 : kCreaturePortraits + row);
  creature_possession_lair[row] =
      CreaturePossessionLair{uint8_t(row == 0 ? 0 : (marker ? row : 1 + row % 4)), uint8_t(row), {portrait, 0, 0}};
  creature_model_rows[row] = model_row(row);
  // Above the body's own height: where a creature's status shows, just over its head.
  creature_draw_heights[row] = uint16_t(row == 0 ? 0 : (marker ? row * 101 : 48));
  creature_hand_offsets[row] =
      marker ? CreatureHandOffset{row * 1000, -row} : kCarryOffsets[row < kCarryRows ? row : kCarryRows - 1];
}

}  // namespace

void reset_creature_kind_tables() {
  for (int row = 0; row < kCreatureKindRows; ++row) fill_row(row);
  std::memset(creature_stats_swap_sources, 0, sizeof creature_stats_swap_sources);
}

namespace {
struct TablesAtStart {
  TablesAtStart() { reset_creature_kind_tables(); }
} tables_at_start;
}  // namespace

const CreatureBody& creature_body(int kind) {
  static const CreatureBody standard{200, 300, 256, 384};
  static const CreatureBody light{150, 200, 200, 256};
  return light_bodied(kind) ? light : standard;
}

const CreatureModelInfo& creature_model_info(int kind) { return creature_model_rows[row_of(kind)]; }
int creature_kind_anim_graphic(int kind, int slot) {
  if (slot < 0 || slot >= kAnimationSlots) return 0;
  return creature_anim_slots[row_of(kind)][slot];
}
// The kind's portrait of the creature tab's rows: the panel set holds no other picture
// of each kind.
uint16_t creature_kind_icon(int kind) {
  return kind >= 1 && kind < kCreatureKinds ? creature_possession_row(kind).panel[0] : 0;
}
const CreatureSoundSet& creature_sound_set(int kind) { return creature_sound_sets[row_of(kind)]; }
const CreaturePossessionLair& creature_possession_row(int kind) {
  return creature_possession_lair[row_of(kind)];
}
uint16_t creature_draw_height(int kind) { return creature_draw_heights[row_of(kind)]; }
const CreatureHandOffset& creature_hand_offset(int kind) { return creature_hand_offsets[row_of(kind)]; }

