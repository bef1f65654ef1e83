#pragma once
// Local calendar time and what the machine has. (The millisecond clock and sleeps are
// in host/clock.h.)
#include <cstdint>

namespace host {

struct LocalDateTime {
  int year;     // e.g. 2026
  int month;    // 1 to 12
  int day;      // 1 to 31
  int weekday;  // 0 Sunday to 6 Saturday
  int hour, minute, second;
  int millisecond = 0;
};

LocalDateTime local_date_time();
// A calendar time (seconds since 1970) in local time.
LocalDateTime local_date_time_of(int64_t seconds);

// Seconds since 1 January 1970 (UTC).
int64_t calendar_seconds();

// Bytes of physical memory; 0 when it cannot be told.
uint64_t physical_memory_bytes();

}  // namespace host
