#pragma once
// The local date, a millisecond wait, and the set-up and shutdown stubs.
#include <cstdint>

struct KyDate {
  uint8_t day;      // 1 to 31
  uint8_t month;    // 1 to 12
  uint16_t year;
  uint8_t weekday;  // 0 = Sunday
};

// Fills the local date; 1.
int KyGetLocalDate(KyDate* date);

// Waits until at least ms milliseconds have passed on the millisecond clock; 1.
int delay_ms(uint32_t ms);

// Called once by the game's set-up and once by its shutdown; both do nothing; 1.
int KySetupStub();
int KyShutdownStub();
