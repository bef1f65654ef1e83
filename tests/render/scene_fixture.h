/*
 * Gives scene tests a private frame buffer and a repeatable starting state, so that a drawn frame
 * can be compared by its hash or written out as a picture. A test keeps a SceneScreen alive, calls
 * prepare_scene, draws with draw_camera and then asks the screen for hash or save.
 */
#pragma once
// The kit's engine scene drawn into a screen buffer of its own, with local player 0
// looking through a 640 × 400 view window, and the frame as the null display hashes
// and saves it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/null/display_null.h"
#include "core/GameStructure.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "kernel/local_input.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/engine_pick.h"
#include "render/front_view.h"
#include "tools/datakit/scene_map.h"

// The global graphics window points into pixels, so drawing needs a living SceneScreen and one at
// a time: a second takes the window over, and destroying either one, or a copy, blanks it.
struct SceneScreen {
  int width, height;
  std::vector<uint8_t> pixels;
  SceneScreen(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {
    graphics_window = GraphicsWindow{};
    graphics_window.screen_buffer = pixels.data();
    graphics_window.pitch = graphics_window.screen_width = w;
    graphics_window.physical_height = graphics_window.screen_height = h;
    KySetGraphicsWindow(0, 0, w, h);
  }
  ~SceneScreen() { graphics_window = GraphicsWindow{}; }
  host::null::Frame frame() const {
    host::null::Frame f;
    f.width = width;
    f.height = height;
    f.pixels = pixels;
    const std::vector<uint8_t>& p = datakit::scene_palette();
    // Widens 6-bit colour to 8 bits by repeating the top bits, so that 63 becomes 252 | 3 = 255
    // and 0 stays 0.
    for (int i = 0; i < 768; ++i) f.palette[size_t(i)] = uint8_t(p[size_t(i)] << 2 | p[size_t(i)] >> 4);
    return f;
  }
  uint64_t hash() const { return host::null::frame_hash(frame()); }
  void save(const std::string& name) const {
#ifdef GH_SCREENSHOT_DIR
    const std::filesystem::path dir(GH_SCREENSHOT_DIR);
#else
    const std::filesystem::path dir("screenshots");
#endif
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(host::null::frame_write_png(frame(), (dir / (name + ".png")).string()));
  }
  void clear() { std::fill(pixels.begin(), pixels.end(), 0); }
};

// The scene, the local player's window and the engine's retained state reset.
inline void prepare_scene(int view_width = 640, int view_height = 400) {
  datakit::build_scene_map();
  local_player_number = 0;
  Player& p = game.players[0];
  p.player_number = 0;
  p.view_x = 0;
  p.view_y = 0;
  p.view_width = uint16_t(view_width);
  p.view_height = uint16_t(view_height);
  settings = Settings{};
  settings.view_distance = 1;
  pointer_screen = PointerScreenState{};
  // Together with pointer_x this is the middle of the default 640 × 400 view; it does not follow
  // other view sizes.
  pointer_screen.pointer_pixel_y = 200;
  draw_state.pointer_x = 320;
  engine_view.distance = 15;
  wibble_phase = 0;
  engine_pointer = EnginePointer{};
}

inline void draw_camera(const Camera& camera) {
  if (camera.view_mode == kViewFront) draw_map_view(camera);
  else render_3d_view(camera);
}
