// A level script, whole, through the parser as the level loader hands it over; the
// commands it runs at once act on a fresh level.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "computer/computer_players.h"
#include "creatures/creature_kinds.h"
#include "creatures/kind_swaps.h"
#include "fuzz/fresh_game.h"
#include "core/GameStructure.h"
#include "script/COMMAND.h"
#include "tools/datakit/scripts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::clear_game();
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  game.players[0].flags = kPlayerInUse;
  reset_creature_kind_tables();
  reset_creature_swaps();
  reset_level_script();
  datakit::lay_script_markers();
  parse_script_text(reinterpret_cast<const char*>(data), size);
  // The pre-scan hands the first two words of a SWAP_CREATURE line over as they stand.
  if (size > 2) {
    size_t half = size / 2;
    std::string first(reinterpret_cast<const char*>(data), half);
    std::string second(reinterpret_cast<const char*>(data) + half, size - half);
    parse_swap_creature(first.c_str(), second.c_str());
  }
  return 0;
}
