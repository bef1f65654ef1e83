#pragma once
// The options menu and the dialogs it leads to: load, save, graphics, sound, the
// computer assistant and the confirmations. Settings go to the settings record and
// file; what changes the game goes out as packet actions.
#include "gui/menu_records.h"

// Dialogs.
void maintain_network_disabled(Button& b);
void gui_quit_level(Button& b);
void load_menu_create(ActiveMenu& m);
void save_menu_create(ActiveMenu& m);
void options_create(ActiveMenu& m);
void sound_create(ActiveMenu& m);
void gui_load_slot(Button& b);
void maintain_load_slot(Button& b);
void gui_save_slot(Button& b);
void gui_set_shadows(Button& b);
void gui_set_view_distance(Button& b);
void gui_set_front_view(Button& b);
void gui_set_low_walls(Button& b);
void maintain_low_walls(Button& b);
void gui_cycle_brightness(Button& b);
void gui_choose_assistant(Button& b);
void gui_cast_hold_audience(Button& b);
void gui_cast_armageddon(Button& b);

// Dialogs.
void gui_set_sound_volume(Button& b);
void gui_set_music_volume(Button& b);
