#pragma once
// The headless runner (gh_runner) started as a separate program, its output split into
// the turn lines, the summary line and the players' end table.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

struct RunnerOutput {
  int status = -1;
  std::vector<std::string> turns;    // "turn checksum things_checksum sync_hash"
  std::string summary;               // "reports N out_of_sync N samples N"
  std::vector<std::string> players;  // "player P creatures N ..." per Gaoler
};

inline RunnerOutput run_runner_program(const std::string& program, const std::string& arguments) {
  RunnerOutput run;
  FILE* out = popen((program + " " + arguments).c_str(), "r");
  if (out == nullptr) return run;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
  run.status = pclose(out);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("reports ", 0) == 0) run.summary = line;
    else if (line.rfind("player ", 0) == 0) run.players.push_back(line);
    else run.turns.push_back(line);
  }
  return run;
}

// The index of the first turn line that differs (the shorter length when none does).
inline size_t first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// The turn lines of a run that ended well; none when the runner failed, so a crash after
// its last turn line still shows.
inline std::vector<std::string> runner_turns(const std::string& program, const std::string& arguments) {
  RunnerOutput run = run_runner_program(program, arguments);
  if (run.status != 0) run.turns.clear();
  return run.turns;
}
