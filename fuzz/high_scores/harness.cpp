// The high-score file's checks: a table they accept has terminated names and scores
// that do not rise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gui/high_scores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (check_high_scores(data, int64_t(size)) != nullptr) return 0;
  if (size != size_t(kHighScoreBytes)) std::abort();
  int32_t previous = INT32_MAX;
  for (int i = 0; i < kHighScores; ++i) {
    HighScore e;
    std::memcpy(&e, data + i * 72, sizeof e);
    if (std::memchr(e.name, 0, sizeof e.name) == nullptr || e.score > previous) std::abort();
    previous = e.score;
  }
  return 0;
}
