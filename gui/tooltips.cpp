// Tooltips: preparing, timing and drawing.
#include "gui/tooltips.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/mouse_clicks.h"
#include "gui/text_output.h"
#include "kernel/GameStructure.h"
#include "kernel/SETUP.h"
#include "kernel/STRUCTS.h"
#include "kernel/program_state.h"
#include "kernel/report_error.h"
#include "kernel/settings.h"
#include "platform/Sddsdk.h"
#include "render/standin_gui_camera.h"

TooltipState tooltip{false, {}, 0, 0, -1, 0, 0, 0, 0, 25};

namespace {

constexpr int kWaitFrames = 11;
constexpr int kQueryWorkState = 12;
constexpr int kParchmentView = 4;
constexpr int16_t kPlayerRowTooltips[] = {455, 456};
constexpr int16_t kGreetingTooltip = 658;
constexpr int kGreetingCounterAbove = 16;
constexpr const char* kGreeting = "Well met, keeper of the deep. The dark is glad of you.";

bool greeting_shown() {
  const Dungeon* d = dungeon_get(local_player_number);
  return d && d->greeting_counter > kGreetingCounterAbove;
}

const char* language_text(int n) {
  return n >= 0 && n < kTextStringCount && text_strings[n] ? text_strings[n] : "";
}

int work_state() {
  const Player* p = player_get(local_player_number);
  return p ? p->work_state : 0;
}

void set_text(const char* text) { std::snprintf(tooltip.text, sizeof tooltip.text, "%s", text); }

void anchor_at_pointer() {
  tooltip.anchor_x = int16_t(gui_pointer_x());
  tooltip.anchor_y = int16_t(gui_pointer_y() + 86);
}

}  // namespace

void show_tooltip_text(Button& b) {
  if (b.tooltip == kNoTooltip || !settings.tooltips_shown) return;
  tooltip.present = true;
  const char* text = language_text(b.tooltip);
  const bool player_row = std::find(std::begin(kPlayerRowTooltips), std::end(kPlayerRowTooltips), b.tooltip) !=
                          std::end(kPlayerRowTooltips);
  if (player_row) {
    const Player* p = player_get(b.index);
    if (p && p->name[0])
      std::snprintf(tooltip.text, sizeof tooltip.text, "%s: %.*s", text, int(sizeof p->name), p->name);
    else
      set_text(text);
  } else if (b.tooltip == kGreetingTooltip && greeting_shown()) {
    set_text(kGreeting);
  } else {
    set_text(text);
  }
  const int index = button_index(b);
  if (index != tooltip.button) {
    tooltip.button = index;
    anchor_at_pointer();
  }
}

void update_button_tooltip_timer() {
  const int h = gui.hovered_button;
  if (h < 0 || menu_of(gui.buttons[h]).state != kMenuOn || (gui.buttons[h].index & kIndexGreyed)) {
    tooltip.hover_count = 0;
    tooltip.button = -1;
    return;
  }
  Button& b = gui.buttons[h];
  const bool query = work_state() == kQueryWorkState;
  if (tooltip.button != h) {
    tooltip.button = h;
    tooltip.hover_count = 0;
    anchor_at_pointer();
    if (!query) return;
  } else if (tooltip.hover_count < kWaitFrames && !query) {
    ++tooltip.hover_count;
    gui.pointer_over_gui = true;
    return;
  }
  gui.pointer_over_gui = true;
  if (b.draw != gui_area_text_bar) show_tooltip_text(b);
}

bool button_tooltip_counting() { return tooltip.button >= 0; }

void update_map_tooltip() {
  int32_t map_x = 0, map_y = 0;
  const Player* p = player_get(local_player_number);
  if (!p || p->view_mode == 1 ||
      !screen_to_map_pos(local_player_number, gui_pointer_x(), gui_pointer_y(), &map_x, &map_y)) {
    tooltip.map_subject = 0;
    tooltip.map_count = 0;
  }
}

bool tooltip_prepared() { return tooltip.present; }

void reset_tooltip_marquee() {
  tooltip.marquee_offset = 0;
  tooltip.marquee_delay = 25;
}

void toggle_tooltips_and_save() {
  settings.tooltips_shown = settings.tooltips_shown ? 0 : 1;
  save_settings();
}

size_t centre_tooltip_title(const char* text, char* out, size_t out_size) {
  if (!out || out_size == 0) return 0;
  out[0] = '\0';
  if (!text) return 0;
  const char* colon = std::strchr(text, ':');
  const size_t title = colon ? size_t(colon - text) : std::strlen(text);
  if (title >= size_t(kTooltipTitleField)) {
    std::snprintf(out, out_size, "%s", text);
    return std::min(title, out_size - 1);
  }
  const size_t pad = (kTooltipTitleField - title) / 2;
  char field[kTooltipTitleField + 1];
  std::memset(field, ' ', kTooltipTitleField);
  field[kTooltipTitleField] = '\0';
  std::memcpy(field + pad, text, title);
  std::snprintf(out, out_size, "%s%s", field, text + title);
  return std::min(size_t(kTooltipTitleField), out_size - 1);
}

void draw_tooltip_box(const char* text, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tw) {
  if (tw < w) {
    if (tooltip.marquee_delay > 0) {
      if (--tooltip.marquee_delay == 0) tooltip.marquee_offset = 0;
    } else if (tooltip.marquee_offset > -w) {
      tooltip.marquee_offset -= 4;
    } else {
      tooltip.marquee_offset = tw;
    }
  }
  x = std::clamp(x + 26, 6, 640);
  y = std::clamp(y - (h + 28), 4, 400);
  if (x + tw > 639) x = 640 - tw;
  if (y + h > 399) y = 400 - h;
  const uint16_t saved_flags = draw_state.draw_flags;
  const TextWindow saved_window = text_window;
  if (text && text[0]) {
    const int32_t u = gui_units_per_pixel();
    set_text_window(x / u, y / u, tw / u, h / u);
    draw_framed_box(x, y, tw, h);
    draw_state.draw_flags = 0;
    draw_text_block(tooltip.marquee_offset / u, -2, text);
  }
  text_window = saved_window;
  draw_state.draw_flags = saved_flags;
}

void draw_tooltip() {
  set_text_font(text_font);
  if (!tooltip.present) {
    set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
    return;
  }
  char text[kTooltipBytes];
  size_t title = centre_tooltip_title(tooltip.text, text, sizeof text);
  if (title > size_t(kLongestTooltipTitle)) {
    report_error("NEWGUI", __LINE__, "This bloody tooltip is too long");
    title = kLongestTooltipTitle;
  }
  char title_only[kLongestTooltipTitle + 1];
  std::snprintf(title_only, sizeof title_only, "%.*s", int(title), text);
  const int32_t u = gui_units_per_pixel();
  const int32_t tw = get_text_width(title_only) * u;
  const int32_t w = get_text_width(text) * u;
  const int32_t h = get_text_height(text) * u;
  int32_t y = tooltip.anchor_y;
  const Player* p = player_get(local_player_number);
  if (p && p->view_type == kParchmentView) y = std::clamp(gui_pointer_y() + 24, 0, gui_screen_height() - 104);
  draw_tooltip_box(text, tooltip.anchor_x, y, w, h, tw);
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
  tooltip.present = false;
}
