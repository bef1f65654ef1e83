// A 32-byte pass over a map row touches at most four slabs (a slab's three cells are 15
// bytes), so the byte each of its bytes needs is one in-lane shuffle of those four slabs'
// bytes, broadcast. The passes fall on 32-byte lines of the map, as the AVX-512 writer's do
// on cache lines, since a pass that straddles two cache lines costs more than one that does
// not. Compiled for every processor through target attributes; entered only through a plain
// wrapper that the dispatch (host/instruction_sets.h) allows.
#include "rooms/reveal_rows_avx2.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/instruction_sets.h"
#include "rooms/reveal_rows.h"

#define GH_AVX2 __attribute__((target("avx2")))

namespace {

using namespace reveal_rows;

constexpr int kMostPasses = kRowBytes / 32 + 1;
constexpr int kLaneBytes = 96;  // a byte a slab of the row, and room for the last pass to read four
constexpr uint8_t kNoByte = 0x80;  // a shuffle index that gives 0
static_assert(kRowBytes % 32 == 0 && kSlabsPerSide + 3 <= kLaneBytes);

// Pass q covers the bytes 32q - offset .. 32q - offset + 31 of each of a slab row's three
// map rows, where offset is how far the map's first byte lies into its 32-byte line.
struct PassTables {
  int offset;
  alignas(32) uint8_t pick[kMostPasses][32];        // a revealed byte's slab less the pass's first slab
  alignas(32) uint8_t mark_bytes[kMostPasses][32];  // the dig marks on each slab cell's flags
  int first_slab[kMostPasses];
};

PassTables make_pass_tables(int offset) {
  PassTables t{};
  t.offset = offset;
  for (int q = 0; q < kMostPasses; ++q) {
    t.first_slab[q] = std::min(std::max(32 * q - offset, 0) / kSlabBytes, kSlabsPerSide - 1);
    for (int j = 0; j < 32; ++j) {
      const int byte = 32 * q + j - offset;
      t.pick[q][j] = kNoByte;
      if (byte < 0 || byte >= kSlabRowBytes) continue;
      if (byte % kCellBytes == kCellBytes - 1) t.pick[q][j] = uint8_t(byte / kSlabBytes - t.first_slab[q]);
      if (byte % kCellBytes == 0) t.mark_bytes[q][j] = kCellDigMark | kCellGoldDigMark;
    }
  }
  return t;
}

const PassTables& pass_tables() {
  static const PassTables tables = make_pass_tables(int(reinterpret_cast<std::uintptr_t>(game.map) % 32));
  return tables;
}

// A byte for each slab of the row: the revealed byte's bit to set, and to clear. The four
// bytes read from the pass's first slab stay inside the lanes.
struct RowLanes {
  alignas(32) uint8_t set[kLaneBytes], clear[kLaneBytes];
};

GH_AVX2 __m256i four_slabs(const uint8_t* lanes, int first_slab, __m256i pick) {
  int32_t four;
  std::memcpy(&four, lanes + first_slab, 4);
  return _mm256_shuffle_epi8(_mm256_set1_epi32(four), pick);
}

// Passes first..last over the three map rows of a slab row, whose first 32-byte line is
// `line`. Returns the dig marks on the
// passes' slab cells, or-ed together.
template <bool kClears>
GH_AVX2 __m256i write_slab_row(const PassTables& t, uint8_t* line, int first, int last, const RowLanes& l) {
  __m256i marks = _mm256_setzero_si256();
  for (int q = first; q <= last; ++q) {
    const __m256i pick = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.pick[q]));
    const __m256i mark_bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.mark_bytes[q]));
    const __m256i set = four_slabs(l.set, t.first_slab[q], pick);
    __m256i clear = _mm256_setzero_si256();
    if constexpr (kClears) clear = four_slabs(l.clear, t.first_slab[q], pick);
    for (int j = 0; j < 3; ++j) {
      auto* at = reinterpret_cast<__m256i*>(line + j * kRowBytes + 32 * q);
      const __m256i cells = _mm256_load_si256(at);
      marks = _mm256_or_si256(marks, _mm256_and_si256(cells, mark_bytes));
      if constexpr (kClears) _mm256_store_si256(at, _mm256_or_si256(_mm256_andnot_si256(clear, cells), set));
      else _mm256_store_si256(at, _mm256_or_si256(cells, set));
    }
  }
  return marks;
}

// A slab row's 85 bytes are read and written as three overlapping parts, from bytes 0, 32
// and 53, rather than the last through a copy, whose small stores read back as one wide
// load would stall. The bytes the last two parts share come out the same from either.
constexpr int kPartStart[3] = {0, 32, kSlabsPerSide - 32};

// 0xFF in each byte of v that shares a bit with `bits`.
GH_AVX2 __m256i any_of(__m256i v, __m256i bits) {
  return _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_and_si256(v, bits), _mm256_setzero_si256()), _mm256_set1_epi8(-1));
}

// The three parts' byte masks as the two words of 85 slab bits.
void to_slab_bits(const uint32_t m[3], uint64_t bits[2]) {
  bits[0] = m[0] | uint64_t(m[1]) << 32 | uint64_t(m[2]) << kPartStart[2];
  bits[1] = m[2] >> (64 - kPartStart[2]);
}

// The slabs among `drops` with a dig mark on one of their nine cells go to the untag bits.
void find_marks(const uint8_t* row, const uint64_t drops[2], uint64_t untag[2]) {
  for (int i = 0; i < 2; ++i)
    for (uint64_t bits = drops[i]; bits != 0; bits &= bits - 1) {
      const int x = 64 * i + __builtin_ctzll(bits);
      uint8_t flags = 0;
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) flags |= row[j * kRowBytes + x * kSlabBytes + k * kCellBytes];
      if (flags & (kCellDigMark | kCellGoldDigMark)) untag[i] |= uint64_t(1) << (x & 63);
    }
}

GH_AVX2 void write_seen_rows_wide(const RevealRows& rows, RevealedSlabs& index, SlabRowBits& untag) {
  const PassTables& t = pass_tables();
  const __m256i seen_lane = _mm256_set1_epi8(char(rows.seen));
  const __m256i drops_lane = _mm256_set1_epi8(char(rows.drops_tag));
  const __m256i held_lane = _mm256_set1_epi8(char(1u << rows.player));
  const __m256i top = _mm256_set1_epi8(char(1u << (rows.player + 4)));  // bit 28 + player of the data
  auto* map = reinterpret_cast<uint8_t*>(game.map);
  RowLanes l{};
  for (int sy = 0; sy < kSlabsPerSide; ++sy) {
    const uint8_t* scratch = rows.scratch + sy * rows.stride;
    uint8_t* held = index.slab + sy * kSlabsPerSide;
    uint32_t seen_mask[3], drops_mask[3], changed_mask[3];
    __m256i s[3], h[3];
    for (int i = 0; i < 3; ++i) {
      s[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch + kPartStart[i]));
      h[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(held + kPartStart[i]));
    }
    for (int i = 0; i < 3; ++i) {
      const __m256i seen = any_of(s[i], seen_lane);
      const __m256i was_held = any_of(h[i], held_lane);
      seen_mask[i] = uint32_t(_mm256_movemask_epi8(seen));
      drops_mask[i] = uint32_t(_mm256_movemask_epi8(_mm256_and_si256(seen, any_of(s[i], drops_lane))));
      changed_mask[i] = uint32_t(_mm256_movemask_epi8(_mm256_or_si256(seen, was_held)));
      if (changed_mask[i] != 0)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(held + kPartStart[i]),
                            _mm256_or_si256(_mm256_andnot_si256(held_lane, h[i]), _mm256_and_si256(seen, held_lane)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(l.set + kPartStart[i]), _mm256_and_si256(seen, top));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(l.clear + kPartStart[i]),
                          _mm256_andnot_si256(seen, _mm256_and_si256(was_held, top)));
    }
    uint64_t seen[2], drops[2], changed[2];
    to_slab_bits(seen_mask, seen);
    to_slab_bits(drops_mask, drops);
    to_slab_bits(changed_mask, changed);
    untag.row[sy][0] = rows.untag_every_drop ? drops[0] : 0;
    untag.row[sy][1] = rows.untag_every_drop ? drops[1] : 0;
    if ((changed[0] | changed[1]) == 0) continue;
    const int first = (first_slab_bit(changed) * kSlabBytes + t.offset) / 32;
    const int last = (last_slab_bit(changed) * kSlabBytes + kSlabBytes - 1 + t.offset) / 32;
    uint8_t* row = map + std::size_t(3 * sy) * kRowBytes;
    const bool clears = ((changed[0] & ~seen[0]) | (changed[1] & ~seen[1])) != 0;
    uint8_t* line = row - t.offset;
    const __m256i marks = clears ? write_slab_row<true>(t, line, first, last, l) : write_slab_row<false>(t, line, first, last, l);
    if (rows.untag_every_drop || !rows.untag_dig_marks || (drops[0] | drops[1]) == 0 || _mm256_testz_si256(marks, marks))
      continue;
    find_marks(row, drops, untag.row[sy]);
  }
}

}  // namespace

void write_seen_rows_avx2(const RevealRows& rows, RevealedSlabs& index, SlabRowBits& untag) {
  host::check_dispatch_allows(host::InstructionSet::avx2, __func__);
  write_seen_rows_wide(rows, index, untag);
}
