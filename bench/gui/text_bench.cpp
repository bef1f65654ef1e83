// A full 640 x 480 screen of two-byte text (the large font, lines of single-byte
// letters and two-byte characters) against memcpy of the same 307,200 bytes in the
// same run. The counter "times_memcpy" is the text's time over the copy's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "gui/dbcfont.h"
#include "gui/text_output.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "tools/datakit/sprite_encoder.h"
#include "tools/datakit/startup_files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns false when the temporary directory cannot be made or dbcfont_load returns anything but
// 0. The fonts exist on disk only for the length of this call: they are written under the two
// names used here, loaded, then removed whether or not the load worked.
bool load_kit_fonts() {
  char dir[] = "/tmp/gh_text_bench_XXXXXX";
  if (!mkdtemp(dir)) return false;
  const std::string d = dir;
  datakit::write_bytes(d + "/font12c.fon", datakit::make_dbc_font(0));
  datakit::write_bytes(d + "/font16c.fon", datakit::make_dbc_font(1));
  const bool ok = dbcfont_load(d.c_str()) == 0;
  unlink((d + "/font12c.fon").c_str());
  unlink((d + "/font16c.fon").c_str());
  // Removes only an empty directory, so both font files have to be gone first.
  rmdir(dir);
  return ok;
}

// One screen line: letters, blanks and two-byte characters, wider than the screen.
std::string screen_line(int n) {
  std::string s;
  for (int i = 0; s.size() < 120; ++i) {
    // Every third step adds a two-byte character, with a first byte of 0xB0 to 0xC3 and a second
    // of 0xA1 to 0xFA; neither is zero, so c_str() carries the whole line. For n = 0 the line
    // starts B0 A1, 'b', 'c', B3 B6. Another n shifts the pattern, and the last step may take the
    // length to 121.
    if ((i + n) % 3 == 0) {
      s += char(0xB0 + (i % 20));
      s += char(0xA1 + (i * 7 % 90));
    } else {
      s += char('a' + (i + n) % 26);
      if (i % 7 == 6) s += ' ';
    }
  }
  return s;
}

void BM_TwoByteScreenVsMemcpy(benchmark::State& state) {
  if (!load_kit_fonts()) {
    state.SkipWithError("fonts");
    return;
  }
  std::vector<uint8_t> screen(640 * 480), copy_src(640 * 480, 7), copy_dst(640 * 480);
  graphics_window = GraphicsWindow{};
  // The global window now points into a local vector, so it has to be reset before this function
  // returns.
  graphics_window.screen_buffer = screen.data();
  graphics_window.pitch = graphics_window.screen_width = 640;
  graphics_window.physical_height = graphics_window.screen_height = 480;
  KySetGraphicsWindow(0, 0, 640, 480);
  set_text_window(0, 0, 640, 480);
  std::vector<datakit::Bitmap> glyphs = datakit::id_sprites(1, std::vector<std::pair<int, int>>(225, {8, 16}));
  auto font = datakit::encode_sprite_set(glyphs);
  set_text_font(reinterpret_cast<const Sprite*>(font.tab.data()));
  dbcfont_select(1);
  draw_state.draw_flags = 0;
  std::vector<std::string> lines;
  // One string for each line that starts above the bottom edge. The line height must be above zero
  // or this loop would not end.
  for (int y = 0, n = 0; y < 480; y += dbcfont_line_height(' '), ++n) lines.push_back(screen_line(n));

  double text_s = 0, copy_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    int32_t y = 0;
    for (const std::string& line : lines) {
      draw_text_block(0, y, line.c_str());
      y += dbcfont_line_height(' ');
    }
    benchmark::DoNotOptimize(screen.data());
    auto t1 = Clock::now();
    std::memcpy(copy_dst.data(), copy_src.data(), copy_dst.size());
    // Nothing reads copy_dst, so without this the compiler could drop the copy.
    benchmark::DoNotOptimize(copy_dst.data());
    auto t2 = Clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    // Only the text's time is reported, which UseManualTime below relies on; the copy's time goes
    // into the counter alone.
    state.SetIterationTime(s);
    text_s += s;
    copy_s += std::chrono::duration<double>(t2 - t1).count();
  }
  // The font and the window point into locals of this function, so both globals are cleared before
  // those go.
  set_text_font(nullptr);
  graphics_window = GraphicsWindow{};
  dbcfont_free();
  state.counters["times_memcpy"] = copy_s > 0 ? text_s / copy_s : 0;
}
BENCHMARK(BM_TwoByteScreenVsMemcpy)->UseManualTime();

}  // namespace
