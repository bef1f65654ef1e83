#pragma once
// The credits scroller and the two picture screens (full moon, date greeting).
#include <cstdint>

// Credits and picture screens.
void credits_enter();
void credits_input();
void credits_draw();
extern int32_t credits_position;
extern bool credits_ended;
void picture_screen_enter();
void picture_screen_leave();
void picture_screen_draw();
