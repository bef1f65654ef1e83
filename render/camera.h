#pragma once
// Moving, zooming and judging a player's camera (its record is core/records/camera.h),
// and the local player's 3D view window.
#include <cstdint>

#include "core/records/camera.h"
#include "render/engine_pick.h"

struct Player;
struct Packet;

// Whether every field a saved game or a peer brings is one the game itself can write:
// a yaw that a creature's heading can give, pitch and roll within a turn either way,
// a lens up to 4096, velocities no faster than the
// fastest camera control, and a zoom (or a player's saved zoom, which may be a map
// scale read as signed) from -32768 to the front view's widest.
bool camera_in_range(const Camera& camera);
bool saved_zoom_in_range(int32_t zoom);

// Velocities: delta added, clamped to ±|limit|, the input flag set.
void camera_move_forward(Camera& camera, int32_t delta, int32_t limit);
void camera_move_sideways(Camera& camera, int32_t delta, int32_t limit);
void camera_rotate(Camera& camera, int32_t delta, int32_t limit);
// Applies the three velocities once and damps those that got no input this turn.
void update_camera(Camera& camera);
void camera_step_forward(Camera& camera, int32_t d);
void camera_step_back(Camera& camera, int32_t d);
void camera_step_left(Camera& camera, int32_t d);
void camera_step_right(Camera& camera, int32_t d);
void camera_zoom_in(Camera& camera, int32_t max, int32_t min);
void camera_zoom_out(Camera& camera, int32_t max, int32_t min);
int32_t get_camera_zoom(const Camera& camera);
void set_camera_zoom(Camera& camera, int32_t value);
// Turns the camera bits of a player's packet into calls on the current camera.
void process_camera_controls(Player& player, const Packet& packet);

// The local player's 3D view window, in screen units of the 640 x 400 play screen.
// The play area of the 640 × 400 game screen, and the side panel at its left.
inline constexpr int32_t kPlayWidth = 640;
inline constexpr int32_t kPlayHeight = 400;
inline constexpr int32_t kSidePanelWidth = 140;
void set_engine_window(int32_t x, int32_t y, int32_t width, int32_t height);
void resize_engine_window(int32_t dw, int32_t dh);
void centre_engine_window();

struct MapPos {
  uint16_t x;
  uint16_t y;
};
// The map place under a pointer in screen units: 1 and `out` written when valid.
int screen_to_map_pos(const Camera& camera, int32_t sx, int32_t sy, MapPos& out);
// Switches the player's view type and current camera; the local player's sprite set
// and pointer follow.
void set_player_view_mode(Player& player, uint8_t type);

// The sprite set in force on this machine (not synchronised): 0 the dungeon view,
// 2 first person.
extern uint8_t view_graphics_set;

extern EnginePointer engine_pointer;
