#pragma once
// Tooltips: a short text in a framed box near the pointer, prepared by the frame's
// input step when the pointer has rested long enough on a button (or, in play, on
// something on the map) and drawn once by draw_tooltip, which then forgets it. Texts
// longer than their title scroll sideways through a box as wide as the title.
#include <cstddef>
#include <cstdint>

struct Button;

inline constexpr size_t kTooltipBytes = 1024;
inline constexpr int kTooltipTitleField = 10;
inline constexpr int kLongestTooltipTitle = 256;

struct TooltipState {
  bool present;
  char text[kTooltipBytes];
  int16_t anchor_x, anchor_y;
  int button;  // the hovered button's index, or -1
  int16_t hover_count;
  uintptr_t map_subject;  // 0 none
  int16_t map_count;
  int32_t marquee_offset;
  int32_t marquee_delay;
};
extern TooltipState tooltip;

void show_tooltip_text(Button& button);
void draw_tooltip();
void draw_tooltip_box(const char* text, int32_t x, int32_t y, int32_t w, int32_t h, int32_t title_width);
void toggle_tooltips_and_save();

// The steps of the frame's input.
void update_button_tooltip_timer();
bool button_tooltip_counting();
void update_map_tooltip();
bool tooltip_prepared();
void reset_tooltip_marquee();
// Forgets the hovered button, the map subject and the marquee: the GUI's buttons are
// laid anew, so an index held from before would name another button.
void reset_tooltip_state();

// The title rule: the text with its title (up to the first ':') centred in a field of
// 10 characters, cut to `out_size`; returns the length of the (padded) title.
size_t centre_tooltip_title(const char* text, char* out, size_t out_size);
