#pragma once
// The lenses a possessed creature's kind lays over the first-person view: a sine
// ripple and a fish-eye (an index map), a compound eye (a span table), nine fractal
// darkenings and two palettes. The buffers, the set-up state and the fractal positions
// are this machine's alone; the header keeps the availability bit (kLensMemoryAvailable) and
// the kinds set up (byte 27) and in use (byte 28), all machine-local.
#include <cstdint>

inline constexpr int kLensKinds = 14;
inline constexpr int kFlyeyeRowSpans = 26;

void eyelens_alloc_memory();
void eyelens_free_memory();
void eyelens_reinit(uint8_t kind);
void eyelens_setup(int kind);

// Index-map lenses (kinds 1 and 2): one source index per pixel, py × w + px.
void build_lens_map(uint32_t* map, int32_t w, int32_t h, int32_t pitch, int kind);
void apply_lens_map(uint8_t* dst, const uint8_t* src, const uint32_t* map, int32_t w, int32_t h, int32_t dst_pitch);

// The compound eye: per screen row, the spans of the facets that cover it, in start
// order, with the shift of the source each facet shows.
struct FlyeyeRow {
  uint32_t count;
  uint16_t start[kFlyeyeRowSpans];
  int16_t shift_x[kFlyeyeRowSpans];
  int16_t shift_y[kFlyeyeRowSpans];
};
void flyeye_setup(FlyeyeRow* rows, int32_t w, int32_t h);
// Adds a span to a row, keeping start order; a span of an existing start replaces its
// shifts, and a row that is full drops the span.
void flyeye_add_span(FlyeyeRow& row, int32_t start, int32_t shift_x, int32_t shift_y);
// Draws rows [first_row, row_count) of src into dst, separate buffers.
void flyeye_draw(const FlyeyeRow* rows, const uint8_t* src, uint8_t* dst, int32_t src_pitch, int32_t dst_pitch,
                 int32_t w, int32_t h, int32_t first_row, int32_t row_count);

// The fractal darkening: two walks over a 256 × 256 texture add up to a shade row. One
// walk runs down the texture's columns, so it reads a transposed copy made at set-up.
struct FracLens {
  const uint8_t* texture;
  const uint8_t* shade;  // rows of 256 colours
  const uint8_t* blend;
  uint8_t ua, va, ub, vb;
  uint8_t transposed[65536];
};
void frac_lens_init(FracLens& lens, const uint8_t* texture, const uint8_t* shade, const uint8_t* blend);
void frac_lens_step(FracLens& lens);
void frac_lens_render(const FracLens& lens, uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch,
                      int32_t w, int32_t h);

// What the first-person drawer needs: the kind in use (0 when none, a value above 14
// counts as 0 with a report), whether that kind draws through the scratch, the scratch
// and its size for the current screen mode, and the pass from the scratch to dst.
int lens_kind_in_use();
bool lens_view_available();
uint8_t* lens_scratch(int32_t* width, int32_t* height);
void apply_lens_pass(uint8_t* dst, int32_t dst_pitch);
// Reports a fault of the lens pass as the lens module's.
void report_lens_fault(int line, const char* message);

// For tests: how often the buffers were had, how often a set-up rebuilt its buffer, and the fractal state in use.
int lens_allocation_count();
int lens_builds();
const FracLens& active_frac_lens();
const FlyeyeRow* active_flyeye_rows();
const uint32_t* active_lens_map();
