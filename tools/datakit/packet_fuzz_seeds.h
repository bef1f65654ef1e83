#pragma once
// Seed inputs for the fuzz harness of packet files, written once into fuzz/corpus/ and
// committed (the turn-packet seeds are save points cut by the harness itself).
#include "tools/datakit/kernel_fuzz_seeds.h"

namespace datakit {

// Packet files: header of 15 bytes, then 72-byte turn records.
FuzzSeeds replay_file_fuzz_seeds();

}  // namespace datakit
