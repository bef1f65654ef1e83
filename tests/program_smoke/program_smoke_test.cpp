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

#include "gui/frontend_standin.h"
#include "kernel/GameStructure.h"
#include "kernel/program_state.h"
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
  frontend_standin_quit_turn = kQuitTurn;
  std::string line = dir + "/" + kProgram + " -nointro -nosound";
  int result = KyWinMain(line.c_str());
  if (result != 0) _exit(11);
  if (frontend_standin_levels_started != 1) _exit(12);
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
