#pragma once
// A clock for tests: time stands still until something sleeps or a frame is
// swapped, then jumps forward by exactly the time asked for.
#include <cstdint>

namespace host::null {

void fake_clock_install(uint32_t start_ms = 0);
void fake_clock_uninstall();
void fake_clock_advance(uint32_t ms);
uint32_t fake_clock_now();

}  // namespace host::null
