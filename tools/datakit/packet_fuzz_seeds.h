#pragma once
// Seed inputs for the fuzz harnesses of packet files and of a turn's packets, written
// once into fuzz/corpus/ and committed.
#include "tools/datakit/kernel_fuzz_seeds.h"

namespace datakit {

// Packet files: header of 15 bytes, then 72-byte turn records.
FuzzSeeds replay_file_fuzz_seeds();
// A set-up byte, then 68-byte turns of packet slots 0 to 3.
FuzzSeeds turn_packets_fuzz_seeds();

}  // namespace datakit
