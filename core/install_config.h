#pragma once
// The installation file gaoler.cfg in the program directory: where the level files
// are (INSTALL_PATH=) and which language and keyboard layout to use (LANGUAGE=).
#include <cstdint>

inline constexpr int kProgramDirectoryChars = 260;
inline constexpr int kInstallPathChars = 149;

// The first command-line word cut at its last backslash; files of the program
// directory (settings, saves, colour tables) are named under it.
extern char program_directory[kProgramDirectoryChars];
extern char install_path[kInstallPathChars + 1];
extern int32_t install_language;  // 1 ENG … 8 DUT, 0 none

// 1 when both a language and an installation path were found, else 0.
int load_install_config();
// Reads the file's text (for tests and the fuzzer): fills the path and language.
void read_install_config_text(const char* text, int32_t len);
// "program_directory\name" into out; false when it does not fit.
bool program_file_name(char* out, int out_size, const char* name);
