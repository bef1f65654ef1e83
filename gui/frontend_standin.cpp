// STAND-IN front end: no screens. The first pass starts a one-player game on the first
// level of the level list; the pass after that level has ended (or after it refused
// to start) is the user quitting.
#include "gui/frontend_standin.h"

#include <cstdio>

#include "kernel/GameStructure.h"
#include "kernel/packet_file_state.h"
#include "kernel/program_state.h"
#include "kernel/install_config.h"
#include "kernel/settings.h"
#include "kernel/colour_tables.h"
#include "kernel/level_files.h"
#include "kernel/level_start.h"
#include "programs/variant.h"
#include "kernel/standin_startup_kernel.h"
#include "platform/Kydata.h"
#include "platform/Kypal.h"

namespace {

// The level number of the level list's first line ("number,players,x,y,name"); 1 when
// the list is missing or its first line names no level.
int32_t first_listed_level() {
  std::vector<uint8_t> text;
  const std::string list = level_directory() + (variant::kExpansion ? "\\XP1LEV.TXT" : "\\LEVELS.TXT");
  if (!read_whole_file(list, 1u << 16, text)) return 1;
  int32_t level = 0;
  for (uint8_t c : text) {
    if (c < '0' || c > '9' || level > 100000) break;
    level = level * 10 + (c - '0');
  }
  return level > 0 ? level : 1;
}

}  // namespace

int32_t frontend_standin_quit_turn = -1;
int frontend_standin_levels_started = 0;

void frontend_loop() {
  game.header.flags18 &= uint8_t(~0x40);
  if (frontend_standin_levels_started > 0) {
    quit_game = true;
    return;
  }
  ++frontend_standin_levels_started;
  game_kind = 2;
  local_player_number = 0;
  game.game_turn = 0;
  game.header.load_slot = 0xFF;
  game.players[0].flags |= 1;
  game.players[0].view_width = 320;
  game.players[0].view_height = 200;
  packet_file::set_quit_turn(frontend_standin_quit_turn);
  game.level_campaign.current_level = static_cast<uint32_t>(first_listed_level());
  game.header.next_level = game.level_campaign.current_level;
  game.players[0].kind = kPlayerKindGaoler;
  if (!network_start_game()) quit_game = true;  // nothing to play: no front end to return to
}

void frontend_fade_palette(const uint8_t* palette, int, int mode) {
  static const uint8_t black[768] = {};
  if (mode == 1) KyPaletteSet(palette ? palette : black);
}

namespace {

const char* with_install_path(LoadRecord* entry) {
  static char name[kInstallPathChars + 40];
  if (entry->name[0] == '*') return entry->name;
  std::snprintf(name, sizeof name, "%s\\%s", install_path, entry->name);
  return name;
}

}  // namespace

void use_install_path_for_files() { KySetFileNameHook(with_install_path); }
void use_plain_file_names() { KySetFileNameHook(nullptr); }
