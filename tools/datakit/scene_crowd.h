#pragma once
// Creatures for the engine scene: the kit's creature sprites made ready to draw (the
// frame table in memory, the sprite file opened from a directory of its own, a
// graphics heap) and a crowd of creatures of every owner standing on the scene's open
// cells around a point, each with its control record.
#include <cstdint>

namespace datakit {

// The ID-coded or legible set, loaded once while the same set is asked for; false when
// the sprite file could not be opened.
bool load_scene_sprites(bool legible = false);
// `count` creatures on revealed open cells in rings around (cell_x, cell_y), things
// 1..count; 0 when no cell was found.
int add_scene_crowd(int count, int cell_x, int cell_y);

}  // namespace datakit
