// Stand-ins for kernel services the map code uses, until the kernel's own Parts
// (level initialisation) are built.
#include <cstdint>

#include "world/world_services.h"

namespace {

struct SpiralTable {
  SpiralStep steps[kSpiralSteps];
  constexpr SpiralTable() : steps() {
    int n = 1;
    auto add = [&](int dx, int dy) {
      if (n >= kSpiralSteps) return;
      steps[n].dx = static_cast<int8_t>(dx);
      steps[n].dy = static_cast<int8_t>(dy);
      steps[n].both = static_cast<int16_t>(dy * 256 + dx);
      ++n;
    };
    for (int r = 1; n < kSpiralSteps; ++r) {
      for (int dx = -r; dx <= r; ++dx) add(dx, -r);
      for (int dy = -r + 1; dy <= r; ++dy) add(r, dy);
      for (int dx = r - 1; dx >= -r; --dx) add(dx, r);
      for (int dy = r - 1; dy >= -r + 1; --dy) add(-r, dy);
    }
  }
};
constexpr SpiralTable kSpiral;

}  // namespace

const SpiralStep (&spiral_offsets)[kSpiralSteps] = kSpiral.steps;
