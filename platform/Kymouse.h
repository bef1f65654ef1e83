#pragma once
// The mouse decoder and the software pointer: a sprite of at most 64 x 64 pixels
// that the library draws itself, moved at the rate of mouse messages on the visible
// surface and drawn into each frame before it is shown.
#include <cstdint>

#include "programs/variant.h"

struct Sprite;

int KyMouseSetup(const Sprite* sprite);
int KyMouseRemove();
int KyMouseSetSprite(const Sprite* sprite);
int KyMouseSetSpriteAndHotspot(const Sprite* sprite, int32_t hotspot_x, int32_t hotspot_y);
int KyMouseSetHotspot(int32_t x, int32_t y);
void KyMouseGetHotspot(int32_t* x, int32_t* y);
int KyMouseSetPosition(int32_t x, int32_t y);
int KyMouseSetArea(int32_t x, int32_t y, int32_t width, int32_t height);
int KyMouseIsInstalled();
#if !GH_VARIANT_XP
// Takes the pointer's sprite off the visible surface until KyMouseShow (or a new
// sprite) puts it back: 1, 0 when it was not on the screen, -1 while the pointer is
// not set up. Show: 1, or -1 while the pointer is not set up.
int KyMouseHide();
int KyMouseShow();
#endif

// The decoder of one mouse message (window thread).
void mouse_decode(uint32_t message, int32_t x, int32_t y);

// Around a frame's swap: the pointer is drawn into the drawing surface before and
// taken out after; the pointer's locks are held in between.
int pointer_draw_into_frame();
void pointer_remove_from_frame();

// Around a mode change: the sprite is taken down and put back.
struct PointerSnapshot {
  const Sprite* sprite;
  int32_t hotspot_x, hotspot_y;
};
PointerSnapshot pointer_hide_for_mode_change();
void pointer_restore_after_mode_change(const PointerSnapshot& saved);

// The pointer's position as the pointer code holds it.
void pointer_position(int32_t* x, int32_t* y);

// Pointer disabled, no sprite, mouse fields cleared (program start).
void pointer_reset();
