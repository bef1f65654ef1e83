#include "gui/standin_frame_gui.h"

#include "kernel/STRUCTS.h"
#include "kernel/program_state.h"
#include "kernel/standin_journal.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "gui/mouse_clicks.h"

namespace {
constexpr int32_t kDiscUnits = 116;
constexpr uint8_t kOwnerColours[6] = {132, 92, 164, 183, 21, 132};
int32_t disc_x = 0, disc_y = 0;
}  // namespace

std::vector<std::string>& standin_frame_calls() {
  static std::vector<std::string> calls;
  return calls;
}
void note_frame_call(const char* what) { note_standin_call(standin_frame_calls(), std::string(what)); }

void panmap_draw(int32_t x, int32_t y, int32_t size) {
  note_frame_call("panmap_draw");
  disc_x = x;
  disc_y = y;
  if (size <= 0) return;
  const int32_t side = kDiscUnits / gui_units_per_pixel();
  const int32_t h = side / 2;
  const uint8_t colour = kOwnerColours[local_player_number < 6 ? local_player_number : 5];
  for (int32_t py = 0; py < side; ++py)
    for (int32_t px = 0; px < side; ++px)
      if ((px - h) * (px - h) + (py - h) * (py - h) <= h * h) KyDrawBox(x + px, y + py, 1, 1, colour);
}

void panmap_plot(int32_t x, int32_t y, uint8_t colour) {
  const int32_t side = kDiscUnits / gui_units_per_pixel();
  const int32_t h = side / 2;
  if ((x - h) * (x - h) + (y - h) * (y - h) > h * h) return;
  KyDrawBox(disc_x + x, disc_y + y, 1, 1, colour);
}

void panmap_origin(int32_t* x, int32_t* y) {
  *x = disc_x;
  *y = disc_y;
}

uint8_t gui_hovered_creature_kind() { return 255; }
const char* extra_level_name(uint32_t) { return ""; }
uint8_t gui_hovered_trap_model() { return 0; }
uint16_t gui_hovered_thing() { return 0; }
bool minimap_cell_under_pointer(int32_t*, int32_t*) { return false; }
// Until the creature panel is built, a kind shows panel sprite 448 + kind.
uint16_t creature_kind_icon(int kind) { return kind >= 1 && kind <= 31 ? static_cast<uint16_t>(448 + kind) : 0; }
