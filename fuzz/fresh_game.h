// A cleared game structure for each input, at little cost. The tables a game builds
// once per program and keeps inside its structure (the light offsets) come back from
// one build, and the null sound device notes no calls: rebuilding the one and growing
// the other (which makes the fuzzer look for leaks after every input) took most of an
// input's time.
#pragma once

#include <cstring>

#include "host/null/audio_null.h"
#include "core/GameStructure.h"
#include "render/LIGHT.h"

namespace fuzz {

inline void clear_game() {
  struct Built {
    LightOffset offsets[sizeof game.light_offsets / sizeof(LightOffset)];
    uint32_t used;
  };
  static const Built* built = [] {
    host::null::audio_set_recording(false);
    std::memset(&game, 0, sizeof game);
    build_light_offset_table();
    auto* b = new Built;
    std::memcpy(b->offsets, game.light_offsets, sizeof b->offsets);
    b->used = game.light_work.offset_table_used;
    return b;
  }();
  std::memset(&game, 0, sizeof game);
  std::memcpy(game.light_offsets, built->offsets, sizeof built->offsets);
  game.light_work.offset_table_used = built->used;
  game.light_work.tables_built = 1;
}

}  // namespace fuzz
