/*
 * Gathers error reports through a static sink into one function-local list that all ErrorCapture
 * objects share. Constructing one empties that list and destroying one sets the sink to null, so
 * only one should be alive at a time.
 */
#pragma once
// Collects report_error calls for the lifetime of the object.
#include <string>
#include <vector>

#include "core/report_error.h"

struct ReportedError {
  std::string module;
  int line;
  std::string message;
};

class ErrorCapture {
 public:
  ErrorCapture() {
    reports().clear();
    set_error_sink(&ErrorCapture::sink);
  }
  ~ErrorCapture() { set_error_sink(nullptr); }
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  const std::vector<ReportedError>& all() const { return reports(); }
  bool saw(const std::string& message) const {
    for (auto& r : reports())
      if (r.message == message) return true;
    return false;
  }

 private:
  static std::vector<ReportedError>& reports() {
    static std::vector<ReportedError> list;
    return list;
  }
  static void sink(const char* module, int line, const char* message) {
    // The strings are copied here, so the caller's buffers need not outlive the call.
    reports().push_back({module, line, message});
  }
};
