/*
 * Checks how a command line is cut into words, then how the window behaves on a host without a
 * real screen. The window runs on its own thread: a test sets up a mode, posts messages with
 * window_send, and calls window_wait_idle before it looks at the result, since the thread may not
 * have handled them sooner. Other tests cover a window that can't be made, a thread that has
 * ended, and a whole run through KyWinMain.
 */
#include <chrono>
#include <string>
#include <vector>

#include "kernel/GAME.h"
#include "platform_fixture.h"

namespace {

std::vector<std::string> split(const char* line) {
  // One object serves all calls, so words from an earlier line must not show up in a later one.
  // The returned strings are copies and stay valid.
  static CommandLine words;
  split_command_line(line, words);
  return {words.words, words.words + words.word_count};
}

TEST(CommandLine, SplitsWordsAsTheEntryDoes) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"C:\\games\\gh.exe   -nosound \"two words\"\tlast",
       {"C:\\games\\gh.exe", "-nosound", "two words", "last"}},
      {"prog \"unterminated rest of line", {"prog", "unterminated rest of line"}},
      {"   \t  ", {}},
      {"", {}},
      {"a\"b c", {"a\"b", "c"}},  // a quote inside a word is an ordinary character
      {"\"\" x", {"", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.line), c.words) << c.line;
}

TEST(CommandLine, KeepsAtMost259Characters) {
  std::string line(300, 'x');
  auto words = split(line.c_str());
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].size(), 259u);
  // the most words a cut line can hold
  std::string many;
  // The 400 characters are cut to 259: 129 pairs of letter and blank, then one last letter, so 130
  // words.
  for (int i = 0; i < 200; ++i) many += "a ";
  EXPECT_EQ(split(many.c_str()).size(), 130u);
}

TEST(CommandLine, JoinedArgumentsSplitBackToTheSameWords) {
  char a0[] = "/usr/bin/gloomhold_xp", a1[] = "-level", a2[] = "with blank", a3[] = "";
  char* argv[] = {a0, a1, a2, a3};
  char line[CommandLine::kBufferSize];
  // The argument with a blank and the empty one can come back as single words only if the joined
  // line quotes them.
  join_arguments(4, argv, line, sizeof line);
  EXPECT_EQ(split(line), (std::vector<std::string>{a0, a1, a2, a3}));
}

using WindowTest = PlatformTest;

TEST_F(WindowTest, FlagsBeforeAndAfterTheFirstSetUp) {
  // Without a window, active is -1 for unknown, while running is already 1.
  EXPECT_EQ(KyAppIsActive(), -1);
  EXPECT_EQ(KyAppIsRunning(), 1);
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 640, 480, nullptr, 1, 0), 1);
  EXPECT_EQ(KyAppIsActive(), 1);
  EXPECT_TRUE(host::null::window_exists());
}

TEST_F(WindowTest, CloseEndsTheRunButKeepsTheWindow) {
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 640, 480, nullptr, 1, 0), 1);
  host::null::window_send({host::kMsgClose, 0, 0});
  ASSERT_TRUE(host::null::window_wait_idle());
  EXPECT_EQ(KyAppIsRunning(), 0);
  EXPECT_TRUE(host::null::window_exists());
  EXPECT_EQ(KyScreenSwap(), 1);  // the display still works until the object is deleted
  KyReleaseWindow();
  EXPECT_FALSE(host::null::window_exists());
  EXPECT_EQ(KyAppIsRunning(), 0);
}

TEST_F(WindowTest, ActivationAndTheSystemCursor) {
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 640, 480, nullptr, 1, 0), 1);
  host::null::window_send({host::kMsgSetCursor, 0, 0});
  ASSERT_TRUE(host::null::window_wait_idle());
  EXPECT_FALSE(host::null::window_cursor_visible());

  host::null::window_send({host::kMsgActivateApp, 0, 0});
  // The cursor is decided when this message arrives, so it is sent again after the change of
  // activation.
  host::null::window_send({host::kMsgSetCursor, 0, 0});
  ASSERT_TRUE(host::null::window_wait_idle());
  EXPECT_EQ(KyAppIsActive(), 0);
  EXPECT_TRUE(host::null::window_cursor_visible());

  // activation counts only when the window really is in front
  host::null::window_set_foreground(false);
  host::null::window_send({host::kMsgActivateApp, 1, 0});
  ASSERT_TRUE(host::null::window_wait_idle());
  EXPECT_EQ(KyAppIsActive(), 0);
  host::null::window_set_foreground(true);
  host::null::window_send({host::kMsgActivateApp, 1, 0});
  ASSERT_TRUE(host::null::window_wait_idle());
  EXPECT_EQ(KyAppIsActive(), 1);
}

TEST_F(WindowTest, OneWindowThreadAcrossSetUps) {
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 640, 480, nullptr, 1, 0), 1);
  auto id = current_screen()->thread.get_id();
  ASSERT_EQ(KyScreenSetupMode(MODE_640_400_8, 640, 400, nullptr, 1, 0), 1);
  EXPECT_EQ(current_screen()->thread.get_id(), id);
  // Starting the thread when it already runs reports success and keeps the same one.
  EXPECT_EQ(current_screen()->screen_start_thread(), 1);
  EXPECT_EQ(current_screen()->thread.get_id(), id);
}

TEST_F(WindowTest, AWindowThatCannotBeMadeFailsTheSetUp) {
  host::null::window_fail_create(true);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(KyScreenSetupMode(MODE_640_480_8, 640, 480, nullptr, 1, 0), -1);
  // A failed creation has to be reported to the waiting caller promptly, not found out through a
  // long wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The cleared state is what lets the later attempt start a new thread.
  EXPECT_EQ(current_screen()->thread_state, nullptr);
  // a later attempt may succeed
  host::null::window_fail_create(false);
  EXPECT_EQ(KyScreenSetupMode(MODE_640_480_8, 640, 480, nullptr, 1, 0), 1);
}

TEST_F(WindowTest, ARequestToADeadWindowThreadFails) {
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 640, 480, nullptr, 1, 0), 1);
  host::null::window_end_loop_now();
  auto& state = *current_screen()->thread_state;
  // Waits for the thread to end, for 5000 steps of at least 1 ms at the most, so that a stuck
  // thread fails the test and does not hang it.
  for (int i = 0; i < 5000 && !state.ended.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(state.ended.load());
  // With nobody left to answer, the request must come back as failed and not wait.
  EXPECT_EQ(current_screen()->send_request(kRequestRelease, 0), kRequestFailed);
  EXPECT_EQ(KyScreenSetupMode(MODE_640_480_8, 640, 480, nullptr, 1, 0), -1);
}

TEST_F(WindowTest, KeyMessagesReachTheDecoderAndNotTheSystem) {
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 640, 480, nullptr, 1, 0), 1);
  host::null::window_send(host::null::key_message(30, false, false));
  ASSERT_TRUE(host::null::window_wait_idle());
  EXPECT_EQ(keyboard_state.key_down[30].load(), 1);
  // The last argument marks a release, which clears the key again.
  host::null::window_send(host::null::key_message(30, false, true));
  ASSERT_TRUE(host::null::window_wait_idle());
  EXPECT_EQ(keyboard_state.key_down[30].load(), 0);
}

TEST_F(WindowTest, EntryRunsTheGameAndDeletesTheWindow) {
  EXPECT_EQ(KyWinMain("prog -x", game_main), 2);  // an unknown switch: told, and the exit says so
  EXPECT_EQ(current_window(), nullptr);
}

}  // namespace
