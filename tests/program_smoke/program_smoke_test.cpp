// The program as it starts from its command line, on the real SDL back end under
// SDL's dummy drivers, in a freshly written demo directory: set-up, the legal and
// loading screens, the front end, a level that runs to its quit turn, shutdown.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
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

// The child: what main() does, then whether the level ran to its quit turn.
[[noreturn]] void run_program(const std::string& dir) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (chdir(dir.c_str()) != 0) _exit(10);
  // What the entry does, with the first level started without the front end and
  // quitting at its turn.
  std::string words[] = {dir + "/" + kProgram, "-nointro", "-nosound"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
  if (game_start(3, argv) != kStartReady) _exit(11);
  game.header.flags12 |= kStartWithoutFrontEnd;
  game.header.next_level = 1;
  packet_file::set_quit_turn(kQuitTurn);
  game_loop();
  game_end();
  KyReleaseWindow();
  if (startup_report::exit_status() != 0) _exit(12);
  if (game.game_turn != uint32_t(kQuitTurn) || !quit_game) _exit(13);
  std::exit(0);  // through the leak check
}

TEST(SMOKE_SUITE, RunsToTheQuitTurnAndExitsCleanly) {
  TempDir dir;
  ASSERT_EQ(datakit::write_demo_directory(dir.path()), "");
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) run_program(dir.path());

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the program did not end within a minute";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
