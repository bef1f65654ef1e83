#include "gui/standin_frame_gui.h"

#include "kernel/standin_journal.h"

std::vector<std::string>& standin_frame_calls() {
  static std::vector<std::string> calls;
  return calls;
}
void note_frame_call(const char* what) { note_standin_call(standin_frame_calls(), std::string(what)); }
