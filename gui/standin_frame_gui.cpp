#include "gui/standin_frame_gui.h"

#include "kernel/standin_journal.h"

std::vector<std::string>& standin_frame_calls() {
  static std::vector<std::string> calls;
  return calls;
}
void note_frame_call(const char* what) { note_standin_call(standin_frame_calls(), std::string(what)); }

bool minimap_cell_under_pointer(int32_t*, int32_t*) { return false; }
// Until the creature panel names its icons, a kind shows panel sprite 448 + kind.
uint16_t creature_kind_icon(int kind) { return kind >= 1 && kind <= 31 ? static_cast<uint16_t>(448 + kind) : 0; }
