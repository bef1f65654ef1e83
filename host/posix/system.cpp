// Local calendar time and the machine's memory size, from the system.
#include "host/system.h"

#include <unistd.h>

#include <ctime>

namespace host {

LocalDateTime local_date_time_of(int64_t seconds) {
  const time_t at = time_t(seconds);
  tm t{};
  localtime_r(&at, &t);
  // The system counts years from 1900 and months from 0. Whole seconds carry no fraction, so the
  // milliseconds are 0 here and local_date_time fills them in.
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday, t.tm_hour, t.tm_min, t.tm_sec, 0};
}

LocalDateTime local_date_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  LocalDateTime t = local_date_time_of(int64_t(now.tv_sec));
  // Nanoseconds are cut down, not rounded: 987,654,321 gives 987, so the result stays within 0 to
  // 999.
  t.millisecond = int(now.tv_nsec / 1000000);
  return t;
}

int64_t calendar_seconds() { return int64_t(time(nullptr)); }

uint64_t physical_memory_bytes() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long page_size = sysconf(_SC_PAGE_SIZE);
  // sysconf answers -1 when it cannot tell; cast to unsigned, that would look like an enormous
  // memory, so 0 stands for unknown.
  if (pages <= 0 || page_size <= 0) return 0;
  return uint64_t(pages) * uint64_t(page_size);
}

}  // namespace host
