#pragma once
// Legible pictures of the kit's creatures: each kind row its own body, colour and
// marks, in nine poses and five views, so that a player can tell them apart.
#include "tools/datakit/sprite_encoder.h"

namespace datakit {

inline constexpr int kCreatureArtWidth = 24;
inline constexpr int kCreatureArtHeight = 32;

// Kind row 1..34, pose (CreaturePose of render/graphic_frames.h), view 0 front .. 4
// back, frame of the walk.
Bitmap creature_picture(int row, int pose, int view, int frame);

}  // namespace datakit
