#include "tools/datakit/creature_sprites.h"

#include <cstring>

#include "render/graphic_frames.h"
#include "tools/datakit/sprite_encoder.h"

namespace datakit {
namespace {

// Frames are 8 pixels wide; height grows with the frame so frames differ in size.
Bitmap frame_bitmap(int graphic, int frame, int view) {
  Bitmap b;
  b.width = 8;
  b.height = 6 + frame % 4;
  b.pixels.assign(size_t(b.width) * size_t(b.height), int16_t(id_colour(graphic)));
  const std::vector<uint8_t> code = creature_frame_code(graphic, frame, view);
  for (size_t i = 0; i < code.size(); ++i) b.pixels[i] = code[i];
  b.pixels[size_t(b.width) * size_t(b.height) - 1] = -1;  // a see-through corner
  return b;
}

FrameRecord frame_record_for(const Bitmap& b, uint32_t offset, const GraphicLayout& layout) {
  FrameRecord r{};
  r.data_offset = offset;
  r.sprite_width = static_cast<uint8_t>(b.width);
  r.sprite_height = static_cast<uint8_t>(b.height);
  r.box_width = 12;
  r.box_height = 12;
  r.view_kind = layout.view_kind;
  r.frame_count = layout.frame_count;
  r.sprite_x = 1;
  r.sprite_y = static_cast<uint8_t>(12 - b.height);
  r.anchor_x = -6;
  r.anchor_y = -12;
  return r;
}

}  // namespace

std::vector<uint8_t> creature_frame_code(int graphic, int frame, int view) {
  return {uint8_t(1 + graphic % 250), uint8_t(1 + graphic / 250), uint8_t(1 + frame), uint8_t(1 + view)};
}

CreatureSpriteFiles make_creature_sprites() {
  CreatureSpriteFiles files;
  for (int g = 0; g < kGraphicCount; ++g) {
    const GraphicLayout layout = graphic_layout(g);
    const int views = layout.view_kind == 0 ? 1 : 5;
    for (int v = 0; v < views; ++v)
      for (int f = 0; f < layout.frame_count; ++f) {
        const Bitmap b = frame_bitmap(g, f, v);
        const FrameRecord r = frame_record_for(b, static_cast<uint32_t>(files.rvx.size()), layout);
        const std::vector<uint8_t> rows = encode_sprite_rows(b);
        files.rvx.insert(files.rvx.end(), rows.begin(), rows.end());
        const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
        files.tab.insert(files.tab.end(), bytes, bytes + sizeof r);
      }
  }
  return files;
}

}  // namespace datakit
