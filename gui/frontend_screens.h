#pragma once
// The front end's screens as the state machine calls them: the menus it turns on,
// the load list, the key capture, credits and picture screens, the campaign map, the
// torture screen, statistics and extra levels.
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
void key_capture_reset();
// True while the list waits for a key (then the menu takes no input).
bool key_capture_waiting();
bool key_capture_input();
void key_capture_select(int binding);
// The key's text of a binding: modifiers, then the key name.
void key_binding_text(int binding, char* out, int size);
// The language text of a binding's action.
int key_action_text(int binding);

// Credits and picture screens.
void credits_enter();
void credits_input();
void credits_draw();
extern int32_t credits_position;
extern bool credits_ended;
void picture_screen_enter();
void picture_screen_leave();
void picture_screen_draw();

// Campaign map.
int frontmap_load();
void frontmap_unload();
void frontmap_update();
int frontmap_input();
void frontmap_draw();
// The view's corner on the map picture.
void frontmap_scroll(int32_t* x, int32_t* y);
// What the network map shares of the campaign map: picture n (its palette stands in
// for the front end's until released), a centred view, the zoom into a point that
// ends in `end_state`, edge scrolling, and the drawing of the view, zoom and overlay.
int frontmap_load_picture(int n);
void frontmap_release_picture();
void frontmap_reset_view();
bool frontmap_zooming();
int32_t frontmap_volume();
void frontmap_start_zoom(int32_t x, int32_t y, int32_t end_state);
int frontmap_zoom_step();
void frontmap_edge_scroll();
void frontmap_draw_view();
void frontmap_draw_zoom();
void frontmap_draw_overlay();

// Torture screen.
void fronttor_load();
void fronttor_unload();
void fronttor_update();
void fronttor_door_anim();
void fronttor_draw();

// Statistics.
void start_statistics_timer();
void statistics_update();

// Extra levels.
void load_extra_levels();
void free_extra_levels();
void extra_levels_clamp();
