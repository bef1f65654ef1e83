#pragma once
// The front end's own menus: the main menu (type 18), the load list (19), the key list
// (36) and the options (39). Front-end buttons keep the state a click changes to in
// `max` and their content number (text table entry or row) in `content`.
#include <cstdint>

#include "core/GameStructure.h"

// Puts the front end's menu definitions into the menu catalogue.
void install_frontend_menus();

// Load list: the catalogue copy, its used-slot count and the scroll position.
extern SaveCatalogueEntry frontend_catalogue[8];
extern int load_list_used;
extern int load_list_scroll;
void load_list_refresh();
void load_list_clamp();
// A click on row r of the list.
void load_list_choose(int row);

// Options: the slider values.
extern int32_t options_sound_volume, options_music_volume, options_sensitivity;

// Define keys.
extern int key_list_scroll;
