#pragma once
// The sounds a creature kind makes: per kind 11 {first sample, count} pairs of the
// effects bank, pair 0 its footsteps and pairs 1..10 its voice for each occasion.
#include <cstdint>

struct SoundSetPair {
  int32_t first;
  int32_t count;
};

inline constexpr int kSoundSetKinds = 32;
inline constexpr int kSoundSetPairs = 11;
inline constexpr int kFloatingSpirit = 31;

// Occasions of the game.
enum SoundOccasion : int {
  kOccasionHurt = 1,
  kOccasionAppearing = 3,
  kOccasionContent = 4,
  kOccasionPickedUp = 5,
  kOccasionDropped = 6,
  kOccasionTortured = 7,
  kOccasionDying = 9,
  kOccasionFootsteps = 10,
  kOccasionFighting = 11,
};

// The pair of the kind for the occasion, from the kind's swappable sound set
// (creatures/creature_kinds.h); none for a kind outside 0..31 or an occasion outside 1..11.
const SoundSetPair* creature_sound_pair(int kind, int occasion);
// Pair p of the rule every kind's sound set starts from; (0, 0) outside the table.
SoundSetPair creature_sound_rule(int kind, int pair);

// The footstep variant rows: four orders of the four step samples.
extern const uint8_t kFootstepVariants[4][4];
