#include "render/triangle_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/colour_tables.h"
#include "host/instruction_sets.h"
#include "render/raster_spans.h"
#include "render/raster_spans_avx2.h"
#include "render/raster_spans_avx512.h"

namespace {

constexpr int kMargin = 64;        // canary bytes around the window, each side
constexpr uint8_t kCanary = 0xCD;

// Every version the dispatch allows: all this processor runs, or under --plainest only
// those every processor runs.
std::vector<RasterVersion> versions_under_test() {
  std::vector<RasterVersion> all;
  for (RasterVersion v : {RasterVersion::reference, RasterVersion::sse2, RasterVersion::avx2, RasterVersion::avx512})
    if (raster_version_runs(v)) all.push_back(v);
  return all;
}

uint64_t fnv(const uint8_t* p, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// A window of w × h inside a buffer with canary margins, and a texture page.
struct Frame {
  int w, h, pitch;
  std::vector<uint8_t> bytes;
  Frame(int width, int height, uint8_t fill = 0)
      : w(width), h(height), pitch(width + 2 * kMargin), bytes(size_t(pitch) * (height + 2 * kMargin), kCanary) {
    for (int y = 0; y < h; ++y) std::memset(at(0, y), fill, size_t(w));
  }
  uint8_t* at(int x, int y) { return bytes.data() + size_t(y + kMargin) * pitch + kMargin + x; }
  void target() { set_polygon_target(at(0, 0), nullptr, pitch, w, h); }
  uint64_t hash() { return fnv(bytes.data(), bytes.size()); }
  bool canaries_intact() {
    for (int y = -kMargin; y < h + kMargin; ++y)
      for (int x = -kMargin; x < w + kMargin; ++x)
        if ((x < 0 || y < 0 || x >= w || y >= h) && *at(x, y) != kCanary) return false;
    return true;
  }
  int count_not(uint8_t value) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += *at(x, y) != value;
    return n;
  }
};

class TriangleRaster : public ::testing::Test {
 protected:
  std::vector<uint8_t> page = std::vector<uint8_t>(65536 * 2 + 64);
  RasterVersion saved_version = raster_version();
  int saved_set = triangle_routine_set();

  void SetUp() override {
    std::mt19937 rng(7);
    for (size_t i = 0; i < 65536 + 64; ++i) page[i] = uint8_t(rng() % 255 + 1);  // no zero texel
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 256; ++c) tables_dat[r * 256 + c] = uint8_t(1 + (c * 7 + r * 3) % 255);  // never 0
    set_polygon_target(nullptr, page.data(), 0, 0, 0);
    draw_mode = kTriangleModeTextured;
    flat_colour = 20;
    select_triangle_routines(0);
  }
  void TearDown() override {
    set_raster_version(saved_version);
    select_triangle_routines(saved_set ? 1 : 0);
  }
};

TriangleVertex vtx(int x, int y, int u = 0, int v = 0, int shade = 32) {
  return {x, y, u * 65536, v * 65536, shade * 65536};
}

struct Tri {
  TriangleVertex a, b, c;
};

int64_t winding(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c) {
  return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

// Seeded triangles of every kind: small, slivers, clipped and larger than the window.
std::vector<Tri> seeded_triangles(int count, int w, int h) {
  std::mt19937 rng(12345);
  auto in = [&](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
  std::vector<Tri> out;
  for (int i = 0; i < count; ++i) {
    const int kind = i % 4;
    const int reach = kind == 0 ? 12 : kind == 1 ? 3 * w : kind == 2 ? 40 : 200;
    const int cx = in(-w / 2, w + w / 2), cy = in(-h / 2, h + h / 2);
    auto one = [&] {
      TriangleVertex p{cx + in(-reach, reach), cy + in(-reach, reach), in(-300, 300) * 65536 + in(0, 65535),
                       in(-300, 300) * 65536 + in(0, 65535), in(-8, 74) * 65536 + in(0, 65535)};
      return p;
    };
    Tri t{one(), one(), one()};
    if (kind == 2) t.c = {t.a.x + in(-1, 1), t.b.y + in(-1, 1), t.c.u, t.c.v, t.c.shade};  // sliver
    out.push_back(t);
  }
  return out;
}

// Each triangle drawn by every version over the same 320 × 200 window, with texture pages
// starting at odd offsets, must leave the reference's bytes.
void expect_every_version_draws_the_reference(const std::vector<uint8_t>& page, const std::vector<Tri>& tris) {
  for (RasterVersion version : versions_under_test()) {
    select_triangle_routines(1);
    Frame expected(320, 200, 9), got(320, 200, 9);
    for (size_t i = 0; i < tris.size(); ++i) {
      const Tri& t = tris[i];
      set_polygon_target(nullptr, page.data() + (i % 64) * 257, 0, 0, 0);
      set_raster_version(RasterVersion::reference);
      expected.target();
      draw_triangle(t.a, t.b, t.c);
      set_raster_version(version);
      got.target();
      draw_triangle(t.a, t.b, t.c);
      if (expected.bytes != got.bytes) FAIL() << "version " << int(version) << " triangle " << i;
    }
    EXPECT_TRUE(got.canaries_intact());
    EXPECT_GT(got.count_not(9), 320 * 200 / 2) << "the triangles drew";
  }
}

TEST_F(TriangleRaster, FastVersionsDrawTheReferencePixels) {
  const std::vector<Tri> tris = seeded_triangles(10000, 160, 120);
  for (RasterVersion version : versions_under_test()) {
    for (int set : {0, 1}) {
      for (bool fill : {false, true}) {
        select_triangle_routines(set);
        draw_mode = fill ? kTriangleModeMasked : kTriangleModeTextured;
        Frame expected(160, 120, 9), got(160, 120, 9);
        for (size_t i = 0; i < tris.size(); ++i) {
          const Tri& t = tris[i];
          set_polygon_target(nullptr, page.data() + (i % 64), 0, 0, 0);
          set_raster_version(RasterVersion::reference);
          expected.target();
          fill ? fill_triangle(t.a, t.b, t.c) : draw_triangle(t.a, t.b, t.c);
          set_raster_version(version);
          got.target();
          fill ? fill_triangle(t.a, t.b, t.c) : draw_triangle(t.a, t.b, t.c);
          if (expected.bytes != got.bytes) {
            FAIL() << "version " << int(version) << " set " << set << " fill " << fill << " triangle " << i;
          }
        }
        EXPECT_TRUE(got.canaries_intact());
        EXPECT_GT(got.count_not(9), 160 * 120 / 2) << "the triangles drew";
      }
    }
  }
}

// Wide triangles over few texels and shade levels, as near walls and floors are: long spans
// whose pixels repeat a texel, a row or a level, and shades that clamp or wrap.
TEST_F(TriangleRaster, StretchedTexturesDrawTheReferencePixels) {
  std::mt19937 rng(99);
  auto in = [&](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
  std::vector<Tri> tris;
  for (int i = 0; i < 3000; ++i) {
    const int texels = i % 3 == 0 ? 2 : i % 3 == 1 ? 40 : 300, levels = i % 5 == 0 ? 1 : 30;
    // every seventh at an end of the 32-bit shade, clamped to level 63 or 0
    const int base_shade = i % 7 == 0 ? (i % 2 ? 32767 - levels : -32768) : in(-10, 70);
    auto one = [&] {
      return TriangleVertex{in(-100, 420), in(-60, 260), in(0, texels) * 65536 + in(0, 65535),
                            in(0, texels / 4) * 65536 + in(0, 65535),
                            (base_shade + in(0, levels)) * 65536 + in(0, 65535)};
    };
    tris.push_back({one(), one(), one()});
  }
  expect_every_version_draws_the_reference(page, tris);
}

// Triangles over at most 32 × 32 texels, as a block's faces are, whose spans the AVX-512
// version reads from a copy of those texels: blocks that wrap past column or row 255, texel
// ranges one too wide for the copy, interpolants that stray a texel beyond their vertices,
// and shades that clamp.
TEST_F(TriangleRaster, TrianglesOverOneTexelBlockDrawTheReferencePixels) {
  std::mt19937 rng(33);
  auto in = [&](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
  std::vector<Tri> tris;
  for (int i = 0; i < 4000; ++i) {
    const int u = in(-40, 300), v = in(-40, 300), texels = i % 9 == 0 ? 32 : 31;
    const int reach = i % 3 == 0 ? 6 : i % 3 == 1 ? 40 : 160;
    const int cx = in(-20, 340), cy = in(-20, 220), shade = in(-12, 70);
    auto one = [&](int du, int dv) {
      return TriangleVertex{cx + in(-reach, reach), cy + in(-reach, reach), (u + du) * 65536 + in(0, 65535),
                            (v + dv) * 65536 + in(0, 65535), (shade + in(0, 16)) * 65536 + in(0, 65535)};
    };
    Tri t{one(0, 0), one(texels, in(0, texels)), one(in(0, texels), texels)};
    if (winding(t.a, t.b, t.c) < 0) std::swap(t.b, t.c);
    tris.push_back(t);
  }
  expect_every_version_draws_the_reference(page, tris);
}

// The vector spans against the step-by-step loop on seeded spans of every length up to 300,
// gradients from tiny to huge in both directions, and shades that wrap past 32 bits inside
// a span, with the bytes around each span untouched.
TEST(RasterSpans, FastSpansDrawTheReferencePixels) {
  std::vector<uint8_t> page(65536 + 256), shades(64 * 256);
  std::mt19937 rng(21);
  for (uint8_t& b : page) b = uint8_t(rng());
  for (uint8_t& b : shades) b = uint8_t(rng());
  std::vector<TexturedSpanFn> fast{textured_span_unrolled, textured_span_sse2};
  if (raster_version_runs(RasterVersion::avx2)) fast.push_back(textured_span_avx2);
  if (raster_version_runs(RasterVersion::avx512)) fast.push_back(textured_span_avx512);
  auto gradient = [&] {
    const uint32_t size = uint32_t(rng()) >> (8 + rng() % 24);
    return rng() % 2 ? size : 0u - size;
  };
  std::vector<uint8_t> expected(340), got(340);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t shade = i % 4 ? uint32_t(int32_t(rng() % (84 << 16)) - (10 << 16)) : uint32_t(rng());
    TexturedSpan s{expected.data() + 20, int32_t(1 + rng() % 300), uint32_t(rng()), uint32_t(rng()), shade,
                   gradient(), gradient(), gradient(), page.data(), shades.data()};
    std::fill(expected.begin(), expected.end(), uint8_t(i));
    textured_span_reference(s);
    for (size_t f = 0; f < fast.size(); ++f) {
      std::fill(got.begin(), got.end(), uint8_t(i));
      s.destination = got.data() + 20;
      fast[f](s);
      s.destination = expected.data() + 20;
      ASSERT_EQ(got, expected) << "span " << i << " routine " << f;
    }
    if (raster_version_runs(RasterVersion::avx512)) {
      // a texel block placed about the span's first texel: some spans stay inside, some leave
      const int32_t u0 = int32_t(s.u >> 16) - int32_t(rng() % 40), v0 = int32_t(s.v >> 16) - int32_t(rng() % 40);
      prepare_texel_block_avx512(page.data(), u0, u0 + 31, v0, v0 + 31);
      std::fill(got.begin(), got.end(), uint8_t(i));
      s.destination = got.data() + 20;
      textured_span_avx512_block(s);
      finish_texel_block_avx512();
      s.destination = expected.data() + 20;
      ASSERT_EQ(got, expected) << "span " << i << " from a texel block";
    }
  }
}

// In the sanitized build each wide entry point called while the dispatch does not allow its
// set stops the program, naming itself, before any wide instruction runs: so a test held to
// the plainest version catches a call that bypasses the dispatch on any machine.
TEST(RasterSpans, WideEntryPointsStopWhereTheDispatchDoesNotAllowThem) {
#if !defined(GH_CHECK_DISPATCH)
  GTEST_SKIP() << "the entry points check the dispatch in the sanitized build only";
#else
  std::vector<uint8_t> page(65536), shades(64 * 256), row(64);
  const TexturedSpan span{row.data(), 16, 0, 0, 0, 1u << 16, 0, 0, page.data(), shades.data()};
  const MaskedSpan masked{row.data(), 16, 0, 0, 1u << 16, 0, page.data(), shades.data()};
  const TexturedRows rows{row.data(), 64, 64, 1, 0, 0, 16 << 16, 0, 0, 0, 0, 0, 0, 0, 1u << 16, 0, 0, page.data(), shades.data()};
  const struct {
    const char* name;
    host::InstructionSet held_to;
    std::function<void()> call;
  } entries[] = {
      {"textured_span_avx2", host::InstructionSet::baseline, [&] { textured_span_avx2(span); }},
      {"masked_span_avx2", host::InstructionSet::baseline, [&] { masked_span_avx2(masked); }},
      {"textured_span_avx512", host::InstructionSet::avx2, [&] { textured_span_avx512(span); }},
      {"prepare_texel_block_avx512", host::InstructionSet::avx2, [&] { prepare_texel_block_avx512(page.data(), 0, 31, 0, 31); }},
      {"textured_span_avx512_block", host::InstructionSet::baseline, [&] { textured_span_avx512_block(span); }},
      {"textured_rows_avx512_block", host::InstructionSet::avx2, [&] { textured_rows_avx512_block(rows); }},
      {"finish_texel_block_avx512", host::InstructionSet::baseline, [&] { finish_texel_block_avx512(); }},
  };
  for (const auto& e : entries)
    EXPECT_DEATH(
        {
          host::hold_dispatch_to(e.held_to);
          e.call();
        },
        std::string(e.name) + " needs .* which the dispatch does not allow")
        << e.name;
#endif
}

struct Case {
  const char* name;
  Tri tri;
  uint8_t mode;
  int drawn;  // pixels that change; -1 only checks that some do
};

TEST_F(TriangleRaster, CasesOfOneTable) {
  const Case cases[] = {
      {"clockwise draws", {vtx(10, 10), vtx(30, 10), vtx(10, 30)}, 5, -1},
      {"counter-clockwise draws nothing", {vtx(10, 10), vtx(10, 30), vtx(30, 10)}, 5, 0},
      {"zero area draws nothing", {vtx(10, 10), vtx(20, 20), vtx(30, 30)}, 5, 0},
      {"16,383 apart draws", {vtx(0, 0), vtx(16383, 0), vtx(0, 40)}, 5, -1},
      {"16,384 apart draws nothing", {vtx(0, 0), vtx(16384, 0), vtx(0, 40)}, 5, 0},
      {"16,384 in y draws nothing", {vtx(0, 0), vtx(40, 0), vtx(0, 16384)}, 5, 0},
      {"a one-row triangle of width 0 draws nothing", {vtx(5, 5), vtx(5, 6), vtx(4, 6)}, 5, 0},
      {"mode 4 draws nothing", {vtx(10, 10), vtx(30, 10), vtx(10, 30)}, 4, 0},
      {"mode 6 draws nothing", {vtx(10, 10), vtx(30, 10), vtx(10, 30)}, 6, 0},
      // the routine set is an offset of the mode: 69 is the second set's textured mode
      {"mode 69 is the second set's mode 5", {vtx(10, 10), vtx(30, 10), vtx(10, 30)}, 69, 20 * 21 / 2},
      // a right triangle: row k spans columns 10 .. 29 - k
      {"exact rows and spans", {vtx(10, 10), vtx(30, 10), vtx(10, 30)}, 5, 20 * 21 / 2},
  };
  for (RasterVersion version : versions_under_test()) {
    set_raster_version(version);
    for (const Case& c : cases) {
      Frame f(64, 48, 0);
      f.target();
      draw_mode = c.mode;
      draw_triangle(c.tri.a, c.tri.b, c.tri.c);
      const int changed = f.count_not(0);
      if (c.drawn < 0) EXPECT_GT(changed, 0) << c.name;
      else EXPECT_EQ(changed, c.drawn) << c.name;
      EXPECT_TRUE(f.canaries_intact()) << c.name;
    }
    select_triangle_routines(1);
    for (uint8_t mode : {uint8_t(5), uint8_t(69)}) {
      Frame f(64, 48, 0);
      f.target();
      draw_mode = mode;
      draw_triangle(vtx(10, 10), vtx(30, 10), vtx(10, 30));
      EXPECT_EQ(f.count_not(0), mode == 5 ? 210 : 0) << "second set, mode " << int(mode);
    }
    select_triangle_routines(0);
  }
}

TEST_F(TriangleRaster, SpanEndingAtTheClipWidthDrawsItsLastPixel) {
  for (RasterVersion version : versions_under_test()) {
    set_raster_version(version);
    Frame f(40, 20, 0);
    f.target();
    draw_triangle(vtx(0, 0), vtx(40, 0), vtx(40, 20));
    EXPECT_NE(*f.at(39, 0), 0);
    EXPECT_NE(*f.at(39, 19), 0);
    EXPECT_NE(*f.at(38, 19), 0);  // row 19 spans columns 38 and 39
    EXPECT_EQ(*f.at(37, 19), 0);
    EXPECT_TRUE(f.canaries_intact());
  }
}

// A triangle drawn into a window that cuts it gives the pixels it has when the
// window is large enough to hold it whole.
TEST_F(TriangleRaster, ClippedEqualsUnclipped) {
  const Tri tris[] = {{vtx(-30, -20, 0, 0, 10), vtx(50, 5, 200, 40, 60), vtx(-10, 70, 30, 250, 20)},
                      {vtx(20, -40, 5, 5, 0), vtx(90, 60, 100, 5, 63), vtx(0, 30, 5, 100, 40)}};
  for (RasterVersion version : versions_under_test()) {
    set_raster_version(version);
    for (bool fill : {false, true}) {
      draw_mode = fill ? kTriangleModeMasked : kTriangleModeTextured;
      for (const Tri& t : tris) {
        Frame big(200, 200, 3), small(40, 30, 3);
        auto shifted = [](TriangleVertex p) { return TriangleVertex{p.x + 80, p.y + 80, p.u, p.v, p.shade}; };
        big.target();
        fill ? fill_triangle(shifted(t.a), shifted(t.b), shifted(t.c)) : draw_triangle(shifted(t.a), shifted(t.b), shifted(t.c));
        small.target();
        fill ? fill_triangle(t.a, t.b, t.c) : draw_triangle(t.a, t.b, t.c);
        for (int y = 0; y < 30; ++y)
          ASSERT_EQ(std::memcmp(small.at(0, y), big.at(80, 80 + y), 40), 0) << "row " << y << " fill " << fill;
        EXPECT_TRUE(small.canaries_intact());
      }
    }
  }
}

TEST_F(TriangleRaster, MaskedDarkeningOverZeroAndFullMasks) {
  std::vector<uint8_t> zeros(65536 + 64, 0), full(65536 + 64, 1);
  for (RasterVersion version : versions_under_test()) {
    set_raster_version(version);
    draw_mode = kTriangleModeMasked;
    flat_colour = 5;
    Frame f(64, 48, 0);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) *f.at(x, y) = uint8_t(x + y);
    const std::vector<uint8_t> before = f.bytes;
    f.target();
    set_polygon_target(nullptr, zeros.data(), 0, 0, 0);
    fill_triangle(vtx(-10, -10), vtx(80, -10), vtx(-10, 60));
    EXPECT_EQ(f.bytes, before);
    set_polygon_target(nullptr, full.data(), 0, 0, 0);
    fill_triangle(vtx(-10, -10), vtx(80, -10), vtx(-10, 60));
    int darkened = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint8_t was = uint8_t(x + y), now = *f.at(x, y), dark = tables_dat[5 * 256 + was];
        EXPECT_TRUE(now == was || now == dark) << x << "," << y;
        darkened += now == dark && dark != was;
      }
    EXPECT_GT(darkened, 1500);
    EXPECT_EQ(*f.at(63, 47), uint8_t(63 + 47));  // beyond the long edge
    EXPECT_EQ(*f.at(0, 0), tables_dat[5 * 256 + 0]);
    EXPECT_TRUE(f.canaries_intact());
  }
}

// The pixels of a fixed set of triangles, pinned.
TEST_F(TriangleRaster, GoldenHashOfAFixedSet) {
  const std::vector<Tri> tris = seeded_triangles(400, 96, 64);
  for (RasterVersion version : versions_under_test()) {
    set_raster_version(version);
    Frame f(96, 64, 0);
    f.target();
    for (const Tri& t : tris) draw_triangle(t.a, t.b, t.c);
    draw_mode = kTriangleModeMasked;
    for (const Tri& t : tris) fill_triangle(t.a, t.b, t.c);
    draw_mode = kTriangleModeTextured;
    EXPECT_EQ(f.hash(), 12309443087790090083u) << "version " << int(version);
  }
}

TEST_F(TriangleRaster, TargetArgumentsOfZeroKeepTheirValues) {
  uint8_t a[64]{}, b[64]{};
  set_polygon_target(a + 16, b, 16, 3, 2);
  set_polygon_target(nullptr, nullptr, 0, 5, 0);
  EXPECT_EQ(polygon_target.buffer, a + 16);
  EXPECT_EQ(polygon_target.row_above, a);
  EXPECT_EQ(polygon_target.texture_base, b);
  EXPECT_EQ(polygon_target.pitch, 16);
  EXPECT_EQ(polygon_target.width, 5);
  EXPECT_EQ(polygon_target.height, 2);
}

}  // namespace
