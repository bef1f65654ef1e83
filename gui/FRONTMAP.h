#pragma once
// The campaign map: a 1280 × 960 picture scrolled under the pointer, the flag of the
// next level and the unlocked bonus flags, a drifting overlay at half speed, and the
// zoom into a clicked flag that starts its level.
#include <cstdint>

// Campaign map.
int frontmap_load();
void frontmap_unload();
void frontmap_update();
int frontmap_input();
void frontmap_draw();
// The announcer: the next level's good speech, or the bad speech of the level before it.
void frontmap_play_speech(int good);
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
// The pointer near an edge speeds the view up toward it; the view then moves by a
// quarter of its speed, which decays by 2 a frame.
void frontmap_edge_scroll();
void frontmap_apply_scroll();
// The map magnified 256 / (256 - step) times about a map point.
void draw_mirrored_zoom(int32_t centre_x, int32_t centre_y, int32_t step);
void frontmap_draw_view();
void frontmap_draw_zoom();
void frontmap_draw_overlay();
