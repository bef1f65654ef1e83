#include "tools/datakit/creature_sprites.h"

#include <cstring>

#include "creatures/creature_kinds.h"
#include "render/graphic_frames.h"
#include "tools/datakit/creature_art.h"
#include "tools/datakit/sprite_encoder.h"
#include "tools/datakit/thing_art.h"

namespace datakit {
namespace {

// The kind row and pose a creature pose graphic shows.
struct Pose {
  int row, pose;
};
Pose pose_of(int graphic) {
  const int i = creature_pose_index(graphic);
  return {1 + i / kCreaturePoses, i % kCreaturePoses};
}

// Frames are 8 pixels wide and their height grows with the frame so frames differ in
// size; the creature poses and the things with pictures are the size of their pictures.
Bitmap frame_bitmap(int graphic, int frame, int view, bool legible) {
  const bool pose = is_creature_pose_graphic(graphic);
  if (pose && legible) return creature_picture(pose_of(graphic).row, pose_of(graphic).pose, view, frame);
  const PictureSize picture = pose ? PictureSize{kCreatureArtWidth, kCreatureArtHeight} : thing_picture_size(graphic);
  if (picture.width > 0 && !pose && legible) return thing_picture(graphic, frame, view);
  Bitmap b;
  b.width = picture.width > 0 ? picture.width : 8;
  b.height = picture.width > 0 ? picture.height : 6 + frame % 4;
  b.pixels.assign(size_t(b.width) * size_t(b.height), int16_t(id_colour(graphic)));
  const std::vector<uint8_t> code = creature_frame_code(graphic, frame, view);
  for (size_t i = 0; i < code.size(); ++i) b.pixels[i] = code[i];
  b.pixels[size_t(b.width) * size_t(b.height) - 1] = -1;  // a see-through corner
  return b;
}

// The hand draws a held creature at its kind's carry offset below the pointer, at twice
// its size: the held pose's anchor puts the creature's head just under the hand.
int16_t held_anchor_y(int graphic, int sprite_y) {
  if (!is_creature_pose_graphic(graphic) || pose_of(graphic).pose != kPoseHeld) return 0;
  return static_cast<int16_t>((8 - creature_hand_offset(pose_of(graphic).row).y) / 2 - sprite_y);
}

FrameRecord frame_record_for(int graphic, const Bitmap& b, uint32_t offset, const GraphicLayout& layout) {
  FrameRecord r{};
  r.data_offset = offset;
  r.sprite_width = static_cast<uint8_t>(b.width);
  r.sprite_height = static_cast<uint8_t>(b.height);
  const int box = b.width > 8 ? kCreatureArtHeight + 4 : 12;  // feet at the anchor, centred
  r.box_width = static_cast<uint8_t>(box);
  r.box_height = static_cast<uint8_t>(box);
  r.view_kind = layout.view_kind;
  r.frame_count = layout.frame_count;
  r.sprite_x = static_cast<uint8_t>(b.width > 8 ? (box - b.width) / 2 : 1);
  r.sprite_y = static_cast<uint8_t>(box - b.height);
  r.anchor_x = static_cast<int16_t>(-box / 2);
  r.anchor_y = static_cast<int16_t>(-box);
  if (const int16_t held = held_anchor_y(graphic, r.sprite_y)) r.anchor_y = held;
  return r;
}

}  // namespace

std::vector<uint8_t> creature_frame_code(int graphic, int frame, int view) {
  return {uint8_t(1 + graphic % 250), uint8_t(1 + graphic / 250), uint8_t(1 + frame), uint8_t(1 + view)};
}

CreatureSpriteFiles make_creature_sprites(bool legible) {
  CreatureSpriteFiles files;
  for (int g = 0; g < kGraphicCount; ++g) {
    if (graphic_record_source(g) != g) continue;  // draws its view twin's records
    const GraphicLayout layout = graphic_layout(g);
    const int views = layout.view_kind == 0 ? 1 : 5;
    for (int v = 0; v < views; ++v)
      for (int f = 0; f < layout.frame_count; ++f) {
        const Bitmap b = frame_bitmap(g, f, v, legible);
        const FrameRecord r = frame_record_for(g, b, static_cast<uint32_t>(files.rvx.size()), layout);
        const std::vector<uint8_t> rows = encode_sprite_rows(b);
        files.rvx.insert(files.rvx.end(), rows.begin(), rows.end());
        const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
        files.tab.insert(files.tab.end(), bytes, bytes + sizeof r);
      }
  }
  // Records past the last graphic's belong to none and hold no rows.
  FrameRecord spare{};
  spare.data_offset = static_cast<uint32_t>(files.rvx.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(&spare);
  while (files.tab.size() < size_t(kCreatureFrames) * sizeof spare)
    files.tab.insert(files.tab.end(), bytes, bytes + sizeof spare);
  return files;
}

}  // namespace datakit
