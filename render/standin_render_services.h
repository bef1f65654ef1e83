#pragma once
// STAND-INS for the rendering services that thing storage, thing creation and the
// game turn call, until the renderer is built: nothing is lit or drawn.
#include <cstdint>

#include "kernel/thing.h"
#include "render/LIGHT.h"
#include "render/graphic_frames.h"

struct Player;
struct Camera;

void set_player_palette_normal(Player& player);
void update_palette_tint(Player& player);
void expire_chat_messages();

