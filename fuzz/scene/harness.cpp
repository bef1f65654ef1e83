// Random cameras, settings, cells, columns and cubes drawn through the 3D engine and
// the front view at 320 × 200, into a screen with canaries around it.
// Input: 42 camera bytes, the settings bytes 0, 2 and 5, then groups of five bytes:
// kind 0 a cell (x, y, column, flags), 1 a column (index, solid mask, cube), 2 a cube
// word (kind, word, texture), 3 a cell's light and wibble. The last four bytes also
// choose a whole frame of the map views and the first-person view: the view type, the
// lens kinds in use and set up as a load finds them, and the fade progress.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/GameStructure.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "kernel/SETUP.h"
#include "render/eyelens.h"
#include "render/frame_drawing.h"
#include "render/front_view.h"
#include "tools/datakit/scene_map.h"
#include "world/MAPWHO.h"

namespace {

constexpr int kWidth = 320, kHeight = 200, kMargin = 32, kPitch = kWidth + 2 * kMargin;
constexpr uint8_t kCanary = 0xA5;

const GameStructure& scene() {
  static std::unique_ptr<GameStructure> copy = [] {
    datakit::build_scene_map();
    auto g = std::make_unique<GameStructure>();
    std::memcpy(g.get(), &game, sizeof game);
    return g;
  }();
  return *copy;
}

void apply_group(const uint8_t* g) {
  switch (g[0] & 3) {
    case 0: {
      MapElement& m = map_element_at(g[1], g[2]);
      map_set_column_index(m, g[3] | ((g[4] & 7u) << 8));
      m.flags = static_cast<uint8_t>(g[4] & 0xF8);
      break;
    }
    case 1: {
      Column& c = game.columns[(g[1] | (g[0] & 0x70u) << 4) & 0x7FF];
      c.solid_mask = g[2];
      c.height_bits = g[4];
      for (uint16_t& cube : c.cubes) cube = static_cast<uint16_t>(g[3] | ((g[0] & 0x80u) << 1));
      c.floor_texture = static_cast<uint16_t>(g[3] * 3);
      break;
    }
    case 2: game.cube_kinds[(g[1] | (g[0] & 0x80u) << 1) & 0x1FF].textures[g[2] % 9] = static_cast<uint16_t>(g[3] | g[4] << 8); break;
    default: {
      game.cell_light_map[g[1] | g[2] << 8] = static_cast<uint16_t>(g[3] << 8 | g[4]);
      map_set_wibble(map_element_at(g[1], g[2]), g[4] >> 6);
      map_set_ceiling_bits(map_element_at(g[1], g[2]), g[3] >> 4);
      break;
    }
  }
}

// The map views and a first-person frame through a lens, with the bytes a save or a
// peer could bring mutated.
void draw_map_views(const uint8_t* v) {
  constexpr uint8_t kViews[4] = {kViewTypeFirstPerson, kViewTypeParchment, kViewTypeFadeIn, kViewTypeFadeOut};
  Player& p = game.players[0];
  p.view_mode = kViews[v[0] & 3];
  p.dungeon_view_mode = (v[0] & 4) ? kViewTypeDungeon : kViewTypeFront;
  p.map_fade_progress = v[3];
  draw_state.mode_index = MODE_320_200_8;
  draw_state.pointer_x = v[1];
  draw_state.pointer_y = v[2];
  memory_class = 16;
  // The lens bytes as a save or a peer brings them; the game's load sets the lens up
  // again from the kind in use, which decides the set-up byte.
  game.header.lens_kind_in_use = v[1];
  game.header.lens_kind_set_up = v[2];
  eyelens_reinit(game.header.lens_kind_in_use);
  redraw_display();
  eyelens_free_memory();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(Camera) + 3) return 0;
  std::memcpy(&game, &scene(), sizeof game);
  Camera camera;
  std::memcpy(&camera, data, sizeof camera);
  settings = Settings{};
  settings.render_option = data[42];
  settings.view_distance = data[43];
  settings.display_option = data[44];
  for (size_t at = 45; at + 5 <= size; at += 5) apply_group(data + at);
  local_player_number = 0;
  Player& p = game.players[0];
  p.view_x = 0;
  p.view_y = 0;
  p.view_width = kWidth;
  p.view_height = kHeight;

  std::vector<uint8_t> screen(size_t(kPitch) * (kHeight + 2 * kMargin), kCanary);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = screen.data() + kMargin * kPitch + kMargin;
  graphics_window.pitch = kPitch;
  graphics_window.screen_width = kWidth;
  graphics_window.physical_height = graphics_window.screen_height = kHeight;
  KySetGraphicsWindow(0, 0, kWidth, kHeight);
  for (uint8_t mode : {kViewFirstPerson, kViewIsometric}) {
    camera.view_mode = mode;
    render_3d_view(camera);
  }
  draw_map_view(camera);
  if (size >= 49) draw_map_views(data + size - 4);
  for (int y = 0; y < kHeight + 2 * kMargin; ++y)
    for (int x = 0; x < kPitch; ++x) {
      const bool inside = y >= kMargin && y < kMargin + kHeight && x >= kMargin && x < kMargin + kWidth;
      if (!inside && screen[size_t(y) * kPitch + size_t(x)] != kCanary) std::abort();
    }
  graphics_window = GraphicsWindow{};
  return 0;
}
