// A level script, whole, through the parser as the level loader hands it over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/COMMAND.h"
#include "script/script_standins.h"
#include "tools/datakit/scripts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_level_script();
  standin_journal().clear();
  standin_computer_reset();
  standin_swap_reset();
  datakit::lay_script_markers();
  parse_script_text(reinterpret_cast<const char*>(data), size);
  // The pre-scan hands the first two words of a SWAP_CREATURE line over as they stand.
  if (size > 2) {
    size_t half = size / 2;
    std::string first(reinterpret_cast<const char*>(data), half);
    std::string second(reinterpret_cast<const char*>(data) + half, size - half);
    parse_swap_creature(first.c_str(), second.c_str());
  }
  standin_journal().clear();
  return 0;
}
