#pragma once
// STAND-INS for what the thing layer, the status overlays and the cursor box add to
// the display list and draw from it, until those are built: nothing is added or drawn
// but the calls, which are counted for tests.
#include <cstdint>

#include "kernel/thing.h"

struct Camera;

struct SceneLayerCalls {
  int things_added = 0;     // cells whose things were handed over
  int entries_drawn = 0;    // layer entries drawn
  int front_things = 0;     // front-view cells whose things were handed over
};
extern SceneLayerCalls scene_layer_calls;

// Scene building.
void setup_sprite_view(int32_t x, int32_t y, int32_t z, int32_t far_depth, int32_t fade_start, int32_t scale,
                       int32_t yaw, int32_t pitch, int32_t roll);
void add_things_to_draw_lists(uint16_t first_thing);
bool cursor_box_requested();
void add_cursor_box();
void clear_cursor_box_request();
void add_front_view_things(uint16_t first_thing, int32_t bin);

// Drawing.
void draw_thing_graphic(uint16_t thing, int32_t x, int32_t y, int32_t depth);
void draw_marching_ants_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
void draw_clipped_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
void draw_creature_status(uint16_t thing, int32_t x, int32_t y, int32_t zoom);
void draw_amount_digits(int32_t x, int32_t y, int32_t value);
void draw_room_flag(uint16_t room, int32_t x, int32_t y);
void draw_room_flag_2(uint16_t room, int32_t x, int32_t y);
void draw_thing_sprite(uint16_t thing, int32_t x, int32_t y, const Camera& camera);
void draw_creature_sprite(uint16_t thing, int32_t x, int32_t y, const Camera& camera);
// The graphic's frame as a mask (non-zero texels shade) into a 256-wide scratch page.
void draw_graphic_shadow(uint16_t graphic, int32_t frame, uint8_t flag, uint8_t* scratch);
