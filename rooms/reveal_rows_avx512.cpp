// A slab row's 85 slabs fit the 128 byte lanes of two registers, so a 64-byte pass over a
// map row finds each of its bytes' slab by one two-register byte permute. The passes fall
// on cache lines (a map row is 20 of them, all rows alike in their offset from a line),
// since a pass that straddles two lines costs several times one that does not. Compiled
// for every processor through target attributes; entered only through a plain wrapper
// that the dispatch (host/instruction_sets.h) allows.
// GCC 12 takes the intrinsics' deliberately undefined operands for uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "rooms/reveal_rows_avx512.h"

#include <immintrin.h>

#include <cstddef>

#include "host/instruction_sets.h"
#include "rooms/reveal_rows.h"

#define GH_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

using namespace reveal_rows;

constexpr int kMostPasses = kRowBytes / 64 + 1;
constexpr __mmask64 kUpperLanes = (__mmask64(1) << (kSlabsPerSide - 64)) - 1;
static_assert(kRowBytes % 64 == 0, "every map row lies alike on the cache lines");

// Pass q covers the bytes 64q - offset .. 64q - offset + 63 of each of a slab row's three
// map rows, where offset is how far the map's first byte lies into its cache line.
struct PassTables {
  int offset;
  alignas(64) uint8_t slab_of_byte[kMostPasses][64];
  alignas(64) uint8_t mark_bytes[kMostPasses][64];  // the dig marks on each slab cell's flags
  uint64_t revealed_bytes[kMostPasses];              // the top byte of each slab cell's data
  uint64_t flag_bytes[kMostPasses];
};

PassTables make_pass_tables(int offset) {
  PassTables t{};
  t.offset = offset;
  for (int q = 0; q < kMostPasses; ++q)
    for (int j = 0; j < 64; ++j) {
      const int byte = 64 * q + j - offset;
      if (byte < 0 || byte >= kSlabRowBytes) continue;
      t.slab_of_byte[q][j] = uint8_t(byte / kSlabBytes);
      if (byte % kCellBytes == kCellBytes - 1) t.revealed_bytes[q] |= uint64_t(1) << j;
      if (byte % kCellBytes != 0) continue;
      t.flag_bytes[q] |= uint64_t(1) << j;
      t.mark_bytes[q][j] = kCellDigMark | kCellGoldDigMark;
    }
  return t;
}

const PassTables& pass_tables() {
  static const PassTables tables = make_pass_tables(int(reinterpret_cast<std::uintptr_t>(game.map) % 64));
  return tables;
}

// A byte for each slab of the row, in two registers: the revealed byte's bit to set, and
// to clear.
struct RowLanes {
  __m512i set[2], clear[2];
};

// Passes first..last over the three map rows of a slab row, whose first cache line is
// `line`. Returns the dig marks on the passes' slab cells, or-ed together.
template <bool kClears>
GH_AVX512 __m512i write_slab_row(const PassTables& t, uint8_t* line, int first, int last, const RowLanes& l) {
  __m512i marks = _mm512_setzero_si512();
  for (int q = first; q <= last; ++q) {
    const __m512i slab = _mm512_load_si512(t.slab_of_byte[q]);
    const __m512i mark_bytes = _mm512_load_si512(t.mark_bytes[q]);
    const __m512i set = _mm512_maskz_permutex2var_epi8(t.revealed_bytes[q], l.set[0], slab, l.set[1]);
    __m512i clear;
    if constexpr (kClears) clear = _mm512_maskz_permutex2var_epi8(t.revealed_bytes[q], l.clear[0], slab, l.clear[1]);
    for (int j = 0; j < 3; ++j) {
      uint8_t* at = line + j * kRowBytes + 64 * q;
      const __m512i cells = _mm512_load_si512(at);
      marks = _mm512_ternarylogic_epi32(marks, cells, mark_bytes, 0xF8);  // marks | cells & mark_bytes
      if constexpr (kClears) _mm512_store_si512(at, _mm512_ternarylogic_epi32(cells, clear, set, 0xBA));  // & ~clear |
      else _mm512_store_si512(at, _mm512_or_si512(cells, set));
    }
  }
  return marks;
}

// The slabs of passes first..last of one map row with a dig mark among the wanted ones
// (a byte a slab, two registers) go to the untag bits.
GH_AVX512 void find_marks(const PassTables& t, const uint8_t* row, int first, int last, const __m512i wanted[2],
                          uint64_t untag[2]) {
  const uint8_t* line = row - t.offset;
  for (int q = first; q <= last; ++q) {
    const __m512i slab = _mm512_load_si512(t.slab_of_byte[q]);
    const __m512i marks = _mm512_maskz_permutex2var_epi8(t.flag_bytes[q], wanted[0], slab, wanted[1]);
    for (__mmask64 found = _mm512_test_epi8_mask(_mm512_load_si512(line + 64 * q), marks); found != 0; found &= found - 1) {
      const int x = (64 * q + __builtin_ctzll(found) - t.offset) / kSlabBytes;
      untag[x >> 6] |= uint64_t(1) << (x & 63);
    }
  }
}

GH_AVX512 void write_seen_rows_wide(const RevealRows& rows, RevealedSlabs& index, SlabRowBits& untag) {
  const PassTables& t = pass_tables();
  const uint8_t player_bit = uint8_t(1u << rows.player);
  const __m512i seen_lane = _mm512_set1_epi8(char(rows.seen));
  const __m512i drops_lane = _mm512_set1_epi8(char(rows.drops_tag));
  const __m512i held_lane = _mm512_set1_epi8(char(player_bit));
  const __m512i top = _mm512_set1_epi8(char(1u << (rows.player + 4)));  // bit 28 + player of the data
  const __m512i dig_marks = _mm512_set1_epi8(char(kCellDigMark | kCellGoldDigMark));
  const __mmask64 lanes[2] = {~__mmask64(0), kUpperLanes};
  auto* map = reinterpret_cast<uint8_t*>(game.map);
  for (int sy = 0; sy < kSlabsPerSide; ++sy) {
    const uint8_t* scratch = rows.scratch + sy * rows.stride;
    uint8_t* held = index.slab + sy * kSlabsPerSide;
    RowLanes l;
    __mmask64 seen[2], drops[2];
    uint64_t changed[2];
    for (int i = 0; i < 2; ++i) {
      const __m512i s = _mm512_maskz_loadu_epi8(lanes[i], scratch + 64 * i);
      const __m512i h = _mm512_maskz_loadu_epi8(lanes[i], held + 64 * i);
      seen[i] = _mm512_test_epi8_mask(s, seen_lane);
      drops[i] = _mm512_mask_test_epi8_mask(seen[i], s, drops_lane);
      const __mmask64 was_held = _mm512_test_epi8_mask(h, held_lane);
      changed[i] = seen[i] | was_held;
      if (changed[i] != 0) {
        const __m512i kept = _mm512_andnot_si512(held_lane, h);
        _mm512_mask_storeu_epi8(held + 64 * i, lanes[i], _mm512_mask_blend_epi8(seen[i], kept, _mm512_or_si512(kept, held_lane)));
      }
      l.set[i] = _mm512_maskz_mov_epi8(seen[i], top);
      l.clear[i] = _mm512_maskz_mov_epi8(was_held & ~seen[i], top);
      untag.row[sy][i] = rows.untag_every_drop ? drops[i] : 0;
    }
    if ((changed[0] | changed[1]) == 0) continue;
    const int first = (first_slab_bit(changed) * kSlabBytes + t.offset) / 64;
    const int last = (last_slab_bit(changed) * kSlabBytes + kSlabBytes - 1 + t.offset) / 64;
    uint8_t* row = map + std::size_t(3 * sy) * kRowBytes;
    const bool clears = ((changed[0] & ~seen[0]) | (changed[1] & ~seen[1])) != 0;
    const __m512i marks = clears ? write_slab_row<true>(t, row - t.offset, first, last, l)
                                 : write_slab_row<false>(t, row - t.offset, first, last, l);
    if (rows.untag_every_drop || !rows.untag_dig_marks || (drops[0] | drops[1]) == 0 ||
        !_mm512_test_epi8_mask(marks, marks))
      continue;
    const __m512i wanted[2] = {_mm512_maskz_mov_epi8(drops[0], dig_marks), _mm512_maskz_mov_epi8(drops[1], dig_marks)};
    for (int j = 0; j < 3; ++j) find_marks(t, row + j * kRowBytes, first, last, wanted, untag.row[sy]);
  }
}

}  // namespace

void write_seen_rows_avx512(const RevealRows& rows, RevealedSlabs& index, SlabRowBits& untag) {
  host::check_dispatch_allows(host::InstructionSet::avx512_vbmi, __func__);
  write_seen_rows_wide(rows, index, untag);
}
