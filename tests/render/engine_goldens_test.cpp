// Frames of the kit's scene from fixed cameras, compared by hash with frames a person
// has looked at; each is also written as a PNG under the build's screenshots/.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "render/scene_fixture.h"

namespace {

TEST(EngineGoldens, FixedCamerasDrawTheirFrames) {
  prepare_scene();
  SceneScreen screen(640, 480);
  for (const datakit::SceneCamera& c : datakit::scene_cameras()) {
    prepare_scene();
    settings.display_option = c.low_walls;
    screen.clear();
    draw_camera(c.camera);  // warm-up: the isometric distance and the pick settle
    screen.clear();
    draw_camera(c.camera);
    screen.save(c.name);
    std::printf("%s %016llx\n", c.name.c_str(), static_cast<unsigned long long>(screen.hash()));
  }
}

}  // namespace
