#pragma once
// The menu and button system of the game and the front end: turning menus on and off
// with their fades and the menu stack, the per-frame mouse and text input, and the
// drawing of menus and buttons. All of it is local to the machine; callbacks reach
// the game only through packet actions.
#include <cstdint>

#include "gui/menu_records.h"

// The local GUI state (see docs/menus.md).
struct GuiState {
  ActiveMenu menus[kMenuSlots];
  Button buttons[kButtonSlots];
  uint8_t menu_stack[kMenuSlots];
  int stack_count;
  int text_field;  // the active text field's button index, or -1
  char backup_input_field[kBackupFieldSize];
  int dragged_bar;  // button index, or -1
  bool pointer_over_gui;
  int16_t last_left_clicked, last_right_clicked;
  int hovered_button;  // button index, or -1
  uint8_t hovered_room_kind, hovered_trap_model, hovered_door_model;  // 255 none
  uint16_t panel_hovered_thing;
  int32_t remembered_pointer_x, remembered_pointer_y;  // -999 until the main panel is on
  uint8_t hidden_panel_visible[kMenuTypes];  // remembered by set_panel_visible (0)
  uint32_t cursor_frames;  // steps the text-field cursor
};
extern GuiState gui;

// The definitions by type, filled by the menu catalogue (null: no definition).
extern const MenuDefinition* menu_list[kMenuTypes];

// The GUI's values in the game structure (packed fields: read and written by value).
int32_t flash_button_id();
int32_t flash_button_frames();
uint8_t& current_panel_type();

uint8_t turn_on_menu(const MenuDefinition* definition);
void turn_off_menu(ActiveMenu& menu);
void close_menu_by_type(int type);
void open_menu_by_index(int type);
bool menu_is_open(int type);
int menu_slot_of_type(int type);
void remove_from_menu_stack(int type);
void show_menu_of_type(int type);
int set_panel_visible(int visible);
bool is_dialog_open();
bool close_all_dialogs();
void close_all_panel_menus();
void close_all_menus();
void close_option_dialogs();
uint8_t create_button(ActiveMenu& menu, const ButtonInit& init);
void reset_gui_state();
int handle_gui_input(int in_play);
bool pointer_over_gui();
bool text_input_active();
void press_button(Button& button, uint8_t& state, ButtonCallback callback);
void release_button(Button& button, uint8_t& state, ButtonCallback callback);
void press_button_by_id(int id);
bool edit_text_field(Button& button, int id);
// The character of a set-1 key code with the keyboard's plain or shifted table; 0 none.
char keyboard_character(uint8_t key, bool shifted);
int advance_menu_fade(ActiveMenu& menu);
void draw_gui();
void draw_menu_buttons(ActiveMenu& menu);
void gui_set_flash_button(int id, int frames);

// The menu of a button, and a button's index.
ActiveMenu& menu_of(const Button& button);
int button_index(const Button& button);
// The pointer in GUI units.
int32_t gui_pointer_x();
int32_t gui_pointer_y();
// The screen in GUI units: 640 wide, 400 high in play, 480 in the front end.
int32_t gui_screen_width();
int32_t gui_screen_height();
bool panel_set_type(int type);
