#pragma once
// The millisecond clock and sleeps. The real clock is a wrapping 32-bit counter
// from a monotonic source; tests install a fake one that advances on every sleep
// (several game loops wait on the clock, so a fake clock must move when slept on).
#include <cstdint>

namespace host {

uint32_t clock_ms();
void sleep_ms(uint32_t ms);

struct ClockOps {
  uint32_t (*now_ms)();
  void (*sleep_ms)(uint32_t ms);
};

// Installs another clock; nullptr restores the real one.
void set_clock(const ClockOps* ops);

}  // namespace host
