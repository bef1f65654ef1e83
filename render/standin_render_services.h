#pragma once
// STAND-INS for the rendering services that thing storage, thing creation and the
// game turn call, until the renderer is built: nothing is lit or drawn.
#include <cstdint>

#include "kernel/thing.h"
#include "render/LIGHT.h"

struct Player;
struct Camera;

void set_player_palette_normal(Player& player);
void update_palette_tint(Player& player);
void expire_chat_messages();

// The animation of a thing: graphic, speed (-1 unchanged), size (-1 unchanged), draw
// flag (255 unchanged), start frame (254 last, 255 random from game_seed), draw kind.
void set_thing_sprite_animation(Thing& thing, int graphic, int speed, int size, int draw_flag,
                                int start_frame, int draw_kind);
// Frames of a graphic's animation; the stand-in gives 1 + graphic mod 8.
uint8_t graphic_frame_count(int graphic);
