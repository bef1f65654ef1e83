// AVX2 spans: eight pixels a pass (texels of the masked span read by a gather). Compiled for
// every processor through target attributes; entered only through plain wrappers that the
// dispatch (host/instruction_sets.h) allows.
#include "render/raster_spans_avx2.h"

#include <immintrin.h>

#include "host/instruction_sets.h"
#include "render/raster_spans.h"

namespace {

__attribute__((target("avx2"))) __m256i lanes_from(uint32_t a, uint32_t da) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(a)),
                          _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(da))));
}

// The low byte of each 32-bit lane, eight bytes stored at d.
__attribute__((target("avx2"))) void store_low_bytes(uint8_t* d, __m256i values) {
  const __m256i pick = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                        0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i packed = _mm256_shuffle_epi8(values, pick);
  const uint64_t bytes = static_cast<uint32_t>(_mm256_extract_epi32(packed, 0)) |
                         (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_extract_epi32(packed, 4))) << 32);
  __builtin_memcpy(d, &bytes, 8);
}

__attribute__((target("avx2"))) __m256i texel_offsets(__m256i u, __m256i v) {
  return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 8), _mm256_set1_epi32(0xFF00)),
                         _mm256_and_si256(_mm256_srli_epi32(u, 16), _mm256_set1_epi32(0xFF)));
}

// The interpolators of eight pixels in a row, one lane each.
struct TexturedLanes {
  __m256i u, v, shade;
};

__attribute__((target("avx2"))) TexturedLanes textured_lanes(const TexturedSpan& s, uint32_t done) {
  return {lanes_from(s.u + s.du * done, s.du), lanes_from(s.v + s.dv * done, s.dv),
          lanes_from(s.shade + s.dshade * done, s.dshade)};
}

// Eight pixels, the first in the lowest byte. The vector gives each lane's texel offset and
// the offset of its shade row, side by side in 64 bits, so that a pixel is one read of
// the pair and the two table reads; those stay scalar (a gather is slower here).
__attribute__((target("avx2"))) inline uint64_t eight_pixels(const TexturedLanes& l, const uint8_t* texture,
                                                            const uint8_t* shades) {
  const __m256i level = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(l.shade, 16), _mm256_setzero_si256()),
                                         _mm256_set1_epi32(63));
  const __m256i row = _mm256_slli_epi32(level, 8);
  const __m256i offset = texel_offsets(l.u, l.v);
  // Unpacking works within each half: the pairs come as pixels 0, 1, 4, 5, 2, 3, 6, 7.
  alignas(32) uint64_t pair[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(pair), _mm256_unpacklo_epi32(offset, row));
  _mm256_store_si256(reinterpret_cast<__m256i*>(pair) + 1, _mm256_unpackhi_epi32(offset, row));
  constexpr int kPixelOf[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  uint64_t out = 0;
  for (int i = 0; i < 8; ++i) {
    const uint64_t p = pair[i];
    out |= uint64_t(shades[(p >> 32) + texture[uint32_t(p)]]) << (8 * kPixelOf[i]);
  }
  return out;
}

// The first n (< 8) bytes of `bytes` at d.
inline void store_first_bytes(uint8_t* d, uint64_t bytes, int32_t n) {
  if (n & 4) {
    __builtin_memcpy(d, &bytes, 4);
    d += 4;
    bytes >>= 32;
  }
  if (n & 2) {
    __builtin_memcpy(d, &bytes, 2);
    d += 2;
    bytes >>= 16;
  }
  if (n & 1) *d = uint8_t(bytes);
}

// Eight pixels a pass, stored at once. A span of eight or more ends with the last eight
// pixels drawn again (same values), one shorter stores only its pixels.
__attribute__((target("avx2"))) void textured_span_wide(const TexturedSpan& s) {
  uint8_t* d = s.destination;
  const int32_t n = s.count;
  const uint8_t* const texture = s.texture;
  const uint8_t* const shades = s.shades;
  TexturedLanes l = textured_lanes(s, 0);
  if (n < 8) {
    store_first_bytes(d, eight_pixels(l, texture, shades), n);
    return;
  }
  const __m256i du8 = _mm256_set1_epi32(static_cast<int>(s.du * 8u));
  const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(s.dv * 8u));
  const __m256i ds8 = _mm256_set1_epi32(static_cast<int>(s.dshade * 8u));
  for (int32_t i = 0; i + 8 <= n; i += 8) {
    const uint64_t eight = eight_pixels(l, texture, shades);
    __builtin_memcpy(d + i, &eight, 8);
    l.u = _mm256_add_epi32(l.u, du8);
    l.v = _mm256_add_epi32(l.v, dv8);
    l.shade = _mm256_add_epi32(l.shade, ds8);
  }
  if (n % 8) {
    const uint64_t last = eight_pixels(textured_lanes(s, uint32_t(n - 8)), texture, shades);
    __builtin_memcpy(d + n - 8, &last, 8);
  }
}

__attribute__((target("avx2"))) void masked_span_wide(const MaskedSpan& s) {
  uint8_t* d = s.destination;
  int32_t n = s.count;
  __m256i u = lanes_from(s.u, s.du), v = lanes_from(s.v, s.dv);
  const __m256i du8 = _mm256_set1_epi32(static_cast<int>(s.du * 8u));
  const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(s.dv * 8u));
  const __m256i low_byte = _mm256_set1_epi32(0xFF);
  const int* texture = reinterpret_cast<const int*>(s.texture);
  const int* row = reinterpret_cast<const int*>(s.shade_row);
  while (n >= 8) {
    const __m256i texel = _mm256_and_si256(_mm256_i32gather_epi32(texture, texel_offsets(u, v), 1), low_byte);
    const __m256i masked = _mm256_cmpeq_epi32(texel, _mm256_setzero_si256());
    int64_t old_bytes;
    __builtin_memcpy(&old_bytes, d, 8);
    const __m256i old = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(old_bytes));
    const __m256i dark = _mm256_i32gather_epi32(row, old, 1);
    store_low_bytes(d, _mm256_blendv_epi8(dark, old, masked));
    u = _mm256_add_epi32(u, du8);
    v = _mm256_add_epi32(v, dv8);
    d += 8;
    n -= 8;
  }
  finish_masked_span(s, d, n);
}

}  // namespace

void textured_span_avx2(const TexturedSpan& span) {
  host::check_dispatch_allows(host::InstructionSet::avx2, __func__);
  textured_span_wide(span);
}

void masked_span_avx2(const MaskedSpan& span) {
  host::check_dispatch_allows(host::InstructionSet::avx2, __func__);
  masked_span_wide(span);
}
