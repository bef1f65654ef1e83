#include "host/null/fake_clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "host/clock.h"

namespace host::null {
namespace {

std::atomic<uint32_t> now{0};

uint32_t fake_now() { return now.load(); }
// The time asked for passes at once; a sleep still gives other threads a moment of
// real time, since the platform's waits for its window thread are sleeps too.
void fake_sleep(uint32_t ms) {
  now.fetch_add(ms);
  if (ms > 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

const host::ClockOps fake_ops{fake_now, fake_sleep};

}  // namespace

void fake_clock_install(uint32_t start_ms) {
  now.store(start_ms);
  host::set_clock(&fake_ops);
}
void fake_clock_uninstall() { host::set_clock(nullptr); }
void fake_clock_advance(uint32_t ms) { now.fetch_add(ms); }
uint32_t fake_clock_now() { return now.load(); }

}  // namespace host::null
