#pragma once
// The small text files of settings beside the network settings (SAVE\DATAGRAM.CFG,
// SAVE\SESSION.CFG, SAVE\SERIAL.CFG) share one shape: one "key = value" a line, blanks
// around key and value ignored, a line starting with '#' or without '=' passed over.
// This reads the lines; each transport decides what its keys mean.
#include <functional>
#include <string>
#include <string_view>

// Calls `each` with the key and value of every setting line of `text`.
void read_setting_lines(std::string_view text, const std::function<void(std::string_view key, std::string_view value)>& each);

// The first 4 KiB of the file `name`, which is all a settings file needs; empty when the
// file is missing or empty.
std::string load_setting_text(const char* name);
