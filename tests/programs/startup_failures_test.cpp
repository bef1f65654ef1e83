// The program's start-up failures as a user meets them: the built gloomhold_xp run in
// a freshly written demo directory with one thing spoiled, under SDL's dummy video
// driver. Each failure is one line on standard error naming what is missing and where
// it was looked for, and a non-zero exit. The game's own reports ("Error: MODULE(LINE):
// ...") may stand before it; they are for the developer and are not counted.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/datakit/demo.h"

namespace {

struct ProgramRun {
  int exit_code = -1;
  std::vector<std::string> lines;    // standard error, but the game's reports
  std::vector<std::string> reports;  // the game's "Error: " lines
};

// Runs the program in dir with the words, its standard error kept; killed after 60 s.
ProgramRun run_program(const TempDir& dir, const std::vector<std::string>& words, const char* audio_driver) {
  const std::string err_path = dir / "stderr.txt";
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    if (!freopen(err_path.c_str(), "w", stderr)) _exit(121);
    if (!freopen("/dev/null", "w", stdout)) _exit(122);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", audio_driver, 1);
    alarm(60);
    std::vector<char*> argv{const_cast<char*>("./gloomhold_xp")};
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execv(GH_PROGRAM_XP, argv.data());
    _exit(123);
  }
  ProgramRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  std::ifstream in(err_path);
  for (std::string line; std::getline(in, line);)
    (line.rfind("Error: ", 0) == 0 ? run.reports : run.lines).push_back(line);
  return run;
}

struct Case {
  const char* name;
  std::function<void(const TempDir&)> spoil;
  std::vector<std::string> words;
  int exit_code;
  std::vector<std::string> lines;  // each line holds its text; {dir} is the directory
  const char* audio_driver = "dummy";
};

void remove(const TempDir& d, const char* name) { std::filesystem::remove_all(d / name); }

const Case kCases[] = {
    {"DATA removed", [](const TempDir& d) { remove(d, "DATA"); }, {"-nointro"}, 1,
     {"gloomhold_xp: DATA is missing (looked for {dir}/DATA)"}},
    {"installation file removed", [](const TempDir& d) { remove(d, "gaoler.cfg"); }, {"-nointro"}, 1,
     {"gloomhold_xp: gaoler.cfg is missing (looked for {dir}/gaoler.cfg)"}},
    {"installation file without a language",
     [](const TempDir& d) { d.write("gaoler.cfg", std::string("INSTALL_PATH=.\r\n")); }, {"-nointro"}, 1,
     {"gloomhold_xp: gaoler.cfg names no INSTALL_PATH= or no known LANGUAGE= ({dir}/gaoler.cfg)"}},
    {"font removed", [](const TempDir& d) { remove(d, "font16c.fon"); }, {"-nointro"}, 1,
     {"gloomhold_xp: font16c.fon is missing (looked for {dir}/font16c.fon)"}},
    {"legal palette cut short", [](const TempDir& d) { d.write("DATA/LEGAL.PAL", std::vector<uint8_t>(700, 1)); },
     {"-nointro"}, 1, {"gloomhold_xp: DATA\\LEGAL.PAL is not a 768-byte palette ({dir}/DATA/LEGAL.PAL)"}},
    {"a game data file refused",
     [](const TempDir& d) { d.write("DATA/creature.tab", std::vector<uint8_t>{'R', 'N', 'C', 1, 0, 0, 9}); },
     {"-nointro"}, 1, {"gloomhold_xp: data\\creature.tab cannot be read or is not valid ({dir}/DATA/creature.tab)"}},
    {"no audio device, then DATA removed", [](const TempDir& d) { remove(d, "DATA"); }, {"-nointro"}, 1,
     {"gloomhold_xp: no sound device: the game plays silent", "gloomhold_xp: DATA is missing"}, "no_such_driver"},
    {"unknown switch", [](const TempDir&) {}, {"-bogus"}, 2, {"gloomhold_xp: unknown switch -bogus (known: "}},
    {"turn rate of 0", [](const TempDir&) {}, {"-fps", "0"}, 2,
     {"gloomhold_xp: -fps 0: the turns a second must be a whole number of 1 or more"}},
    {"turn rate missing", [](const TempDir&) {}, {"-nointro", "/FPS"}, 2,
     {"gloomhold_xp: /FPS needs a number of turns a second"}},
    {"a word that is not a switch", [](const TempDir&) {}, {"nointro"}, 2,
     {"gloomhold_xp: nointro is not a switch (switches begin with - or /)"}},
    {"turn log without its file", [](const TempDir&) {}, {"-nointro", "-turnlog"}, 2,
     {"gloomhold_xp: -turnlog needs a file name"}},
    {"turn log in a missing directory", [](const TempDir&) {}, {"/TURNLOG", "nowhere/turns.log"}, 2,
     {"gloomhold_xp: /TURNLOG nowhere/turns.log: the file cannot be written"}},
};

std::string with_dir(std::string text, const std::string& dir) {
  const size_t at = text.find("{dir}");
  return at == std::string::npos ? text : text.replace(at, 5, dir);
}

TEST(ProgramStart, EachFailureIsOneLineOnStandardErrorAndANonZeroExit) {
  for (const Case& c : kCases) {
    TempDir dir;
    ASSERT_EQ(datakit::write_demo_directory(dir.path()), "");
    c.spoil(dir);
    const std::string real = std::filesystem::canonical(dir.path()).string();
    const ProgramRun run = run_program(dir, c.words, c.audio_driver);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name;
    std::ostringstream all;
    for (const auto& l : run.reports) all << l << "\n";
    for (const auto& l : run.lines) all << l << "\n";
    ASSERT_EQ(run.lines.size(), c.lines.size()) << c.name << ":\n" << all.str();
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(run.lines[i].rfind(with_dir(c.lines[i], real), 0), 0u) << c.name << ":\n" << all.str();
  }
}

}  // namespace
