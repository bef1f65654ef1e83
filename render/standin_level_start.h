#pragma once
// STAND-INS for the rendering services that the game and level start call, until the
// renderer is built.
#include <cstdint>

#include "render/ENGINE3.h"
#include "render/graphics_heap.h"

struct Player;

// The player's 3D view window: the whole 640 x 480 logical screen.
void set_player_view_window(Player& player);
