// The parchment map with its magnifier, a fade at 16 both ways and each lens family,
// over the kit's scene at both screen sizes, compared by hash with frames a person has
// looked at and written as PNGs under the build's screenshots/. The lens maps use
// floating point, so their hashes belong to this toolchain.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "kernel/SETUP.h"
#include "core/colour_tables.h"
#include "core/install_config.h"
#include "render/eyelens.h"
#include "render/frame_drawing.h"
#include "render/map_fades.h"
#include "render/parchment_map.h"
#include "render/scene_fixture.h"
#include "support/temp_dir.h"
#include "tools/datakit/startup_files.h"

namespace {

// Keys are the view's name and the screen width, as the test builds them. At each size the two
// fades share one hash, because progress 16 must give the same frame in either direction.
const std::map<std::string, uint64_t> kGoldens = {
    {"parchment_320", 0xe7fd6491b65e2115ull},
    {"fade_in_16_320", 0xc5a8330674446945ull},
    {"fade_out_16_320", 0xc5a8330674446945ull},
    {"lens_1_320", 0x6e1f47d1c1e388c8ull},
    {"lens_2_320", 0x54f9db68d2054647ull},
    {"lens_3_320", 0x4ce4e1a71dff29cdull},
    {"lens_4_320", 0x8664b0b5ce9dde81ull},
    {"parchment_640", 0x29069ece9d52fbf2ull},
    {"fade_in_16_640", 0x7afb70256fd61ebdull},
    {"fade_out_16_640", 0x7afb70256fd61ebdull},
    {"lens_1_640", 0x33ae9d8517461787ull},
    {"lens_2_640", 0x98230ccd0d966b4bull},
    {"lens_3_640", 0xfc4d3c01ea36daa7ull},
    {"lens_4_640", 0xd7767887e0f1b43cull},
};

// Width and height are in screen pixels; times scale they give the size passed to prepare_scene,
// 640 by 400 for the small screen and 640 by 480 for the large one.
struct Size {
  int width, height, scale;
  uint16_t mode;
};

class MapViewGoldens : public ::testing::Test {
 protected:
  TempDir dir_;
  std::vector<uint8_t> palette_ = datakit::scene_palette();
  void SetUp() override {
    dir_.write("DATA/gmap.raw", datakit::make_map_picture(320, 200));
    dir_.write("DATA/gmaphi.raw", datakit::make_map_picture(640, 480));
    for (int n = 0; n < 9; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "data/frac%02d.dat", n);
      dir_.write(name, datakit::make_fractal_texture(n));
    }
    std::strncpy(program_directory, dir_.path().c_str(), sizeof program_directory - 1);
    dir_.enter();  // the fade's mix table is kept in the current directory
    palette_buffer = palette_.data();
    compute_tables_dat(palette_.data(), tables_dat);
    memory_class = 16;
  }
  // A failed ASSERT leaves the test before its own last release, so the lens memory is freed here
  // too. The palette pointer is cleared because it points into palette_, which dies with the
  // fixture.
  void TearDown() override {
    eyelens_free_memory();
    palette_buffer = nullptr;
    program_directory[0] = '\0';
    screen_metrics.scale = 2;
  }
  // The picture is saved before any comparison, so a changed or new frame can be looked at. A name
  // without a golden fails with its hash in the message, and returns before at() would throw.
  void check(const SceneScreen& screen, const std::string& name) {
    screen.save(name);
    if (kGoldens.count(name) == 0) {
      ADD_FAILURE() << name << std::hex << " has no golden; now 0x" << screen.hash();
      return;
    }
    EXPECT_EQ(screen.hash(), kGoldens.at(name)) << name << std::hex << " now 0x" << screen.hash();
  }
  // Fixes whatever could alter a frame, such as cameras, turn and pointer, so that hashes repeat.
  // Dividing the pointer by the scale keeps it at the same relative place: (140, 80) on the small
  // screen, (280, 160) on the large one.
  void prepare(const Size& s) {
    prepare_scene(640, s.height * s.scale);
    screen_metrics.scale = s.scale;
    draw_state.mode_index = s.mode;
    for (MapElement& m : game.map) m.data |= 1u << 28;
    Player& p = game.players[0];
    p.dungeon_view_mode = kViewTypeDungeon;
    p.cameras[kCameraIsometric] = datakit::scene_cameras()[0].camera;
    p.cameras[kCameraFirstPerson] = datakit::scene_cameras()[4].camera;
    game.game_turn = 5;
    draw_state.pointer_x = 280 / s.scale;
    draw_state.pointer_y = 160 / s.scale;
  }
};

TEST_F(MapViewGoldens, MapFadesAndLensesAtBothSizes) {
  for (const Size& s : {Size{320, 200, 2, MODE_320_200_8}, Size{640, 480, 1, MODE_640_480_8}}) {
    SceneScreen screen(s.width, s.height);
    const std::string size = std::to_string(s.width);
    prepare(s);
    load_map_picture();
    draw_parchment_background();
    draw_parchment_map();
    draw_parchment_magnifier();
    check(screen, "parchment_" + size);

    // Each fade is entered at its own starting value, 0 going in and 32 going out, and then jumps
    // to 16. Clearing in between ensures that the hashed frame comes from the second call alone.
    map_fade_in(0);
    screen.clear();
    map_fade_in(16);
    check(screen, "fade_in_16_" + size);
    map_fade_out(32);
    screen.clear();
    map_fade_out(16);
    check(screen, "fade_out_16_" + size);

    for (int kind : {1, 2, 3, 4}) {
      prepare(s);  // a fresh structure: the lens is allocated again
      eyelens_free_memory();
      eyelens_alloc_memory();
      eyelens_setup(kind);
      // Stops here if another lens is in use, since the hash below would then be compared with the
      // wrong golden.
      ASSERT_EQ(game.header.lens_kind_in_use, kind);
      screen.clear();
      draw_lens_view();
      check(screen, "lens_" + std::to_string(kind) + "_" + size);
    }
    eyelens_free_memory();
  }
}

}  // namespace
