#pragma once
// A player's seen slabs written into the map cells a slab row at a time, 64 bytes of cells
// a pass where the dispatch allows AVX-512 byte permutes, 32 where it allows AVX2; the step-by-step
// writer in DUNGEON.cpp is the plain form and serves every other case. All leave the
// same map, index and dig tags.
#include <cstddef>
#include <cstdint>

#include "world/MAPWHO.h"
#include "world/revealed_slabs.h"

// A map row as the row writers see it: a cell's flags byte, then its data, whose top byte
// holds the revealed bits.
namespace reveal_rows {
inline constexpr int kCellBytes = sizeof(MapElement);
inline constexpr int kSlabBytes = 3 * kCellBytes;  // of a map row
inline constexpr int kRowBytes = kMapCellsPerSide * kCellBytes;
inline constexpr int kSlabRowBytes = kSlabsPerSide * kSlabBytes;  // the rest is cell 255, no slab's
static_assert(sizeof(MapElement) == 5 && offsetof(MapElement, data) == 1);
}  // namespace reveal_rows

enum class RevealWriter { plain, avx2, avx512 };
// Whether the dispatch of host/instruction_sets.h allows the writer.
bool reveal_writer_runs(RevealWriter writer);
// The writer in use: the one a test chose (the widest unless one did) or, where the dispatch
// does not allow it, the widest allowed below it.
RevealWriter reveal_writer();
void use_reveal_writer(RevealWriter writer);
// The writer in use, noted as run for the benchmarks' account of the dispatch.
RevealWriter dispatch_reveal_writer();

struct RevealRows {
  const uint8_t* scratch;  // a byte a slab, from slab (0, 0), a slab row every `stride` bytes
  int stride;
  uint8_t seen;            // scratch bit: the slab is seen
  uint8_t drops_tag;       // scratch bit: seeing it drops the player's dig tag
  int player;              // 0..3
  bool untag_every_drop;   // every seen slab that drops the tag is untagged
  bool untag_dig_marks;    // ... and otherwise those with a dig mark on a cell
};

// Slabs to untag, 85 bits a slab row.
struct SlabRowBits {
  uint64_t row[kSlabsPerSide][2];
};

// The first and last of a slab row's bits, of which one at least is set.
inline int first_slab_bit(const uint64_t m[2]) { return m[0] ? __builtin_ctzll(m[0]) : 64 + __builtin_ctzll(m[1]); }
inline int last_slab_bit(const uint64_t m[2]) { return m[1] ? 127 - __builtin_clzll(m[1]) : 63 - __builtin_clzll(m[0]); }

// The player's bit on the nine cells of each seen slab and off those of every other slab
// the index says may hold it; the index then holds the seen slabs for the player. Row and
// column 255 are left alone, and nothing is untagged: the slabs that need it are returned.
// Through the row writer in use, which must not be the plain one.
void write_seen_rows(const RevealRows& rows, RevealedSlabs& index, SlabRowBits& untag);
