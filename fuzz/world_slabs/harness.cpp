// Slab placement over level data that may be anything: the input patches bytes of
// the slab set, the slab object set, the slab map, the columns and the cube table
// (all of which come from level files), then places slabs. Nothing may read or
// write outside the game structure.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "thing_fakes.h"
#include "tools/datakit/map_builder.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "world/ceiling.h"

namespace {

struct Region {
  uint8_t* base;
  size_t size;
};

Region region(uint8_t which) {
  switch (which % 4) {
    case 0: return {reinterpret_cast<uint8_t*>(&game.map_drawing), sizeof game.map_drawing};
    case 1: return {reinterpret_cast<uint8_t*>(game.slab_map), sizeof game.slab_map};
    case 2: return {reinterpret_cast<uint8_t*>(game.columns), sizeof game.columns};
    default: return {reinterpret_cast<uint8_t*>(game.cube_kinds), sizeof game.cube_kinds};
  }
}

GameStructure& clean_level() {
  static GameStructure* prepared = nullptr;
  if (!prepared) {
    fakes::reset_world();
    datakit::install_shared_map_data(game, datakit::SlabSetMode::kPlain);
    datakit::build_ascii_map(game, {"#####", "#..c#", "#_T_#", "#####"}, {"", "  00", " 000"});
    ceiling_setup(12, 4, 1);
    ceiling_compute_all();
    prepared = new GameStructure(game);
  }
  return *prepared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const GameStructure& level = clean_level();
  std::memcpy(&game, &level, sizeof game);
  init_navigation_map();  // the mesh lives outside the structure, as after a load
  if (size < 1) return 0;
  size_t at = 1;
  const int patches = data[0];
  for (int i = 0; i < patches && at + 4 <= size; ++i, at += 4) {
    const Region r = region(data[at]);
    const size_t offset = (static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8)) % r.size;
    r.base[offset] = data[at + 3];
  }
  for (int i = 0; i < 16 && at + 5 <= size; ++i, at += 5) {
    const int kind = data[at] % 64;
    const int x = data[at + 1];
    const int y = data[at + 2];
    const int owner = data[at + 3] % 8;
    if (kind >= 42)
      place_animating_slab_type_on_map(kind, data[at + 4] % 9, x, y, owner);
    else
      place_slab_type_on_map(kind, x, y, owner, data[at + 4] & 1);
  }
  return 0;
}
