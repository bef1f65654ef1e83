#pragma once
// Scan-line triangle fillers of the 3D views: textured, shaded triangles and masked
// darkening (shadows) into the 8-bit polygon target. Two implementations draw the
// same pixels: a reference that follows the arithmetic row by row and pixel by pixel,
// and a fast one whose spans are vectorised (SSE2, or AVX2 or AVX-512 where the dispatch of
// host/instruction_sets.h allows it).
#include <cstdint>

#pragma pack(push, 1)
// x, y in window pixels; u, v in texels and shade in 16.16 (shade level = shade >> 16).
struct TriangleVertex {
  int32_t x;
  int32_t y;
  int32_t u;
  int32_t v;
  int32_t shade;
};
#pragma pack(pop)
static_assert(sizeof(TriangleVertex) == 20);

// Where triangles are drawn. The texture base is the top-left texel of a 32 × 32
// block inside a page whose rows lie 256 bytes apart; texel (u, v) is read at
// texture_base + (v & 255) × 256 + (u & 255), so 65,540 bytes from it must be
// readable (the texture page carries 65,536 bytes of padding for this).
struct PolygonTarget {
  uint8_t* buffer;     // the window's first pixel
  uint8_t* row_above;  // buffer − pitch
  int32_t pitch;
  int32_t width;
  int32_t height;
  const uint8_t* texture_base;
};
extern PolygonTarget polygon_target;

inline constexpr uint8_t kTriangleModeTextured = 5;  // draw_triangle
inline constexpr uint8_t kTriangleModeMasked = 10;   // fill_triangle
extern uint8_t draw_mode;
extern uint8_t flat_colour;  // the shade-table row of masked darkening

// Each argument that is not zero replaces the current value.
void set_polygon_target(uint8_t* buffer, const uint8_t* texture, int32_t pitch, int32_t width,
                        int32_t height);
// Bit 0 set: the second routine set (draw modes offset by 64).
void select_triangle_routines(int flag);
int triangle_routine_set();

// Clockwise triangles only (y down); shades through the shade table (tables_dat).
void draw_triangle(const TriangleVertex& p0, const TriangleVertex& p1, const TriangleVertex& p2);
void fill_triangle(const TriangleVertex& p0, const TriangleVertex& p1, const TriangleVertex& p2);

enum class RasterVersion : uint8_t { reference, sse2, avx2, avx512 };
// The fastest version the dispatch allows; the version in force unless one was set.
RasterVersion raster_best_version();
// Whether the dispatch allows the version: the processor has its instructions, no hold is below.
bool raster_version_runs(RasterVersion version);
// Forces a version (tests, benchmarks); while the dispatch does not allow it, the best one draws.
void set_raster_version(RasterVersion version);
// The version that draws now.
RasterVersion raster_version();
// "reference", "sse2", "avx2" or "avx512" to a version; 0 when the text names none.
int raster_version_from_name(const char* name, RasterVersion& version);
