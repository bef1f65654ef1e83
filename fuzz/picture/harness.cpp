// The engine scene with a crowd of creatures, its things, creature records, players
// and dungeons changed byte by byte, drawn whole by redraw_display in every view
// type (the fades into and out of the map among them, and the first-person view
// through a lens) at 320 × 200 into a screen with canaries around it.
// Input: a byte of settings (bits 0-1 shadows, bit 2 room flags, bits 3-6 the lens
// kind set up, bit 7: the lens kind in use then becomes the input's last byte), then
// groups of four bytes: the block (things, persons, player 0, dungeon 0) and the
// record's offset (low 2 bits of byte 0 and byte 1 and 2 as a 16-bit offset), then
// the value. The fade progress is a field of player 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/install_config.h"
#include "kernel/local_input.h"
#include "core/player.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "render/eyelens.h"
#include "render/frame_drawing.h"
#include "tools/datakit/scene_crowd.h"
#include "tools/datakit/scene_map.h"
#include "tools/datakit/sprite_encoder.h"
#include "tools/datakit/startup_files.h"
#include "tools/datakit/texture_art.h"

namespace {

constexpr int kWidth = 320, kHeight = 200, kMargin = 32, kPitch = kWidth + 2 * kMargin;
constexpr uint8_t kCanary = 0xA5;

// The lens textures and palettes in a directory of their own, which is also where a
// fade saves its mix table.
void write_lens_files() {
  static std::vector<uint8_t> main_palette = datakit::art_palette(0), dog = datakit::art_palette(6),
                              vampire = datakit::art_palette(7);
  std::string pattern = (std::filesystem::temp_directory_path() / "gh_fuzz_picture_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  std::filesystem::create_directories(pattern + "/data");
  for (int n = 0; n < 9; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/data/frac%02d.dat", n);
    datakit::write_bytes(pattern + name, datakit::make_fractal_texture(n));
  }
  std::strncpy(program_directory, pattern.c_str(), sizeof program_directory - 1);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(program_directory, ec);
  });
  palette_buffer = main_palette.data();
  dog_palette = dog.data();
  vampire_palette = vampire.data();
}

const GameStructure& scene() {
  static std::unique_ptr<GameStructure> copy = [] {
    write_lens_files();
    datakit::build_scene_map();
    datakit::load_scene_sprites();
    datakit::add_scene_crowd(60, 124, 122);
    auto g = std::make_unique<GameStructure>();
    std::memcpy(g.get(), &game, sizeof game);
    return g;
  }();
  return *copy;
}

void apply_group(const uint8_t* g) {
  struct Block {
    uint8_t* start;
    size_t size;
  };
  const Block blocks[4] = {{reinterpret_cast<uint8_t*>(game.things), sizeof game.things},
                           {reinterpret_cast<uint8_t*>(game.persons), sizeof game.persons},
                           {reinterpret_cast<uint8_t*>(&game.players[0]), sizeof(Player)},
                           {reinterpret_cast<uint8_t*>(&game.dungeons[0]), sizeof(Dungeon)}};
  const Block& b = blocks[g[0] & 3];
  const size_t at = ((size_t(g[0] >> 2) << 16) | size_t(g[1]) << 8 | g[2]) % b.size;
  b.start[at] = g[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::memcpy(&game, &scene(), sizeof game);
  settings = Settings{};
  settings.shadow_lights = data[0] & 3;
  settings.room_flags_shown = (data[0] >> 2) & 1;
  for (size_t at = 1; at + 4 <= size; at += 4) apply_group(data + at);
  local_player_number = 0;
  Player& p = game.players[0];
  p.view_x = 0;
  p.view_y = 0;
  // Screen units, two a pixel at 320 × 200 for the engine and the GUI alike (the
  // first-person view through a lens sets the view to the whole screen in them).
  screen_metrics.scale = pointer_screen.units_per_pixel = 2;
  p.view_width = 2 * kWidth;
  p.view_height = 2 * kHeight;
  p.cameras[kCameraIsometric] = datakit::scene_cameras()[0].camera;
  p.cameras[kCameraFirstPerson] = datakit::scene_cameras()[4].camera;
  p.cameras[kCameraFront] = datakit::scene_cameras()[6].camera;

  std::vector<uint8_t> screen(size_t(kPitch) * (kHeight + 2 * kMargin), kCanary);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = screen.data() + kMargin * kPitch + kMargin;
  graphics_window.pitch = kPitch;
  graphics_window.screen_width = kWidth;
  graphics_window.physical_height = graphics_window.screen_height = kHeight;
  KySetGraphicsWindow(0, 0, kWidth, kHeight);
  memory_class = 16;
  draw_state.mode_index = MODE_320_200_8;
  eyelens_alloc_memory();
  eyelens_setup((data[0] >> 3) & 15);
  if (data[0] & 0x80) game.header.lens_kind_in_use = data[size - 1];
  for (uint8_t view : {kViewTypeDungeon, kViewTypeFirstPerson, kViewTypeFront, kViewTypeParchment, kViewTypeFadeOut,
                       kViewTypeFadeIn}) {
    p.view_mode = view;
    view_graphics_set = view == kViewTypeFirstPerson ? 2 : 0;
    redraw_display();
  }
  for (int y = 0; y < kHeight + 2 * kMargin; ++y)
    for (int x = 0; x < kPitch; ++x) {
      const bool inside = y >= kMargin && y < kMargin + kHeight && x >= kMargin && x < kMargin + kWidth;
      if (!inside && screen[size_t(y) * kPitch + size_t(x)] != kCanary) std::abort();
    }
  eyelens_free_memory();
  graphics_window = GraphicsWindow{};
  return 0;
}
