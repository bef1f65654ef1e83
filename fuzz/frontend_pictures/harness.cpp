// The campaign map's own picture files in the demo kit, replaced by the input: its first
// byte chooses the file (0 the wind overlay GHWIND01.DAT, 1 the flags' sprite table
// GHFLAG00.TAB, 2 their sprite data GHFLAG00.DAT), the rest is the file. The map is then
// entered and drawn for a few frames while the pointer scrolls it to each edge; a file
// the map refuses sends the front end elsewhere, and nothing is read or drawn outside
// the files and the screen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gui/FRONTEND.h"
#include "core/GameStructure.h"
#include "platform/Sddsdk.h"
#include "tools/datakit/campaign_maps.h"
#include "tools/datakit/demo.h"

namespace {

const char* const kFiles[] = {"GHWIND01.DAT", "GHFLAG00.TAB", "GHFLAG00.DAT"};

// The kit and the program, set up once for the whole run; the kit's own files are kept
// to put back after each input.
struct Program {
  std::string ldata;
  std::string originals[3];
  bool ok = false;
  Program() {
    char pattern[] = "/tmp/gh_fuzz_frontend_pictures_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    const std::string dir = pattern;
    if (!datakit::write_demo_directory(dir).empty() || !datakit::write_campaign_maps(dir).empty()) std::abort();
    std::filesystem::current_path(dir);
    ldata = dir + "/LDATA/";
    for (int i = 0; i < 3; ++i) originals[i] = read(ldata + kFiles[i]);
    ok = datakit::start_program(dir);
    game.header.flags18 &= uint8_t(~kFirstFrontEndVisit);
    game.header.flags15 |= kBackToMainMenu;
    if (!ok || !frontend_start()) std::abort();
  }
  // The program's window thread ends before the process does.
  ~Program() {
    frontend_set_state(kFrontNone);
    datakit::end_program();
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Program program;
  if (size < 1) return 0;
  const int file = data[0] % 3;
  Program::write(program.ldata + kFiles[file], std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  frontend_set_state(kFrontMainMenu);
  continue_level() = 1;
  game.players[0].victory_state = 0;
  frontend_set_state(kFrontCampaignMap);
  const int32_t edges[][2] = {{639, 240}, {0, 240}, {320, 479}, {320, 0}, {320, 240}};
  for (const auto& e : edges) {
    draw_state.pointer_x = e[0];
    draw_state.pointer_y = e[1];
    frontend_frame();
  }
  frontend_set_state(kFrontMainMenu);
  Program::write(program.ldata + kFiles[file], program.originals[file]);
  return 0;
}
