#pragma once
// What the front end's menus are drawn from: the background picture, the front-end
// sprite set, the button texts, and the draw callbacks of text buttons, text fields,
// labels, plates, list frames, arrows, knobs and sliders, and the message box.
#include <cstdint>

#include "gui/menu_records.h"

struct Sprite;

inline constexpr int kFrontBackgroundBytes = 640 * 480;
inline constexpr int kNoButtonText = 201;

enum FrontFont : int { kFontTitle = 0, kFontNormal = 1, kFontHighlight = 2, kFontGreyed = 3 };

extern uint8_t frontend_background[kFrontBackgroundBytes];
// Sprite n of the front-end set; none outside it.
const Sprite* front_sprite(int n);
int front_sprite_count();
void free_frontend_art();

// The language text n, "" when there is none.
const char* frontend_text(int n);
// frontend_button_texts: {text, font} by button content.
struct FrontButtonText {
  int16_t text;
  uint8_t font;
};
inline constexpr int kFrontButtonTexts = 108;
extern const FrontButtonText frontend_button_texts[kFrontButtonTexts];
int content_of(const Button& b);
void select_front_font(int font);

// Menu callbacks.
void frontend_draw_menu_background(ActiveMenu& menu);
void frontend_draw_large_button(Button& b);
void frontend_draw_medium_button(Button& b);
void frontend_draw_small_button(Button& b);
void frontend_draw_button(Button& b, int style, const char* text, uint16_t flags);
void frontend_draw_title(Button& b);
// A text field: its text cut to 240 pixels, with a blinking cursor while it is edited.
void frontend_draw_input_field(Button& b);
void frontend_draw_slider(Button& b);
void frontend_draw_scroll_up(Button& b);
void frontend_draw_scroll_down(Button& b);
// A list frame of `units` (3-unit and 1-unit bands); narrow with 4 pieces.
void draw_list_frame(int32_t x, int32_t y, int units, bool scroll_bar, bool narrow);
int32_t list_band_height(int units);
void draw_scroll_knob(int32_t x, int32_t top, int32_t bar_height, int position, int count);
// The greatest scroll position of a list of `count` entries: its last entry in the first
// row, whatever number of rows the screen shows.
inline int last_first_row(int count) { return count > 1 ? count - 1 : 0; }
void draw_label_plate(int32_t x, int32_t y);
void draw_caption_plate(int32_t x, int32_t y, int32_t width, const char* text, int font);
void frontend_error_box(const char* text);
// The glow group of a hovered button: 2, 5, 8, 11, 14, 11, 8, 5 by 100 ms.
int glow_group(bool hovered, bool enabled, uint32_t hovered_ms);

// A plain panel centred across the screen at row y, drawn by `draw`, holding `content`.
ButtonInit centred_panel(int16_t y, uint16_t w, uint16_t h, ButtonCallback draw, int content);

int load_frontend_art();
