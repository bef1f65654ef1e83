// The high-score file read and its table drawn: the demo program's front end loads
// DATA\HISCORES.DAT and shows the high-score screen for a few frames, once as it
// stands and once with a won game's score being named, keys typed into the name.
// Input: byte 0 bit 7 set: the rest patches the kit's table (a valid file) as records
// {u16 offset, u8 length, bytes}, else the rest is the file; bytes 1-4 of the input
// (when there) also give the won game's score.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui/FRONTEND.h"
#include "gui/high_scores.h"
#include "core/GameStructure.h"
#include "core/program_state.h"
#include "platform/Sddsdk.h"
#include "tools/datakit/demo.h"

namespace {

// The kit and the program, set up once for the whole run.
struct Program {
  std::string dir;
  std::string file;
  std::string table;  // a valid file: the default scores as the game writes them
  Program() {
    char pattern[] = "/tmp/gh_fuzz_high_score_screen_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    if (!datakit::write_demo_directory(dir).empty()) std::abort();
    std::filesystem::current_path(dir);
    file = dir + "/DATA/HISCORES.DAT";
    if (!datakit::start_program(dir)) std::abort();
    game.header.flags18 &= uint8_t(~kFirstFrontEndVisit);
    game.header.flags15 |= kBackToMainMenu;
    if (!frontend_start()) std::abort();
    default_high_scores();
    table.assign(reinterpret_cast<const char*>(high_scores), kHighScoreBytes);
  }
  // The program's window thread ends before the process does.
  ~Program() {
    frontend_set_state(kFrontNone);
    datakit::end_program();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void apply_patches(std::string& file, const uint8_t* d, size_t n) {
  while (n >= 3) {
    const size_t at = size_t(d[0] | d[1] << 8);
    const size_t len = std::min<size_t>(d[2], n - 3);
    for (size_t i = 0; i < len; ++i) file[(at + i) % file.size()] = char(d[3 + i]);
    d += 3 + len;
    n -= 3 + len;
  }
}

void show_scores(int frames) {
  frontend_set_state(kFrontHighScores);
  for (int f = 0; f < frames; ++f) frontend_frame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Program program;
  if (size < 1) return 0;
  std::string bytes = program.table;
  if (data[0] & 0x80) apply_patches(bytes, data + 1, size - 1);
  else bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  std::ofstream(program.file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  load_high_scores();
  frontend_set_state(kFrontMainMenu);
  show_scores(2);
  // A won game's score, named with a few keys (set-1 codes of letters, then Enter).
  frontend_set_state(kFrontMainMenu);
  int32_t score = 0;
  if (size >= 5) std::memcpy(&score, data + 1, 4);
  Dungeon& won = game.dungeons[local_player_number < kPlayerCount ? local_player_number : 0];
  won.won = 1;
  won.final_score = score;
  show_scores(1);
  for (int key : {30, 48, 46, 32, 18}) {
    high_score_key(key, false);
    frontend_frame();
  }
  frontend_set_state(kFrontMainMenu);
  high_score_naming = -1;
  return 0;
}
