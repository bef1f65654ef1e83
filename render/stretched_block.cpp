/*
 * Stretches a texture block by first working out one texel coordinate for each visible column and
 * row, then filling the rectangle from those two lists. draw_sprite_stretched checks its
 * arguments, finds the block, clips both axes and lays out the lists; the orientation decides how
 * they index the block. The screen version only converts units first. The lists are static buffers
 * reused between calls, so two threads must not draw at once.
 */
#include "render/stretched_block.h"

#include <vector>

#include "kernel/SETUP.h"
#include "kernel/UPDATE.h"
#include "core/colour_tables.h"
#include "render/triangle_raster.h"

namespace {

// The missing 1 keeps a falling sequence's first value at texel 31; a full 32 × 65,536 would start
// it at 32, outside the block.
constexpr int32_t kBlockSpan = 2097151;  // 32 × 65,536 − 1

// Which sequence gives the texel column (P, one value per destination column, or Q,
// one per row) and which of them fall, by orientation / 16.
struct Orientation {
  bool column_from_rows;
  bool p_falling;
  bool q_falling;
};
constexpr Orientation kOrientations[8] = {{false, false, false}, {false, true, false}, {false, false, true},
                                          {false, true, true},   {true, false, false},  {true, true, false},
                                          {true, false, true},   {true, true, true}};

// The drawn part of one axis: from `skip` values into a sequence of n, `count` values.
struct Axis {
  int32_t at;
  int32_t count;
  int32_t skip;
};

bool clip_axis(int32_t at, int32_t n, int32_t limit, Axis& out) {
  out = {at, n, 0};
  if (at < 0) {
    if (int64_t{at} + n < 0) return false;
    // The cut-off values are skipped, not squeezed in: a start of -5 with 20 values gives a skip
    // of 5 and a count of 15, so clipping does not change the scale.
    out.skip = -at;
    out.count = at + n;
    out.at = 0;
  }
  if (int64_t{out.at} + out.count > limit) out.count = limit - out.at;
  return out.count > 0;
}

// Texel coordinates 0..31 of the drawn values of a rising or falling sequence of n.
void lay_out_sequence(std::vector<uint8_t>& out, int32_t n, bool falling, const Axis& axis) {
  // The step comes from the full length n, not the clipped count. For 64 values it is 32767, so
  // each texel covers about two pixels.
  const int64_t step = falling ? -(kBlockSpan / n) : kBlockSpan / n;
  const int64_t start = falling ? kBlockSpan : 0;
  out.resize(static_cast<size_t>(axis.count));
  for (int32_t k = 0; k < axis.count; ++k)
    out[static_cast<size_t>(k)] = static_cast<uint8_t>(((start + (k + int64_t{axis.skip}) * step) >> 16) & 255);
}

}  // namespace

const uint8_t* texture_block_address(int32_t texture) {
  if (texture < 0 || texture >= kStretchedTextures) return nullptr;
  // Animated entries are followed once; an entry that does not name a plain block gives null.
  if (texture >= kTextureBlocks) texture = animated_texture_blocks[texture - kTextureBlocks];
  return texture < kTextureBlocks ? texture_blocks[texture] : nullptr;
}

void draw_sprite_stretched(int32_t texture, int32_t orientation, int32_t shade, int32_t x, int32_t y,
                           int32_t width, int32_t height) {
  const PolygonTarget& pt = polygon_target;
  if (width <= 0 || height <= 0 || orientation < 0 || orientation > 112 || orientation % 16 != 0) return;
  const uint8_t* block = texture_block_address(texture);
  if (!block || !pt.buffer) return;
  Axis columns, rows;
  if (!clip_axis(x, width, pt.width, columns) || !clip_axis(y, height, pt.height, rows)) return;
  const Orientation& o = kOrientations[orientation / 16];
  static std::vector<uint8_t> p, q;
  lay_out_sequence(p, width, o.p_falling, columns);
  lay_out_sequence(q, height, o.q_falling, rows);
  const uint8_t* shades = shade >= 0 ? fade_table(shade > 63 ? 63 : shade) : nullptr;
  for (int32_t r = 0; r < rows.count; ++r) {
    uint8_t* d = pt.buffer + int64_t{rows.at + r} * pt.pitch + columns.at;
    const uint8_t qr = q[static_cast<size_t>(r)];
    for (int32_t c = 0; c < columns.count; ++c) {
      const uint8_t pc = p[static_cast<size_t>(c)];
      // Swapping the two coordinates gives the quarter turns. Rows of a block lie 256 bytes apart.
      const uint8_t texel = o.column_from_rows ? block[pc * 256 + qr] : block[qr * 256 + pc];
      d[c] = shades ? shades[texel] : texel;
    }
  }
}

void draw_sprite_stretched_screen(int32_t x, int32_t y, int32_t width, int32_t height, int32_t texture,
                                  int32_t orientation, int32_t shade) {
  const int32_t s = screen_metrics.scale > 0 ? screen_metrics.scale : 1;
  // The division can shrink a thin rectangle to 0, which draw_sprite_stretched then skips.
  draw_sprite_stretched(texture, orientation, shade, x / s, y / s, width / s, height / s);
}
