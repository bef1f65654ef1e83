#pragma once
// AVX-512 spans: 64 pixels a pass with no per-pixel memory read. Compiled for every
// processor through target attributes; called only where the dispatch allows AVX-512 VBMI
// (host/instruction_sets.h), which the sanitized build checks.
#include <cstdint>

#include "render/raster_spans.h"

void textured_span_avx512(const TexturedSpan& span);
// A triangle's spans through textured_span_avx512_block read its texels from a block of
// 32 × 32 copied here first, when the integer parts of its vertices' u and v (lowest,
// highest) span no more than that; a pixel outside the block is read from the page.
void prepare_texel_block_avx512(const uint8_t* texture, int32_t u_low, int32_t u_high, int32_t v_low,
                                int32_t v_high);
// Spans of a triangle may be drawn two at a time: the last is drawn by finish (or by the
// next prepare), which also drops the block.
void textured_span_avx512_block(const TexturedSpan& span);
void finish_texel_block_avx512();

// The rows of a triangle prepared by prepare_texel_block_avx512, drawn as
// textured_span_avx512_block draws each of their spans.
void textured_rows_avx512_block(const TexturedRows& rows);
