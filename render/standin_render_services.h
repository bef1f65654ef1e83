#pragma once
// STAND-INS for the rendering services that thing storage, thing creation and the
// game turn call, until the renderer is built: nothing is lit or drawn.
#include <cstdint>

#include "kernel/thing.h"
#include "render/LIGHT.h"

struct Player;
struct Camera;

// Light creation, deletion and the pool are the renderer's (render/LIGHT.h).
void light_set_position(uint16_t light, const Coord3d& pos);
void light_set_minimum_size(uint16_t light, int size, int cache_value);
extern bool lights_on;

void relight_area(int x0, int y0, int x1, int y1);
void expire_chat_messages();
// Applies the camera's velocities and halves those that got no new input this turn.
void update_camera(Camera& camera);

// The animation of a thing: graphic, speed (-1 unchanged), size (-1 unchanged), draw
// flag (255 unchanged), start frame (254 last, 255 random from game_seed), draw kind.
void set_thing_sprite_animation(Thing& thing, int graphic, int speed, int size, int draw_flag,
                                int start_frame, int draw_kind);
// Frames of a graphic's animation; the stand-in gives 1 + graphic mod 8.
uint8_t graphic_frame_count(int graphic);
