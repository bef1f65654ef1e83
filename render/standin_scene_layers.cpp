// STAND-INS for the scene layers (see the header).
#include "render/standin_scene_layers.h"

#include <cstring>

// Nothing here resets the counts, so they add up from frame to frame until a user of the struct
// clears them.
SceneLayerCalls scene_layer_calls;

// The view is dropped, so the calls below do not depend on this one having run.
void setup_sprite_view(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
// Counts the call, not the things: the list behind the index is not walked, and an index of 0
// counts too.
void add_things_to_draw_lists(uint16_t) { ++scene_layer_calls.things_added; }
// False whatever was requested before, which matches the two empty functions below.
bool cursor_box_requested() { return false; }
void add_cursor_box() {}
void clear_cursor_box_request() {}
void add_front_view_things(uint16_t, int32_t) { ++scene_layer_calls.front_things; }

// This and the drawing calls down to draw_creature_sprite share one counter, so its total cannot
// tell the kinds of entry apart.
void draw_thing_graphic(uint16_t, int32_t, int32_t, int32_t) { ++scene_layer_calls.entries_drawn; }
void draw_marching_ants_line(int32_t, int32_t, int32_t, int32_t, uint8_t) { ++scene_layer_calls.entries_drawn; }
void draw_clipped_line(int32_t, int32_t, int32_t, int32_t, uint8_t) { ++scene_layer_calls.entries_drawn; }
void draw_creature_status(uint16_t, int32_t, int32_t, int32_t) { ++scene_layer_calls.entries_drawn; }
void draw_amount_digits(int32_t, int32_t, int32_t) { ++scene_layer_calls.entries_drawn; }
void draw_room_flag(uint16_t, int32_t, int32_t) { ++scene_layer_calls.entries_drawn; }
void draw_room_flag_2(uint16_t, int32_t, int32_t) { ++scene_layer_calls.entries_drawn; }
void draw_thing_sprite(uint16_t, int32_t, int32_t, const Camera&) { ++scene_layer_calls.entries_drawn; }
void draw_creature_sprite(uint16_t, int32_t, int32_t, const Camera&) { ++scene_layer_calls.entries_drawn; }

// A graphic's frame is not at hand yet: its mask is an empty page, so a shadow darkens
// nothing.
void draw_graphic_shadow(uint16_t, int32_t, uint8_t, uint8_t* scratch) { std::memset(scratch, 0, 256 * 256); }
