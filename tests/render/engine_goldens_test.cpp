// Frames of the kit's scene from fixed cameras, compared by hash with frames a person
// has looked at; each is also written as a PNG under the build's screenshots/. After a
// deliberate change to the picture, look at the new PNGs and take their hashes from
// the failure messages.
#include <gtest/gtest.h>

#include <map>

#include "render/scene_fixture.h"

namespace {

const std::map<std::string, uint64_t> kGoldens = {
    {"iso_near", 0xb653697ae2b8ef57ull},      {"iso_far", 0x8af3a5f6f4f336d3ull},
    {"iso_turned", 0x41ebf9eb7e3bef2eull},    {"iso_low_walls", 0xe32e694a8f2bdb16ull},
    {"first_person", 0x3d674a1d28720693ull},  {"corridor", 0xd4948e1891d31738ull},
    {"front_full", 0x20f0ce3e449b3171ull},    {"front_c000", 0x9ee44796295bc5efull},
};

TEST(EngineGoldens, FixedCamerasDrawTheirFrames) {
  SceneScreen screen(640, 480);
  for (const datakit::SceneCamera& c : datakit::scene_cameras()) {
    prepare_scene();
    settings.display_option = c.low_walls;
    draw_camera(c.camera);  // warm-up: the isometric distance and the pick settle
    screen.clear();
    draw_camera(c.camera);
    screen.save(c.name);
    ASSERT_EQ(kGoldens.count(c.name), 1u) << c.name;
    EXPECT_EQ(screen.hash(), kGoldens.at(c.name)) << c.name << std::hex << " now 0x" << screen.hash();
  }
}

}  // namespace
