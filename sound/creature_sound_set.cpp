// The sound sets follow one rule from two numbers per kind, so the table is built
// from those numbers rather than written out 352 times.
#include "sound/creature_sound_set.h"

#include <array>
#include <cstddef>

#include "creatures/creature_kinds.h"

namespace {

struct KindBases {
  int32_t footsteps;  // 0: the kind makes no footsteps
  int32_t voice;      // 0: the kind makes no sound at all
};

// Indexed by kind; kinds 0 and 31 are silent, 28 walks without a sound.
constexpr KindBases kKindBases[kSoundSetKinds] = {
    {0, 0},    {1, 604},  {1, 621},  {1, 638},  {9, 655},  {1, 723},  {5, 689},  {5, 706},
    {1, 672},  {13, 740}, {17, 757}, {13, 774}, {1, 791},  {5, 808},  {1, 332},  {1, 349},
    {9, 366},  {17, 383}, {9, 400},  {9, 417},  {13, 434}, {1, 451},  {17, 468}, {9, 485},
    {9, 502},  {1, 519},  {9, 536},  {9, 553},  {0, 570},  {9, 587},  {9, 366},  {0, 0},
};

// Voice pairs 1..10 as offsets from the voice base, with their counts.
constexpr SoundSetPair kVoiceRule[kSoundSetPairs - 1] = {
    {5, 3}, {3, 1}, {4, 1}, {5, 3}, {8, 2}, {10, 1}, {11, 1}, {12, 3}, {15, 1}, {0, 3},
};

// Occasion n (1..11) uses pair kOccasionPair[n].
constexpr int kOccasionPair[12] = {-1, 4, 1, 2, 3, 6, 7, 8, 9, 5, 0, 10};

using SoundSetTable = std::array<std::array<SoundSetPair, kSoundSetPairs>, kSoundSetKinds>;

constexpr SoundSetTable build_table() {
  SoundSetTable t{};
  for (int kind = 0; kind < kSoundSetKinds; ++kind) {
    const KindBases b = kKindBases[kind];
    if (b.voice == 0) continue;
    if (b.footsteps != 0) t[kind][0] = {b.footsteps, 4};
    for (int p = 1; p < kSoundSetPairs; ++p)
      t[kind][p] = {b.voice + kVoiceRule[p - 1].first, kVoiceRule[p - 1].count};
  }
  return t;
}

constexpr SoundSetTable kCreatureSoundSet = build_table();

}  // namespace

const uint8_t kFootstepVariants[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {0, 3, 1, 2}, {1, 2, 0, 3}};

const SoundSetPair* creature_sound_pair(int kind, int occasion) {
  if (kind < 0 || kind >= kSoundSetKinds || occasion < 1 || occasion > 11) return nullptr;
  return &creature_sound_set(kind).pairs[kOccasionPair[occasion]];
}

SoundSetPair creature_sound_rule(int kind, int pair) {
  if (kind < 0 || kind >= kSoundSetKinds || pair < 0 || pair >= kSoundSetPairs) return {0, 0};
  return kCreatureSoundSet[std::size_t(kind)][std::size_t(pair)];
}
