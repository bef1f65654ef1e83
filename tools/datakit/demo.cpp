#include "tools/datakit/demo.h"
#include "tools/datakit/sprite_encoder.h"
#include "tools/datakit/startup_files.h"
#include "tools/datakit/wav_writer.h"
#include "tools/datakit/creature_text.h"
#include "tools/datakit/map_builder.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/kit_movies.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "core/program_state.h"
#include "platform/Kywin.h"
#include "tools/datakit/scripts.h"
#include "tools/datakit/texture_art.h"

namespace datakit {

std::string write_demo_directory(const std::string& dir, bool id_coded) {
  auto abs = std::filesystem::absolute(dir).lexically_normal().string();
  if (abs.size() > 1 && abs.back() == '/') abs.pop_back();
  // The game reads at most 149 characters of the installation path.
  if (abs.size() > 149) return "the path of " + dir + " is longer than 149 characters";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot create " + dir + ": " + ec.message();
  if (auto e = write_sound_files(dir); !e.empty()) return e;
  if (auto e = write_display_files(dir); !e.empty()) return e;
  if (auto e = write_startup_files(dir, id_coded); !e.empty()) return e;
  if (auto e = write_creature_text_files(dir); !e.empty()) return e;
  std::filesystem::create_directories(dir + "/SAVE", ec);  // settings and saved games
  std::ofstream cfg(dir + "/gaoler.cfg", std::ios::binary);
  if (!cfg) return "cannot write gaoler.cfg";
  cfg << "INSTALL_PATH=" << abs << "\r\nINSTALL_TYPE=MAX\r\nLANGUAGE=ENG\r\n";
  if (!cfg.good()) return "cannot write gaoler.cfg";
  if (std::string error = write_shared_map_data(dir + "/DATA"); !error.empty()) return error;
  if (std::string error = write_texture_art(dir); !error.empty()) return error;
  if (std::string error = write_kit_movies(dir); !error.empty()) return error;
  if (std::string error = write_level_scripts(abs); !error.empty()) return error;
  return write_kit_levels(abs);
}

bool start_program(const std::string& dir, bool with_sound) {
  std::memset(&game, 0, sizeof game);
  leave_level = false;
  quit_game = false;
  std::string words[] = {dir + (GH_VARIANT_XP ? "/gloomhold_xp" : "/gloomhold"), "-nointro", "-nosound"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
  const int started = game_start(with_sound ? 2 : 3, argv);
  if (started == kStartSetUpFailed) end_program();
  return started == kStartReady;
}

void end_program() {
  game_end();
  KyReleaseWindow();
}

}  // namespace datakit
