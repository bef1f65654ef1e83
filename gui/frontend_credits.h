#pragma once
// The credits scroller and the two picture screens (full moon, date greeting).
#include <cstdint>

// Credits and picture screens.
void credits_enter();
void credits_input();
void credits_draw();
extern int32_t credits_position;
extern bool credits_ended;
// The picture screens' own font (its sprite table and end), loaded with their picture.
extern uint8_t* story_font_table;
extern uint8_t* story_font_table_end;
void picture_screen_enter();
void picture_screen_leave();
void picture_screen_draw();
