// The menu and button mechanism: menus on and off, fades and the stack, input and
// drawing. The catalogue of menus and the callbacks of the panels live elsewhere.
#include "core/local_player.h"
#include "core/key_bindings.h"
#include "gui/NEWGUI.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gui/button_draw.h"
#include "gui/event_bars.h"
#include "gui/mouse_clicks.h"
#include "gui/side_panel.h"
#include "gui/text_output.h"
#include "gui/tooltips.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "core/settings.h"
#include "gui/minimap.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "rooms/MAGIC.h"
#include "sound/SOUND.h"

// Keeps the open menus, a common pool of their buttons and a stack of menu types, all in `gui`,
// and drives them once a frame. turn_on_menu builds a menu from its definition: it takes a slot,
// places the menu and fills buttons from the pool. handle_gui_input finds the hovered button and
// turns clicks, holds, releases and typed keys into callbacks. draw_gui advances the fades, frees
// menus that have finished closing and draws the rest in stack order, so a menu becomes usable, or
// goes away after a longer fade, only if drawing goes on. Buttons refer to their menu by slot
// number, and `gui` refers to buttons by index, so both must be cleared when a menu is turned off.
GuiState gui{};
// Definitions by menu type. A null entry is a type without a menu, which open_menu_by_index
// ignores.
const MenuDefinition* menu_list[kMenuTypes] = {};

namespace {

void report(int line, const char* message) { report_error("NEWGUI", line, message); }

// The menus that disappear with the side panel. The two orders below hold the same types without
// 1, the main menu, which set_panel_visible handles itself; a new panel type belongs in all three.
constexpr uint8_t kPanelSetTypes[] = {1, 2, 3, 4, 5, 6, 7, 16, 27, 31, 32, 34, 35, 38};
constexpr uint8_t kHiddenOrder[] = {2, 3, 38, 4, 5, 6, 7, 31, 35, 32, 16, 34, 27};
constexpr uint8_t kShownOrder[] = {2, 3, 38, 4, 6, 7, 5, 31, 35, 32, 34, 16, 27};
// Type 38 is also in the panel set, so close_all_dialogs closes it although is_dialog_open does
// not count it as a dialog.
constexpr uint8_t kDialogTypes[] = {10, 11, 12, 8, 13, 14, 15, 9, 28, 29, 30, 37, 38};
constexpr uint8_t kPanelMenuTypes[] = {2, 3, 4, 7, 5, 31, 35, 38, 32};
constexpr uint8_t kBottomBarTypes[] = {16, 34, 27};
constexpr uint8_t kOptionDialogTypes[] = {13, 14, 10, 17, 16, 30};

constexpr int kClickSample = 61;
constexpr int kTabClickSample = 60;

bool side_panel_shown() { return game.header.flags12 & kSidePanelShown; }

// A panel menu opened while the side panel is hidden starts invisible; other menus start visible.
uint8_t visible_for(int type) { return !side_panel_shown() && panel_set_type(type) ? 0 : 1; }

// Tells whether a left click on the button does something. presses() and releases() consume the
// mouse event only if it does.
bool has_left_action(const Button& b) {
  return b.left_click || (b.flags & kButtonClosesMenu) || b.menu_to_open || b.kind == kButtonToggle;
}

bool enabled(const Button& b) { return b.flags & kButtonEnabled; }

// What content points to depends on the kind: one byte for toggles and cycles, an int32_t for
// bars, a character buffer for text fields.
uint8_t* content_byte(const Button& b) { return static_cast<uint8_t*>(b.content); }

void play_click(int id) { play_non_3d_sample(id >= 1 && id <= 5 ? kTabClickSample : kClickSample); }


// Unlike std::clamp this is defined when low is above high, and low wins: a menu wider than the
// screen gives a negative `high` and lands on `low`.
int32_t clamp_between(int32_t v, int32_t low, int32_t high) { return std::max(low, std::min(v, high)); }

// Stack entries whose menu is off are dropped before a push: stale ones would fill it.
void drop_stale_stack_entries() {
  int kept = 0;
  for (int i = 0; i < gui.stack_count; ++i)
    if (menu_is_open(gui.menu_stack[i])) gui.menu_stack[kept++] = gui.menu_stack[i];
  gui.stack_count = kept;
}

// Puts the type on top, taking out an earlier entry, so a type is on the stack at most once. The
// top is drawn last, over the others.
void put_on_stack(uint8_t type) {
  drop_stale_stack_entries();
  if (gui.stack_count >= kMenuSlots) {
    report(__LINE__, "NO MORE ROOM FOR MENU STACK");
    return;
  }
  remove_from_menu_stack(type);
  gui.menu_stack[gui.stack_count++] = type;
}

int16_t resolve_position(int16_t value, int32_t centred, int32_t on_pointer) {
  if (value == kCentred) return int16_t(centred);
  if (value == kCentreOnPointer) return int16_t(on_pointer);
  return value;
}

// Works from the definition's size, because turn_on_menu fills in the menu's own width and height
// only afterwards.
void place_menu(ActiveMenu& m, const MenuDefinition& d) {
  const Player* p = local_player();
  const int32_t view_x = p ? p->view_x : 0, view_w = p ? p->view_width : 0, view_h = p ? p->view_height : 0;
  int32_t x, y;
  if (d.x == kCentreOnRememberedPointer) {
    x = std::max(140, gui.remembered_pointer_x - d.width / 2);
    y = std::max(0, gui.remembered_pointer_y - d.height / 2);
  } else {
    // A view that starts at 140 and is 500 wide centres a menu 200 wide at 140 + 250 - 100 = 290.
    // Vertically the centre is raised by 10.
    x = resolve_position(d.x, view_x + view_w / 2 - d.width / 2, gui_pointer_x() - d.width / 2);
    y = resolve_position(d.y, view_h / 2 - d.height / 2 - 10, gui_pointer_y() - d.height / 2);
  }
  const int32_t right = gui_screen_width() - d.width;
  // A centred menu may not start left of the view, while one placed in another way may go down to
  // 0.
  x = d.x == kCentred ? clamp_between(x, view_x, right) : clamp_between(x, 0, right);
  if ((d.type == 34 || d.type == 16 || d.type == 27) && gui_screen_height() == 480) y += 80;
  m.x = int16_t(x);
  m.y = int16_t(y);
}

// Writes the toggles' states out to their content bytes as 0 or 1. close_all_panel_menus copies
// the other way.
void sync_toggle_contents(int slot) {
  for (Button& b : gui.buttons)
    if ((b.flags & kButtonInUse) && b.menu_slot == slot && b.kind == kButtonToggle && b.content)
      *content_byte(b) = b.left_state ? 1 : 0;
}

// Forces each bar's value into 0 to max and scales it to 256ths. With max 99, the value 50 gives
// 50 * 256 / 100 = 128. Dividing by max + 1 keeps the position below 256.
void set_up_bars(int slot) {
  for (Button& b : gui.buttons) {
    if (!(b.flags & kButtonInUse) || b.menu_slot != slot || b.kind != kButtonBar || !b.content) continue;
    auto* value = static_cast<int32_t*>(b.content);
    *value = std::clamp<int32_t>(*value, 0, std::max<int32_t>(0, b.max));
    b.bar_position = int16_t(int64_t(*value) * 256 / (int64_t(b.max) + 1));
  }
}

void run_maintain(int slot) {
  for (Button& b : gui.buttons)
    if ((b.flags & kButtonInUse) && b.menu_slot == slot && b.maintain) b.maintain(b);
}

// The text field's text and its buffer size.
char* field_text(const Button& b) { return static_cast<char*>(b.content); }
// The size of the buffer is the absolute value of max; a negative sign only tells edit_text_field
// that Enter may confirm an empty text. The minimum of 1 leaves room for the terminator.
size_t field_size(const Button& b) { return size_t(std::max(1, std::abs(int(b.max)))); }

// Undoes an edit with the copy begin_text_edit made, cut to fit the field.
void restore_field_text(const Button& b) {
  if (!b.content) return;
  const size_t n = std::min(field_size(b) - 1, std::strlen(gui.backup_input_field));
  std::memcpy(field_text(b), gui.backup_input_field, n);
  field_text(b)[n] = '\0';
}

void end_text_input() { gui.text_field = -1; }

void close_type_list(const uint8_t* types, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (menu_is_open(types[i])) close_menu_by_type(types[i]);
}

}  // namespace

// --- values in the game structure -------------------------------------------------------------

int32_t flash_button_id() { return game.gui_values.flash_button_id; }
int32_t flash_button_frames() { return game.gui_values.flash_button_frames; }
// Returned by reference because open_menu_by_index assigns through it.
uint8_t& current_panel_type() { return game.front_end_values.current_panel_type; }

// A frame count of -1 makes the button blink without a time limit; a positive count is run down by
// draw_gui, one a frame.
void gui_set_flash_button(int id, int frames) {
  game.gui_values.flash_button_id = id;
  game.gui_values.flash_button_frames = frames;
}

// --- pointer and screen ---------------------------------------------------------------------

int32_t gui_pointer_x() { return mouse_clicks.pointer_x; }
// Converted to game units before use, so hit tests must take the pointer from here and not from
// mouse_clicks.
int32_t gui_pointer_y() {
  return pointer_y_in_game_units(mouse_clicks.pointer_y, 1, draw_state.mode_index, minimal_files_loaded);
}
// The size falls back to 640 by 400 while no screen metrics are set.
int32_t gui_screen_width() { return screen_metrics.width > 0 ? screen_metrics.width : 640; }
int32_t gui_screen_height() { return screen_metrics.height > 0 ? screen_metrics.height : 400; }

bool panel_set_type(int type) {
  return std::find(std::begin(kPanelSetTypes), std::end(kPanelSetTypes), type) != std::end(kPanelSetTypes);
}

ActiveMenu& menu_of(const Button& button) { return gui.menus[button.menu_slot % kMenuSlots]; }
// The subtraction only works for a button inside gui.buttons, never for a copy.
int button_index(const Button& button) { return int(&button - gui.buttons); }

// --- turning menus on and off -------------------------------------------------------------------

bool menu_is_open(int type) { return menu_slot_of_type(type) >= 0; }

// Menus that are still opening or closing are found too, so turn_on_menu brings a closing menu
// back instead of building a second one.
int menu_slot_of_type(int type) {
  for (int i = 0; i < kMenuSlots; ++i)
    if (gui.menus[i].state != kMenuOff && gui.menus[i].type == type) return i;
  return -1;
}

void remove_from_menu_stack(int type) {
  for (int i = 0; i < gui.stack_count; ++i) {
    if (gui.menu_stack[i] != type) continue;
    std::copy(gui.menu_stack + i + 1, gui.menu_stack + gui.stack_count, gui.menu_stack + i);
    --gui.stack_count;
    return;
  }
}

// Positions in the table are relative to the menu, so the menu must already have its place and
// size. Returns the pool index, or kNoSlot when every button is in use.
uint8_t create_button(ActiveMenu& menu, const ButtonInit& init) {
  int i = 0;
  while (i < kButtonSlots && (gui.buttons[i].flags & kButtonInUse)) ++i;
  if (i == kButtonSlots) return kNoSlot;
  Button& b = gui.buttons[i];
  b = Button{};
  b.flags = kButtonInUse | kButtonShown | kButtonEnabled | (init.closes_menu ? kButtonClosesMenu : 0);
  b.menu_slot = menu.slot;
  b.id = int16_t(init.id);
  b.kind = init.kind;
  b.left_click = init.left_click;
  b.right_click = init.right_click;
  b.hover = init.hover;
  b.draw = init.draw;
  b.maintain = init.maintain;
  b.index = init.index;
  b.width = init.width;
  b.height = init.height;
  b.sprite = init.sprite;
  b.tooltip = init.tooltip;
  b.max = init.max;
  b.menu_to_open = init.menu_to_open;
  b.content = init.content;
  // Centring either the drawn or the hit position centres both, so the picture and its clickable
  // area stay together.
  if (init.x == kCentred || init.hit_x == kCentred) {
    b.x = b.hit_x = int16_t(menu.x + menu.width / 2 - init.width / 2);
  } else {
    b.x = int16_t(menu.x + init.x);
    b.hit_x = int16_t(menu.x + init.hit_x);
  }
  if (init.y == kCentred || init.hit_y == kCentred) {
    b.y = b.hit_y = int16_t(menu.y + menu.height / 2 - init.height / 2);
  } else {
    b.y = int16_t(menu.y + init.y);
    b.hit_y = int16_t(menu.y + init.hit_y);
  }
  // A toggle takes its first state from its content byte, which lets a reopened menu show the
  // earlier choice.
  if (b.kind == kButtonToggle && b.content && *content_byte(b) == 1) b.left_state = 1;
  return uint8_t(i);
}

uint8_t turn_on_menu(const MenuDefinition* definition) {
  if (!definition) return kNoSlot;
  const MenuDefinition& d = *definition;
  // A menu that is already there only fades in again: its buttons, place and stack position stay
  // as they are.
  if (int slot = menu_slot_of_type(d.type); slot >= 0) {
    ActiveMenu& m = gui.menus[slot];
    m.state = kMenuOpening;
    m.fade_counter = d.fade_time;
    m.visible = visible_for(d.type);
    return uint8_t(slot);
  }
  // Pushed while the slot is still off. put_on_stack drops stale entries before it adds the new
  // one, so this entry survives.
  put_on_stack(d.type);
  int slot = 0;
  while (slot < kMenuSlots && gui.menus[slot].state != kMenuOff) ++slot;
  if (slot == kMenuSlots) {
    report(__LINE__, "Too many menus open");
    return kNoSlot;
  }
  ActiveMenu& m = gui.menus[slot];
  m = ActiveMenu{};
  m.state = kMenuOpening;
  m.slot = uint8_t(slot);
  m.definition = definition;
  m.type = d.type;
  // Opening the main menu records the pointer, and menus with kCentreOnRememberedPointer are
  // placed there later, wherever the pointer has gone since.
  if (d.type == 1) {
    gui.remembered_pointer_x = gui_pointer_x();
    gui.remembered_pointer_y = gui_pointer_y();
  }
  place_menu(m, d);
  if (d.fade_time < 1) report(__LINE__, "Oi! There is a fade time less than 1. Idiot.");
  m.fade_counter = d.fade_time;
  m.buttons = d.buttons;
  m.width = d.width;
  m.height = d.height;
  m.frame_draw = d.frame_draw;
  m.create = d.create;
  m.dialog = d.dialog;
  m.panel = d.panel;
  m.visible = visible_for(d.type);
  // Marks the menu so that set_panel_visible shows it when the panel comes back; otherwise it
  // would stay invisible.
  if (!m.visible) gui.hidden_panel_visible[d.type % kMenuTypes] = 1;
  if (m.create) m.create(m);
  for (const ButtonInit* row = d.buttons; row && row->kind != kButtonListEnd; ++row) {
    if (create_button(m, *row) == kNoSlot) {
      report(__LINE__, "Cannot Allocate button");
      // Frees the buttons created so far. The stack entry left behind is dropped by the next push.
      turn_off_menu(m);
      return kNoSlot;
    }
  }
  // Contents are put in order before the maintain callbacks run, so those see normalised toggles
  // and bars within range.
  sync_toggle_contents(slot);
  set_up_bars(slot);
  run_maintain(slot);
  return uint8_t(slot);
}

// Frees the menu's buttons at once, without a fade. The stack is left to the caller.
void turn_off_menu(ActiveMenu& menu) {
  if (menu.state == kMenuOff) return;
  menu.state = kMenuOff;
  for (int i = 0; i < kButtonSlots; ++i) {
    Button& b = gui.buttons[i];
    if (!(b.flags & kButtonInUse) || b.menu_slot != menu.slot) continue;
    b.flags &= uint8_t(~kButtonInUse);
    // These indices must not outlive the button, because its pool slot can be given to another
    // menu.
    if (gui.text_field == i) end_text_input();
    if (gui.dragged_bar == i) gui.dragged_bar = -1;
    if (gui.hovered_button == i) gui.hovered_button = -1;
  }
}

// Returns 1 when the menu becomes fully on, -1 when it has finished closing and the caller must
// turn it off, and 0 otherwise. With a fade time of 3, the third call switches it on and reloads 3
// for the closing, whose third call gives -1.
int advance_menu_fade(ActiveMenu& menu) {
  if (menu.state == kMenuOpening) {
    if (menu.fade_counter == 0) {
      menu.fade_counter = 1;
      return 0;
    }
    if (--menu.fade_counter == 0) {
      menu.state = kMenuOn;
      const int16_t fade = menu.definition ? menu.definition->fade_time : 1;
      menu.fade_counter = fade == 0 ? 1 : fade;
      return 1;
    }
    return 0;
  }
  if (menu.state == kMenuClosing) {
    if (menu.fade_counter == 0 || --menu.fade_counter < 1) return -1;
  }
  return 0;
}

// Starts the closing and counts its first fade step here, so a menu with a fade time of 1 is gone
// on return. Longer fades are finished by draw_gui. An edit in progress in the menu is cancelled
// and its old text restored.
void close_menu_by_type(int type) {
  if (type == 13 || type == 14) save_settings();
  const int slot = menu_slot_of_type(type);
  if (slot < 0) return;
  ActiveMenu& m = gui.menus[slot];
  if (gui.text_field >= 0 && gui.buttons[gui.text_field].menu_slot == slot) {
    restore_field_text(gui.buttons[gui.text_field]);
    end_text_input();
  }
  m.state = kMenuClosing;
  if (advance_menu_fade(m) == -1) {
    turn_off_menu(m);
    remove_from_menu_stack(type);
  }
}

void open_menu_by_index(int type) {
  if (type < 0 || type >= kMenuTypes || !menu_list[type]) return;
  const uint8_t slot = turn_on_menu(menu_list[type]);
  if (menu_list[type]->panel && slot != 0) current_panel_type() = uint8_t(type);
}

void show_menu_of_type(int type) {
  const int slot = menu_slot_of_type(type);
  if (slot < 0) return;
  gui.menus[slot].visible = 1;
  // hover_scan skips the maintain callbacks of invisible menus, so the buttons may be out of date
  // and are refreshed on showing.
  run_maintain(slot);
}

// Hides or shows the panel menus together and returns whether the main menu was visible before,
// which a caller can pass back later. Asking for the present state changes nothing.
int set_panel_visible(int visible) {
  const int main = menu_slot_of_type(1);
  const int previous = main >= 0 ? gui.menus[main].visible : 0;
  if (previous == (visible ? 1 : 0)) return previous;
  if (!visible) {
    if (main >= 0) gui.menus[main].visible = 0;
    for (uint8_t type : kHiddenOrder) {
      const int slot = menu_slot_of_type(type);
      // Remembers which menus were visible, so that showing the panel brings back just those. One
      // that closes in the meantime is skipped by show_menu_of_type.
      gui.hidden_panel_visible[type] = slot >= 0 ? gui.menus[slot].visible : 0;
      if (slot >= 0) gui.menus[slot].visible = 0;
    }
    return previous;
  }
  show_menu_of_type(1);
  for (uint8_t type : kShownOrder)
    if (gui.hidden_panel_visible[type]) show_menu_of_type(type);
  std::fill(std::begin(gui.hidden_panel_visible), std::end(gui.hidden_panel_visible), 0);
  return previous;
}

bool is_dialog_open() {
  for (int i = 0; i < gui.stack_count; ++i)
    if (!panel_set_type(gui.menu_stack[i])) return true;
  return false;
}

bool close_all_dialogs() {
  bool any = false;
  for (uint8_t type : kDialogTypes) {
    // The test also matters for types 13 and 14, as close_menu_by_type would save the settings
    // even for a closed one.
    if (!menu_is_open(type)) continue;
    any = true;
    if (type == 11 || type == 12) {
      if (Player* p = local_player(); p) {
        // The pause goes through the player's packet. It is a toggle, so it is sent only for a
        // menu that is actually there.
        if (Packet* packet = player_packet(*p)) set_packet_action(*packet, PCKT_TOGGLE_PAUSE, 0, 0);
      }
    }
    close_menu_by_type(type);
  }
  return any;
}

// First sets the main menu's toggles back to what their content bytes say, then closes the panel's
// menus.
void close_all_panel_menus() {
  const int main = menu_slot_of_type(1);
  for (Button& b : gui.buttons)
    if (main >= 0 && (b.flags & kButtonInUse) && b.menu_slot == main && b.kind == kButtonToggle && b.content)
      b.left_state = *content_byte(b) ? 1 : 0;
  close_type_list(kPanelMenuTypes, std::size(kPanelMenuTypes));
}

void close_all_menus() {
  close_all_panel_menus();
  close_all_dialogs();
  close_type_list(kBottomBarTypes, std::size(kBottomBarTypes));
}

// Through close_menu_by_type for every type: the settings are saved even when neither of
// their dialogs is on.
void close_option_dialogs() {
  for (uint8_t type : kOptionDialogTypes) close_menu_by_type(type);
}

void reset_gui_state() {
  for (ActiveMenu& m : gui.menus) m = ActiveMenu{};
  for (Button& b : gui.buttons) b = Button{};
  gui.stack_count = 0;
  // -1 means none for these three, since 0 is a valid button index.
  gui.text_field = -1;
  gui.dragged_bar = -1;
  gui.hovered_button = -1;
  gui.pointer_over_gui = false;
  gui.remembered_pointer_x = gui.remembered_pointer_y = -999;
  std::fill(std::begin(gui.hidden_panel_visible), std::end(gui.hidden_panel_visible), 0);
  reset_side_panel_state();
  reset_tooltip_state();
}

bool text_input_active() { return gui.text_field >= 0; }

// A thing hovered in the panel that the current power can target counts as outside the GUI, so a
// click can reach it as a target.
bool pointer_over_gui() {
  if (!gui.pointer_over_gui) return false;
  const Player* p = local_player();
  const Thing* hovered = thing_get(gui.panel_hovered_thing);
  if (hovered && p && power_work_state_targets_thing(local_player_number, p->work_state, *hovered)) return false;
  return true;
}

// --- pressing and releasing -----------------------------------------------------------------------

void press_button(Button& b, uint8_t& state, ButtonCallback callback) {
  if (!enabled(b)) return;
  const bool right = &state == &b.right_state;
  if (right && b.kind == kButtonToggle) return;
  switch (b.kind) {
    case kButtonNormal:
    case kButtonCycle:
    case kButtonTextField:
    case kButtonHold: state = 1; return;
    case kButtonToggle: break;
    default: return;
  }
  // Toggles of one menu form a group in which the pressed one goes on and the others off. Pressing
  // the one already on changes nothing, yet its callback still runs.
  if (b.content && b.left_state == 0) {
    play_non_3d_sample(b.id >= 1 && b.id <= 5 ? kTabClickSample : kClickSample);
    for (Button& other : gui.buttons)
      if ((other.flags & kButtonInUse) && other.menu_slot == b.menu_slot && other.kind == kButtonToggle)
        other.left_state = 0;
    *content_byte(b) = 1;
    b.left_state = 1;
    sync_toggle_contents(b.menu_slot);
  }
  if (callback) callback(b);
}

namespace {

void begin_text_edit(Button& b) {
  gui.text_field = button_index(b);
  // A key typed before the field was clicked must not end up in the text.
  forget_typed_key();
  std::memset(gui.backup_input_field, 0, sizeof gui.backup_input_field);
  if (!b.content) return;
  size_t n = strnlen(field_text(b), field_size(b));
  if (n >= kBackupFieldSize) {
    report(__LINE__, "backup_input_field too small");
    n = kBackupFieldSize - 1;
  }
  std::memcpy(gui.backup_input_field, field_text(b), n);
  const char* empty_name = text_strings[358];
  // A text equal to the placeholder is emptied for typing. The backup was taken before, so Escape
  // brings the placeholder back.
  if (empty_name && std::strcmp(field_text(b), empty_name) == 0) field_text(b)[0] = '\0';
}

// Runs the callback only if the button was pressed before, and clears the state in either case.
void run_release_callback(Button& b, uint8_t& state, ButtonCallback callback) {
  if (state && callback) {
    play_click(b.id);
    callback(b);
  }
  state = 0;
}

}  // namespace

// Finishes a press. Opening another menu and closing the button's own happen for the left button
// only, after the callback.
void release_button(Button& b, uint8_t& state, ButtonCallback callback) {
  const bool right = &state == &b.right_state;
  if (right && b.kind == kButtonToggle) return;
  switch (b.kind) {
    case kButtonNormal:
    case kButtonRepeat: run_release_callback(b, state, callback); break;
    case kButtonCycle:
      if (b.content) {
        uint8_t& value = *content_byte(b);
        // With max 2 the value runs 0, 1, 2 and back to 0. It is stepped before the callback,
        // which therefore sees the new value, and the right button steps it forward too.
        value = uint8_t(value + 1);
        if (value > b.max) value = 0;
      }
      run_release_callback(b, state, callback);
      break;
    case kButtonTextField: begin_text_edit(b); break;
    default: break;
  }
  if (right) return;
  if (b.menu_to_open) turn_on_menu(b.menu_to_open);
  if ((b.flags & kButtonClosesMenu) && b.kind != kButtonTextField) {
    // Only marks the menu; draw_gui counts the fade and turns it off. A text field waits for
    // confirm_text instead.
    menu_of(b).state = kMenuClosing;
    // Without a callback no click has sounded yet.
    if (!b.left_click) play_click(0);
  }
}

// Acts as a left press on every visible button with this id. A normal button only becomes pressed,
// its callback waiting for release_button, while toggles, holds and repeats can run theirs here.
void press_button_by_id(int id) {
  for (Button& b : gui.buttons) {
    if (!(b.flags & kButtonInUse) || !menu_of(b).visible || b.id != id) continue;
    if (!enabled(b) || !has_left_action(b)) continue;
    if (b.kind == kButtonRepeat) {
      // The first six calls only count; from the seventh on, each call runs the callback.
      if (b.left_state > 5) {
        if (b.left_click) b.left_click(b);
      } else {
        ++b.left_state;
      }
    }
    if (b.kind == kButtonHold && b.left_click) b.left_click(b);
    press_button(b, b.left_state, b.left_click);
  }
}

// --- text fields ---------------------------------------------------------------------------------

namespace {

// Characters of the set-1 scan codes, plain and with shift.
constexpr char kPlainKeys[] =
    "\0\0" "1234567890-=\0\0" "qwertyuiop[]\0\0" "asdfghjkl;'`\0\\" "zxcvbnm,./\0*\0 ";
// Has to stay the same length as the plain table, 58 entries for codes 0 to 57, as key_character
// checks both with one bound. The literals are split because a digit right after \0 would be read
// as part of an octal escape.
constexpr char kShiftedKeys[] =
    "\0\0" "!@#$%^&*()_+\0\0" "QWERTYUIOP{}\0\0" "ASDFGHJKL:\"~\0|" "ZXCVBNM<>?\0*\0 ";

// The scan code is the index: 16 gives 'q', or 'Q' with shift. Codes beyond the table, like keys
// without a character, give '\0', which accepted() refuses.
char key_character(uint8_t key, bool shifted) {
  const char* table = shifted ? kShiftedKeys : kPlainKeys;
  return key < sizeof kPlainKeys - 1 ? table[key] : '\0';
}

// Fields with id -1 take any printable ASCII character except the space; others take letters,
// digits and spaces.
bool accepted(char c, int id) {
  if (id == -1) return c > ' ' && c < 127;
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

void confirm_text(Button& b) {
  b.left_state = 0;
  // The callback runs while the field is still the active one and its menu still stands.
  if (b.left_click) b.left_click(b);
  end_text_input();
  if (b.flags & kButtonClosesMenu) {
    ActiveMenu& m = menu_of(b);
    m.state = kMenuClosing;
    // Off the stack, the menu is no longer drawn, though draw_gui still counts its fade and frees
    // it.
    remove_from_menu_stack(m.type);
  }
}

}  // namespace

char keyboard_character(uint8_t key, bool shifted) { return key_character(key, shifted); }

// Applies one typed key to the field. Returns false only if there was none; a key that changes
// nothing is still consumed.
bool edit_text_field(Button& b, int id) {
  const TypedKey typed = take_typed_key();
  const uint8_t key = typed.code;
  if (key == 0) return false;
  // Shift counts only for fields with id -1, so the others receive lower-case letters.
  const char c = key_character(key, id == -1 && typed.shifted);
  char* text = field_text(b);
  if (text) {
    const size_t length = strnlen(text, field_size(b));
    if (key == scan::kEnter) {
      if (b.max < 0 || length > 0 || id == -3) confirm_text(b);
    } else if (key == scan::kEscape) {
      restore_field_text(b);
      end_text_input();
    } else if (key == scan::kBackspace) {
      if (length > 0) text[length - 1] = '\0';
    } else if (int(length) < std::abs(int(b.max)) - 1 && accepted(c, id)) {
      text[length] = c;
      text[length + 1] = '\0';
    }
  }
  return true;
}

// --- per-frame input -------------------------------------------------------------------------------

namespace {

bool inside_hit(const Button& b, int32_t px, int32_t py) {
  return px >= b.hit_x && px < b.hit_x + b.width && py >= b.hit_y && py < b.hit_y + b.height;
}

// The knob travels the width less 64. For x 100, width 192 and position 128 it starts at 100 + 128
// * 128 / 256 = 164 and can be grabbed from 187 to 208.
bool on_knob(const Button& b, int32_t px, int32_t py) {
  const int32_t knob = b.x + (b.width - 64) * b.bar_position / 256;
  return px > knob + 22 && px <= knob + 44 && py > b.hit_y && py <= b.hit_y + b.height;
}

int menu_under_pointer(int32_t px, int32_t py) {
  int found = -1;
  for (int i = 0; i < kMenuSlots; ++i) {
    const ActiveMenu& m = gui.menus[i];
    if (m.state == kMenuOn && m.visible && px >= m.x && px < m.x + m.width && py >= m.y && py < m.y + m.height)
      found = i;
  }
  return found;
}

// While such a menu is there, only its buttons can be hovered. With several, the lowest slot wins.
int open_dialog_slot() {
  for (int i = 0; i < kMenuSlots; ++i)
    if (gui.menus[i].state != kMenuOff && gui.menus[i].dialog) return i;
  return -1;
}

bool pointer_in_minimap(int32_t px, int32_t py) {
  const Player* p = local_player();
  return p && pointer_in_circle_at(px, py, p->minimap_x, p->minimap_y);
}

void mark_hovered(int i) {
  Button& b = gui.buttons[i];
  gui.hovered_button = i;
  b.flags |= kButtonHighlighted;
  gui.pointer_over_gui = true;
  if (b.hover) b.hover(b);
  // Reaching a button of another kind ends a bar drag.
  if (b.kind != kButtonBar) gui.dragged_bar = -1;
}

// Refreshes the buttons of visible menus and finds the one under the pointer. If several match,
// the last in the pool wins.
void hover_scan(int32_t px, int32_t py, int dialog) {
  for (int i = 0; i < kButtonSlots; ++i) {
    Button& b = gui.buttons[i];
    if (!(b.flags & kButtonInUse) || !menu_of(b).visible) continue;
    // Comes before the pointer test, so that a change it makes to the button's flags counts this
    // frame.
    if (b.maintain) b.maintain(b);
    if ((b.index & kIndexIgnoresPointer) || pointer_in_minimap(px, py)) continue;
    bool hovered = inside_hit(b, px, py) && (b.flags & kButtonShown) && gui.text_field < 0 &&
                   (dialog < 0 || b.menu_slot == dialog);
    // A hold button in use keeps the pointer even after it has moved off, and the scan stops there
    // so that no later button takes over.
    if (b.kind == kButtonHold && b.left_state) hovered = true;
    if (hovered) {
      mark_hovered(i);
      if (b.kind == kButtonHold) return;
    } else {
      b.flags &= uint8_t(~kButtonHighlighted);
    }
    if (b.kind == kButtonBar && on_knob(b, px, py) && mouse_clicks.left.clicked) {
      // The click is used up here, so presses() does not handle it as well.
      mouse_clicks.left.clicked = 0;
      gui.dragged_bar = i;
      play_non_3d_sample_once(kClickSample);
    }
  }
}

// The inverse of set_up_bars. With hit_x 100 and width 192, a pointer at 196 gives (196 - 132) *
// 256 / 128 = 128, and with max 99 the value 100 * 128 >> 8 = 50. The far end, 255, gives 99, the
// full max.
void drag_bar(Button& b, int32_t px) {
  b.left_state = 1;
  if (px <= b.hit_x + 32)
    b.bar_position = 0;
  else if (px >= b.hit_x + b.width - 32)
    b.bar_position = 255;
  else
    b.bar_position = int16_t((px - b.hit_x - 32) * 256 / std::max(1, b.width - 64));
  if (b.content) *static_cast<int32_t*>(b.content) = int32_t((int64_t(b.max) + 1) * b.bar_position) >> 8;
  if (b.left_click) b.left_click(b);
}

// Handles a mouse button kept down. A repeat button counts six frames and then runs its callback
// each frame; a hold button runs it from the first. Returns 1 even for a button that does nothing,
// so the input counts as handled.
int held_buttons(Button& b) {
  if (mouse_clicks.left.held) {
    if (enabled(b) && has_left_action(b)) {
      if (b.kind == kButtonRepeat) {
        if (b.left_state < 6 || !b.left_click)
          b.left_state = uint8_t(std::min(255, b.left_state + 1));
        else
          b.left_click(b);
      }
      if (b.kind == kButtonHold && b.left_click) b.left_click(b);
    }
    return 1;
  }
  if (mouse_clicks.right.held) {
    if (b.right_click && b.kind != kButtonToggle && enabled(b)) {
      if (b.kind == kButtonRepeat) {
        if (b.right_state <= 5)
          ++b.right_state;
        else
          b.right_click(b);
      }
      if (b.kind == kButtonHold) b.right_click(b);
    }
    return 1;
  }
  return 0;
}

int presses(Button& b) {
  if (mouse_clicks.left.clicked) {
    // Clicking the flashing button with either mouse button ends its flashing.
    if (flash_button_id() == b.id) game.gui_values.flash_button_id = 0;
    // A button without a left action leaves the click unconsumed, although 1 is returned.
    if (has_left_action(b)) {
      mouse_clicks.left.clicked = 0;
      gui.last_left_clicked = b.id;
      press_button(b, b.left_state, b.left_click);
    }
    return 1;
  }
  if (mouse_clicks.right.clicked) {
    if (flash_button_id() == b.id) game.gui_values.flash_button_id = 0;
    if (b.right_click) {
      mouse_clicks.right.clicked = 0;
      gui.last_right_clicked = b.id;
      press_button(b, b.right_state, b.right_click);
    }
    return 1;
  }
  return 0;
}

// A press is dropped once the pointer leaves the button, so letting go elsewhere runs nothing.
// Toggles are spared because left_state is their lasting on state.
void clear_other_buttons() {
  for (int i = 0; i < kButtonSlots; ++i) {
    Button& b = gui.buttons[i];
    if (!(b.flags & kButtonInUse) || i == gui.hovered_button || b.kind == kButtonToggle || i == gui.text_field)
      continue;
    b.flags &= uint8_t(~kButtonHighlighted);
    b.left_state = b.right_state = 0;
  }
}

int releases(Button& b) {
  if (b.left_state && mouse_clicks.left.released) {
    if (has_left_action(b)) {
      mouse_clicks.left.released = 0;
      release_button(b, b.left_state, b.left_click);
    }
    return 1;
  }
  if (b.right_state && mouse_clicks.right.released) {
    if (b.right_click) {
      mouse_clicks.right.released = 0;
      release_button(b, b.right_state, b.right_click);
    }
    return 1;
  }
  return 0;
}

}  // namespace

// Runs one frame of input in a fixed order: hovering, typing, bar dragging, holds and presses,
// then releases. Returns 1 if the GUI took the input.
int handle_gui_input(int in_play) {
  gui.panel_hovered_thing = 0;
  gui.hovered_room_kind = gui.hovered_trap_model = gui.hovered_door_model = 255;
  compute_tab_list();
  if (in_play) update_battle_list();
  // A hold button must lose its state before hover_scan, which would otherwise keep treating it as
  // hovered.
  if (!mouse_clicks.left.held)
    for (Button& b : gui.buttons)
      if ((b.flags & kButtonInUse) && b.kind == kButtonHold) b.left_state = 0;
  const int32_t px = gui_pointer_x(), py = gui_pointer_y();
  gui.pointer_over_gui = menu_under_pointer(px, py) >= 0;
  gui.hovered_button = -1;
  hover_scan(px, py, open_dialog_slot());
  int result = 0;
  if (gui.text_field >= 0) {
    gui.pointer_over_gui = true;
    Button& field = gui.buttons[gui.text_field];
    if (edit_text_field(field, field.id)) result = 1;
  }
  if (gui.dragged_bar >= 0 && mouse_clicks.left.released) {
    mouse_clicks.left.released = 0;
    gui.buttons[gui.dragged_bar].left_state = 0;
    gui.dragged_bar = -1;
    play_non_3d_sample_once(kClickSample);
  }
  update_button_tooltip_timer();
  if (gui.dragged_bar >= 0) {
    drag_bar(gui.buttons[gui.dragged_bar], px);
    // A drag takes the whole frame, so no other button is pressed or released meanwhile.
    return 1;
  }
  if (gui.hovered_button >= 0) {
    Button& hovered = gui.buttons[gui.hovered_button];
    result |= held_buttons(hovered);
    result |= presses(hovered);
  }
  clear_other_buttons();
  // Tested again because a callback may have closed the menu, in which case turn_off_menu has
  // reset the index to -1.
  if (gui.hovered_button >= 0) result |= releases(gui.buttons[gui.hovered_button]);
  if (in_play && !button_tooltip_counting() && !gui.pointer_over_gui) update_map_tooltip();
  if (!tooltip_prepared()) reset_tooltip_marquee();
  return result;
}

// --- drawing ------------------------------------------------------------------------------------

namespace {

bool drawn_as_plain_sprite(const Button& b) { return b.draw == gui_area_panel_sprite; }

// Pressed buttons come in the second pass, over their neighbours. Bars and plain sprites stay in
// the first even when pressed, so each button is drawn in exactly one of the two.
void draw_button_pass(int slot, bool pressed_pass) {
  for (Button& b : gui.buttons) {
    if (!(b.flags & kButtonInUse) || !(b.flags & kButtonShown) || b.menu_slot != slot || !b.draw) continue;
    const bool always_first = b.kind == kButtonBar || drawn_as_plain_sprite(b);
    const bool pressed = b.left_state || b.right_state;
    if (pressed_pass ? (pressed && !always_first) : (!pressed || always_first)) b.draw(b);
  }
}

// The id ranges of the panel's four tabs (ids 1 to 4).
struct TabRange {
  int16_t first, last;
};
constexpr TabRange kTabRanges[4] = {{68, 71}, {6, 20}, {21, 36}, {53, 61}};

// A tab blinks in place of a button on its closed page. If button 10 flashes, it lies in 6 to 20,
// so tab 2 blinks until its menu is open and button 10 can blink itself.
bool button_blinks(const Button& b) {
  if (b.id >= 1 && b.id <= 4) {
    const TabRange r = kTabRanges[b.id - 1];
    return flash_button_id() >= r.first && flash_button_id() <= r.last && !menu_is_open(b.index);
  }
  return b.id == flash_button_id();
}

void draw_flash(const Button& b) {
  const Sprite* size_of = gui_sprite(176);
  // Eight sprites, 176 to 183, each shown for two game turns, so the cycle takes 16 turns. Sprite
  // 176 gives the size for all of them, which keeps the centre steady.
  const Sprite* frame = gui_sprite(176 + int(game.game_turn / 2 % 8));
  if (!size_of || !frame) return;
  const int32_t units = gui_units_per_pixel();
  draw_gui_sprite(b.x + b.width / 2 - size_of->width * units / 2, b.y + b.height / 2 - size_of->height * units / 2,
                  frame);
}

void draw_flashing_buttons() {
  const int main = menu_slot_of_type(1);
  if (flash_button_id() == 0 || main < 0 || !gui.menus[main].visible) return;
  for (const Button& b : gui.buttons)
    if ((b.flags & kButtonInUse) && (b.flags & kButtonShown) && b.draw && button_blinks(b)) draw_flash(b);
}

}  // namespace

void draw_menu_buttons(ActiveMenu& menu) {
  draw_button_pass(menu.slot, false);
  draw_button_pass(menu.slot, true);
}

// Besides drawing, this advances every menu's fade and the flash countdown, so it has to run
// exactly once a frame.
void draw_gui() {
  const uint16_t saved_flags = draw_state.draw_flags;
  set_text_font(text_font);
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
  for (ActiveMenu& m : gui.menus) {
    if (advance_menu_fade(m) == -1) {
      turn_off_menu(m);
      remove_from_menu_stack(m.type);
    }
  }
  // Bottom to top, so the menu opened last covers the others. One that is not on the stack is not
  // drawn.
  for (int i = 0; i < gui.stack_count; ++i) {
    const int slot = menu_slot_of_type(gui.menu_stack[i]);
    if (slot < 0 || !gui.menus[slot].visible) continue;
    ActiveMenu& m = gui.menus[slot];
    // A menu that is fading is drawn blended and without its buttons. The flag is cleared after
    // each menu so that the next one starts unblended.
    if (m.state != kMenuOn && m.fade_counter && m.definition && m.definition->fade_time)
      draw_state.draw_flags |= kDrawBlendNewOld;
    if (m.frame_draw) m.frame_draw(m);
    if (m.state == kMenuOn) draw_menu_buttons(m);
    draw_state.draw_flags &= uint16_t(~kDrawBlendNewOld);
  }
  draw_flashing_buttons();
  if (flash_button_id() != 0 && flash_button_frames() != -1) {
    // Only a count run down to 0 ends the blink: one set at 0 has already passed it and blinks on.
    const int32_t left = flash_button_frames() - 1;
    game.gui_values.flash_button_frames = left;
    if (left == 0) game.gui_values.flash_button_id = 0;
  }
  draw_state.draw_flags = saved_flags;
}
