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
#include <memory>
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

// Starts the program in dir with the words, its standard error kept; killed after 60 s.
pid_t start_program(const TempDir& dir, const std::vector<std::string>& words, const char* audio_driver) {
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
  return child;
}

// Waits for the program started in dir and reads what it told.
ProgramRun finish_program(const TempDir& dir, pid_t child) {
  ProgramRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  std::ifstream in(dir / "stderr.txt");
  for (std::string line; std::getline(in, line);)
    (line.rfind("Error: ", 0) == 0 ? run.reports : run.lines).push_back(line);
  return run;
}

ProgramRun run_program(const TempDir& dir, const std::vector<std::string>& words, const char* audio_driver) {
  return finish_program(dir, start_program(dir, words, audio_driver));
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
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size()))
    text.replace(at, 5, dir);
  return text;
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

// A data file the game reads and refuses, whenever it is read: one line naming it and
// where it was, and exit 1. Sprite tables and fonts are refused when they are not whole
// 6-byte records or a sprite lies outside their data. The front end's files are named
// under the installation path, which the demo's gaoler.cfg gives as the directory.
struct DataCut {
  const char* file;  // under the demo directory
  long keep;         // bytes kept; -1 removes the file
  const char* line;  // {dir} is the directory
};

const DataCut kDataCuts[] = {
    {"LDATA/FRONTBIT.TAB", 34,
     "{dir}\\LDATA\\FRONTBIT.TAB is not whole 6-byte sprite records ({dir}/LDATA/FRONTBIT.TAB)"},
    {"LDATA/FRONTBIT.TAB", -1, "{dir}\\LDATA\\FRONTBIT.TAB is missing (looked for {dir}/LDATA/FRONTBIT.TAB)"},
    {"LDATA/FRONTBIT.TAB", 0, "{dir}\\LDATA\\FRONTBIT.TAB cannot be read or is not valid ({dir}/LDATA/FRONTBIT.TAB)"},
    {"LDATA/FRONTBIT.DAT", 90001,
     "{dir}\\LDATA\\FRONTBIT.TAB has sprites outside LDATA\\FRONTBIT.DAT ({dir}/LDATA/FRONTBIT.TAB)"},
    {"LDATA/FRONT.RAW", 307199, "{dir}\\LDATA\\FRONT.RAW is not a 640 x 480 picture ({dir}/LDATA/FRONT.RAW)"},
    {"DATA/gui.tab", 1283, "data\\gui.tab is not whole 6-byte sprite records ({dir}/DATA/gui.tab)"},
    {"DATA/gui.tab", 640, "data\\gui.tab is not whole 6-byte sprite records ({dir}/DATA/gui.tab)"},
    {"DATA/gui.dat", 20000, "data\\gui.tab has sprites outside data\\gui.dat ({dir}/DATA/gui.tab)"},
    {"DATA/font2-0.tab", 1349, "data\\font2-0.tab is not whole 6-byte sprite records ({dir}/DATA/font2-0.tab)"},
    {"DATA/font2-0.dat", 2222, "data\\font2-0.tab has sprites outside data\\font2-0.dat ({dir}/DATA/font2-0.tab)"},
    {"LDATA/FRONTFT1.TAB", 1000,
     "{dir}\\LDATA\\FRONTFT1.TAB is not whole 6-byte sprite records ({dir}/LDATA/FRONTFT1.TAB)"},
    {"LDATA/FRONTFT1.DAT", 7777,
     "{dir}\\LDATA\\FRONTFT1.TAB has sprites outside {dir}\\LDATA\\FRONTFT1.DAT ({dir}/LDATA/FRONTFT1.TAB)"},
    {"LDATA/FRONTFT1.DAT", -1, "{dir}\\LDATA\\FRONTFT1.DAT is missing (looked for {dir}/LDATA/FRONTFT1.DAT)"},
};

void cut_file(const TempDir& dir, const DataCut& c) {
  const std::filesystem::path file = dir / c.file;
  if (c.keep < 0)
    std::filesystem::remove(file);
  else
    std::filesystem::resize_file(file, std::uintmax_t(c.keep));
}

TEST(ProgramStart, ARefusedDataFileIsOneLineNamingItAndExit1) {
  // The runs wait out the legal screen: they are started together and waited for, each
  // in a copy of one demo directory whose installation file is written for the copy.
  TempDir kit;
  ASSERT_EQ(datakit::write_demo_directory(kit.path()), "");
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<pid_t> children;
  for (const DataCut& c : kDataCuts) {
    dirs.push_back(std::make_unique<TempDir>());
    const TempDir& dir = *dirs.back();
    std::filesystem::copy(kit.path(), dir.path(), std::filesystem::copy_options::recursive);
    dir.write("gaoler.cfg", "INSTALL_PATH=" + dir.path() + "\r\nINSTALL_TYPE=MAX\r\nLANGUAGE=ENG\r\n");
    cut_file(dir, c);
    children.push_back(start_program(dir, {"-nointro"}, "dummy"));
  }
  for (size_t i = 0; i < children.size(); ++i) {
    const DataCut& c = kDataCuts[i];
    const std::string real = std::filesystem::canonical(dirs[i]->path()).string();
    const ProgramRun run = finish_program(*dirs[i], children[i]);
    std::ostringstream all;
    for (const auto& l : run.reports) all << l << "\n";
    for (const auto& l : run.lines) all << l << "\n";
    const std::string what = std::string(c.file) + " kept " + std::to_string(c.keep) + ":\n" + all.str();
    EXPECT_EQ(run.exit_code, 1) << what;
    EXPECT_EQ(run.lines.size(), 1u) << what;
    if (!run.lines.empty()) EXPECT_EQ(run.lines[0], "gloomhold_xp: " + with_dir(c.line, real)) << what;
  }
}

}  // namespace
