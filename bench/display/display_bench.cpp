// Sprite drawing into a 640 x 480 buffer and presenting an 8-bit frame through a
// palette, each against memcpy of the same number of bytes in the same run. The
// sprites' reference copies, with one memcpy per visible sprite row, as many bytes
// as the row has opaque pixels on the screen, to the same place: the work of a
// blitter that knows no transparency or flags. The present's reference copies the
// 32-bit frame it writes. Goals: the sprite mix at least 0.3 of memcpy's speed, the
// present at least 0.2. The mix is at its edge under load: 0.27 to 0.30 at a load of 12
// to 17 (main beside it 0.25 to 0.27), the remapped sprites drawn whole in AVX-512 at 0.33
// to 0.37, the blended ones at 0.14 to 0.16 (0.12 to 0.14 before their indices were
// widened to 32 bits and their runs' last blocks narrowed to 4 where 4 suffice), each
// pixel a read of the 64 KiB ghost table that neither a gather nor wider blocks made
// faster on this machine. The mix stands at 0.3 with the blended kind at about 0.2
// (docs/turn_cost.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "host/sdl/present8.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "tools/datakit/sprite_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Draw {
  int sprite, x, y;
  int kind;  // 0 plain, 1 mirrored, 2 blended, 3 remapped, 4 upside down
};

struct RowCopy {
  size_t at;  // first visible screen byte of the row
  size_t n;   // opaque pixels of the row on the screen
};

// The rows of the bitmap that land on the 640 x 480 screen.
void visible_rows(const datakit::Bitmap& b, int x, int y, std::vector<RowCopy>& out) {
  for (int sy = 0; sy < b.height; ++sy) {
    if (y + sy < 0 || y + sy >= 480) continue;
    size_t n = 0;
    int left = 640;
    for (int sx = 0; sx < b.width; ++sx)
      if (b.at(sx, sy) >= 0 && x + sx >= 0 && x + sx < 640) {
        ++n;
        left = std::min(left, x + sx);
      }
    if (n) out.push_back({size_t(y + sy) * 640 + size_t(left), n});
  }
}

// Draws the 400 sprites of the mix (or only those of one kind) and copies the same
// rows with memcpy, reporting the ratio of the two times: each side's quickest pass, so
// that a pause of a shared machine falls on neither.
void sprites_vs_memcpy(benchmark::State& state, int only_kind) {
  std::vector<datakit::Bitmap> bitmaps;
  for (int i = 0; i < 16; ++i) {
    auto b = datakit::id_sprite(i, 16 + 3 * i, 12 + 4 * i);
    for (int y = 0; y < b.height; ++y)  // a hole in each row, as real sprites have
      for (int x = b.width / 2; x < b.width / 2 + 2; ++x) b.pixels[size_t(y) * b.width + x] = -1;
    bitmaps.push_back(b);
  }
  auto set = datakit::encode_sprite_set(bitmaps);
  auto* first = reinterpret_cast<const Sprite*>(set.tab.data());
  KySpriteSetup(first, first + bitmaps.size(), set.dat.data(), set.dat.size());

  std::vector<uint8_t> screen(640 * 480), copy_src(640 * 480 * 2), copy_dst(640 * 480 * 2);
  std::vector<uint8_t> ghost(65536), remap(256);
  for (int i = 0; i < 65536; ++i) ghost[i] = uint8_t((i >> 8) / 2 + (i & 255) / 2);
  for (int i = 0; i < 256; ++i) remap[i] = uint8_t(255 - i);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = screen.data();
  graphics_window.pitch = graphics_window.screen_width = 640;
  graphics_window.physical_height = graphics_window.screen_height = 480;
  graphics_window.ghost_table = ghost.data();
  KySetGraphicsWindow(0, 0, 640, 480);

  std::vector<Draw> draws;
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  std::vector<RowCopy> rows;
  for (int i = 0; i < 400; ++i) {
    Draw d{int(next() % 16), int(next() % 700) - 30, int(next() % 540) - 30, i % 5};
    if (only_kind >= 0 && d.kind != only_kind) continue;
    draws.push_back(d);
    visible_rows(bitmaps[size_t(d.sprite)], d.x, d.y, rows);
  }
  int64_t bytes = 0;
  for (const auto& r : rows) bytes += int64_t(r.n);
  const uint16_t flags[] = {0, kDrawMirror, kDrawBlendNewOld, 0, kDrawUpsideDown};

  double sprite_s = 1e9, copy_s = 1e9;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const auto& d : draws) {
      draw_state.draw_flags = flags[d.kind];
      if (d.kind == 3)
        KyDrawSpriteRemapped(d.x, d.y, first + d.sprite, remap.data());
      else
        KyDrawSprite(d.x, d.y, first + d.sprite);
    }
    benchmark::DoNotOptimize(screen.data());
    auto t1 = Clock::now();
    for (const auto& r : rows) std::memcpy(copy_dst.data() + r.at, copy_src.data() + r.at, r.n);
    benchmark::DoNotOptimize(copy_dst.data());
    auto t2 = Clock::now();
    double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    sprite_s = std::min(sprite_s, s);
    copy_s = std::min(copy_s, std::chrono::duration<double>(t2 - t1).count());
  }
  draw_state.draw_flags = 0;
  graphics_window = GraphicsWindow{};
  sprite_forget_all();
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["ratio_vs_memcpy"] = sprite_s > 0 && sprite_s < 1e9 ? copy_s / sprite_s : 0;
}

void BM_SpritesVsMemcpy(benchmark::State& state) { sprites_vs_memcpy(state, -1); }
BENCHMARK(BM_SpritesVsMemcpy)->UseManualTime();

// One kind of the mix at a time: 0 plain, 1 mirrored, 2 blended, 3 remapped, 4 upside down.
void BM_SpriteKindVsMemcpy(benchmark::State& state) {
  sprites_vs_memcpy(state, int(state.range(0)));
}
BENCHMARK(BM_SpriteKindVsMemcpy)->DenseRange(0, 4)->UseManualTime();

void BM_Present8bitVsMemcpy(benchmark::State& state) {
  std::vector<uint8_t> frame(640 * 480);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7 + i / 640);
  uint8_t rgb[768];
  for (int i = 0; i < 768; ++i) rgb[i] = uint8_t(i);
  uint32_t lut[256];
  host::sdl::palette_to_argb(rgb, lut);
  std::vector<uint32_t> out(640 * 480), copy_src(640 * 480), copy_dst(640 * 480);
  const size_t bytes = out.size() * sizeof(uint32_t);
  // The game presents frames of a size known only at run time, and the compiler may
  // build the loop differently for sizes it can see: the bench hides them as well.
  int width = 640, height = 480;
  benchmark::DoNotOptimize(width);
  benchmark::DoNotOptimize(height);
  // Each side's quickest pass, as for the sprites: a pause of the shared core in a
  // summed pass fell on whichever side was running (the totals stand beside it).
  double present_s = 0, copy_s = 0, quickest_present = 1e9, quickest_copy = 1e9;
  for (auto _ : state) {
    auto t0 = Clock::now();
    host::sdl::convert_8bit_frame(frame.data(), width, width, height, lut, out.data(), width);
    benchmark::DoNotOptimize(out.data());
    auto t1 = Clock::now();
    std::memcpy(copy_dst.data(), copy_src.data(), bytes);
    benchmark::DoNotOptimize(copy_dst.data());
    auto t2 = Clock::now();
    double s = std::chrono::duration<double>(t1 - t0).count();
    const double c = std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(s);
    present_s += s;
    copy_s += c;
    quickest_present = std::min(quickest_present, s);
    quickest_copy = std::min(quickest_copy, c);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["ratio_vs_memcpy"] = quickest_present > 0 && quickest_present < 1e9 ? quickest_copy / quickest_present : 0;
  state.counters["ratio_of_totals"] = present_s > 0 ? copy_s / present_s : 0;
}
BENCHMARK(BM_Present8bitVsMemcpy)->UseManualTime();

}  // namespace
