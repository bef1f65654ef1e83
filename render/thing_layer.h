#pragma once
// The thing layer of the 3D views: while the map walk visits a revealed cell, its
// things become display-list entries (sprites, shadows, status, amounts, room flags);
// when the list is drawn, each sprite entry is lit, sized, remapped and handed to the
// graphic sprite drawer. Nothing here is synchronised but the red-flash bit and the
// room-flag counts of the things drawn, which are machine-local (docs/lockstep.md).
#include <cstdint>

#include "core/thing.h"

struct Camera;

// The frame's parameters of the thing layer.
struct SpriteView {
  int32_t camera_x, camera_y, camera_z;
  int32_t far_depth;
  int32_t fade_start;
  int32_t fade_span;
  int32_t scale;  // orthographic zoom, or the lens factor in first person
  int32_t yaw;
  uint8_t view_mode;  // the camera being drawn (2 isometric, 1 first person, 5 front)
};
extern SpriteView sprite_view;

// Frame-local switches the graphic sprite drawer reads.
struct SpriteSwitches {
  bool alpha;             // draw with the alpha routines
  uint16_t pick_candidate;  // the thing whose box the pointer test may take
  bool may_be_picked;
  const Thing* drawn;     // the thing being drawn (its bottom cut-off)
};
extern SpriteSwitches sprite_switches;

// Graphic numbers at or past this are refused.
inline constexpr int kInvalidGraphic = 982;

void setup_sprite_view(int32_t x, int32_t y, int32_t z, int32_t far_depth, int32_t fade_start, int32_t scale,
                       int32_t yaw, uint8_t view_mode);
void add_things_to_draw_lists(uint16_t first_thing);
// The front view's entries for a cell's things, `bin` being the cell's depth bin.
void add_front_view_things(uint16_t first_thing, int32_t bin);

void draw_thing_graphic(uint16_t thing, int32_t x, int32_t y, int32_t depth);
void draw_thing_sprite(uint16_t thing, int32_t x, int32_t y, const Camera& camera);
void draw_creature_sprite(uint16_t thing, int32_t x, int32_t y, const Camera& camera);

// A graphic's frame at a window point, scale in 32nds of its own size.
void draw_graphic_sprite(int32_t x, int32_t y, int graphic, int32_t angle, int frame, int32_t scale);
// The frame's silhouette as 255s into a page of 256-byte rows (zero elsewhere in its box).
void draw_graphic_shadow(uint16_t graphic, int32_t angle, int frame, uint8_t* scratch);

// What the layer hands a frame to; tests record through it.
using GraphicSpriteDrawer = void (*)(int32_t x, int32_t y, int graphic, int32_t angle, int frame, int32_t scale);
extern GraphicSpriteDrawer graphic_sprite_drawer;

// Invalid graphics met so far (each one reported).
extern uint32_t invalid_graphic_count;
