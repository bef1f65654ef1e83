#pragma once
// Level scripts of the data kit. The scripts name action points 1 to 3 and hero
// gate 1, which the kit's levels provide.
#include <string>
#include <vector>

namespace datakit {

// The kit's level numbers that have a script.
std::vector<int> script_levels();

// The script of a kit level, lines ended by CR LF as the game's own files are;
// empty for a level without one.
std::string level_script_text(int level);

// Writes LEVELS/map%05d.txt for every kit level into dir. Returns an empty string on
// success, else what failed.
std::string write_level_scripts(const std::string& dir);

}  // namespace datakit
