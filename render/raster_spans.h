#pragma once
// The inner loops of the triangle fillers, one set per version. A span's interpolators
// wrap as 32-bit values, so stepping n times equals adding n × the gradient: vector
// lanes start at u + i × du and give the very pixels of the step-by-step loop.
#include <cstdint>

struct TexturedSpan {
  uint8_t* destination;
  int32_t count;  // > 0
  uint32_t u, v, shade;
  uint32_t du, dv, dshade;
  const uint8_t* texture;  // texture_base
  const uint8_t* shades;   // 64 rows of 256
};

struct MaskedSpan {
  uint8_t* destination;
  int32_t count;  // > 0
  uint32_t u, v;
  uint32_t du, dv;
  const uint8_t* texture;
  const uint8_t* shade_row;  // the flat colour's row
};

using TexturedSpanFn = void (*)(const TexturedSpan&);
using MaskedSpanFn = void (*)(const MaskedSpan&);

inline int32_t shade_level(uint32_t shade) {
  const int32_t level = static_cast<int32_t>(shade) >> 16;
  return level < 0 ? 0 : (level > 63 ? 63 : level);
}
inline uint32_t texel_offset(uint32_t u, uint32_t v) { return ((v >> 8) & 0xFF00u) | ((u >> 16) & 0xFFu); }

// The step-by-step loops (the reference) and the fast ones.
void textured_span_reference(const TexturedSpan& span);
void masked_span_reference(const MaskedSpan& span);
void textured_span_unrolled(const TexturedSpan& span);
void textured_span_sse2(const TexturedSpan& span);
void masked_span_unrolled(const MaskedSpan& span);

// Rows of one half of a triangle handed whole to a version that walks them itself: the
// edges and the left interpolants stand at the first row given, and every row given lies
// inside the window. Each row is drawn as the step-by-step walker draws it: from the left
// edge's integer x, clipped at 0 and at the width, its interpolants stepped across the
// clipped pixels.
struct TexturedRows {
  uint8_t* row;  // pixel 0 of the first row
  int32_t pitch, width;
  int32_t rows;  // > 0
  int64_t left_x, left_step, right_x, right_step;  // 16.16
  uint32_t u, v, shade;                            // at the left edge
  uint32_t u_step, v_step, shade_step;             // down the left edge, a row
  uint32_t du, dv, dshade;                         // across a row, a pixel
  const uint8_t* texture;
  const uint8_t* shades;
};

// The last n pixels of a span that a vector loop left, at destination d, drawn by the
// reference loop from where the interpolators stand after the pixels already done.
inline void finish_textured_span(const TexturedSpan& s, uint8_t* d, int32_t n) {
  if (n <= 0) return;
  const uint32_t done = static_cast<uint32_t>(s.count - n);
  TexturedSpan rest = s;
  rest.destination = d;
  rest.count = n;
  rest.u = s.u + s.du * done;
  rest.v = s.v + s.dv * done;
  rest.shade = s.shade + s.dshade * done;
  textured_span_reference(rest);
}
inline void finish_masked_span(const MaskedSpan& s, uint8_t* d, int32_t n) {
  if (n <= 0) return;
  const uint32_t done = static_cast<uint32_t>(s.count - n);
  MaskedSpan rest = s;
  rest.destination = d;
  rest.count = n;
  rest.u = s.u + s.du * done;
  rest.v = s.v + s.dv * done;
  masked_span_reference(rest);
}
