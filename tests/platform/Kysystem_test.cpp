/*
 * Checks the local date against the host's, and the delay against first a fake clock and then the
 * real one.
 */
#include "platform/Kysystem.h"

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/null/fake_clock.h"
#include "host/system.h"

namespace {

TEST(KySystem, LocalDateMatchesTheHost) {
  KyDate d{};
  EXPECT_EQ(KyGetLocalDate(&d), 1);
  host::LocalDateTime t = host::local_date_time();
  EXPECT_EQ(d.year, t.year);
  EXPECT_GE(d.month, 1);
  EXPECT_LE(d.month, 12);
  EXPECT_LE(d.weekday, 6);
  EXPECT_GE(d.day, 1);
}

TEST(KySystem, DelayWaitsAtLeastTheTimeAcrossTheWrap) {
  // The clock starts 16 ms before its wrap, so a 100 ms wait ends at 84 or later; unsigned
  // subtraction still yields the time passed.
  host::null::fake_clock_install(0xFFFFFFF0u);
  EXPECT_EQ(delay_ms(100), 1);
  EXPECT_GE(uint32_t(host::null::fake_clock_now() - 0xFFFFFFF0u), 100u);
  host::null::fake_clock_uninstall();
  uint32_t start = host::clock_ms();
  EXPECT_EQ(delay_ms(5), 1);
  EXPECT_GE(uint32_t(host::clock_ms() - start), 5u);
  EXPECT_EQ(KySetupStub(), 1);
  EXPECT_EQ(KyShutdownStub(), 1);
}

}  // namespace
