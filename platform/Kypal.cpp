// Palettes: the hardware palette through the screen object, fades and the nearest
// colour.
#include "platform/Kypal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/display.h"
#include "platform/Kyerror.h"
#include "platform/Sddsdk.h"

namespace {

// Converts between the game's 6-bit palettes and the 8-bit hardware palette, fades between
// palettes and finds the closest entry to a colour. Palettes go out through KyPaletteSet to the
// current screen's set_palette, which keeps the 8-bit copy that get_palette reads back. A stepwise
// fade lives across calls in fade_from, fade_step and fade_running: the starting palette is
// captured on its first call, and later calls blend from that capture rather than from the
// display.
uint8_t fade_from[768];
uint8_t black_palette[768];
int32_t fade_step = 0;
uint8_t fade_running = 0;

void compute_fade_step(const uint8_t* target, int step, int steps, uint8_t* out) {
  for (int i = 0; i < 768; ++i) {
    int from = fade_from[i];
    int difference = int(target[i]) - from;
    // Multiplying before dividing keeps the fraction: from 10 to 40, step 1 of 4 gives 10 + 30 / 4
    // = 17. The last step gives the target exactly. Steps must not be zero.
    out[i] = uint8_t(from + difference * step / steps);
  }
}

void show_fade_step(const uint8_t* target, int step, int steps) {
  uint8_t palette[768];
  compute_fade_step(target, step, steps, palette);
  KyScreenWaitVbl();
  KyPaletteSet(palette);
}

}  // namespace

// --- the screen object's palette slots -----------------------------------------------------

int DirectDrawScreen::set_palette(const uint8_t* palette, int first, int count) {
  if (!active.load() || !(flags.load() & kSdkPaletteAllowed)) return 0;
  if (!device) {
    KyErrorLogPrintf("SetPalette DD not setup");
    return 0;
  }
  if (first < 0 || count < 0 || first + count > 256) return 0;
  // The first palette must be a full one, so that a partial update always has defined entries
  // around it.
  if (!palette_exists && (first != 0 || count != 256)) return 0;
  uint8_t converted[768];
  // 63 becomes 252, which get_palette shifts back to 63. Components above 63 lose their high bits:
  // 64 becomes 0.
  for (int i = 0; i < count * 3; ++i) converted[i] = uint8_t(palette[i] << 2);
  if (!primary) return 1;
  if (host::display_surfaces_lost()) {
    restore_surfaces();
    if (host::display_surfaces_lost()) return 0;
  }
  std::memcpy(hardware_palette + first * 3, converted, size_t(count) * 3);
  palette_exists = true;
  host::display_set_palette(hardware_palette);
  return 1;
}

int DirectDrawScreen::get_palette(uint8_t* buffer, int first, int count) {
  if (!palette_exists || !(flags.load() & kSdkPaletteAllowed)) return 0;
  if (first < 0 || count < 0 || first + count > 256) return 0;
  if (host::display_surfaces_lost()) {
    restore_surfaces();
    if (host::display_surfaces_lost()) return 0;
  }
  for (int i = 0; i < count * 3; ++i) buffer[i] = uint8_t(hardware_palette[first * 3 + i] >> 2);
  return 1;
}

// --- game-facing functions ----------------------------------------------------------------

int KyPaletteSet(const uint8_t* palette) {
  DirectDrawScreen* s = current_screen();
  if (!s) return 1;
  return s->set_palette(palette, 0, 256) ? 1 : -1;
}

int KyPaletteGet(uint8_t* buffer) {
  DirectDrawScreen* s = current_screen();
  if (!s) return 1;
  return s->get_palette(buffer, 0, 256) ? 1 : -1;
}

int KyPaletteFade(const uint8_t* target, int steps_argument, int mode) {
  // Just the low byte counts, so 256 steps act like 0 and set the target at once.
  int steps = uint8_t(steps_argument);
  if (!target) {
    std::memset(black_palette, 0, sizeof black_palette);
    target = black_palette;
  }
  if (steps == 0) {
    // No steps to divide the way into: the target is set at once.
    KyScreenWaitVbl();
    KyPaletteSet(target);
    fade_running = 0;
    return 0;
  }
  if (mode == 1) {
    KyPaletteGet(fade_from);
    // Both ends are shown, hence steps + 1 palettes.
    for (int step = 0; step <= steps; ++step) show_fade_step(target, step, steps);
    fade_running = 0;
    return steps + 1;
  }
  // With 4 steps, successive calls return 0, 1, 2, 3, 4. The call that reaches 4 ends the fade, so
  // one more would start a new one from the palette then on display.
  if (!fade_running) {
    fade_step = 0;
    fade_running = 1;
    KyPaletteGet(fade_from);
  } else {
    ++fade_step;
    if (fade_step >= steps) {
      fade_step = steps;
      fade_running = 0;
    }
  }
  show_fade_step(target, fade_step, steps);
  return fade_step;
}

int KyPaletteFadeStop() {
  fade_running = 0;
  return 1;
}

// Ties are broken in three rounds: least squared distance, then least sum of absolute differences,
// then lowest weight. Differences of (3, 0, 0) and (2, 2, 1) both square to 9, but sums of 3 and 5
// favour the first. An exact match returns at once.
int KyPaletteFindNearest(const uint8_t* palette, int red, int green, int blue) {
  int r = red & 0xFF, g = green & 0xFF, b = blue & 0xFF;
  int squared[256];
  int smallest = 999999;
  for (int i = 0; i < 256; ++i) {
    int dr = r - palette[i * 3], dg = g - palette[i * 3 + 1], db = b - palette[i * 3 + 2];
    squared[i] = dr * dr + dg * dg + db * db;
    if (squared[i] == 0) return i;
    if (squared[i] < smallest) smallest = squared[i];
  }
  int candidates[256];
  int n = 0;
  for (int i = 0; i < 256; ++i)
    if (squared[i] == smallest) candidates[n++] = i;
  if (n == 1) return candidates[0];

  auto absolute = [&](int i) {
    return std::abs(r - palette[i * 3]) + std::abs(g - palette[i * 3 + 1]) +
           std::abs(b - palette[i * 3 + 2]);
  };
  int least = 1 << 30;
  for (int k = 0; k < n; ++k) least = std::min(least, absolute(candidates[k]));
  int m = 0;
  // Compacts the list in place; m never passes k, so no unread candidate is overwritten.
  for (int k = 0; k < n; ++k)
    if (absolute(candidates[k]) == least) candidates[m++] = candidates[k];
  if (m == 1) return candidates[0];

  int best = candidates[0];
  int best_weight = 1 << 30;
  for (int k = 0; k < m; ++k) {
    int i = candidates[k];
    int R = palette[i * 3], G = palette[i * 3 + 1], B = palette[i * 3 + 2];
    int weight = 2 * (R * R + G * G) + B * B;
    // The strict comparison leaves a remaining tie with the lowest index.
    if (weight < best_weight) {
      best_weight = weight;
      best = i;
    }
  }
  return best;
}
