// Run-length rows from outside drawn at random sizes through both scaled drawing pairs
// and both mask fills, on a small window with canaries around it.
// Input: width, height, draw flags (bits 0-3, bit 7 the remap), destination width and
// height (signed bytes, doubled), x and y (signed bytes), then the rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/colour_tables.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/SSPRITE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  const int32_t width = data[0], height = data[1];
  const uint16_t flags = static_cast<uint16_t>((data[2] & 0x0F) | ((data[2] & 0x80) ? kDrawRemapScaled : 0));
  const int32_t to_width = 2 * static_cast<int8_t>(data[3]), to_height = 2 * static_cast<int8_t>(data[4]);
  const int32_t x = static_cast<int8_t>(data[5]), y = static_cast<int8_t>(data[6]);
  const std::vector<uint8_t> rows(data + 7, data + size);

  constexpr int kPitch = 96, kLines = 80;
  std::vector<uint8_t> screen(kPitch * kLines, 0xEE), blend(65536, 3), remap(256, 4);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = screen.data();
  graphics_window.pitch = kPitch;
  graphics_window.physical_height = kLines;
  graphics_window.window_origin = 8 * kPitch + 16;
  graphics_window.window_width = 64;
  graphics_window.window_height = 48;
  graphics_window.ghost_table = blend.data();
  sprite_remap_table = remap.data();
  draw_state.draw_flags = flags;

  setup_scaled_sprite(x, y, width, height, to_width, to_height);
  draw_scaled_sprite_rows(0, 0, rows.data(), rows.size(), width, height);
  setup_scaled_alpha_sprite(y, x, width, height, to_height, to_width);
  draw_scaled_alpha_sprite_rows(0, 0, rows.data(), rows.size(), width, height);
  for (int line = 0; line < kLines; ++line)
    for (int col = 0; col < kPitch; ++col)
      if ((line < 8 || line >= 56 || col < 16 || col >= 80) && screen[line * kPitch + col] != 0xEE) std::abort();

  if (width > 0 && height > 0) {
    std::vector<uint8_t> mask(static_cast<size_t>(width) * height, 0);
    fill_sprite_mask(rows.data(), rows.size(), width, mask.data(), height, width);
    fill_sprite_mask_mirrored(rows.data(), rows.size(), width, mask.data() + width - 1, height, width);
  }
  draw_state.draw_flags = 0;
  sprite_remap_table = nullptr;
  graphics_window = GraphicsWindow{};
  return 0;
}
