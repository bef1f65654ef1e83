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

namespace {
int notes_seen = 0;
void count_note(const char*, int, const char*) { ++notes_seen; }
}  // namespace

// The program drops notes from its terminal by a note sink; without one a test's error
// sink sees them. Either way errors stay errors.
TEST(ReportError, NotesGoToTheNoteSinkWhenThereIsOne) {
  ErrorCapture errors;
  EXPECT_EQ(report_note("SETUP", 3, "a mode left"), 1);
  EXPECT_TRUE(errors.saw("a mode left"));
  set_note_sink(count_note);
  notes_seen = 0;
  EXPECT_EQ(report_note("SETUP", 4, "left again"), 1);
  report_error("SETUP", 5, "a fault");
  set_note_sink(nullptr);
  EXPECT_EQ(notes_seen, 1);
  EXPECT_FALSE(errors.saw("left again"));
  EXPECT_TRUE(errors.saw("a fault"));
}
