#include "platform/Kysystem.h"

#include "host/clock.h"
#include "host/system.h"

int KyGetLocalDate(KyDate* date) {
  host::LocalDateTime now = host::local_date_time();
  date->day = uint8_t(now.day);
  date->month = uint8_t(now.month);
  date->year = uint16_t(now.year);
  date->weekday = uint8_t(now.weekday);
  return 1;
}

int delay_ms(uint32_t ms) {
  // The unsigned difference makes the clock's wrap-around harmless. Sleeping for the
  // rest rather than spinning gives the same result, and lets a test clock move.
  uint32_t start = host::clock_ms();
  for (;;) {
    uint32_t passed = host::clock_ms() - start;
    if (passed >= ms) return 1;
    host::sleep_ms(ms - passed);
  }
}

int KySetupStub() { return 1; }
int KyShutdownStub() { return 1; }
