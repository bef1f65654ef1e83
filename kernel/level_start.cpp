// Starting a level for a one-player game.
#include "core/local_player.h"
#include "kernel/level_start.h"

#include <cstring>

#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "core/program_state.h"
#include "core/report_error.h"

uint8_t game_kind = kGameKindOnePlayer;

namespace {

constexpr const char* kModule = "FILE";

LevelFileSet prepared;
bool prepared_valid = false;

// Rereads only when no set is held or it belongs to another level, so the map, script and prescan
// steps can share one read. The valid flag means that a read took place, not that
// level_file_set_usable accepted it.
void ensure_prepared(int32_t level) {
  if (prepared_valid && prepared.level == level) return;
  read_level_file_set(level_directory(), level, prepared);
  prepared_valid = true;
}


}  // namespace

bool prepare_level_files(int32_t level) {
  // Reads again even when this level is already held, so the check applies to the files as they
  // are now.
  read_level_file_set(level_directory(), level, prepared);
  prepared_valid = true;
  return level_file_set_usable(prepared);
}

void release_level_files() {
  prepared = LevelFileSet{};
  // Must be cleared too: the emptied set has level 0 and would otherwise match a request for level
  // 0.
  prepared_valid = false;
}

bool load_level_map_prepared(int32_t level) {
  ensure_prepared(level);
  return load_level_map_from(prepared);
}

int load_level_script_prepared(int32_t level) {
  ensure_prepared(level);
  const bool has = prepared.present[kLevelTxt];
  return load_level_script_from(has ? &prepared.bytes[kLevelTxt] : nullptr, level, network_game());
}

void prescan_prepared_script(int32_t level) {
  ensure_prepared(level);
  if (!prepared.present[kLevelTxt]) {
    report_error(kModule, __LINE__, "Cannot load SCRIPT file");
    return;
  }
  prescan_script_swap_creature_from(prepared.bytes[kLevelTxt]);
}
