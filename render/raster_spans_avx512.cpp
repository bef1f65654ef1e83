// AVX-512 spans: 64 pixels a pass with no per-pixel memory read. A 256-byte table is held
// in four registers and read by byte permutes (VBMI), so a texture row and a shade row
// each cost a few instructions per 64 pixels. A pass looks up each texture row its
// pixels touch, then each shade level they touch, and merges the lanes of each; a pass
// touching too many rows or levels is drawn by the AVX2 loop instead, a short span by the
// SSE2 loop. A triangle over at most 32 × 32 texels (a block face) has them copied first,
// and its spans read them by (u, v) through eight permutes: a pass then costs the same
// however many texture rows it crosses. Its spans of up to 32 pixels (and the last 32 or
// fewer of longer ones) share passes two by two, and a pass over many shade levels gathers
// its shades. Such a triangle's rows are walked here too, so that a span costs no call and
// its passes share the gradients' lane steps. Compiled for every processor through target
// attributes; entered only through plain wrappers that the dispatch (host/instruction_sets.h)
// allows.
// GCC 12 takes the intrinsics' deliberately undefined operands for uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "render/raster_spans_avx512.h"

#include <immintrin.h>

#include "host/instruction_sets.h"
#include "render/raster_spans.h"
#include "render/raster_spans_avx2.h"

#define GH_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

constexpr int32_t kPass = 64;

// Spans up to this long are drawn by the SSE2 loop (measured the fastest on them): the
// permutes' fixed cost outweighs their few pixels.
constexpr int32_t kShortSpan = 8;
// Spans from the texel block shorter than this are drawn by the SSE2 loop; those up to
// half a pass long are drawn two to a pass.
constexpr int32_t kPairedSpan = 4;
// From this many levels past the first a pass's shades are gathered, not looked up level by
// level.
constexpr int32_t kGatheredLevels = 8;

// A pass that needs more lookups (texture rows and shade levels together) than half its
// pixels is cheaper through the AVX2 loop's two scalar reads a pixel.
inline int32_t most_lookups(int32_t pixels) { return pixels / 2; }

// Values a + i × d for the 64 lanes i of a pass, as four registers of 16.
struct Lanes {
  __m512i at[4];
};

struct LaneSteps {
  __m512i offset[4];  // i × d
};

GH_AVX512 LaneSteps lane_steps(uint32_t d) {
  const __m512i first = _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                           _mm512_set1_epi32(static_cast<int>(d)));
  LaneSteps s;
  for (int k = 0; k < 4; ++k) s.offset[k] = _mm512_add_epi32(first, _mm512_set1_epi32(static_cast<int>(d * 16u * k)));
  return s;
}

GH_AVX512 inline Lanes lanes_at(uint32_t a, const LaneSteps& s) {
  const __m512i base = _mm512_set1_epi32(static_cast<int>(a));
  Lanes l;
  for (int k = 0; k < 4; ++k) l.at[k] = _mm512_add_epi32(base, s.offset[k]);
  return l;
}

// The lanes of a pass whose halves (lanes 0..31, 32..63) start at a and at b.
GH_AVX512 inline Lanes halves_at(uint32_t a, uint32_t b, const LaneSteps& s) {
  const __m512i first = _mm512_set1_epi32(static_cast<int>(a)), second = _mm512_set1_epi32(static_cast<int>(b));
  return {{_mm512_add_epi32(first, s.offset[0]), _mm512_add_epi32(first, s.offset[1]),
           _mm512_add_epi32(second, s.offset[0]), _mm512_add_epi32(second, s.offset[1])}};
}

// Bits 16..23 of each lane, lane i in byte i.
GH_AVX512 inline __m512i third_bytes(const Lanes& l) {
  alignas(64) static constexpr uint8_t kPick[64] = {
      2,  6,  10, 14, 18, 22, 26, 30, 34, 38, 42, 46, 50, 54, 58, 62, 66, 70, 74, 78, 82, 86,
      90, 94, 98, 102, 106, 110, 114, 118, 122, 126, 2, 6, 10, 14, 18, 22, 26, 30, 34, 38, 42, 46,
      50, 54, 58, 62, 66, 70, 74, 78, 82, 86, 90, 94, 98, 102, 106, 110, 114, 118, 122, 126};
  const __m512i pick = _mm512_load_si512(kPick);
  const __m512i low = _mm512_permutex2var_epi8(l.at[0], pick, l.at[1]);
  const __m512i high = _mm512_permutex2var_epi8(l.at[2], pick, l.at[3]);
  return _mm512_mask_blend_epi8(0xFFFFFFFF00000000ull, low, high);
}

// The shade level of each lane, clamped to 0..63 as shade_level() does.
GH_AVX512 inline __m512i level_bytes(Lanes l) {
  for (__m512i& a : l.at)
    a = _mm512_min_epi32(_mm512_max_epi32(a, _mm512_setzero_si512()), _mm512_set1_epi32(0x3FFFFF));
  return third_bytes(l);
}

// table[index] for each byte lane of a 256-byte table.
GH_AVX512 inline __m512i look_up(const uint8_t* table, __m512i index) {
  const __m512i low = _mm512_permutex2var_epi8(_mm512_loadu_si512(table), index, _mm512_loadu_si512(table + 64));
  const __m512i high =
      _mm512_permutex2var_epi8(_mm512_loadu_si512(table + 128), index, _mm512_loadu_si512(table + 192));
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

// The integer parts (>> 16) that a + i × d passes for i in [0, n): how many, and whether
// they rise or fall from the first.
struct Crossing {
  int32_t count;
  int32_t step;  // +1 or -1 (mod 256)
};

Crossing integer_parts(uint32_t a, uint32_t d, int32_t n) {
  const int64_t travel = int64_t{static_cast<int32_t>(d)} * (n - 1);
  const int64_t fraction = a & 0xFFFF;
  if (travel >= 0) return {static_cast<int32_t>((fraction + travel) >> 16) + 1, 1};
  return {static_cast<int32_t>((0xFFFF - fraction - travel) >> 16) + 1, -1};
}

// The shade levels of a pass as first..last, false where the 32-bit shade wraps inside it
// (then the levels are not monotonic).
bool level_range(uint32_t shade, uint32_t ds, int32_t n, int32_t& low, int32_t& high) {
  const int64_t first = static_cast<int32_t>(shade);
  const int64_t last = first + int64_t{static_cast<int32_t>(ds)} * (n - 1);
  if (last < INT32_MIN || last > INT32_MAX) return false;
  auto level = [](int64_t s) { return static_cast<int32_t>(s < 0 ? 0 : (s >> 16) > 63 ? 63 : s >> 16); };
  low = level(first < last ? first : last);
  high = level(first < last ? last : first);
  return true;
}

// A pass of up to 64 pixels and what its span shares with its other passes, all held in
// registers.
struct Pass {
  uint8_t* destination;
  int32_t count;  // 1..64
  uint32_t u, v, shade;
};

// A pass's pixels stored; one store, masked where the pass is shorter than 64 (the span's
// last), which costs less than stores chosen by the bits of the length, whose branches
// the varied lengths of spans defeat.
GH_AVX512 inline void store_pass(const Pass& p, __m512i pixels) {
  if (p.count == kPass) _mm512_storeu_si512(p.destination, pixels);
  else _mm512_mask_storeu_epi8(p.destination, (1ull << p.count) - 1, pixels);
}

struct Gradients {
  uint32_t du, dv, dshade;
  const uint8_t* texture;
  const uint8_t* shades;
  const LaneSteps* steps;  // of du, dv and dshade
};

// One pass by table permutes; false (nothing drawn) where it would take too many lookups.
GH_AVX512 __attribute__((always_inline)) inline bool permuted_pass(const Pass& p, const Gradients& g) {
  const Crossing rows = integer_parts(p.v, g.dv, p.count);
  int32_t low_level, high_level;
  const int32_t most = most_lookups(p.count);
  if (rows.count > most || !level_range(p.shade, g.dshade, p.count, low_level, high_level) ||
      rows.count + high_level - low_level + 1 > most)
    return false;
  const __m512i u = third_bytes(lanes_at(p.u, g.steps[0]));
  int32_t row = (p.v >> 16) & 0xFF;
  __m512i texel = look_up(g.texture + row * 256, u);
  if (rows.count > 1) {
    const __m512i v = third_bytes(lanes_at(p.v, g.steps[1]));
    for (int32_t k = 1; k < rows.count; ++k) {
      row = (row + rows.step) & 0xFF;
      const __mmask64 in_row = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(row)));
      texel = _mm512_mask_mov_epi8(texel, in_row, look_up(g.texture + row * 256, u));
    }
  }
  __m512i pixels = look_up(g.shades + low_level * 256, texel);
  if (high_level > low_level) {
    const __m512i level = level_bytes(lanes_at(p.shade, g.steps[2]));
    for (int32_t l = low_level + 1; l <= high_level; ++l) {
      const __mmask64 at_level = _mm512_cmpeq_epi8_mask(level, _mm512_set1_epi8(static_cast<char>(l)));
      pixels = _mm512_mask_mov_epi8(pixels, at_level, look_up(g.shades + l * 256, texel));
    }
  }
  store_pass(p, pixels);
  return true;
}

// The lane steps of the last gradients: the rows of a triangle share them.
struct StepCache {
  uint32_t du = 0, dv = 0, dshade = 0;
  bool valid = false;
  LaneSteps steps[3];
};

GH_AVX512 const LaneSteps* steps_of(uint32_t du, uint32_t dv, uint32_t dshade) {
  alignas(64) static thread_local StepCache cache;
  if (!cache.valid || cache.du != du || cache.dv != dv || cache.dshade != dshade) {
    cache.steps[0] = lane_steps(du);
    cache.steps[1] = lane_steps(dv);
    cache.steps[2] = lane_steps(dshade);
    cache.du = du;
    cache.dv = dv;
    cache.dshade = dshade;
    cache.valid = true;
  }
  return cache.steps;
}

// A field of the span read on its own: the caller has just stored the fields one by one,
// and a load across two of those stores waits for both to reach the cache.
template <typename T>
T field(const T& f) {
  return *static_cast<const volatile T*>(&f);
}

// A pass the permutes leave, drawn by the AVX2 loop.
void stepped_pass(const Pass& p, const Gradients& g) {
  const TexturedSpan rest{p.destination, p.count, p.u, p.v, p.shade, g.du, g.dv, g.dshade, g.texture, g.shades};
  textured_span_avx2(rest);
}

// The 32 × 32 texels a triangle reads, rows v0.. and columns u0.. (both mod 256), copied
// once a triangle so that its spans look texels up in registers by (u, v).
struct TexelBlock {
  alignas(64) uint8_t texels[32][32];
  const uint8_t* texture;  // null: no block, the spans read the page row by row
  uint8_t u0, v0;
};

thread_local TexelBlock texel_block;

// The texel of each lane from the block, or false where a lane drawn (lanes) falls
// outside it. column and row are the lanes' integer parts (bits
// 16..23) less the block's origin.
GH_AVX512 __attribute__((always_inline)) inline bool block_texels(__m512i column, __m512i row, const TexelBlock& b,
                                                                  __mmask64 lanes, __m512i& texel) {
  if (_mm512_mask_test_epi8_mask(lanes, _mm512_or_si512(column, row), _mm512_set1_epi8(static_cast<char>(0xE0))))
    return false;
  // Four rows per pair of registers: index bits 0..4 the column, 5..6 the row's low bits.
  const __m512i index =
      _mm512_ternarylogic_epi32(_mm512_slli_epi16(row, 5), column, _mm512_set1_epi8(static_cast<char>(0xE0)), 0xEC);
  __m512i quad[8];
  for (int k = 0; k < 8; ++k)
    quad[k] = _mm512_permutex2var_epi8(_mm512_load_si512(b.texels[4 * k]), index, _mm512_load_si512(b.texels[4 * k + 2]));
  const __mmask64 bit2 = _mm512_test_epi8_mask(row, _mm512_set1_epi8(4));
  const __mmask64 bit3 = _mm512_test_epi8_mask(row, _mm512_set1_epi8(8));
  const __mmask64 bit4 = _mm512_test_epi8_mask(row, _mm512_set1_epi8(16));
  for (int k = 0; k < 4; ++k) quad[k] = _mm512_mask_blend_epi8(bit2, quad[2 * k], quad[2 * k + 1]);
  for (int k = 0; k < 2; ++k) quad[k] = _mm512_mask_blend_epi8(bit3, quad[2 * k], quad[2 * k + 1]);
  texel = _mm512_mask_blend_epi8(bit4, quad[0], quad[1]);
  return true;
}

// table[texel] for each byte lane, upper_half the texels of 128 and above.
GH_AVX512 inline __m512i shade_row(const uint8_t* table, __m512i texel, __mmask64 upper_half) {
  const __m512i low = _mm512_permutex2var_epi8(_mm512_loadu_si512(table), texel, _mm512_loadu_si512(table + 64));
  const __m512i high = _mm512_permutex2var_epi8(_mm512_loadu_si512(table + 128), texel, _mm512_loadu_si512(table + 192));
  return _mm512_mask_blend_epi8(upper_half, low, high);
}

// The low byte of each 32-bit lane of four registers, lane i in byte i.
GH_AVX512 inline __m512i low_bytes(const __m512i (&l)[4]) {
  alignas(64) static constexpr uint8_t kPick[64] = {
      0,  4,  8,  12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 80, 84,
      88, 92, 96, 100, 104, 108, 112, 116, 120, 124, 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44,
      48, 52, 56, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 124};
  const __m512i pick = _mm512_load_si512(kPick);
  return _mm512_mask_blend_epi8(0xFFFFFFFF00000000ull, _mm512_permutex2var_epi8(l[0], pick, l[1]),
                                _mm512_permutex2var_epi8(l[2], pick, l[3]));
}

// The texels shaded by gathering each lane's byte of the shade table, for passes over many
// levels. The shades lie in levels 0..62, so the four bytes a gather reads stay inside the
// table; lanes not drawn are not read.
GH_AVX512 inline __m512i gathered(__m512i texel, const Lanes& shade, const uint8_t* shades, __mmask64 lanes) {
  const __m128i quarter[4] = {_mm512_castsi512_si128(texel), _mm512_extracti32x4_epi32(texel, 1),
                              _mm512_extracti32x4_epi32(texel, 2), _mm512_extracti32x4_epi32(texel, 3)};
  __m512i out[4];
  for (int k = 0; k < 4; ++k) {
    const __m512i t = _mm512_cvtepu8_epi32(quarter[k]);
    // bits 8..13 of shade >> 8 are the level and those above 0: the texel replaces bits 0..7
    const __m512i index = _mm512_ternarylogic_epi32(_mm512_set1_epi32(0xFF), t, _mm512_srli_epi32(shade.at[k], 8), 0xCA);
    out[k] = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), static_cast<__mmask16>(lanes >> (16 * k)), index,
                                         shades, 1);
  }
  return low_bytes(out);
}

// The texels shaded level by level: each level the pass touches is one table look-up,
// taken from the highest down, each kept where the lane's level is at most its own.
GH_AVX512 __attribute__((always_inline)) inline __m512i shaded(__m512i texel, const Lanes& shade, const Gradients& g,
                                                               int32_t low_level, int32_t high_level, bool unclamped,
                                                               __mmask64 lanes) {
  if (unclamped && high_level < 63 && high_level - low_level >= kGatheredLevels)
    return gathered(texel, shade, g.shades, lanes);
  const __mmask64 upper_half = _mm512_movepi8_mask(texel);
  __m512i pixels = shade_row(g.shades + high_level * 256, texel, upper_half);
  if (high_level > low_level) {
    // Shades inside levels 0..63 need no clamp: their third byte is the level.
    const __m512i level = unclamped ? third_bytes(shade) : level_bytes(shade);
    __m512i most = _mm512_set1_epi8(static_cast<char>(high_level - 1));
    for (int32_t l = high_level - 1; l >= low_level; --l) {
      const __mmask64 at_most = _mm512_cmple_epu8_mask(level, most);
      pixels = _mm512_mask_mov_epi8(pixels, at_most, shade_row(g.shades + l * 256, texel, upper_half));
      most = _mm512_sub_epi8(most, _mm512_set1_epi8(1));
    }
  }
  return pixels;
}

// The lowest and highest shade level of a pass whose span's shade does not wrap; true
// where no shade of the pass lies outside levels 0..63.
inline bool pass_levels(const Pass& p, const Gradients& g, int32_t& low, int32_t& high) {
  const int32_t first = static_cast<int32_t>(p.shade);
  const int32_t last = static_cast<int32_t>(p.shade + g.dshade * static_cast<uint32_t>(p.count - 1));
  const int32_t least = first < last ? first : last, most = first < last ? last : first;
  auto level = [](int32_t s) { return s < 0 ? 0 : (s >> 16) > 63 ? 63 : s >> 16; };
  low = level(least);
  high = level(most);
  return least >= 0 && most < (64 << 16);
}

// Where a pass's two halves start: one span's pixels 0 and 32, or two spans of at most 32
// pixels sharing a pass (paired).
struct Halves {
  uint32_t u[2], v[2], shade[2];
  bool paired;
};

// The lanes of a pass's halves; those of one span from its first pixel alone.
GH_AVX512 __attribute__((always_inline)) inline Lanes lanes_of(const Halves& h, const uint32_t (&at)[2],
                                                               uint32_t origin, const LaneSteps& s) {
  return h.paired ? halves_at(at[0] - origin, at[1] - origin, s) : lanes_at(at[0] - origin, s);
}

// The pixels of a pass from the texel block, false where a lane drawn falls outside it. The
// spans' shades do not wrap; their levels run from low to high.
GH_AVX512 __attribute__((always_inline)) inline bool block_pixels(const Halves& h, __mmask64 lanes, int32_t low,
                                                                  int32_t high, bool unclamped, const Gradients& g,
                                                                  const TexelBlock& b, __m512i& pixels) {
  // the origin taken off bits 16..23 before the lanes: their third bytes are then relative
  const uint32_t u_origin = uint32_t{b.u0} << 16, v_origin = uint32_t{b.v0} << 16;
  __m512i texel;
  if (!block_texels(third_bytes(lanes_of(h, h.u, u_origin, g.steps[0])),
                    third_bytes(lanes_of(h, h.v, v_origin, g.steps[1])), b, lanes, texel))
    return false;
  pixels = shaded(texel, lanes_of(h, h.shade, 0, g.steps[2]), g, low, high, unclamped, lanes);
  return true;
}

// One pass from the texel block, of a span whose shade does not wrap; false (nothing
// drawn) where a pixel falls outside the block.
GH_AVX512 __attribute__((always_inline)) inline bool block_pass(const Pass& p, const Gradients& g, const TexelBlock& b) {
  int32_t low, high;
  const bool unclamped = pass_levels(p, g, low, high);
  const Halves h{{p.u, 0}, {p.v, 0}, {p.shade, 0}, false};
  __m512i pixels;
  if (!block_pixels(h, p.count >= kPass ? ~0ull : (1ull << p.count) - 1, low, high, unclamped, g, b, pixels))
    return false;
  store_pass(p, pixels);
  return true;
}

// Two spans of at most 32 pixels in one pass, the first in lanes 0..31; false (nothing
// drawn) where a pixel falls outside the block.
GH_AVX512 __attribute__((always_inline)) inline bool paired_pass(const Pass& a, const Pass& c, const Gradients& g,
                                                                 const TexelBlock& b) {
  int32_t low, high, low_c, high_c;
  const bool a_unclamped = pass_levels(a, g, low, high);
  const bool unclamped = pass_levels(c, g, low_c, high_c) && a_unclamped;
  if (low_c < low) low = low_c;
  if (high_c > high) high = high_c;
  const Halves h{{a.u, c.u}, {a.v, c.v}, {a.shade, c.shade}, true};
  const __mmask64 lanes = ((1ull << a.count) - 1) | (((1ull << c.count) - 1) << 32);
  __m512i pixels;
  if (!block_pixels(h, lanes, low, high, unclamped, g, b, pixels)) return false;
  _mm512_mask_storeu_epi8(a.destination, (1ull << a.count) - 1, pixels);
  _mm512_mask_storeu_epi8(c.destination, (1ull << c.count) - 1, _mm512_shuffle_i64x2(pixels, pixels, 0xEE));
  return true;
}

// A span of at most half a pass kept until the next of its triangle, to share a pass.
struct WaitingSpan {
  bool waiting;
  Pass pass;
  uint32_t du, dv, dshade;
  const uint8_t* shades;
};

thread_local WaitingSpan waiting_span;

// Drawn where it is called: a call would keep the pass's registers on the stack.
GH_AVX512 __attribute__((always_inline)) inline void draw_block_pass(const Pass& p, const Gradients& g,
                                                                     const TexelBlock& b) {
  if (!block_pass(p, g, b) && !permuted_pass(p, g)) stepped_pass(p, g);
}

GH_AVX512 void draw_waiting_span() {
  WaitingSpan& w = waiting_span;
  if (!w.waiting) return;
  w.waiting = false;
  const Gradients g{w.du, w.dv, w.dshade, texel_block.texture, w.shades, steps_of(w.du, w.dv, w.dshade)};
  draw_block_pass(w.pass, g, texel_block);
}

}  // namespace

void prepare_texel_block_avx512(const uint8_t* texture, int32_t u_low, int32_t u_high, int32_t v_low,
                                int32_t v_high) {
  host::check_dispatch_allows(host::InstructionSet::avx512_vbmi, __func__);
  draw_waiting_span();
  TexelBlock& b = texel_block;
  b.texture = nullptr;
  if (int64_t{u_high} - u_low > 31 || int64_t{v_high} - v_low > 31) return;
  b.u0 = static_cast<uint8_t>(u_low);
  b.v0 = static_cast<uint8_t>(v_low);
  for (int r = 0; r < 32; ++r) {
    const uint8_t* row = texture + ((b.v0 + r) & 0xFF) * 256;
    if (b.u0 <= 256 - 32) __builtin_memcpy(b.texels[r], row + b.u0, 32);
    else
      for (int c = 0; c < 32; ++c) b.texels[r][c] = row[(b.u0 + c) & 0xFF];
  }
  b.texture = texture;
}

namespace {

GH_AVX512 void span_wide(const TexturedSpan& span) {
  const int32_t count = field(span.count);
  if (count <= kShortSpan) {
    textured_span_sse2(span);
    return;
  }
  uint8_t* const destination = field(span.destination);
  const uint32_t u = field(span.u), v = field(span.v), shade = field(span.shade);
  const uint32_t du = field(span.du), dv = field(span.dv), dshade = field(span.dshade);
  const Gradients g{du, dv, dshade, field(span.texture), field(span.shades), steps_of(du, dv, dshade)};
  for (int32_t first = 0; first < count; first += kPass) {
    const uint32_t k = static_cast<uint32_t>(first);
    const Pass p{destination + first, count - first < kPass ? count - first : kPass, u + du * k, v + dv * k,
                 shade + dshade * k};
    if (!permuted_pass(p, g)) stepped_pass(p, g);
  }
}

// A span's passes from the texel block; one of at most 32 pixels, or what passes of 64 left
// of a longer one, waits for the next span of the same gradients to share a pass.
GH_AVX512 __attribute__((always_inline)) inline void block_span(uint8_t* destination, int32_t count, uint32_t u,
                                                                uint32_t v, uint32_t shade, const Gradients& g,
                                                                const TexelBlock& b, WaitingSpan& w) {
  int32_t first = 0;
  for (; count - first > kPass / 2; first += kPass) {
    const uint32_t k = static_cast<uint32_t>(first);
    const Pass p{destination + first, count - first < kPass ? count - first : kPass, u + g.du * k, v + g.dv * k,
                 shade + g.dshade * k};
    draw_block_pass(p, g, b);
  }
  if (first >= count) return;
  const uint32_t k = static_cast<uint32_t>(first);
  const Pass p{destination + first, count - first, u + g.du * k, v + g.dv * k, shade + g.dshade * k};
  if (!w.waiting) {
    // field by field: a copy of the whole record would load across the stores just made
    w.waiting = true;
    w.pass.destination = p.destination;
    w.pass.count = p.count;
    w.pass.u = p.u;
    w.pass.v = p.v;
    w.pass.shade = p.shade;
    return;
  }
  w.waiting = false;
  if (!paired_pass(w.pass, p, g, b)) {
    draw_block_pass(w.pass, g, b);
    draw_block_pass(p, g, b);
  }
}

// A span of a few pixels read pixel by pixel: called from vector code, the SSE2 loop would
// pay for the registers' upper halves.
inline void few_pixels(uint8_t* destination, int32_t count, uint32_t u, uint32_t v, uint32_t shade,
                       const Gradients& g) {
  for (int32_t i = 0; i < count; ++i) {
    destination[i] = g.shades[shade_level(shade) * 256 + g.texture[texel_offset(u, v)]];
    u += g.du;
    v += g.dv;
    shade += g.dshade;
  }
}

// The span waiting is kept only for spans of the same gradients and shade table.
GH_AVX512 void wait_with(uint32_t du, uint32_t dv, uint32_t dshade, const uint8_t* shades) {
  const WaitingSpan& w = waiting_span;
  if (w.waiting && (w.du != du || w.dv != dv || w.dshade != dshade || w.shades != shades)) draw_waiting_span();
  waiting_span.du = du;
  waiting_span.dv = dv;
  waiting_span.dshade = dshade;
  waiting_span.shades = shades;
}

GH_AVX512 void block_span_wide(const TexturedSpan& span) {
  const TexelBlock& b = texel_block;
  const uint8_t* const texture = field(span.texture);
  const int32_t count = field(span.count);
  const uint32_t shade = field(span.shade), dshade = field(span.dshade);
  int32_t low, high;
  if (b.texture != texture || !level_range(shade, dshade, count, low, high)) {
    span_wide(span);
    return;
  }
  if (count < kPairedSpan) {
    textured_span_sse2(span);
    return;
  }
  const uint32_t du = field(span.du), dv = field(span.dv);
  const uint8_t* const shades = field(span.shades);
  const Gradients g{du, dv, dshade, texture, shades, steps_of(du, dv, dshade)};
  wait_with(du, dv, dshade, shades);
  block_span(field(span.destination), count, field(span.u), field(span.v), shade, g, b, waiting_span);
}

GH_AVX512 void rows_wide(const TexturedRows& r) {
  const TexelBlock& b = texel_block;
  const Gradients g{r.du, r.dv, r.dshade, r.texture, r.shades, steps_of(r.du, r.dv, r.dshade)};
  const bool from_block = b.texture == r.texture;
  if (from_block) wait_with(r.du, r.dv, r.dshade, r.shades);
  WaitingSpan w = waiting_span;
  int64_t left_x = r.left_x, right_x = r.right_x;
  uint32_t u = r.u, v = r.v, shade = r.shade;
  uint8_t* row = r.row;
  for (int32_t n = 0; n < r.rows; ++n, row += r.pitch) {
    int64_t left = left_x >> 16, right = right_x >> 16;
    uint32_t at_u = u, at_v = v, at_shade = shade;
    left_x += r.left_step;
    right_x += r.right_step;
    u += r.u_step;
    v += r.v_step;
    shade += r.shade_step;
    if (left < 0) {
      const uint32_t k = static_cast<uint32_t>(-left);
      at_u += r.du * k;
      at_v += r.dv * k;
      at_shade += r.dshade * k;
      left = 0;
    }
    if (right > r.width) right = r.width;
    if (right <= left) continue;
    const int32_t count = static_cast<int32_t>(right - left);
    int32_t low, high;
    if (!from_block || !level_range(at_shade, r.dshade, count, low, high)) {
      span_wide({row + left, count, at_u, at_v, at_shade, r.du, r.dv, r.dshade, r.texture, r.shades});
      continue;
    }
    if (count < kPairedSpan) {
      few_pixels(row + left, count, at_u, at_v, at_shade, g);
      continue;
    }
    block_span(row + left, count, at_u, at_v, at_shade, g, b, w);
  }
  waiting_span.waiting = w.waiting;
  waiting_span.pass = w.pass;
}

}  // namespace

void textured_span_avx512(const TexturedSpan& span) {
  host::check_dispatch_allows(host::InstructionSet::avx512_vbmi, __func__);
  span_wide(span);
}

void textured_span_avx512_block(const TexturedSpan& span) {
  host::check_dispatch_allows(host::InstructionSet::avx512_vbmi, __func__);
  block_span_wide(span);
}

void textured_rows_avx512_block(const TexturedRows& rows) {
  host::check_dispatch_allows(host::InstructionSet::avx512_vbmi, __func__);
  rows_wide(rows);
}

// The block serves only the spans of the triangle it was prepared for.
void finish_texel_block_avx512() {
  host::check_dispatch_allows(host::InstructionSet::avx512_vbmi, __func__);
  draw_waiting_span();
  texel_block.texture = nullptr;
}
