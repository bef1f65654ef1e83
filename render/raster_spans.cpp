/*
 * Fills runs of consecutive 8-bit pixels, stepping through a 256-wide texture in 16.16 fixed
 * point. The textured loops overwrite each pixel with its texel looked up in a shade row, while
 * the masked loops remap the pixel already there. All work on local copies of the interpolators
 * and leave the span unchanged. The SSE2 loop hands its tail to the reference loop through
 * finish_textured_span, so both must agree pixel for pixel.
 */
#include "render/raster_spans.h"

#include <emmintrin.h>

namespace {

// The level is clamped to 0..63, so the index stays inside the 64 rows of 256. Texel 0 is drawn
// like the others here.
inline uint8_t textured_pixel(const TexturedSpan& s, uint32_t u, uint32_t v, uint32_t shade) {
  const uint8_t texel = s.texture[texel_offset(u, v)];
  return s.shades[shade_level(shade) * 256 + texel];
}

}  // namespace

void textured_span_reference(const TexturedSpan& s) {
  uint32_t u = s.u, v = s.v, shade = s.shade;
  for (int32_t i = 0; i < s.count; ++i) {
    s.destination[i] = textured_pixel(s, u, v, shade);
    // Unsigned wrap makes a negative gradient work: adding 0xFFFF0000 steps back one texel.
    u += s.du;
    v += s.dv;
    shade += s.dshade;
  }
}

void masked_span_reference(const MaskedSpan& s) {
  uint32_t u = s.u, v = s.v;
  for (int32_t i = 0; i < s.count; ++i) {
    // The texel is only a mask; the shade row is indexed by the destination's old pixel.
    if (s.texture[texel_offset(u, v)] != 0) s.destination[i] = s.shade_row[s.destination[i]];
    u += s.du;
    v += s.dv;
  }
}

// Sixteen pixels a pass, the first pass entered at the remainder of the length. The
// span's fields are copied out first: byte stores could alias them.
void textured_span_unrolled(const TexturedSpan& s) {
  uint8_t* d = s.destination;
  const uint8_t* const texture = s.texture;
  const uint8_t* const shades = s.shades;
  const uint32_t du = s.du, dv = s.dv, ds = s.dshade;
  uint32_t u = s.u, v = s.v, shade = s.shade;
  int32_t n = s.count;
  // 35 pixels go as 3, 16 and 16.
  int32_t pass = n & 15;
  if (pass == 0) pass = 16;
  while (n > 0) {
    for (int32_t i = 0; i < pass; ++i) {
      d[i] = shades[shade_level(shade) * 256 + texture[texel_offset(u, v)]];
      u += du;
      v += dv;
      shade += ds;
    }
    d += pass;
    n -= pass;
    pass = 16;
  }
}

void masked_span_unrolled(const MaskedSpan& s) {
  uint8_t* d = s.destination;
  uint32_t u = s.u, v = s.v;
  for (int32_t i = 0; i < s.count; ++i) {
    const uint8_t texel = s.texture[texel_offset(u, v)];
    // Masked pixels are stored too, with their own value, so destination must be writable
    // throughout.
    d[i] = texel ? s.shade_row[d[i]] : d[i];
    u += s.du;
    v += s.dv;
  }
}

// Four lanes of interpolators and texel addresses at a time; the table reads stay
// scalar, since SSE2 has no gather.
void textured_span_sse2(const TexturedSpan& s) {
  uint8_t* d = s.destination;
  int32_t n = s.count;
  const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
  auto start = [&](uint32_t a, uint32_t da) {
    // a + i × da per lane, without SSE4.1's 32-bit multiply
    const __m128i two = _mm_mul_epu32(lane, _mm_set1_epi32(static_cast<int>(da)));
    // The multiply reads only lanes 0 and 2, so lanes 1 and 3 are shifted down into their places.
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(lane, 32), _mm_set1_epi32(static_cast<int>(da)));
    // Keeps the low 32 bits of each product, which is the wrapped result, and interleaves them
    // back to lane order 0, 1, 2, 3.
    const __m128i products = _mm_unpacklo_epi32(_mm_shuffle_epi32(two, 0x08), _mm_shuffle_epi32(odd, 0x08));
    return _mm_add_epi32(_mm_set1_epi32(static_cast<int>(a)), products);
  };
  __m128i u = start(s.u, s.du), v = start(s.v, s.dv), shade = start(s.shade, s.dshade);
  const __m128i du4 = _mm_set1_epi32(static_cast<int>(s.du * 4u));
  const __m128i dv4 = _mm_set1_epi32(static_cast<int>(s.dv * 4u));
  const __m128i ds4 = _mm_set1_epi32(static_cast<int>(s.dshade * 4u));
  const __m128i low_byte = _mm_set1_epi32(0xFF), high_byte = _mm_set1_epi32(0xFF00);
  const __m128i top = _mm_set1_epi32(63 << 8);
  const uint8_t* const texture = s.texture;
  const uint8_t* const shades = s.shades;
  alignas(16) uint32_t texel_at[4], row_at[4];
  while (n >= 4) {
    const __m128i offset = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 8), high_byte),
                                        _mm_and_si128(_mm_srli_epi32(u, 16), low_byte));
    // shade level × 256, limited to rows 0..63: negative levels to 0, those above 63 to 63
    __m128i level = _mm_srai_epi32(shade, 16);
    level = _mm_andnot_si128(_mm_cmplt_epi32(level, _mm_setzero_si128()), level);
    level = _mm_slli_epi32(level, 8);
    // Level 70 gives 17920, above 63 × 256 = 16128, so it becomes 16128.
    const __m128i above = _mm_cmpgt_epi32(level, top);
    level = _mm_or_si128(_mm_and_si128(above, top), _mm_andnot_si128(above, level));
    _mm_store_si128(reinterpret_cast<__m128i*>(texel_at), offset);
    _mm_store_si128(reinterpret_cast<__m128i*>(row_at), level);
    for (int i = 0; i < 4; ++i) d[i] = shades[row_at[i] + texture[texel_at[i]]];
    u = _mm_add_epi32(u, du4);
    v = _mm_add_epi32(v, dv4);
    shade = _mm_add_epi32(shade, ds4);
    d += 4;
    n -= 4;
  }
  // The 0 to 3 pixels left restart from s.count - n, so d and n must have advanced together.
  finish_textured_span(s, d, n);
}
