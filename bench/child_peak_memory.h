// Peak resident memory of a child process, for the benches that hold a level to the
// program's memory budget. The child is this same bench binary started with arguments
// that make it play the level and exit.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench_support {

#if GH_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

inline constexpr double kMemoryBudgetMiB = 96.0;

// Runs args[0] with args once per benchmark iteration and reports the peak in MiB
// against the budget; `failure` is the error when the child does not exit with 0.
inline void report_child_peak_memory(benchmark::State& state, const std::vector<std::string>& args,
                                     const char* failure) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  double peak_mib = 0;
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError(failure);
      return;
    }
    peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  }
  // Printed before it is judged: a failing run's counters are not shown.
  std::printf("peak %.1f MiB (budget %.0f)\n", peak_mib, kMemoryBudgetMiB);
  std::fflush(stdout);
  state.counters["peak_mib"] = peak_mib;
  state.counters["x_budget_96mib"] = peak_mib / kMemoryBudgetMiB;
  // The sanitizers' shadow memory is not the program's own.
  if (!kSanitized && peak_mib > kMemoryBudgetMiB) state.SkipWithError("peak memory above 96 MiB");
}

}  // namespace bench_support
