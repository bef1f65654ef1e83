#pragma once
// Seed inputs for the fuzz harnesses of the kernel's loaders (creature data text,
// saved games), written once into fuzz/corpus/ and committed.
#include <string>
#include <utility>
#include <vector>

namespace datakit {

using FuzzSeeds = std::vector<std::pair<std::string, std::string>>;  // file name, bytes

FuzzSeeds creature_text_fuzz_seeds();
// Inputs of the saved-game harness: first byte 0 (the file as given) or 1 (a valid
// save patched by {u32 offset, u8 length, bytes} records).
FuzzSeeds saved_game_fuzz_seeds();

}  // namespace datakit
