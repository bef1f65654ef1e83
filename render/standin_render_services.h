#pragma once
// STAND-INS for the rendering services that thing storage, thing creation and the
// game turn call, until the renderer is built: nothing is lit or drawn.
#include <cstdint>

#include "kernel/thing.h"
#include "render/LIGHT.h"
#include "render/graphic_frames.h"

struct Player;
struct Camera;

void expire_chat_messages();

