/*
 * Notes the parchment and fade calls by name, except the magnifier, which does nothing at all.
 * Only the background draws, filling the whole graphics window with one colour.
 */
#include "render/standin_parchment.h"

#include "gui/standin_frame_gui.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

namespace {
constexpr uint8_t kParchmentColour = 0;
}

void draw_parchment_background() {
  note_frame_call("draw_parchment_background");
  KyDrawBox(0, 0, graphics_window.window_width, graphics_window.window_height, kParchmentColour);
}
void draw_parchment_map() { note_frame_call("draw_parchment_map"); }
void draw_parchment_magnifier() {}
// Returns the progress unchanged, so the fade never advances through this call.
uint32_t map_fade_in(uint32_t progress) {
  note_frame_call("map_fade_in");
  return progress;
}
uint32_t map_fade_out(uint32_t progress) {
  note_frame_call("map_fade_out");
  return progress;
}
