#include "tools/datakit/demo.h"
#include "tools/datakit/sprite_encoder.h"
#include "tools/datakit/startup_files.h"
#include "tools/datakit/wav_writer.h"
#include "tools/datakit/creature_text.h"
#include "tools/datakit/map_builder.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/kit_movies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "core/program_state.h"
#include "platform/Kywin.h"
#include "tools/datakit/scripts.h"
#include "tools/datakit/texture_art.h"

namespace datakit {

namespace {

namespace fs = std::filesystem;

// The installation file names the directory itself: the one file that differs between
// two demo directories.
std::string write_install_file(const std::string& dir, const std::string& abs) {
  std::ofstream cfg(dir + "/gaoler.cfg", std::ios::binary);
  if (!cfg) return "cannot write gaoler.cfg";
  cfg << "INSTALL_PATH=" << abs << "\r\nINSTALL_TYPE=MAX\r\nLANGUAGE=ENG\r\n";
  if (!cfg.good()) return "cannot write gaoler.cfg";
  return "";
}

std::string write_afresh(const std::string& dir, const std::string& abs, bool id_coded) {
  std::error_code ec;
  if (auto e = write_sound_files(dir); !e.empty()) return e;
  if (auto e = write_display_files(dir); !e.empty()) return e;
  if (auto e = write_startup_files(dir, id_coded); !e.empty()) return e;
  if (auto e = write_creature_text_files(dir); !e.empty()) return e;
  fs::create_directories(dir + "/SAVE", ec);  // settings and saved games
  if (auto e = write_install_file(dir, abs); !e.empty()) return e;
  if (std::string error = write_shared_map_data(dir + "/DATA"); !error.empty()) return error;
  if (std::string error = write_texture_art(dir); !error.empty()) return error;
  if (std::string error = write_kit_movies(dir); !error.empty()) return error;
  if (std::string error = write_level_scripts(abs); !error.empty()) return error;
  return write_kit_levels(abs);
}

std::string hex(size_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%016zx", v);
  return text;
}

// GH_KIT_CACHE names a directory where a program keeps the demo directory it wrote once,
// to be copied by its later writes: the tests write it some two hundred times, four
// seconds each under the sanitizers. One kit is kept for each build of each program (a
// rebuilt program writes its kit afresh and removes the one of its earlier build).
// Returns the kept kit's path, or "" when none is kept or it could not be written.
std::string kept_kit(bool id_coded) {
  const char* root = std::getenv("GH_KIT_CACHE");
  if (!root || !*root) return "";
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  struct stat built {};
  if (ec || stat(exe.c_str(), &built) != 0) return "";
  const std::string program = exe.filename().string() + "-" + hex(std::hash<std::string>{}(exe.string())) + "-";
  const std::string build = std::to_string(built.st_mtim.tv_sec) + "." + std::to_string(built.st_mtim.tv_nsec) + "." +
                            std::to_string(built.st_size) + (id_coded ? ".id" : "");
  const std::string name = program + hex(std::hash<std::string>{}(build));
  const fs::path kept = fs::path(root) / name;
  if (fs::is_directory(kept / "LEVELS", ec)) return kept.string();
  // Written beside it and renamed into place whole: a program that looks meanwhile finds
  // all of it or nothing. Of two programs writing at once, the second's rename fails.
  fs::create_directories(root, ec);
  const fs::path part = kept.string() + ".part" + std::to_string(getpid());
  fs::remove_all(part, ec);
  const std::string part_abs = fs::absolute(part).lexically_normal().string();
  const bool written = part_abs.size() <= 149 && fs::create_directories(part, ec) &&
                       write_afresh(part.string(), part_abs, id_coded).empty();
  if (written) fs::rename(part, kept, ec);
  fs::remove_all(part, ec);
  if (!fs::is_directory(kept / "LEVELS", ec)) return "";
  for (const fs::directory_entry& e : fs::directory_iterator(root, ec)) {
    const std::string other = e.path().filename().string();
    if (other.rfind(program, 0) == 0 && other.rfind(name, 0) != 0) fs::remove_all(e.path(), ec);
  }
  return kept.string();
}

}  // namespace

std::string write_demo_directory(const std::string& dir, bool id_coded) {
  auto abs = fs::absolute(dir).lexically_normal().string();
  if (abs.size() > 1 && abs.back() == '/') abs.pop_back();
  // The game reads at most 149 characters of the installation path.
  if (abs.size() > 149) return "the path of " + dir + " is longer than 149 characters";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot create " + dir + ": " + ec.message();
  if (const std::string kept = kept_kit(id_coded); !kept.empty()) {
    fs::copy(kept, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return "cannot copy the kept kit " + kept + " to " + dir + ": " + ec.message();
    return write_install_file(dir, abs);
  }
  return write_afresh(dir, abs, id_coded);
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
