#pragma once
// The build constants that tell the expansion build from the base build.
// GH_VARIANT_XP is set by the build for every library and program.
#ifndef GH_VARIANT_XP
#error "GH_VARIANT_XP must be defined by the build (1 expansion, 0 base)"
#endif

#include <cstddef>

namespace variant {

inline constexpr bool kExpansion = GH_VARIANT_XP != 0;

// Size of one `Dungeon` record; the base build's is four bytes shorter.
inline constexpr std::size_t kDungeonSize = kExpansion ? 5388 : 5384;

// The level and campaign values of the game structure: the expansion build keeps one
// byte more there (its extra-level state), which makes up the rest of the difference.
inline constexpr std::size_t kLevelCampaignValuesSize = kExpansion ? 830 : 829;

// The whole synchronised state: saved, loaded and resynchronised byte for byte.
inline constexpr std::size_t kGameStructureSize = kExpansion ? 1382458 : 1382437;

}  // namespace variant
