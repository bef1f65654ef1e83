// Loading a saved game from slot 0 of a scratch program directory. The input's first
// byte chooses the file: 0 the rest of the input as it stands (short, odd sizes and
// versions that restart their level); 1 a whole, valid save patched by the rest of the
// input, read as records {u32 offset, u8 length, bytes}. Then 64 turns of the level
// script, the action points and the computer players run on what was loaded, and the
// in-game GUI (menus as the load restored them, the mini-map, a tooltip) is drawn into
// a 640 x 400 screen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <vector>

#include "computer/compturn.h"
#include "gui/NEWGUI.h"
#include "gui/minimap.h"
#include "gui/tooltips.h"
#include "fuzz/fresh_game.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/install_config.h"
#include "core/program_state.h"
#include "kernel/saved_games.h"
#include "kernel/thing_delete.h"
#include "platform/Sddsdk.h"
#include "script/SCRIPT.h"
#include "script/Scrsupp.h"

namespace {

std::string& save_path() {
  static std::string path = [] {
    char dir[] = "/tmp/gh_fuzz_saved_game_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    std::filesystem::create_directories(std::string(dir) + "/SAVE");
    std::strncpy(program_directory, dir, sizeof program_directory - 1);
    return std::string(dir) + (GH_VARIANT_XP ? "/SAVE/XP1G0000.SAV" : "/SAVE/GAME0000.SAV");
  }();
  return path;
}

void reset_game() {
  fuzz::clear_game();
  free_all_structures();
  game.level_campaign.current_level = 1;
}

const std::string& valid_save() {
  static const std::string save = [] {
    reset_game();
    game.header.level_number = 1;
    game.header.version1 = kSaveVersion1;
    game.header.version2 = kSaveVersion2;
    return std::string(reinterpret_cast<const char*>(&game), sizeof game);
  }();
  return save;
}

void apply_patches(std::string& file, const uint8_t* p, size_t n) {
  while (n >= 5) {
    uint32_t offset;
    std::memcpy(&offset, p, 4);
    size_t len = p[4];
    p += 5, n -= 5;
    len = len < n ? len : n;
    offset %= static_cast<uint32_t>(file.size());
    size_t room = file.size() - offset;
    std::memcpy(&file[offset], p, len < room ? len : room);
    p += len, n -= len;
  }
}

// One frame of the GUI, drawn as the game draws it over the view.
void draw_gui_frame() {
  static std::vector<uint8_t> screen(640 * 400);
  const GraphicsWindow saved = graphics_window;
  graphics_window.screen_buffer = screen.data();
  graphics_window.screen_width = graphics_window.pitch = 640;
  graphics_window.screen_height = graphics_window.physical_height = 400;
  const int me = local_player_number < kPlayerCount ? local_player_number : 0;
  panmap_draw(game.players[me].minimap_x, game.players[me].minimap_y, game.players[me].map_zoom);
  draw_gui();
  draw_tooltip();
  graphics_window = saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static std::string file;  // kept, so that a whole save is copied rather than allocated
  if (data[0] == 1) {
    file = valid_save();
    apply_patches(file, data + 1, size - 1);
  } else {
    file.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }
  std::ofstream(save_path(), std::ios::binary | std::ios::trunc) << file;
  reset_game();
  load_game(0);
  // Whatever was loaded, the script's two per-turn operations and the computers run on it.
  for (int turn = 0; turn < 64; ++turn) {
    process_script();
    update_action_points();
    process_computer_players();
    game.game_turn += 1;
  }
  draw_gui_frame();
  return 0;
}
