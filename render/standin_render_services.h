#pragma once
// STAND-INS for the rendering services that thing storage, thing creation and the
// game turn call, until the renderer is built. Lights are handed out from the light
// block so that creation and freeing keep their bookkeeping; nothing is lit or drawn.
#include <cstdint>

#include "kernel/thing.h"

struct Player;
struct Camera;

// The 20-byte light description of light_create.
struct LightDescription {
  uint16_t radius;
  uint8_t intensity;
  uint8_t flags;
  uint16_t value_4;
  uint8_t unnamed_6[2];
  uint16_t value_8;
  uint16_t x;
  uint16_t y;
  uint16_t z;
  uint8_t unnamed_16;
  uint8_t is_dynamic;
  uint16_t value_18;
};

uint16_t light_create(const LightDescription& description);  // 1..399, or 0 when none is free
void light_delete(uint16_t light);
void light_reset_all();
bool light_is_allocated(uint16_t light);
void light_set_position(uint16_t light, const Coord3d& pos);
void light_set_minimum_size(uint16_t light, int size, int cache_value);
extern bool lights_on;

void relight_area(int x0, int y0, int x1, int y1);
void set_player_palette_normal(Player& player);
void update_palette_tint(Player& player);
void expire_chat_messages();
void update_camera(Camera& camera);

// The animation of a thing: graphic, speed (-1 unchanged), size (-1 unchanged), draw
// flag (255 unchanged), start frame (254 last, 255 random from game_seed), draw kind.
void set_thing_sprite_animation(Thing& thing, int graphic, int speed, int size, int draw_flag,
                                int start_frame, int draw_kind);
// Frames of a graphic's animation; the stand-in gives 1 + graphic mod 8.
uint8_t graphic_frame_count(int graphic);
