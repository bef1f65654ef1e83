#pragma once
// AVX2 spans: eight pixels a pass (texels of the masked span read by a gather).
// Compiled for every processor through target attributes; called only where the
// dispatch allows AVX2 (host/instruction_sets.h), which the sanitized build checks.
#include "render/raster_spans.h"

void textured_span_avx2(const TexturedSpan& span);
void masked_span_avx2(const MaskedSpan& span);
