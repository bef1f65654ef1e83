// The program as it starts from its command line, on the real SDL back end under
// SDL's dummy drivers, in a freshly written demo directory: set-up, the legal and
// loading screens, the front end, a level that runs to its quit turn, shutdown.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "kernel/GAME.h"
#include "core/packet_file_state.h"
#include "core/startup_report.h"
#include "core/GameStructure.h"
#include "core/program_state.h"
#include "platform/Kywin.h"
#include "programs/variant.h"
#include "support/temp_dir.h"
#include "tools/datakit/demo.h"

namespace {

constexpr int32_t kQuitTurn = 40;
#if GH_VARIANT_XP
constexpr const char* kProgram = "gloomhold_xp";
#define SMOKE_SUITE ProgramSmoke
#else
constexpr const char* kProgram = "gloomhold";
#define SMOKE_SUITE ProgramSmokeBase
#endif

// In the child: what the entry does, with the first level started without the front end
// and quitting at its turn.
void play_first_level(const std::string& dir) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (chdir(dir.c_str()) != 0) _exit(10);
  std::string words[] = {dir + "/" + kProgram, "-nointro", "-nosound"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
  if (game_start(3, argv) != kStartReady) _exit(11);
  game.header.flags12 |= kStartWithoutFrontEnd;
  game.header.next_level = 1;
  packet_file::set_quit_turn(kQuitTurn);
  game_loop();
  game_end();
  KyReleaseWindow();
}

// The child: what main() does, then whether the level ran to its quit turn.
[[noreturn]] void run_program(const std::string& dir) {
  play_first_level(dir);
  if (startup_report::exit_status() != 0) _exit(12);
  if (game.game_turn != uint32_t(kQuitTurn) || !quit_game) _exit(13);
  std::exit(0);  // through the leak check
}

// The child's exit status, or -1 when it did not end within a minute or was killed.
int wait_for_program(pid_t child) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SMOKE_SUITE, RunsToTheQuitTurnAndExitsCleanly) {
  TempDir dir;
  ASSERT_EQ(datakit::write_demo_directory(dir.path()), "");
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) run_program(dir.path());
  EXPECT_EQ(wait_for_program(child), 0);
}

// The child with standard error kept in the directory: the level's start, which reads the
// 640 x 400 game set, and the status the program would exit with.
[[noreturn]] void run_program_to_its_status(const std::string& dir) {
  if (!freopen((dir + "/stderr.txt").c_str(), "w", stderr)) _exit(20);
  play_first_level(dir);
  std::exit(startup_report::exit_status());
}

// The game set a level reads when it starts, refused there: the program ends with the
// line naming the file and exit 1, without falling back to the low screen mode.
TEST(SMOKE_SUITE, ARefusedGameSetEndsTheProgramAtTheLevelsStart) {
  struct Cut {
    const char* file;
    uintmax_t keep;
    const char* line;
    const char* named;  // the file whose path the line gives
  };
  const Cut cuts[] = {
      {"DATA/guihi.tab", 1283, "data\\guihi.tab is not whole 6-byte sprite records", "DATA/guihi.tab"},
      {"DATA/font2-1.dat", 3000, "data\\font2-1.tab has sprites outside data\\font2-1.dat", "DATA/font2-1.tab"},
  };
  // Both wait out the legal screen: they run side by side.
  TempDir dirs[std::size(cuts)];
  pid_t children[std::size(cuts)];
  for (size_t i = 0; i < std::size(cuts); ++i) {
    ASSERT_EQ(datakit::write_demo_directory(dirs[i].path()), "");
    std::filesystem::resize_file(dirs[i] / cuts[i].file, cuts[i].keep);
    std::fflush(nullptr);
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) run_program_to_its_status(dirs[i].path());
  }
  for (size_t i = 0; i < std::size(cuts); ++i) {
    const Cut& c = cuts[i];
    EXPECT_EQ(wait_for_program(children[i]), 1) << c.file;
    std::ifstream in(dirs[i] / "stderr.txt");
    std::string told, line;
    while (std::getline(in, line))
      if (line.rfind("Error: ", 0) != 0) told += line + "\n";
    const std::string path = std::filesystem::canonical(dirs[i].path()).string() + "/" + c.named;
    EXPECT_EQ(told, std::string(kProgram) + ": " + c.line + " (" + path + ")\n") << c.file;
  }
}

}  // namespace
