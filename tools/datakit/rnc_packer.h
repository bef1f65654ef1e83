#pragma once
// A packer for RNC method 1, for tests, benchmarks and fuzz seeds only: the game never
// writes packed files. Greedy matching over hash chains, one set of canonical Huffman
// tables per chunk, and the smallest leeway with which the unpacker can work in place.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace datakit {

struct RncPackOptions {
  uint32_t chunk_size = 0x3000;  // input bytes per chunk at most
  bool matches = true;           // false: literal runs only
  uint32_t max_chain = 48;       // match candidates looked at per position
};

// The packed file (header and body), or empty when the data cannot be packed: more
// than 255 chunks, or a leeway over 255.
std::vector<uint8_t> rnc_pack(const std::vector<uint8_t>& data, const RncPackOptions& options = {});

// Content to pack in tests and benchmarks: text-like stretches, runs, noise and repeats
// from far back, the same for the same seed.
std::vector<uint8_t> mixed_content(size_t size, uint32_t seed);

// Small packed files that cover the unpacker's paths, named, for a fuzz seed corpus.
struct NamedFile {
  const char* name;
  std::vector<uint8_t> bytes;
};
std::vector<NamedFile> rnc_seed_corpus();

}  // namespace datakit
