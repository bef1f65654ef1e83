#pragma once
// How buttons and menu frames look: the draw callbacks of the buttons, the frame-draw
// callbacks of dialogs and bottom bars, the bar and box pieces they are tiled from,
// and the text routines they share. Positions are GUI units; drawing divides them by
// the units per pixel.
#include <cstdint>

#include "gui/menu_records.h"

struct Sprite;

// The GUI set (data\gui.tab or guihi.tab) and the panel set (gui2-0-0/1.tab) of the
// current screen mode; none past a set's end.
const Sprite* gui_sprite(int n);
const Sprite* panel_sprite(int n);
// Draws a sprite at a position in units; plain, greyed (remap 12) or highlighted (remap 44).
void draw_gui_sprite(int32_t x, int32_t y, const Sprite* sprite);
void draw_gui_sprite_greyed(int32_t x, int32_t y, const Sprite* sprite);
void draw_gui_sprite_highlighted(int32_t x, int32_t y, const Sprite* sprite);

// The palette index of GUI bars, and the 64 × 64 panel texture (none: boxes are not filled).
extern uint8_t gui_bar_colour;
extern const uint8_t* panel_texture;

// Button draw callbacks.
void gui_area_panel_sprite(Button& b);
void gui_area_normal_button(Button& b);
void gui_area_simple_button(Button& b);
void gui_area_blinking_button(Button& b);
void gui_area_toggle_button(Button& b);
void gui_area_icon_button(Button& b);
void gui_area_plain_icon(Button& b);
void gui_area_icon_variant(Button& b);
void gui_area_cycle_button(Button& b);
void gui_area_cycle_button_2(Button& b);
void gui_area_text_bar(Button& b);
void gui_area_slot_bar(Button& b);
void gui_area_room_button(Button& b);
void gui_area_spell_button(Button& b);
void gui_area_trap_button(Button& b);
void gui_area_bar_frame(Button& b);
void gui_area_gold_bar(Button& b);
void gui_area_research_bar(Button& b);
void gui_area_workshop_bar(Button& b);

// Text routines.
void draw_button_text(Button& b, const char* text);
void draw_text_in_window(const char* text, int32_t centre_x, int32_t y, int32_t width);

// Pieces.
void draw_bar_horizontal(int32_t x, int32_t y, int32_t width);
void draw_bar_small(int32_t x, int32_t y, int32_t width);
void draw_bar_with_frame(int32_t x, int32_t y, int32_t width);
void draw_framed_box(int32_t x, int32_t y, int32_t w, int32_t h);
void draw_dialog_frame(int32_t x, int32_t y, int32_t w, int32_t h);
void draw_ornate_box(int32_t x, int32_t y, int32_t w, int32_t h);
void draw_bottom_bar_frame(int32_t x, int32_t y, int32_t w, int32_t h);

// Menu frame-draw callbacks.
void menu_draw_dialog(ActiveMenu& menu);
void menu_draw_bottom_bar(ActiveMenu& menu);

// Frames a second below which dialogs and bottom bars open at once.
inline constexpr double kSmoothFadeFps = 12.0;
