// A sprite set from outside (.TAB records and .DAT rows) is set up and every sprite
// drawn with each flag near the edges of a small screen; a set the loaders' check takes
// whole has no sprite that cannot be drawn.
// Input: byte 0 the number of records, byte 1 the draw flags, then the records
// (6 bytes each), then the pixel data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/SSPRITE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t records = data[0];
  uint16_t flags = uint16_t(data[1] & 0x0F);
  size_t tab_bytes = std::min(records * sizeof(Sprite), size - 2);
  tab_bytes -= tab_bytes % sizeof(Sprite);
  std::vector<uint8_t> tab(data + 2, data + 2 + tab_bytes);
  std::vector<uint8_t> dat(data + 2 + tab_bytes, data + size);
  auto* first = reinterpret_cast<const Sprite*>(tab.data());
  size_t count = tab_bytes / sizeof(Sprite);
  KySpriteSetup(first, first + count, dat.data(), dat.size());
  // A set the loaders take whole is one whose every sprite draws.
  if (KySpriteSetWhole(tab.data(), tab_bytes, dat.data(), dat.size()))
    for (size_t i = 0; i < count; ++i)
      if (first[i].width && first[i].height && !sprite_rows(first + i)) std::abort();

  std::vector<uint8_t> screen(64 * 48), ghost(65536), pointer(64 * 64);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = screen.data();
  graphics_window.pitch = graphics_window.screen_width = 64;
  graphics_window.physical_height = graphics_window.screen_height = 48;
  graphics_window.ghost_table = ghost.data();
  KySetGraphicsWindow(4, 3, 50, 40);
  draw_state.draw_flags = flags;
  for (size_t i = 0; i < count; ++i) {
    for (auto [x, y] : {std::pair{0, 0}, {-10, 30}, {45, -7}, {-300, 2}}) {
      KyDrawSprite(x, y, first + i);
      KyDrawSpriteRemapped(x, y, first + i, ghost.data());
    }
    KyDrawSpriteScaled(1, 1, first + i, 30, 9);
    sprite_draw_into(pointer.data(), 64, 64, 64, first + i);
  }
  draw_state.draw_flags = 0;
  graphics_window = GraphicsWindow{};
  sprite_forget_all();
  return 0;
}
