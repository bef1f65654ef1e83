#pragma once
// The parchment map (view type 3): the whole dungeon drawn slab by slab over a picture,
// creatures as dots, call-to-arms circles, trap crosses, room icons in a wave, and a
// magnifying glass at the pointer. Reads the game structure only; the picture buffers
// are this machine's own.
#include <cstdint>

// Where the map starts on the screen, in units; 4 units a slab.
inline constexpr int32_t kParchmentMapX = 150;
inline constexpr int32_t kParchmentMapY = 56;

inline constexpr uint32_t kMapPictureLowBytes = 64000;    // 320 × 200
inline constexpr uint32_t kMapPictureHighBytes = 307200;  // 640 × 480

// Loads the picture for the screen mode (gmap.raw at 320 × 200, gmaphi.raw otherwise).
// A picture that is missing or of another size is replaced by plain parchment and
// reported; false then.
bool load_map_picture();
// The picture the background copies: the low one at 320 × 200, else the high one.
const uint8_t* map_picture();

void draw_parchment_background();
void draw_parchment_map();
void draw_parchment_things(int32_t x0, int32_t y0);
void draw_parchment_room_icons(int32_t x0, int32_t y0);
void draw_parchment_magnifier();
void redraw_parchment_view_parts();

// The colour rules of one slab, exposed for tests: kLeave keeps the picture's pixel,
// kSet paints the colour, kBlend mixes it into the pixel through the blend table.
struct MapPaint {
  enum Op : uint8_t { kLeave, kSet, kBlend } op;
  uint8_t colour;
};
MapPaint parchment_slab_paint(int slab_x, int slab_y);
// The magnifier's first cell for the pointer (x in pixels, y in screen units); false when
// none is drawn.
bool magnifier_first_cell(int32_t pointer_x, int32_t pointer_y, int32_t* x0, int32_t* y0);
