#pragma once
// Legible pictures of the kit's objects, traps and shots: gold, food and chickens,
// spell books, workshop crates, the heart, banners, traps and shots, so that a player
// can tell them apart. Graphics without a picture keep their number-coded frames.
#include "tools/datakit/sprite_encoder.h"

namespace datakit {

struct PictureSize {
  int width = 0, height = 0;  // 0: no picture
};
// The size of a graphic's picture, the same in every frame and view.
PictureSize thing_picture_size(int graphic);
Bitmap thing_picture(int graphic, int frame, int view);

}  // namespace datakit
