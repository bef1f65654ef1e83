// AVX2 spans: eight pixels a pass (texels of the masked span read by a gather). Compiled for
// every processor through target attributes; called only where the processor has AVX2.
#include <immintrin.h>

#include "render/raster_spans.h"

bool processor_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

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

// Eight pixels from lanes that each pack the pixel's shade row (level << 8) above its
// 16-bit texel offset. Two lanes leave the vector at a time and the eight bytes are
// stored at once: far fewer extractions and stores than one a value.
__attribute__((target("avx2"))) inline uint64_t eight_pixels(__m256i packed, const uint8_t* texture,
                                                            const uint8_t* shades) {
  const __m128i low = _mm256_castsi256_si128(packed), high = _mm256_extracti128_si256(packed, 1);
  const uint64_t pairs[4] = {uint64_t(_mm_cvtsi128_si64(low)), uint64_t(_mm_extract_epi64(low, 1)),
                             uint64_t(_mm_cvtsi128_si64(high)), uint64_t(_mm_extract_epi64(high, 1))};
  uint64_t out = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t a = uint32_t(pairs[i]), b = uint32_t(pairs[i] >> 32);
    out |= uint64_t(shades[(a >> 16) + texture[a & 0xFFFF]]) << (16 * i);
    out |= uint64_t(shades[(b >> 16) + texture[b & 0xFFFF]]) << (16 * i + 8);
  }
  return out;
}

}  // namespace

__attribute__((target("avx2"))) void textured_span_avx2(const TexturedSpan& s) {
  uint8_t* d = s.destination;
  int32_t n = s.count;
  __m256i u = lanes_from(s.u, s.du), v = lanes_from(s.v, s.dv), shade = lanes_from(s.shade, s.dshade);
  const __m256i du8 = _mm256_set1_epi32(static_cast<int>(s.du * 8u));
  const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(s.dv * 8u));
  const __m256i ds8 = _mm256_set1_epi32(static_cast<int>(s.dshade * 8u));
  const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(63);
  for (; n >= 8; n -= 8, d += 8) {
    const __m256i level = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(shade, 16), zero), top);
    const __m256i packed = _mm256_or_si256(_mm256_slli_epi32(level, 24), texel_offsets(u, v));
    const uint64_t eight = eight_pixels(packed, s.texture, s.shades);
    __builtin_memcpy(d, &eight, 8);
    u = _mm256_add_epi32(u, du8);
    v = _mm256_add_epi32(v, dv8);
    shade = _mm256_add_epi32(shade, ds8);
  }
  finish_textured_span(s, d, n);
}

__attribute__((target("avx2"))) void masked_span_avx2(const MaskedSpan& s) {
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
