/*
 * Keeps one journal shared by all callers, built on first use and filled through
 * note_standin_call, which holds the limit.
 */
#include "core/standin_journal.h"

std::vector<StandinActionCall>& standin_action_calls() {
  static std::vector<StandinActionCall> calls;
  return calls;
}

void note_standin_action(const char* what, int32_t a, int32_t b, int32_t c, int32_t d) {
  note_standin_call(standin_action_calls(), StandinActionCall{what, a, b, c, d});
}
