// The font files, the kit's with one changed, loaded as the game loads them and used by
// the text engine: the two-byte fonts font12c.fon and font16c.fon, the panel font
// data\font2-0 (.tab records, .dat rows) and the front end's first font LDATA\FRONTFT1.
// Texts of every byte, wrapped lines and two-byte codes are measured and drawn in each
// font into windows of a screen with canaries around it.
// Input: byte 0 the file (its low 7 bits modulo the six: font12c.fon, font16c.fon,
// font2-0.tab, font2-0.dat, FRONTFT1.TAB, FRONTFT1.DAT) and, bit 7 set, the rest
// patches the kit's file as records {u32 offset, u8 length, bytes}; else the rest is
// the file.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/dbcfont.h"
#include "gui/text_output.h"
#include "kernel/SETUP.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "tools/datakit/startup_files.h"

namespace {

// The screen is as wide as its rows, as the game's are (the text clips to the row's
// length); canary rows lie above and below it.
constexpr int kWidth = 320, kHeight = 200, kMargin = 16, kPitch = kWidth;
constexpr uint8_t kCanary = 0xA5;
const char* const kFiles[] = {"font12c.fon", "font16c.fon", "DATA/font2-0.tab", "DATA/font2-0.dat",
                              "LDATA/FRONTFT1.TAB", "LDATA/FRONTFT1.DAT"};
constexpr int kFileCount = 6;

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The kit's start-up files, kept; the two-byte fonts are loaded from a directory that
// holds only them.
struct Kit {
  std::string dir;
  std::vector<uint8_t> originals[kFileCount];
  std::vector<uint8_t> files[kFileCount];  // this input's, held as the game holds them
  Kit() {
    char pattern[] = "/tmp/gh_fuzz_font_files_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    if (!datakit::write_startup_files(dir).empty()) std::abort();
    for (int f = 0; f < kFileCount; ++f) originals[f] = read_file(dir + "/" + kFiles[f]);
  }
  ~Kit() {
    dbcfont_free();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void apply_patches(std::vector<uint8_t>& file, const uint8_t* d, size_t n) {
  while (n >= 5 && !file.empty()) {
    const uint32_t at = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
    const size_t len = std::min<size_t>(d[4], n - 5);
    for (size_t i = 0; i < len; ++i) file[(at + i) % file.size()] = d[5 + i];
    d += 5 + len;
    n -= 5 + len;
  }
}

// A sprite font as the data-file lists leave it: the table's start and end in the
// game's variables, then set up with its rows.
void set_up_sprite_font(std::vector<uint8_t>& tab, std::vector<uint8_t>& dat, uint8_t** table, uint8_t** end) {
  *table = tab.data();
  *end = tab.data() + tab.size();
  const auto* first = reinterpret_cast<const Sprite*>(tab.data());
  KySpriteSetup(first, first + tab.size() / sizeof(Sprite), dat.data(), dat.size());
}

std::vector<std::string> texts() {
  std::string every;
  for (int c = 1; c < 256; ++c) every += char(c);
  std::string two_byte;
  for (int c = 0xA1; c < 0x100; c += 7) two_byte += {char(c), char(0xA1 + c % 94), ' '};
  return {every, two_byte, "A line that wraps over the window's width, more than once, with words of any length.",
          std::string(300, 'W') + "\n\n" + std::string(40, ' ') + "end"};
}

// The rows above and below the screen still hold only canaries (compared whole: a
// check after every drawing, byte by byte, took most of an input's time).
void check_canaries(const std::vector<uint8_t>& screen) {
  static const std::vector<uint8_t> canaries(size_t(kPitch) * kMargin, kCanary);
  const uint8_t* below = screen.data() + size_t(kMargin + kHeight) * kPitch;
  if (std::memcmp(screen.data(), canaries.data(), canaries.size()) != 0 ||
      std::memcmp(below, canaries.data(), canaries.size()) != 0)
    std::abort();
}

void draw_texts(const std::vector<uint8_t>& screen) {
  static const std::vector<std::string> all = texts();
  const int32_t windows[][4] = {{0, 0, kWidth, kHeight}, {-20, 150, 100, 80}, {250, -10, 100, 40}};
  for (const std::string& text : all)
    for (const auto& w : windows)
      for (uint16_t flags : {kTextLeft, kTextRight}) {
        draw_state.draw_flags = flags;
        set_text_window(w[0], w[1], w[2], w[3]);
        draw_text_block(0, 0, text.c_str());
        get_text_width(text.c_str());
        get_text_height(text.c_str());
        check_canaries(screen);
      }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Kit kit;
  if (size < 1) return 0;
  const int changed = (data[0] & 0x7F) % kFileCount;
  for (int f = 0; f < kFileCount; ++f) kit.files[f] = kit.originals[f];
  std::vector<uint8_t>& file = kit.files[changed];
  if (data[0] & 0x80) apply_patches(file, data + 1, size - 1);
  else file.assign(data + 1, data + size);
  if (changed < 2) write_file(kit.dir + "/" + kFiles[changed], file);
  const bool dbc_loaded = dbcfont_load(kit.dir.c_str()) == 0;
  if (changed < 2) write_file(kit.dir + "/" + kFiles[changed], kit.originals[changed]);
  set_up_sprite_font(kit.files[2], kit.files[3], &font_table, &font_table_end);
  set_up_sprite_font(kit.files[4], kit.files[5], &frontfont_table[0], &frontfont_table_end[0]);

  std::vector<uint8_t> screen(size_t(kPitch) * (kHeight + 2 * kMargin), kCanary);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = screen.data() + kMargin * kPitch;
  graphics_window.pitch = kPitch;
  graphics_window.screen_width = kWidth;
  graphics_window.physical_height = graphics_window.screen_height = kHeight;
  KySetGraphicsWindow(0, 0, kWidth, kHeight);
  for (uint8_t* font : {font_table, frontfont_table[0]})
    for (int dbc = 0; dbc < (dbc_loaded ? 3 : 1); ++dbc) {
      dbc_text_allowed = dbc != 0;
      dbcfont_select(dbc == 2);
      set_text_font(reinterpret_cast<const Sprite*>(font));
      draw_texts(screen);
    }
  set_text_font(nullptr);
  sprite_forget_all();
  font_table = font_table_end = frontfont_table[0] = frontfont_table_end[0] = nullptr;
  graphics_window = GraphicsWindow{};
  return 0;
}
