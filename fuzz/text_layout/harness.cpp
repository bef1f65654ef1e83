// Random text through the text engine, both paths: the first 12 bytes choose the
// draw flags, the text window (it may hang over the screen's edges) and the path; the
// rest is the text. Nothing may read or write outside the text or the screen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/dbcfont.h"
#include "gui/text_output.h"
#include "gui/tooltips.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "tools/datakit/sprite_encoder.h"
#include "tools/datakit/startup_files.h"

namespace {

// Built once and kept for the whole run, since the sprite set-up and each input's text font are
// given pointers into the vectors held here.
struct Setup {
  std::vector<uint8_t> screen = std::vector<uint8_t>(320 * 200);
  datakit::SpriteSetFiles font;
  Setup() {
    char dir[] = "/tmp/gh_text_layout_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    const std::string d = dir;
    datakit::write_bytes(d + "/font12c.fon", datakit::make_dbc_font(0));
    datakit::write_bytes(d + "/font16c.fon", datakit::make_dbc_font(1));
    // The font files have to exist only until this load returns; after it they are unlinked, and
    // the directory must be empty before rmdir can remove it.
    if (dbcfont_load(d.c_str()) != 0) std::abort();
    unlink((d + "/font12c.fon").c_str());
    unlink((d + "/font16c.fon").c_str());
    rmdir(dir);
    std::vector<std::pair<int, int>> sizes(225, {6, 8});
    font = datakit::encode_sprite_set(datakit::id_sprites(1, sizes));
    auto* first = reinterpret_cast<const Sprite*>(font.tab.data());
    KySpriteSetup(first, first + font.tab.size() / 6, font.dat.data(), font.dat.size());
  }
};

// Gives -512 to 511: the signed first byte times 4, plus the low two bits of the second. Bytes
// 0xFF and 0x03 give -4 + 3 = -1.
int16_t small(const uint8_t* p) { return int16_t(int8_t(p[0]) * 4 + (p[1] & 3)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 12 || size > 4096) return 0;
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = setup.screen.data();
  graphics_window.pitch = graphics_window.screen_width = 320;
  graphics_window.physical_height = graphics_window.screen_height = 200;
  KySetGraphicsWindow(0, 0, 320, 200);
  draw_state.draw_flags = uint16_t(data[0] | data[1] << 8);
  // The offsets shift the last two values to -312 to 711 and -412 to 611, so zero and negative
  // ones occur too.
  set_text_window(small(data + 2), small(data + 4), small(data + 6) + 200, small(data + 8) + 100);
  dbc_text_allowed = data[10] & 1;
  dbcfont_select(data[10] >> 1 & 1);
  set_text_font(reinterpret_cast<const Sprite*>(setup.font.tab.data()));
  // The copy supplies the terminator the input lacks. A zero byte inside the input ends the text
  // early, which is why the bound below uses strlen and not size().
  const std::string text(reinterpret_cast<const char*>(data + 12), size - 12);
  const int32_t x = int8_t(data[11]);
  draw_text_block(x, x / 2, text.c_str());
  get_text_width(text.c_str());
  get_text_height(text.c_str());
  count_wrapped_lines(text.c_str(), x);
  const char* p = text.c_str();
  for (;;) {
    int32_t width = 0;
    const char* next = p;
    const int kind = split_text_token(p, &width, &next);
    if (width < 0 || next < p || next > text.c_str() + std::strlen(text.c_str())) std::abort();
    // Tested before the progress check because the end token may leave next at p.
    if (kind == kBreakEnd) break;
    if (next == p) std::abort();  // every other break passes at least one character
    p = next;
  }
  char title[kTooltipBytes];
  if (centre_tooltip_title(text.c_str(), title, sizeof title) >= sizeof title) std::abort();
  return 0;
}
