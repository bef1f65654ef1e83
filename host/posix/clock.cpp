// The real millisecond clock and sleeps over the system's monotonic clock, and the
// switch that puts a test's clock in their place.
#include "host/clock.h"

#include <atomic>
#include <ctime>

namespace host {
namespace {

uint32_t real_now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
  return uint32_t(ms);  // wraps like the game's timer
}

void real_sleep_ms(uint32_t ms) {
  timespec ts{time_t(ms / 1000u), long(ms % 1000u) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

const ClockOps real_clock{real_now_ms, real_sleep_ms};
std::atomic<const ClockOps*> current{&real_clock};

}  // namespace

uint32_t clock_ms() { return current.load()->now_ms(); }
void sleep_ms(uint32_t ms) { current.load()->sleep_ms(ms); }
void set_clock(const ClockOps* ops) { current.store(ops ? ops : &real_clock); }

}  // namespace host
