// The kernel's text files as they come from disk: the creature data text, the
// ceiling table and the installation file. Nothing may be stored outside its table
// or read past the bytes given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/creature_data.h"
#include "core/install_config.h"
#include "core/GameStructure.h"
#include "rooms/research.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= static_cast<size_t>(kCreatureDataBufferBytes)) return 0;  // the loader refuses these
  // An exact copy, so that ASan sees any read past the end.
  std::vector<char> text(data, data + size);
  auto len = static_cast<int32_t>(size);
  for (Dungeon& d : game.dungeons) d.research_count = 0;
  read_creature_data_text(text.data(), len);
  read_ceiling_text(reinterpret_cast<const uint8_t*>(text.data()), len);
  read_install_config_text(text.data(), len);
  return 0;
}
