// The front end's own menus: the main menu (type 18), the load list (19), the key
// list (36) and the options (39). Front-end buttons keep the state a click changes
// to in `max` and their content number (text table entry or row) in `content`.
#include "gui/frontend_menus.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gui/FRONTEND.h"
#include "gui/NEWGUI.h"
#include "gui/frontend_keys.h"
#include "gui/frontend_widgets.h"
#include "gui/high_scores.h"
#include "gui/statistics_screen.h"
#include "gui/extra_levels.h"
#include "gui/network_screens.h"
#include "gui/option_dialogs.h"
#include "gui/text_output.h"
#include "core/install_config.h"
#include "kernel/saved_games.h"
#include "core/settings.h"
#include "core/key_bindings.h"
#include "platform/Kyfile.h"
#include "platform/Kysprite.h"
#include "platform/Kykeybd.h"
#include "platform/Sddsdk.h"
#include "programs/variant.h"

// Builds the button tables of four full-screen menus and enters them in menu_list. A row is mostly
// a set of callbacks: maintain decides whether it is enabled, draw shows it, and click changes the
// front-end state, a scroll position or a setting. The load list works on the catalogue and its
// used count, so load_list_refresh has to run before the scroll is clamped or rows are drawn. The
// options sliders work on copies of the settings, which options_create fills when that menu is
// created.
SaveCatalogueEntry frontend_catalogue[8];
int load_list_used = 0;
// Counts used entries, not slots: the first visible row shows the used entry with this number.
int load_list_scroll = 0;
// Working copies for the sliders, which reach their value through an int32_t pointer.
int32_t options_sound_volume = 0, options_music_volume = 0, options_sensitivity = 0;
int key_list_scroll = 0;

namespace {

// The content field is a pointer, so a small number is stored as a pointer value; such a content
// must never be dereferenced. Sliders are the exception and store a real address.
void* as_content(int n) { return reinterpret_cast<void*>(intptr_t(n)); }

// Fills a row with the common defaults. Passing a null click makes a row that only shows
// something: it then gets no hover callback either.
ButtonInit text_button(int16_t x, int16_t y, int content, int state, ButtonCallback draw,
                       ButtonCallback maintain = nullptr, ButtonCallback click = frontend_button_set_state,
                       uint16_t width = 371, uint16_t height = 46, uint8_t kind = kButtonNormal) {
  ButtonInit b{};
  b.kind = kind;
  b.left_click = click;
  b.hover = click ? frontend_button_hover : nullptr;
  // The drawn position and the pointer's hit position start out the same.
  b.x = b.hit_x = x;
  b.y = b.hit_y = y;
  b.width = width;
  b.height = height;
  b.draw = draw;
  b.tooltip = kNoTooltip;
  b.content = as_content(content);
  b.max = int16_t(state);
  b.maintain = maintain;
  return b;
}

ButtonInit list_end() {
  ButtonInit b{};
  b.kind = kButtonListEnd;
  return b;
}

// Changes the enabled bit alone, so the button's other flags survive being maintained.
void enable_if(Button& b, bool on) {
  if (on)
    b.flags |= kButtonEnabled;
  else
    b.flags &= uint8_t(~kButtonEnabled);
}

// The button table is not copied, only pointed to, so it must outlive the definition and must not
// be reallocated.
MenuDefinition full_screen(uint8_t type, const ButtonInit* buttons, MenuCallback create = nullptr) {
  MenuDefinition d{};
  d.type = type;
  d.fade_time = 1;  // on in the frame it is turned on
  d.buttons = buttons;
  d.width = 640;
  d.height = 480;
  d.frame_draw = frontend_draw_menu_background;
  d.create = create;
  return d;
}

// --- main menu ---------------------------------------------------------------------------

constexpr int kContentCampaignStart = 9, kContentCampaignContinue = 10;

// Level 0 means no campaign has begun, so the row offers a start; from 1 it offers to continue.
// The row is enabled up to level 20 and disabled from 21 on.
void campaign_maintain(Button& b) {
  b.content = as_content(continue_level() == 0 ? kContentCampaignStart : kContentCampaignContinue);
  enable_if(b, continue_level() <= 20);
}
void campaign_click(Button& b) {
  // The level must be set before the state changes, so that the map opens with level 1 instead of
  // 0. From then on campaign_maintain shows the continue text.
  if (continue_level() == 0) continue_level() = 1;
  frontend_set_state(b.max);
}
// Relies on the count from load_list_refresh; with a stale count the row would be wrongly enabled
// or disabled.
void load_maintain(Button& b) { enable_if(b, load_list_used > 0); }

// Beside the rows of the screens it leads to, the main menu has a campaign row (start a
// new campaign, or go on with the continue file's level): without it a player could reach
// the campaign map only by finishing a level, and a first start never could. In the
// expansion's nine rows the spacing tightens to fit them above the bottom of the screen.
std::vector<ButtonInit> main_menu_rows() {
  std::vector<ButtonInit> rows;
  const bool xp = variant::kExpansion;
  const int16_t xp_y[] = {30, 80, 126, 172, 218, 264, 310, 356, 402};
  const int16_t base_y[] = {30, 104, 154, 204, 254, 304, 354, 404};
  int i = 0;
  // Each call uses up one position, so the order of the rows below is their order on screen. The
  // tables hold exactly nine and eight positions; a new row needs a new entry in both, or the
  // index runs past the end.
  auto y = [&] { return xp ? xp_y[i++] : base_y[i++]; };
  // The title: without a click callback it leads nowhere.
  rows.push_back(text_button(kCentred, y(), 1, 0, frontend_draw_medium_button, nullptr, nullptr));
  rows.push_back(text_button(kCentred, y(), kContentCampaignStart, kFrontCampaignMap, frontend_draw_medium_button,
                             campaign_maintain, campaign_click));
  if (xp) rows.push_back(text_button(kCentred, y(), 2, kFrontExtraLevels, frontend_draw_medium_button));
  rows.push_back(text_button(kCentred, y(), 3, kFrontIntro, frontend_draw_medium_button));
  rows.push_back(text_button(kCentred, y(), 4, kFrontLoadGame, frontend_draw_medium_button, load_maintain));
  rows.push_back(text_button(kCentred, y(), 5, kFrontNetService, frontend_draw_medium_button));
  rows.push_back(text_button(kCentred, y(), 6, kFrontOptions, frontend_draw_medium_button));
  rows.push_back(text_button(kCentred, y(), 7, kFrontHighScores, frontend_draw_medium_button));
  rows.push_back(text_button(kCentred, y(), 8, kFrontQuit, frontend_draw_medium_button));
  rows.push_back(list_end());
  return rows;
}

// --- load list ---------------------------------------------------------------------------

constexpr int kLoadRows = 6;
constexpr int kContentLoadRow = 40;  // rows 40..45
constexpr int kContentLoadUp = 46, kContentLoadDown = 47;

// The catalogue slot of the n-th used entry, or -1.
int used_slot(int n) {
  // The count goes down only at used slots, because the in_use test comes first. With slots 1, 4
  // and 6 used, n = 1 passes slot 1 and returns 4. A negative n never meets 0 and gives -1.
  for (int s = 0; s < kSaveSlots; ++s)
    if (frontend_catalogue[s].in_use && n-- == 0) return s;
  return -1;
}

// With a scroll of 2 and 5 used entries, rows 0 to 2 are enabled and rows 3 to 5 are not.
void load_row_maintain(Button& b) { enable_if(b, load_list_scroll + (content_of(b) - kContentLoadRow) < load_list_used); }
void load_row_draw(Button& b) {
  const int slot = used_slot(load_list_scroll + content_of(b) - kContentLoadRow);
  // Rows past the last used entry stay blank.
  if (slot < 0) return;
  // The hover is matched by content number, so the content numbers of rows on one screen must
  // differ.
  const bool lit = frontend_hovered_last == content_of(b);
  select_front_font(lit ? kFontHighlight : kFontNormal);
  const uint16_t saved = draw_state.draw_flags;
  // Replaces the alignment and one-colour bits and keeps the rest. The saved flags and the
  // full-screen text window are put back below, so that later text is not drawn with this row's
  // settings.
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextLeft);
  set_text_window(b.x, b.y, b.width, b.height);
  draw_text_block(4, (b.height - text_line_height()) / 2, frontend_catalogue[slot].name);
  draw_state.draw_flags = saved;
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}
// Passes the row within the visible list, 0 to 5; load_list_choose adds the scroll itself.
void load_row_click(Button& b) { load_list_choose(content_of(b) - kContentLoadRow); }
void load_up_maintain(Button& b) { enable_if(b, load_list_scroll > 0); }
void load_down_maintain(Button& b) { enable_if(b, load_list_scroll < last_first_row(load_list_used)); }
// Tests the limit again, so the scroll cannot go below 0 even if the click comes before the next
// maintain has disabled the button.
void load_up(Button&) {
  if (load_list_scroll > 0) --load_list_scroll;
}
void load_down(Button&) {
  if (load_list_scroll < last_first_row(load_list_used)) ++load_list_scroll;
}
// Plates and knob are placed relative to the frame: with the frame at x 82, the knob falls at 532,
// the column of the scroll buttons.
void load_frame_draw(Button& b) {
  draw_label_plate(b.x, b.y - 36);
  draw_list_frame(b.x, b.y, 7, true, false);
  draw_caption_plate(b.x + 100, b.y - 34, 250, frontend_text(408), kFontNormal);
  draw_scroll_knob(b.x + 450, b.y + 24, 140, load_list_scroll, load_list_used);
}

std::vector<ButtonInit> load_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(text_button(kCentred, 30, 4, 0, frontend_draw_large_button, nullptr, nullptr, 496));
  rows.push_back(text_button(82, 150, 0, 0, load_frame_draw, nullptr, nullptr, 450, 180));
  // The frame lies behind the rows and covers their whole area, so it must not take the pointer
  // from them.
  rows.back().index = kIndexIgnoresPointer;
  rows.push_back(text_button(532, 149, kContentLoadUp, 0, frontend_draw_scroll_up, load_up_maintain, load_up, 24, 24,
                             kButtonRepeat));
  rows.push_back(text_button(532, 317, kContentLoadDown, 0, frontend_draw_scroll_down, load_down_maintain, load_down,
                             24, 24, kButtonRepeat));
  // Rows are 26 high and 28 apart, which leaves a gap of 2. The last, r = 5, has content 45 and
  // sits at y 297.
  for (int r = 0; r < kLoadRows; ++r)
    rows.push_back(text_button(95, int16_t(157 + 28 * r), kContentLoadRow + r, 0, load_row_draw, load_row_maintain,
                               load_row_click, 424, 26));
  rows.push_back(text_button(kCentred, 404, 11, kFrontMainMenu, frontend_draw_medium_button));
  rows.push_back(list_end());
  return rows;
}

// --- options -------------------------------------------------------------------------------

void sensitivity_click(Button&) {
  // A click that leaves the value as it was does not write the settings again.
  if (settings.possession_sensitivity == uint8_t(options_sensitivity)) return;
  settings.possession_sensitivity = uint8_t(options_sensitivity);
  save_settings();
}
void slider_maintain(Button& b) {
  // The content is the address of the slider's value here, not a number; a null one counts as 0.
  const int32_t v = b.content ? *static_cast<int32_t*>(b.content) : 0;
  // Scales the value to a bar of 256 steps: with a max of 127, 64 gives 128; with a max of 7, 3
  // gives 96. A bar being dragged is left alone, since setting its position from the value would
  // pull it away from the pointer.
  if (gui.dragged_bar != button_index(b)) b.bar_position = int16_t(v * 256 / (b.max + 1));
}
void invert_click(Button&) {
  settings.possession_invert = settings.possession_invert ? 0 : 1;
  save_settings();
}
void invert_draw(Button& b) {
  frontend_draw_button(b, 0, frontend_text(settings.possession_invert ? 847 : 848), kTextCentre);
}
// The sound group shows the speaker over the sound volume's slider and the note over the
// music volume's; the mouse group only its caption.
void group_draw(Button& b) {
  // Content 13 marks the sound group; the mouse group is made with 14.
  const bool sound = reinterpret_cast<intptr_t>(b.content) == 13;
  draw_caption_plate(b.x, b.y, 0, frontend_text(sound ? 718 : 850), kFontNormal);
  if (!sound) return;
  constexpr struct {
    int sprite, dy;
  } kIcons[] = {{90, 40}, {89, 90}};
  // Each icon starts 20 above its slider: with the group at y 100 they are at 140 and 190, the
  // sliders at 160 and 210. An icon whose sprite is not found is left out.
  for (const auto& icon : kIcons)
    if (const Sprite* s = front_sprite(icon.sprite)) KyDrawSprite(b.x, b.y + icon.dy, s);
}
void caption_draw(Button& b) {
  select_front_font(kFontNormal);
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextLeft);
  set_text_window(b.x, b.y, b.width, b.height);
  // The content is an index into frontend_button_texts, and the entry found there gives the
  // language text's number.
  draw_text_block(0, 0, frontend_text(frontend_button_texts[content_of(b)].text));
  draw_state.draw_flags = saved;
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

ButtonInit slider(int16_t x, int16_t y, int32_t* value, int16_t max, ButtonCallback click, int content) {
  ButtonInit b = text_button(x, y, content, 0, frontend_draw_slider, slider_maintain, click, 256, 26, kButtonBar);
  // Replaces the number set by text_button with the value's address, and max becomes the highest
  // value instead of a front-end state. The address must stay valid as long as the menu, which the
  // file's global variables ensure.
  b.content = value;
  b.max = max;
  b.hover = nullptr;
  return b;
}

// Takes the current settings over into the sliders' copies; without this they would show the
// values left from the last use, or 0 at first.
void options_create(ActiveMenu&) {
  options_sound_volume = settings.sound_volume;
  options_music_volume = settings.music_volume;
  options_sensitivity = settings.possession_sensitivity;
}

std::vector<ButtonInit> options_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(text_button(kCentred, 30, 6, 0, frontend_draw_large_button, nullptr, nullptr, 496));
  // The frames and captions only show: a button under the pointer would end a bar's drag.
  ButtonInit g1 = text_button(60, 100, 13, 0, group_draw, nullptr, nullptr, 250, 150);
  g1.index = kIndexIgnoresPointer;
  rows.push_back(g1);
  rows.push_back(slider(70, 160, &options_sound_volume, 127, gui_set_sound_volume, 0));
  rows.back().id = 75;
  rows.push_back(slider(70, 210, &options_music_volume, 127, gui_set_music_volume, 0));
  ButtonInit g2 = text_button(340, 100, 14, 0, group_draw, nullptr, nullptr, 250, 150);
  g2.index = kIndexIgnoresPointer;
  rows.push_back(g2);
  rows.push_back(text_button(350, 140, 15, 0, caption_draw, nullptr, nullptr, 256, 20));
  rows.back().index = kIndexIgnoresPointer;
  // The range 0 to 7 fits the byte that sensitivity_click narrows the value to.
  rows.push_back(slider(350, 160, &options_sensitivity, 7, sensitivity_click, 0));
  rows.push_back(text_button(350, 196, 16, 0, caption_draw, nullptr, nullptr, 256, 20));
  rows.back().index = kIndexIgnoresPointer;
  rows.push_back(text_button(350, 214, 17, 0, invert_draw, nullptr, invert_click, 246, 46));
  rows.push_back(text_button(kCentred, 330, 19, kFrontDefineKeys, frontend_draw_medium_button));
  rows.push_back(text_button(kCentred, 404, 11, kFrontMainMenu, frontend_draw_medium_button));
  rows.push_back(list_end());
  return rows;
}

// --- define keys -----------------------------------------------------------------------------

constexpr int kKeyRows = 10;
constexpr int kContentKeyRow = 60;  // 60..69
constexpr int kContentKeyUp = 70, kContentKeyDown = 71;

// With a scroll of 5, the row with content 63 stands for binding 8. The result can lie past the
// last binding, so callers check it.
int key_row_binding(const Button& b) { return key_list_scroll + content_of(b) - kContentKeyRow; }
void key_row_draw(Button& b) {
  const int binding = key_row_binding(b);
  if (binding >= kKeyBindings) return;
  const bool lit = frontend_hovered_last == content_of(b);
  select_front_font(lit ? kFontHighlight : kFontNormal);
  const uint16_t saved = draw_state.draw_flags;
  set_text_window(b.x, b.y, b.width, b.height);
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextLeft);
  const int32_t top = (b.height - text_line_height()) / 2;
  draw_text_block(4, top, frontend_text(key_action_text(binding)));
  char keys[80];
  key_binding_text(binding, keys, sizeof keys);
  // The action stands on the left and its key on the right of the same row, so the text is drawn
  // twice with different alignment. The window is made 4 narrower to give the right side the same
  // margin as the left.
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextRight);
  set_text_window(b.x, b.y, b.width - 4, b.height);
  draw_text_block(0, top, keys);
  draw_state.draw_flags = saved;
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}
void key_row_click(Button& b) {
  // The key rows have no maintain callback to disable them, so the range is checked at the click.
  if (key_row_binding(b) < kKeyBindings) key_capture_select(key_row_binding(b));
}
void key_up_maintain(Button& b) { enable_if(b, key_list_scroll > 0); }
// The number of bindings is fixed, so unlike in the load list the lowest scroll position does not
// change.
void key_down_maintain(Button& b) { enable_if(b, key_list_scroll < last_first_row(kKeyBindings)); }
void key_up(Button&) {
  if (key_list_scroll > 0) --key_list_scroll;
}
void key_down(Button&) {
  if (key_list_scroll < last_first_row(kKeyBindings)) ++key_list_scroll;
}
void key_frame_draw(Button& b) {
  draw_list_frame(b.x, b.y, 10, true, false);
  draw_scroll_knob(b.x + 450, b.y + 24, 200, key_list_scroll, kKeyBindings);
}

std::vector<ButtonInit> key_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(text_button(kCentred, 30, 19, 0, frontend_draw_large_button, nullptr, nullptr, 496));
  rows.push_back(text_button(82, 120, 0, 0, key_frame_draw, nullptr, nullptr, 450, 250));
  rows.back().index = kIndexIgnoresPointer;
  rows.push_back(text_button(532, 119, kContentKeyUp, 0, frontend_draw_scroll_up, key_up_maintain, key_up, 24, 24,
                             kButtonRepeat));
  rows.push_back(text_button(532, 330, kContentKeyDown, 0, frontend_draw_scroll_down, key_down_maintain, key_down,
                             24, 24, kButtonRepeat));
  // Rows are 22 high and 22 apart, so they touch. The last, r = 9, has content 69 and ends at y
  // 350, within the frame's 370.
  for (int r = 0; r < kKeyRows; ++r)
    rows.push_back(text_button(95, int16_t(130 + 22 * r), kContentKeyRow + r, 0, key_row_draw, nullptr, key_row_click,
                               424, 22));
  rows.push_back(text_button(kCentred, 404, 20, kFrontOptions, frontend_draw_medium_button));
  rows.push_back(list_end());
  return rows;
}

// Members are initialised in the order they are declared, so the tables must stand before the
// definitions that take their data pointers. A copy of this struct would still point into the
// tables of the first one.
struct FrontMenus {
  std::vector<ButtonInit> main = main_menu_rows(), load = load_rows(), options = options_rows(), keys = key_rows();
  MenuDefinition main_menu = full_screen(18, main.data());
  MenuDefinition load_menu = full_screen(19, load.data());
  MenuDefinition keys_menu = full_screen(36, keys.data());
  MenuDefinition options_menu = full_screen(39, options.data(), options_create);
};

}  // namespace

void install_frontend_menus() {
  // Built on the first call and kept until the program ends, which keeps the pointers in menu_list
  // valid. Later calls enter the same menus again.
  static FrontMenus menus;
  menu_list[18] = &menus.main_menu;
  menu_list[19] = &menus.load_menu;
  menu_list[36] = &menus.keys_menu;
  menu_list[39] = &menus.options_menu;
  install_high_score_menu();
  install_statistics_menu();
  install_extra_levels_menu();
  install_network_menus();
}

// --- load list behaviour -------------------------------------------------------------------

void load_list_refresh() {
  load_save_catalogue(frontend_catalogue);
  // Recounts from zero but leaves the scroll alone; where entries may have gone, load_list_clamp
  // has to follow.
  load_list_used = 0;
  for (const SaveCatalogueEntry& e : frontend_catalogue)
    if (e.in_use) ++load_list_used;
}

void load_list_clamp() {
  // std::clamp needs its upper limit to be no lower than 0, also for an empty list.
  load_list_scroll = std::clamp(load_list_scroll, 0, last_first_row(load_list_used));
}

void load_list_choose(int row) {
  const int slot = used_slot(load_list_scroll + row);
  if (slot < 0) return;
  // The slot is noted before the state changes, so it is already set when the loading state
  // begins.
  game.header.load_slot = uint8_t(slot);
  char name[kProgramDirectoryChars + 32];
  uint8_t header[10];
  KyFileHandle h = saved_game_file_name(slot, name, sizeof name) ? KyFileOpen(name, 2) : -1;
  // The save counts as readable if it opens and yields 10 full bytes; what they contain is not
  // looked at here.
  const bool readable = h >= 0 && KyFileRead(h, header, sizeof header) == int32_t(sizeof header);
  // Closes the file whether or not the read succeeded, before either way out.
  if (h >= 0) KyFileClose(h);
  if (readable) {
    frontend_set_state(kFrontLoadSaved);
    return;
  }
  // A missing or short save frees its slot.
  frontend_catalogue[slot].in_use = 0;
  // The freed slot must be saved first, because load_list_refresh loads the catalogue anew and
  // would bring the entry back.
  save_save_catalogue(frontend_catalogue);
  load_list_refresh();
  // The list is now shorter, so the old scroll may lie past its end.
  load_list_clamp();
  // An empty list has nothing to choose; the main menu's load row is then disabled by the same
  // count.
  if (load_list_used == 0) frontend_set_state(kFrontMainMenu);
}
