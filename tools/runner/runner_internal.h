#pragma once
// The runner's own helpers shared between its files.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/runner/runner.h"

namespace runner {

// Every Gaoler in use, as the table at the end of a run shows it.
std::vector<PlayerTable> collect_table();

// Saves the game through the program's save slots and copies the file to path; an
// empty string on success, else what failed.
std::string write_saved_game(const std::string& path);

// Reads the saved game at path in through the program's loader. False when the file
// cannot be read or the loader refuses it.
bool load_saved_game(const std::string& path);

// Meets the other machines of a network game in the datagram session the options name
// (hosting it, or joining it by name), runs `game` once all `players` are in, then
// leaves. False when they did not meet.
bool run_network_session(const Options& o, uint32_t players, const std::function<void()>& game);

// Waits until the file at path exists, answering the other machines of a network game
// meanwhile (their requests, a stranger's join), as a machine between two turns would.
// Says so on standard error first: "gh_runner: holding after turn T".
void hold_game(uint32_t turn, const std::string& path);

}  // namespace runner
