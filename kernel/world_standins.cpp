// Stand-ins for kernel services the map code uses, until the kernel's own Parts
// (random numbers, level initialisation, distances) are built.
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

// 8192 * sqrt(1 + (k / 256)^2) rounded to nearest, as 32 * sqrt(65536 + k^2).
struct DistanceFactors {
  uint32_t f[257];
  constexpr DistanceFactors() : f() {
    for (uint64_t k = 0; k <= 256; ++k) {
      const uint64_t n = 1024 * (65536 + k * k);
      uint64_t r = 0;
      for (uint64_t bit = uint64_t{1} << 31; bit; bit >>= 1)
        if ((r + bit) * (r + bit) <= n) r += bit;
      if (n - r * r > r) ++r;
      f[k] = static_cast<uint32_t>(r);
    }
  }
};
constexpr DistanceFactors kFactors;
static_assert(kFactors.f[0] == 8192 && kFactors.f[256] == 11585 && kFactors.f[128] == 9159);

}  // namespace

const SpiralStep (&spiral_offsets)[kSpiralSteps] = kSpiral.steps;

uint32_t game_random(uint32_t n) {
  const uint32_t stepped = game.game_seed * 9377u + 9439u;
  game.game_seed = (stepped >> 13) | (stepped << 19);
  return n == 0 ? game.game_seed : game.game_seed % n;
}

uint32_t approx_distance_ints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = x1 > x2 ? int64_t{x1} - x2 : int64_t{x2} - x1;
  const int64_t dy = y1 > y2 ? int64_t{y1} - y2 : int64_t{y2} - y1;
  const int64_t longer = dx > dy ? dx : dy;
  const int64_t shorter = dx > dy ? dy : dx;
  if (longer == 0) return 0;
  return static_cast<uint32_t>((longer * kFactors.f[shorter * 256 / longer]) >> 13);
}
