#pragma once
// The kit's creature sprite file: data\creature.tab (frame records) and creature.rvx
// (their run-length rows) for every graphic of the game's graphic table. Each frame's
// first row holds colours that encode its graphic, frame and view, so a test can tell
// which frame was read or drawn; the legible set draws the creatures and the objects,
// traps and shots with pictures instead, in frames of the same records.
#include <cstdint>
#include <vector>

namespace datakit {

struct CreatureSpriteFiles {
  std::vector<uint8_t> tab, rvx;
};
CreatureSpriteFiles make_creature_sprites(bool legible = false);
// The colours of a frame's first row: 1 + graphic % 250, 1 + graphic / 250, 1 + frame, 1 + view.
std::vector<uint8_t> creature_frame_code(int graphic, int frame, int view);

}  // namespace datakit
