// The creature sprite files, the kit's with one changed: data\creature.tab (the frame
// records) and creature.rvx (their rows), opened as a level start opens them and drawn:
// the engine scene's crowd of creatures in the dungeon, first-person and front views at
// 320 x 200 into a screen with canaries around it.
// Input: byte 0 bit 0 the file (0 creature.tab, 1 creature.rvx) and, bit 7 set, the
// rest patches the kit's file as records {u32 offset, u8 length, bytes}; else the rest
// is the file.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "kernel/local_input.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "render/frame_drawing.h"
#include "render/graphics_heap.h"
#include "tools/datakit/creature_sprites.h"
#include "tools/datakit/scene_crowd.h"
#include "tools/datakit/scene_map.h"

namespace {

constexpr int kWidth = 320, kHeight = 200, kMargin = 32, kPitch = kWidth + 2 * kMargin;
constexpr uint8_t kCanary = 0xA5;

// The scene and its crowd set up once over the kit's sprites, and a directory where
// each input's sprite file is opened from.
struct Kit {
  datakit::CreatureSpriteFiles files = datakit::make_creature_sprites();
  std::unique_ptr<GameStructure> scene = std::make_unique<GameStructure>();
  std::string dir;
  std::vector<uint8_t> table;  // the frame records in force, as the game holds the file
  Kit() {
    char pattern[] = "/tmp/gh_fuzz_creature_sprites_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    std::filesystem::create_directories(dir + "/DATA");
    datakit::build_scene_map();
    if (!datakit::load_scene_sprites()) std::abort();
    datakit::add_scene_crowd(60, 124, 122);
    std::memcpy(scene.get(), &game, sizeof game);
  }
  ~Kit() {
    close_creature_sprite_file();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static Kit& kit();
  // Opens the pair as a level start does: the table in memory, the rows from the file.
  void open(std::vector<uint8_t> tab, const std::vector<uint8_t>& rvx) {
    close_creature_sprite_file();
    table = std::move(tab);
    creature_table = table.data();
    creature_table_end = table.data() + table.size();
    std::ofstream(dir + "/DATA/creature.rvx", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(rvx.data()), std::streamsize(rvx.size()));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    reopen_creature_sprite_file();
    std::filesystem::current_path(before);
  }
};

Kit& Kit::kit() {
  static Kit k;
  return k;
}

void apply_patches(std::vector<uint8_t>& file, const uint8_t* d, size_t n) {
  while (n >= 5 && !file.empty()) {
    const uint32_t at = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
    const size_t len = std::min<size_t>(d[4], n - 5);
    for (size_t i = 0; i < len; ++i) file[(at + i) % file.size()] = d[5 + i];
    d += 5 + len;
    n -= 5 + len;
  }
}

void draw_views() {
  std::vector<uint8_t> screen(size_t(kPitch) * (kHeight + 2 * kMargin), kCanary);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = screen.data() + kMargin * kPitch + kMargin;
  graphics_window.pitch = kPitch;
  graphics_window.screen_width = kWidth;
  graphics_window.physical_height = graphics_window.screen_height = kHeight;
  KySetGraphicsWindow(0, 0, kWidth, kHeight);
  settings = Settings{};
  local_player_number = 0;
  Player& p = game.players[0];
  p.view_x = p.view_y = 0;
  screen_metrics.scale = pointer_screen.units_per_pixel = 2;
  p.view_width = 2 * kWidth;
  p.view_height = 2 * kHeight;
  p.cameras[kCameraIsometric] = datakit::scene_cameras()[0].camera;
  p.cameras[kCameraFirstPerson] = datakit::scene_cameras()[4].camera;
  p.cameras[kCameraFront] = datakit::scene_cameras()[6].camera;
  for (uint8_t view : {kViewTypeDungeon, kViewTypeFirstPerson, kViewTypeFront}) {
    p.view_mode = view;
    view_graphics_set = view == kViewTypeFirstPerson ? 2 : 0;
    redraw_display();
  }
  for (int y = 0; y < kHeight + 2 * kMargin; ++y)
    for (int x = 0; x < kPitch; ++x) {
      const bool inside = y >= kMargin && y < kMargin + kHeight && x >= kMargin && x < kMargin + kWidth;
      if (!inside && screen[size_t(y) * kPitch + size_t(x)] != kCanary) std::abort();
    }
  graphics_window = GraphicsWindow{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Kit& kit = Kit::kit();
  if (size < 1) return 0;
  const bool rows = data[0] & 1;
  std::vector<uint8_t> file = rows ? kit.files.rvx : kit.files.tab;
  if (data[0] & 0x80) apply_patches(file, data + 1, size - 1);
  else file.assign(data + 1, data + size);
  if (rows) kit.open(kit.files.tab, file);
  else kit.open(file, kit.files.rvx);
  std::memcpy(&game, kit.scene.get(), sizeof game);
  draw_views();
  return 0;
}
