#include <gtest/gtest.h>

#include "support/error_capture.h"

TEST(ReportError, ReturnsOneAndReachesTheSink) {
  ErrorCapture errors;
  EXPECT_EQ(report_error("PACKET", 12, "Unable to send"), 1);
  ASSERT_EQ(errors.all().size(), 1u);
  EXPECT_EQ(errors.all()[0].module, "PACKET");
  EXPECT_EQ(errors.all()[0].line, 12);
  EXPECT_TRUE(errors.saw("Unable to send"));
}

TEST(ReportError, WithoutASinkStillReturnsOne) { EXPECT_EQ(report_error("X", 1, "y"), 1); }
