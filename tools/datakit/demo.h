#pragma once
// Writes the demo data directory that ./play.sh starts the game on.
#include <string>

namespace datakit {

// Returns an empty string on success, else a description of what failed.
std::string write_demo_directory(const std::string& dir);

}  // namespace datakit
