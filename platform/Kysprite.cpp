// Run-length sprites and the drawing primitives.
#include "platform/Kysprite.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>  // SSE2, which every x86-64 processor has
#define GH_SPRITE_SSE2 1
#if defined(__GNUC__)
#include <immintrin.h>  // wider instructions, used only where the processor has them
#define GH_SPRITE_WIDE 1
#endif
#endif

#include "host/instruction_sets.h"
#include "platform/Sddsdk.h"

// --- sprite tables ----------------------------------------------------------------------

namespace {

struct SpriteSet {
  const Sprite* first;
  const Sprite* end;
  const uint8_t* data;
  size_t size;
  std::vector<uint8_t> usable;  // per sprite: 1 when its rows fit its size and the data
};

std::vector<SpriteSet> sprite_sets;
size_t last_set = 0;

bool rows_fit(const Sprite& s, const uint8_t* data, size_t size) {
  if (s.width == 0 || s.height == 0) return true;  // draws nothing, reads nothing
  size_t at = s.data;
  for (int row = 0; row < s.height; ++row) {
    int column = 0;
    for (;;) {
      if (at >= size) return false;
      int n = int8_t(data[at++]);
      if (n == 0) break;
      if (n > 0) {
        if (size - at < size_t(n)) return false;
        at += size_t(n);
        column += n;
      } else {
        column -= n;
      }
      if (column > s.width) return false;
    }
  }
  return true;
}

bool inside(const Sprite* p, const Sprite* first, const Sprite* end) {
  auto a = reinterpret_cast<uintptr_t>(p);
  return a >= reinterpret_cast<uintptr_t>(first) && a < reinterpret_cast<uintptr_t>(end);
}

}  // namespace

int KySpriteSetup(const Sprite* first, const Sprite* end, const uint8_t* data, size_t data_size) {
  if (!first || !end || reinterpret_cast<uintptr_t>(end) <= reinterpret_cast<uintptr_t>(first))
    return 1;
  size_t count = size_t(reinterpret_cast<uintptr_t>(end) - reinterpret_cast<uintptr_t>(first)) /
                 sizeof(Sprite);
  end = first + count;
  // A table set up again (or laid over the memory of a freed one) replaces the old entry.
  std::erase_if(sprite_sets, [&](const SpriteSet& s) {
    return reinterpret_cast<uintptr_t>(s.first) < reinterpret_cast<uintptr_t>(end) &&
           reinterpret_cast<uintptr_t>(first) < reinterpret_cast<uintptr_t>(s.end);
  });
  SpriteSet set{first, end, data, data ? data_size : 0, std::vector<uint8_t>(count, 0)};
  for (size_t i = 0; i < count; ++i) set.usable[i] = data && rows_fit(first[i], data, set.size);
  sprite_sets.push_back(std::move(set));
  last_set = 0;
  return 1;
}

int KySpriteSetupAll(const SpriteSetupEntry* list) {
  for (; list && list->table; ++list) {
    auto* first = reinterpret_cast<const Sprite*>(*list->table);
    auto* end = reinterpret_cast<const Sprite*>(list->table_end ? *list->table_end : nullptr);
    const uint8_t* data = list->data ? *list->data : nullptr;
    const uint8_t* data_end = list->data_end ? *list->data_end : nullptr;
    size_t size = data && data_end && data_end > data ? size_t(data_end - data) : 0;
    KySpriteSetup(first, end, data, size);
  }
  return 1;
}

bool KySpriteSetWhole(const uint8_t* table, size_t table_bytes, const uint8_t* data, size_t data_size) {
  if (table_bytes % sizeof(Sprite) != 0) return false;
  for (size_t at = 0; at < table_bytes; at += sizeof(Sprite)) {
    Sprite s;
    std::memcpy(&s, table + at, sizeof s);
    if (!rows_fit(s, data, data ? data_size : 0)) return false;
  }
  return true;
}

void sprite_forget_all() {
  sprite_sets.clear();
  last_set = 0;
}

const uint8_t* sprite_frame(const Sprite* sprite, size_t* length) {
  const uint8_t* rows = sprite_rows(sprite);
  if (length) *length = rows ? sprite_sets[last_set].size - sprite->data : 0;
  return rows;
}

const uint8_t* sprite_rows(const Sprite* sprite) {
  // an empty sprite has no rows, whatever its offset says
  if (!sprite || sprite->width == 0 || sprite->height == 0) return nullptr;
  if (last_set >= sprite_sets.size() ||
      !inside(sprite, sprite_sets[last_set].first, sprite_sets[last_set].end)) {
    size_t i = 0;
    while (i < sprite_sets.size() && !inside(sprite, sprite_sets[i].first, sprite_sets[i].end)) ++i;
    if (i == sprite_sets.size()) return nullptr;
    last_set = i;
  }
  const SpriteSet& set = sprite_sets[last_set];
  if (!set.usable[size_t(sprite - set.first)]) return nullptr;
  return set.data + sprite->data;
}

// --- drawing run-length sprites ----------------------------------------------------------

namespace {

enum class Source { plain, one_colour, remapped };
enum class Blend { none, new_old, old_new };

inline uint64_t load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
inline uint32_t load4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void store4(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Copies a literal run inline: runs are short, and a library call per run costs more
// than the copy. Blocks of 16 with an overlapping last block; below 16, two
// overlapping 8-, 4- or single-byte moves.
inline void copy_literal(uint8_t* __restrict d, const uint8_t* __restrict s, size_t n) {
  if (n >= 16) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) std::memcpy(d + i, s + i, 16);
    if (i < n) std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    uint64_t a = load8(s), b = load8(s + n - 8);
    store8(d, a);
    store8(d + n - 8, b);
  } else if (n >= 4) {
    uint32_t a = load4(s), b = load4(s + n - 4);
    store4(d, a);
    store4(d + n - 4, b);
  } else {
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
  }
}

// The same leftwards: d[-i] = s[i]. Byte-swapping a loaded block reverses its bytes in
// memory whatever the byte order.
inline void copy_reversed(uint8_t* __restrict d, const uint8_t* __restrict s, size_t n) {
  if (n >= 8) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) store8(d - i - 7, __builtin_bswap64(load8(s + i)));
    if (i < n) store8(d - n + 1, __builtin_bswap64(load8(s + n - 8)));
  } else if (n >= 4) {
    uint32_t a = __builtin_bswap32(load4(s)), b = __builtin_bswap32(load4(s + n - 4));
    store4(d - 3, a);
    store4(d - n + 1, b);
  } else {
    for (size_t i = 0; i < n; ++i) d[-ptrdiff_t(i)] = s[i];
  }
}

// Calls f(i) for the blocks of 8 pixels [i, i + 8) that cover [0, n), n >= 8: the
// last block overlaps the one before unless n is a multiple of 8, so no run needs a
// loop over single pixels.
template <class F>
inline void for_blocks(int n, F f) {
  for (int i = 0; i + 8 < n; i += 8) f(i);
  f(n - 8);
}

bool wide_vectors_asked = true;
host::DispatchRecord sprite_record{"sprite remap"};

// Whether remapped sprites go through the AVX-512 drawing, noted as run.
bool sprites_wide() {
#if GH_SPRITE_WIDE
  if (wide_vectors_asked && host::dispatch_allows(host::InstructionSet::avx512_vbmi)) {
    sprite_record.note(host::InstructionSet::avx512_vbmi);
    return true;
  }
#endif
  sprite_record.note(host::InstructionSet::baseline);
  return false;
}

// How one run of source pixels lands on the screen: the source colour (as it is, one
// colour, or through the remap table), then the blend with the old pixel through the
// ghost table.
template <Source S, Blend B>
struct Pen {
  uint8_t colour;
  const uint8_t* remap;
  const uint8_t* ghost;

  uint8_t colour_of(uint8_t src) const {
    return S == Source::plain ? src : S == Source::one_colour ? colour : remap[src];
  }
  uint8_t mix(uint8_t c, uint8_t old) const {
    if constexpr (B == Blend::new_old) return ghost[c * 256u + old];
    if constexpr (B == Blend::old_new) return ghost[old * 256u + c];
    return c;
  }

  // Draws source pixels [0, n) from `d` rightwards (mirrored: leftwards), n >= 1.
  template <bool Mirror>
  void run(const uint8_t* __restrict src, uint8_t* __restrict d, int n) const {
    if constexpr (S == Source::plain && B == Blend::none) {
      if (Mirror)
        copy_reversed(d, src, size_t(n));
      else
        copy_literal(d, src, size_t(n));
    } else if constexpr (S == Source::one_colour && B == Blend::none) {
      std::memset(Mirror ? d - n + 1 : d, colour, size_t(n));
    } else if (n < 8) {
      for (int i = 0; i < n; ++i) {
        uint8_t* p = Mirror ? d - i : d + i;
        *p = mix(colour_of(src[i]), *p);
      }
    } else if constexpr (B == Blend::none) {
      remap_run<Mirror>(src, d, n);
    } else {
      blend_run<Mirror>(src, d, n);
    }
  }

  // A remapped run of n >= 8 pixels. The table is read through a local: the stores
  // could alias the pen, and reloading it after each one costs more than the lookup.
  template <bool Mirror>
  void remap_run(const uint8_t* src, uint8_t* d, int n) const {
    const uint8_t* table = remap;
    for_blocks(n, [&](int i) {
      uint8_t* at = block_at<8, Mirror>(d, i);
      for (int k = 0; k < 8; ++k) at[k] = table[src[i + (Mirror ? 7 - k : k)]];
    });
  }

  // A blended run of n >= 8 pixels: blocks of 8, then a last block of 4 or 8 that
  // overlaps the one before unless it ends where they do. Its indices are taken first,
  // while its pixels are all old. Every overlapped pixel is one more read of the
  // table, so a last block of 4 where 4 suffice.
  template <bool Mirror>
  void blend_run(const uint8_t* src, uint8_t* d, int n) const {
    if (n % 8 != 0 && n % 8 <= 4)
      blend_blocks<4, Mirror>(src, d, n);
    else
      blend_blocks<8, Mirror>(src, d, n);
  }

  template <int Last, bool Mirror>
  void blend_blocks(const uint8_t* src, uint8_t* d, int n) const {
    const uint8_t* table = ghost;  // a local: the stores could alias the pen
    uint8_t* last_at = block_at<Last, Mirror>(d, n - Last);
    Indices<Last> last = block_indices<Last, Mirror>(src + n - Last, last_at);
    for (int i = 0; i < n - Last; i += 8) {
      uint8_t* at = block_at<8, Mirror>(d, i);
      lookups(table, at, block_indices<8, Mirror>(src + i, at));
    }
    lookups(table, last_at, last);
  }

  // The screen address of the block of W source pixels [i, i + W), whose screen order
  // is reversed when mirrored.
  template <int W, bool Mirror>
  static uint8_t* block_at(uint8_t* d, int i) {
    return Mirror ? d - i - (W - 1) : d + i;
  }

  // The ghost table indices of a block of W pixels (4 or 8), in screen order: widened
  // to 32 bits, two come out of one 64-bit move, the first taken as its low half and
  // the second with one shift, where 16-bit ones need a shift and a zero extension each.
  template <int W>
  struct Indices {
#if GH_SPRITE_SSE2
    __m128i part[W / 4];  // four 32-bit indices each
#else
    uint16_t each[W];
#endif
  };

  // The indices for source pixels [0, W) over the screen bytes `old`.
  template <int W, bool Mirror>
  Indices<W> block_indices(const uint8_t* src, const uint8_t* old) const {
    uint8_t c[W];  // colours in screen order
    if constexpr (S == Source::plain) {
      if constexpr (W == 8)
        store8(c, Mirror ? __builtin_bswap64(load8(src)) : load8(src));
      else
        store4(c, Mirror ? __builtin_bswap32(load4(src)) : load4(src));
    } else {
      for (int k = 0; k < W; ++k) c[k] = colour_of(src[Mirror ? W - 1 - k : k]);
    }
#if GH_SPRITE_SSE2
    // Interleaving colours with old pixels gives the indices at once, which saves a
    // shift and an add per pixel.
    __m128i nw, o;
    if constexpr (W == 8) {
      nw = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c));
      o = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(old));
    } else {
      nw = _mm_cvtsi32_si128(int(load4(c)));
      o = _mm_cvtsi32_si128(int(load4(old)));
    }
    __m128i words = B == Blend::new_old ? _mm_unpacklo_epi8(o, nw) : _mm_unpacklo_epi8(nw, o);
    __m128i zero = _mm_setzero_si128();
    if constexpr (W == 8)
      return {{_mm_unpacklo_epi16(words, zero), _mm_unpackhi_epi16(words, zero)}};
    else
      return {{_mm_unpacklo_epi16(words, zero)}};
#else
    Indices<W> index;
    for (int k = 0; k < W; ++k)
      index.each[k] = uint16_t(B == Blend::new_old ? c[k] * 256u + old[k] : old[k] * 256u + c[k]);
    return index;
#endif
  }

  template <int W>
  static void lookups(const uint8_t* table, uint8_t* at, const Indices<W>& index) {
#if GH_SPRITE_SSE2
    for (int h = 0; h < W / 4; ++h) {
      __m128i part = index.part[h];
      uint64_t a = uint64_t(_mm_cvtsi128_si64(part));
      uint64_t b = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(part, part)));
      at[4 * h] = table[uint32_t(a)];
      at[4 * h + 1] = table[a >> 32];
      at[4 * h + 2] = table[uint32_t(b)];
      at[4 * h + 3] = table[b >> 32];
    }
#else
    for (int k = 0; k < W; ++k) at[k] = table[index.each[k]];
#endif
  }
};

// Draws one row and returns its end: columns [lo, hi) of the sprite are visible;
// `line` is the screen address of the sprite's column 0 (mirrored: of its last column,
// drawing leftwards). Unclipped rows need no per-run bounds.
template <bool Clip, bool Mirror, class P>
const uint8_t* draw_row(const uint8_t* p, uint8_t* line, int lo, int hi, const P& pen) {
  int column = 0;
  for (;;) {
    int n = int8_t(*p++);
    if (n > 0) {
      if constexpr (Clip) {
        int a = std::max(column, lo), b = std::min(column + n, hi);
        if (b > a) pen.template run<Mirror>(p + (a - column), Mirror ? line - a : line + a, b - a);
      } else {
        pen.template run<Mirror>(p, Mirror ? line - column : line + column, n);
      }
      p += n;
      column += n;
    } else if (n < 0) {
      column -= n;
    } else {
      return p;
    }
  }
}

struct Placement {
  int64_t screen_x, screen_y;  // the sprite's corner on the screen
  int lo, hi;                  // visible columns of the sprite
  int skip_rows, draw_rows;    // rows of the data skipped, then drawn
};

bool place(int32_t x, int32_t y, const Sprite& s, uint16_t flags, Placement& out) {
  const GraphicsWindow& gw = graphics_window;
  if (gw.window_width <= 0 || gw.window_height <= 0) return false;
  int64_t sx = int64_t(x) + gw.window_x, sy = int64_t(y) + gw.window_y;
  int64_t w = s.width, h = s.height;
  int64_t cut_left = std::max<int64_t>(0, gw.window_x - sx);
  int64_t cut_right = std::max<int64_t>(0, sx + w - (int64_t(gw.window_x) + gw.window_width));
  int64_t cut_top = std::max<int64_t>(0, gw.window_y - sy);
  int64_t cut_bottom = std::max<int64_t>(0, sy + h - (int64_t(gw.window_y) + gw.window_height));
  if (cut_left + cut_right >= w || cut_top + cut_bottom >= h) return false;
  out.screen_x = sx;
  out.screen_y = sy;
  if (flags & kDrawMirror) {
    out.lo = int(cut_right);
    out.hi = int(w - cut_left);
  } else {
    out.lo = int(cut_left);
    out.hi = int(w - cut_right);
  }
  out.skip_rows = int((flags & kDrawUpsideDown) ? cut_bottom : cut_top);
  out.draw_rows = int(h - cut_top - cut_bottom);
  return true;
}

// Skips one row's codes.
inline const uint8_t* skip_row(const uint8_t* p) {
  for (;;) {
    int n = int8_t(*p++);
    if (n == 0) return p;
    if (n > 0) p += n;
  }
}

template <bool Clip, bool Mirror, class P>
void draw_rows(const uint8_t* p, uint8_t* line, int64_t step, const Placement& pl, const P& pen) {
  for (int r = 0; r < pl.draw_rows; ++r)
    p = draw_row<Clip, Mirror>(p, line + r * step, pl.lo, pl.hi, pen);
}

template <class P>
void draw_with_pen(const uint8_t* p, const Sprite& s, const Placement& pl, uint16_t flags,
                   const P& pen) {
  const GraphicsWindow& gw = graphics_window;
  for (int r = 0; r < pl.skip_rows; ++r) p = skip_row(p);
  bool mirror = flags & kDrawMirror, upside_down = flags & kDrawUpsideDown;
  int64_t first_row = upside_down ? pl.screen_y + (s.height - 1 - pl.skip_rows)
                                  : pl.screen_y + pl.skip_rows;
  int64_t column0 = mirror ? pl.screen_x + s.width - 1 : pl.screen_x;
  uint8_t* line = gw.screen_buffer + first_row * gw.pitch + column0;
  int64_t step = upside_down ? -int64_t(gw.pitch) : int64_t(gw.pitch);
  bool clip = pl.lo > 0 || pl.hi < s.width;
  if (mirror) {
    if (clip)
      draw_rows<true, true>(p, line, step, pl, pen);
    else
      draw_rows<false, true>(p, line, step, pl, pen);
  } else {
    if (clip)
      draw_rows<true, false>(p, line, step, pl, pen);
    else
      draw_rows<false, false>(p, line, step, pl, pen);
  }
}

#if GH_SPRITE_WIDE
#define GH_SPRITE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// A remapped run without blending with AVX-512: 64 pixels at a time through byte
// permutes over the remap table's four 64-byte quarters, which stay in registers for
// the whole sprite; masked loads and stores keep to the run. (Plain runs gain nothing
// from it: the scalar copies are as fast. Blended runs neither: a gather of the 64 KiB
// ghost table, 16 pixels at a time, took twice as long as the scalar look-ups.)
struct WideRemapPen {
  __m512i q0, q1, q2, q3;

  GH_SPRITE_AVX512 explicit WideRemapPen(const uint8_t* table)
      : q0(_mm512_loadu_si512(table)),
        q1(_mm512_loadu_si512(table + 64)),
        q2(_mm512_loadu_si512(table + 128)),
        q3(_mm512_loadu_si512(table + 192)) {}

  // Draws source pixels [0, n) from `d` rightwards (mirrored: leftwards), n >= 1.
  template <bool Mirror>
  GH_SPRITE_AVX512 void run(const uint8_t* __restrict src, uint8_t* __restrict d, int n) const {
    alignas(64) static constexpr uint8_t kAscending[64] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
        44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < n; i += 64) {
      int m = std::min(64, n - i);
      __mmask64 k = ~uint64_t(0) >> (64 - m);
      __m512i v = _mm512_maskz_loadu_epi8(k, src + i);
      __m512i low = _mm512_permutex2var_epi8(q0, v, q1);   // entries 0..127
      __m512i high = _mm512_permutex2var_epi8(q2, v, q3);  // entries 128..255
      __m512i out = _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
      if (!Mirror) {
        _mm512_mask_storeu_epi8(d + i, k, out);
      } else {
        // byte q of the screen span [d - i - m + 1, d - i] is source pixel m - 1 - q
        __m512i reverse =
            _mm512_sub_epi8(_mm512_set1_epi8(char(m - 1)), _mm512_load_si512(kAscending));
        _mm512_mask_storeu_epi8(d - i - m + 1, k, _mm512_maskz_permutexvar_epi8(k, reverse, out));
      }
    }
  }
};

// The whole sprite, its rows' loops taken into this function (flatten) so that the
// pen's runs and the table's registers stay inside the AVX-512 code: a call per run,
// loading the table each time, cost more than the run's look-ups.
GH_SPRITE_AVX512 __attribute__((flatten)) void draw_remapped_avx512(
    const uint8_t* rows, const Sprite& s, const Placement& pl, uint16_t flags, const uint8_t* remap) {
  draw_with_pen(rows, s, pl, flags, WideRemapPen(remap));
}

void draw_remapped_wide(const uint8_t* rows, const Sprite& s, const Placement& pl, uint16_t flags,
                        const uint8_t* remap) {
  host::check_dispatch_allows(host::InstructionSet::avx512_vbmi, __func__);
  draw_remapped_avx512(rows, s, pl, flags, remap);
}
#endif

// Draws the placed sprite with the pen of its source and blend: remapped sprites
// without blending through the wide drawing where the dispatch allows it.
template <Source S, Blend B>
void draw_placed(const uint8_t* rows, const Sprite& s, const Placement& pl, uint16_t flags,
                 uint8_t colour, const uint8_t* remap, const uint8_t* ghost) {
#if GH_SPRITE_WIDE
  if constexpr (S == Source::remapped && B == Blend::none)
    if (sprites_wide()) return draw_remapped_wide(rows, s, pl, flags, remap);
#endif
  draw_with_pen(rows, s, pl, flags, Pen<S, B>{colour, remap, ghost});
}

template <Source S>
void draw_sprite(int32_t x, int32_t y, const Sprite* sprite, uint8_t colour,
                 const uint8_t* remap) {
  if (!sprite || sprite->width == 0 || sprite->height == 0) return;
  if (!graphics_window.screen_buffer) return;
  const uint8_t* rows = sprite_rows(sprite);
  if (!rows) return;
  uint16_t flags = draw_state.draw_flags;
  Placement pl;
  if (!place(x, y, *sprite, flags, pl)) return;
  const uint8_t* ghost = graphics_window.ghost_table;
  if (ghost && (flags & kDrawBlendNewOld))
    draw_placed<S, Blend::new_old>(rows, *sprite, pl, flags, colour, remap, ghost);
  else if (ghost && (flags & kDrawBlendOldNew))
    draw_placed<S, Blend::old_new>(rows, *sprite, pl, flags, colour, remap, ghost);
  else
    draw_placed<S, Blend::none>(rows, *sprite, pl, flags, colour, remap, ghost);
}

}  // namespace

int KyDrawSprite(int32_t x, int32_t y, const Sprite* sprite) {
  draw_sprite<Source::plain>(x, y, sprite, 0, nullptr);
  return 1;
}

int KyDrawSpriteOneColour(int32_t x, int32_t y, const Sprite* sprite, uint8_t colour) {
  draw_sprite<Source::one_colour>(x, y, sprite, colour, nullptr);
  return 1;
}

int KyDrawSpriteRemapped(int32_t x, int32_t y, const Sprite* sprite, const uint8_t* remap) {
  if (!remap) return 1;
  draw_sprite<Source::remapped>(x, y, sprite, 0, remap);
  return 1;
}

void sprite_use_wide_vectors(bool use) { wide_vectors_asked = use; }

void sprite_draw_into(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                      const Sprite* sprite) {
  const uint8_t* p = sprite_rows(sprite);
  if (!p || !pixels) return;
  int rows = std::min<int>(sprite->height, height);
  Pen<Source::plain, Blend::none> pen{0, nullptr, nullptr};
  for (int r = 0; r < rows; ++r)
    p = draw_row<true, false>(p, pixels + int64_t(r) * pitch, 0,
                              std::min<int>(sprite->width, width), pen);
}

// --- primitives ---------------------------------------------------------------------------

namespace {

// Writes one pixel at screen coordinates already known to be inside the window.
inline void blend_pixel(uint8_t* d, uint8_t colour) {
  const uint8_t* ghost = graphics_window.ghost_table;
  uint16_t flags = draw_state.draw_flags;
  if (ghost && (flags & kDrawBlendNewOld))
    *d = ghost[colour * 256u + *d];
  else if (ghost && (flags & kDrawBlendOldNew))
    *d = ghost[*d * 256u + colour];
  else
    *d = colour;
}

// Fills the window-relative rectangle, clipped to the window.
void fill_rect(int64_t x, int64_t y, int64_t w, int64_t h, uint8_t colour) {
  const GraphicsWindow& gw = graphics_window;
  if (!gw.screen_buffer || w <= 0 || h <= 0) return;
  int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  int64_t right = std::min<int64_t>(x + w, gw.window_width);
  int64_t bottom = std::min<int64_t>(y + h, gw.window_height);
  if (right <= left || bottom <= top) return;
  bool blend = gw.ghost_table && (draw_state.draw_flags & (kDrawBlendNewOld | kDrawBlendOldNew));
  for (int64_t row = top; row < bottom; ++row) {
    uint8_t* d = gw.screen_buffer + (row + gw.window_y) * gw.pitch + gw.window_x + left;
    if (!blend)
      std::memset(d, colour, size_t(right - left));
    else
      for (int64_t i = 0; i < right - left; ++i) blend_pixel(d + i, colour);
  }
}

}  // namespace

void draw_clipped_pixel(int32_t x, int32_t y, uint8_t colour) {
  const GraphicsWindow& gw = graphics_window;
  if (!gw.screen_buffer || x < 0 || y < 0 || x >= gw.window_width || y >= gw.window_height) return;
  blend_pixel(gw.screen_buffer + (int64_t(y) + gw.window_y) * gw.pitch + gw.window_x + x, colour);
}

int KyDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
  if (x1 == x2)
    fill_rect(x1, std::min(y1, y2), 1, int64_t(std::max(y1, y2)) - std::min(y1, y2) + 1, colour);
  else
    fill_rect(std::min(x1, x2), std::min(y1, y2), int64_t(std::max(x1, x2)) - std::min(x1, x2) + 1,
              1, colour);
  return 1;
}

int KyDrawBox(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t colour) {
  if (draw_state.draw_flags & kDrawOutline) {
    if (width < 1 || height < 1) return -1;
    int64_t right = int64_t(x) + width - 1, bottom = int64_t(y) + height - 1;
    fill_rect(x, y, width, 1, colour);
    fill_rect(x, bottom, width, 1, colour);
    if (height > 2) {
      fill_rect(x, int64_t(y) + 1, 1, height - 2, colour);
      fill_rect(right, int64_t(y) + 1, 1, height - 2, colour);
    }
    return 1;
  }
  fill_rect(x, y, width, height, colour);
  return 1;
}

int KyDrawCircle(int32_t cx, int32_t cy, int32_t radius, uint8_t colour) {
  if (radius < 0) return 1;
  int64_t x = 0, y = radius, d = 3 - 2 * int64_t(radius);
  bool outline = draw_state.draw_flags & kDrawOutline;
  auto span = [&](int64_t x1, int64_t x2, int64_t row) {
    fill_rect(cx + x1, cy + row, x2 - x1 + 1, 1, colour);
  };
  auto point = [&](int64_t px, int64_t py) {
    int64_t ax = cx + px, ay = cy + py;
    if (ax >= INT32_MIN && ax <= INT32_MAX && ay >= INT32_MIN && ay <= INT32_MAX)
      draw_clipped_pixel(int32_t(ax), int32_t(ay), colour);
  };
  while (x <= y) {
    if (outline) {
      point(x, y); point(-x, y); point(x, -y); point(-x, -y);
      point(y, x); point(-y, x); point(y, -x); point(-y, -x);
    } else {
      span(-x, x, y);
      if (y != 0) span(-x, x, -y);
      span(-y, y, x);
      if (x != 0) span(-y, y, -x);
    }
    if (d < 0) {
      d += 4 * x + 6;
    } else {
      d += 4 * (x - y) + 10;
      --y;
    }
    ++x;
  }
  return 1;
}

int KyDrawPixel(int32_t x, int32_t y, uint8_t colour) {
  const GraphicsWindow& gw = graphics_window;
  if (!gw.screen_buffer || x < 0 || y < 0 || x >= gw.pitch || y >= gw.physical_height) return 1;
  gw.screen_buffer[int64_t(y) * gw.pitch + x] = colour;
  return 1;
}

int KyDrawBitmask(uint8_t* destination, int32_t destination_pitch, const uint8_t* bits,
                  int32_t width_in_bits, int32_t skipped_columns, int32_t first_row,
                  int32_t columns, int32_t rows, int32_t foreground, int32_t background) {
  if (!destination || !bits || width_in_bits <= 0) return 0;
  int32_t row_bytes = (width_in_bits + 7) / 8;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* row = bits + int64_t(first_row + r) * row_bytes;
    uint8_t* d = destination + int64_t(r) * destination_pitch;
    for (int32_t c = skipped_columns; c < skipped_columns + columns; ++c) {
      bool set = (row[c / 8] >> (7 - c % 8)) & 1;
      int32_t colour = set ? foreground : background;
      if (colour < 256) *d = uint8_t(colour);
      ++d;
    }
  }
  return 0;
}

// --- line-break tables ----------------------------------------------------------------------

namespace {

constexpr uint16_t kNoLineStart[58] = {
    0x8191, 0x818B, 0x8166, 0x8168, 0x81F1, 0x818C, 0x818D, 0x818E, 0x8141, 0x8142,
    0x8158, 0x8172, 0x8174, 0x8176, 0x8178, 0x817A, 0x816C, 0x829F, 0x82A1, 0x82A3,
    0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x814A, 0x814B, 0x8154,
    0x8155, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387,
    0x838E, 0x8395, 0x8396, 0x8145, 0x815B, 0x8152, 0x8153, 0x8149, 0x8193, 0x816A,
    0x8143, 0x8144, 0x8146, 0x8147, 0x8148, 0x816E, 0x8170, 0x8191};
constexpr uint16_t kNoLineEnd[15] = {0x8192, 0x8165, 0x8167, 0x8171, 0x8173,
                                     0x8175, 0x8177, 0x8179, 0x816B, 0x8190,
                                     0x8169, 0x816D, 0x816F, 0x8192, 0x818F};

template <size_t N>
uint16_t find_code(const uint16_t (&table)[N], uint16_t code) {
  for (uint16_t c : table)
    if (c == code) return code;
  return 0;
}

}  // namespace

uint16_t KyDbcNoLineStart(uint16_t code) { return find_code(kNoLineStart, code); }
uint16_t KyDbcNoLineEnd(uint16_t code) { return find_code(kNoLineEnd, code); }

// --- block copiers ------------------------------------------------------------------------

void KyCopy640x480From1280(uint8_t* destination, const uint8_t* source) {
  for (int row = 0; row < 480; ++row)
    std::memcpy(destination + row * 640, source + row * 1280, 640);
}

void KyCopyBlockSkip255(uint8_t* destination, const uint8_t* source, int32_t width,
                        int32_t height) {
  for (int32_t row = 0; row < height; ++row)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t c = source[int64_t(row) * width + x];
      if (c != 255) destination[int64_t(row) * 640 + x] = c;
    }
}

void KyCopy320Doubled(uint8_t* destination, const uint8_t* source, int32_t rows) {
  for (int32_t row = 0; row < rows; ++row) {
    uint8_t* d = destination + int64_t(row) * 2 * 640;
    for (int x = 0; x < 320; ++x) d[2 * x] = d[2 * x + 1] = source[int64_t(row) * 320 + x];
    std::memcpy(d + 640, d, 640);
  }
}
