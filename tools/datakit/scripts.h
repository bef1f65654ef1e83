#pragma once
// Level scripts of the data kit. The scripts name action points 1 to 3 and hero
// gate 1, which the kit's levels provide (lay_script_markers puts them in place).
#include <string>
#include <vector>

namespace datakit {

// The kit's level numbers that have a script.
std::vector<int> script_levels();

// The script of a kit level, lines ended by CR LF as the game's own files are;
// empty for a level without one.
std::string level_script_text(int level);

// Script lines that make every room, power, trap and door available to the player
// (a script player keyword), the traps and doors with two crates each.
std::string grant_everything(const char* player);

// Script lines for a two-Gaoler level whose PLAYER1 may be a person or absent: the level
// is won when PLAYER1's heart falls, only if PLAYER1 was in the game at the first check
// (FLAG7 of PLAYER0 marks it). Played alone, such a level is won by holding out to turn
// 100,000, as the kit's one-Gaoler levels are; a free seat counts as a destroyed heart,
// which would otherwise win it at once.
std::string rival_win_lines();

// Script lines that give every Gaoler of a level for several players the powers its
// objective asks for at the least, besides the hand: creating imps to dig and claim, and
// possessing a creature to fight with.
std::string dig_and_fight_powers();

// Writes LEVELS/map%05d.txt for every kit level into dir. Returns an empty string on
// success, else what failed.
std::string write_level_scripts(const std::string& dir);

// Clears the game structure's action points and things and puts in what the kit's
// levels hold for their scripts, as the level loader would: action points 1 to 5
// (in use, 3 map cells wide) and hero gates 1 and 2.
void lay_script_markers();

}  // namespace datakit
