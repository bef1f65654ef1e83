/*
 * Loads a creature sprite set into process-wide state and stands creatures straight in the game
 * structure. load_scene_sprites points the engine's creature table at a buffer kept here, then has
 * the sprite file opened; add_scene_crowd walks outwards from a cell and writes a thing, a person
 * and a map link for each creature. The crowd has to come after build_scene_map, which zeroes the
 * whole game structure and sets the columns and revealed bits that open_cell reads.
 */
#include "tools/datakit/scene_crowd.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "render/graphic_frames.h"
#include "render/graphics_heap.h"
#include "tools/datakit/creature_sprites.h"
#include "tools/datakit/scene_map.h"
#include "world/MAPWHO.h"

namespace datakit {

namespace {

// creature_table and creature_table_end point into this vector, so it lives as long as the
// process, and both must be set again after it is assigned.
std::vector<uint8_t>& frame_table() {
  static std::vector<uint8_t> table;
  return table;
}

// The sprite file is opened from a directory made for it, then unlinked: the open
// handle keeps it readable and nothing is left behind.
bool open_sprite_file(const std::vector<uint8_t>& rvx) {
  std::string pattern = (std::filesystem::temp_directory_path() / "gh_sprites_XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  const std::filesystem::path dir(pattern);
  std::filesystem::create_directories(dir / "DATA");
  std::ofstream(dir / "DATA" / "creature.rvx", std::ios::binary)
      .write(reinterpret_cast<const char*>(rvx.data()), std::streamsize(rvx.size()));
  // The opener takes no path, so the working directory, which the whole process shares, is
  // switched for the call and put back before the directory is removed.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  open_gaoler_data_file();
  std::filesystem::current_path(before);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return loaded_frame_data(0) != nullptr || load_sprite_frame(0) != 0;
}

// Takes columns 1 and 8 to 14, which leaves out water, lava, gold and walls; a cell that already
// holds a thing is refused.
bool open_cell(int x, int y) {
  const MapElement& m = map_element_at(uint32_t(x), uint32_t(y));
  const uint32_t column = map_column_index(m);
  const bool floor = column == kColFloor || (column >= kColOwnerFloor && column <= kColRoom);
  return floor && (map_revealed_bits(m) & 1) && map_first_thing(m) == 0;
}

}  // namespace

bool load_scene_sprites(bool legible) {
  static int loaded = -1;
  static bool loaded_legible = false;
  // -1 means not tried, 0 failed, 1 ready. A failure is remembered too: asking again for the same
  // set does not retry.
  if (loaded >= 0 && loaded_legible != legible) close_creature_sprite_file(), loaded = -1;
  if (loaded < 0) {
    loaded_legible = legible;
    const CreatureSpriteFiles files = make_creature_sprites(legible);
    frame_table() = files.tab;
    creature_table = frame_table().data();
    creature_table_end = frame_table().data() + frame_table().size();
    memory_class = 32;
    loaded = graphics_heap != nullptr || allocate_graphics_heap() ? (open_sprite_file(files.rvx) ? 1 : 0) : 0;
  }
  return loaded == 1;
}

int add_scene_crowd(int count, int cell_x, int cell_y) {
  int placed = 0;
  for (int ring = 0; ring < 40 && placed < count; ++ring)
    for (int dy = -ring; dy <= ring && placed < count; ++dy)
      for (int dx = -ring; dx <= ring && placed < count; ++dx) {
        // Keeps just the border of the square: ring 2 scans 25 cells and uses 16.
        if (std::abs(dx) != ring && std::abs(dy) != ring) continue;
        const int x = cell_x + dx, y = cell_y + dy;
        if (x < 1 || y < 1 || x > 254 || y > 254 || !open_cell(x, y)) continue;
        // Things start at 1, since 0 in a cell means that it holds none.
        const int index = 1 + placed++;
        Thing& t = game.things[index];
        t = Thing{};
        t.flags = kThingInUse | kThingInMapwho;
        t.index = uint16_t(index);
        t.thing_class = kThingCreature;
        // Thing 7 gets model 8, owner 2 and pose 3.
        t.model = uint8_t(1 + index % 30);
        t.owner = int8_t(index % 5);
        t.graphic = uint16_t(creature_pose_graphic(t.model, index % 4));  // idle, walking, attacking, alert
        t.draw_class = 2 << 2;
        t.sprite_size = 256;
        t.heading = uint16_t((index * 173) & 2047);
        t.health = int16_t(10 + index % 90);
        t.person = uint16_t(index);
        game.persons[index].index = uint8_t(index);
        t.pos = {uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0};
        MapElement& m = map_element_at(uint32_t(x), uint32_t(y));
        t.mapwho_next = uint16_t(map_first_thing(m));
        map_set_first_thing(m, uint32_t(index));
      }
  return placed;
}

}  // namespace datakit
