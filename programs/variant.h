#pragma once
// The build constants that tell the expansion build from the base build.
// GH_VARIANT_XP is set by the build for every library and program.
#ifndef GH_VARIANT_XP
#error "GH_VARIANT_XP must be defined by the build (1 expansion, 0 base)"
#endif

namespace variant {

inline constexpr bool kExpansion = GH_VARIANT_XP != 0;

}  // namespace variant
