// Parsing a 2,000-line level script: lines per second, and the time against a naive
// pass that only cuts the same text into lines and blank-separated words.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "script/COMMAND.h"
#include "tools/datakit/scripts.h"

namespace {

// Times the level script parser on a text of fixed length and compares it with a simple splitter.
// make_script builds the text once, and parse_once and naive_split then read that same string. The
// script markers are laid before the timed loop, so their cost stays out of both results. This
// length also scales the reported rate.
constexpr int kLines = 2000;

std::string make_script() {
  static const char* const kTopLevel[] = {
      "ROOM_AVAILABLE(PLAYER0,TREASURE,1,1)",
      "CREATURE_AVAILABLE(ALL_PLAYERS,DARK_MISTRESS,1,0)",
      "REM the dungeon grows deeper here",
      "SET_CREATURE_MAX_LEVEL(PLAYER1,BILE_DEMON,8)",
      "ADD_CREATURE_TO_LEVEL(PLAYER_GOOD,SAMURAI,2,1,RANDOM(3,6),250)",
      "DISPLAY_OBJECTIVE(120,PLAYER0)",
      "",
      "RESEARCH(PLAYER0,MAGIC,POWER_LIGHTNING,12000)",
      "MAX_CREATURES(PLAYER2,25)",
      "MAGIC_AVAILABLE(PLAYER3,POWER_CAVE_IN,1,0)",
  };
  // The base text's newlines are counted first, and the lines above are then appended in rotation
  // until the total is reached.
  std::string text = datakit::level_script_text(1);
  int lines = 0;
  for (char c : text) lines += c == '\n';
  for (int i = 0; lines < kLines; ++i, ++lines) {
    text += kTopLevel[i % (sizeof kTopLevel / sizeof kTopLevel[0])];
    text += "\r\n";
  }
  return text;
}

// The reset comes first so that no parse starts with what the previous one stored.
void parse_once(const std::string& text) {
  reset_level_script();
  parse_script_text(text.data(), text.size());
}

// The reference: cut into lines, copy each, and count blank-separated words.
size_t naive_split(const std::string& text) {
  size_t words = 0;
  std::string line;
  size_t start = 0;
  // Running one step past the last character flushes a final line that has no newline.
  // MAX_CREATURES(PLAYER2,25) counts as three words, as brackets and commas are blanks here.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n') continue;
    line.assign(text, start, i - start);
    bool in_word = false;
    for (char c : line) {
      bool blank = std::strchr(" \t\r(),", c) != nullptr;
      if (!blank && !in_word) ++words;
      in_word = !blank;
    }
    start = i + 1;
  }
  return words;
}

template <class F>
double seconds_for(int runs, F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ParseScript2000Lines(benchmark::State& state) {
  const std::string text = make_script();
  datakit::lay_script_markers();
  for (auto _ : state) {
    parse_once(text);
    benchmark::ClobberMemory();
  }
  // Each iteration parses the whole text, so it counts as kLines items.
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLines,
                         benchmark::Counter::kIsRate);
  constexpr int kRuns = 20;
  size_t sink = 0;
  double parse = seconds_for(kRuns, [&] { parse_once(text); });
  double naive = seconds_for(kRuns, [&] { sink += naive_split(text); });
  // Using the word total keeps the compiler from dropping the splitter's work.
  benchmark::DoNotOptimize(sink);
  state.counters["x_naive_split"] = naive > 0 ? parse / naive : 0;
}
BENCHMARK(BM_ParseScript2000Lines)->Unit(benchmark::kMicrosecond);

}  // namespace
