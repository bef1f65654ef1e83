// The engine scene with 200 creatures, drawn whole by redraw_display in the isometric,
// first-person and front views; the frames are written to the build's screenshots.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/player.h"
#include "render/camera.h"
#include "render/frame_drawing.h"
#include "render/scene_fixture.h"
#include "tools/datakit/scene_crowd.h"

namespace {

class CrowdPicture : public ::testing::Test {
 protected:
  SceneScreen screen{640, 400};
  int crowd = 0;
  void SetUp() override {
    prepare_scene();
    ASSERT_TRUE(datakit::load_scene_sprites(true));
    crowd = datakit::add_scene_crowd(200, 128, 120);
    Player& p = game.players[0];
    p.cameras[kCameraIsometric] = datakit::scene_cameras()[0].camera;
    p.cameras[kCameraFirstPerson] = datakit::scene_cameras()[4].camera;
    p.cameras[kCameraFront] = datakit::scene_cameras()[6].camera;
    settings.shadow_lights = 2;
    frame_state = FrameState{};
  }
  uint64_t draw(uint8_t view_type) {
    game.players[0].view_mode = view_type;
    view_graphics_set = view_type == kViewTypeFirstPerson ? 2 : 0;  // as switching the view sets it
    screen.clear();
    redraw_display();
    return screen.hash();
  }
};

TEST_F(CrowdPicture, EveryViewShowsTheCreaturesAndChangesOnlyMachineLocalBytes) {
  EXPECT_EQ(crowd, 200);
  struct Case {
    uint8_t view;
    const char* name;
  };
  const Case cases[] = {{kViewTypeDungeon, "crowd_isometric"}, {kViewTypeFirstPerson, "crowd_first_person"},
                        {kViewTypeFront, "crowd_front"}};
  for (const Case& c : cases) {
    const uint64_t with = draw(c.view);
    screen.save(c.name);
    std::vector<uint8_t> things(sizeof game.things);
    std::memcpy(things.data(), game.things, things.size());
    for (int i = 1; i <= crowd; ++i) game.things[i].draw_flags |= kDrawHidden;
    EXPECT_NE(draw(c.view), with) << c.name;
    std::memcpy(game.things, things.data(), things.size());
  }
  // Fifty frames of each view: things and creature records keep every byte but the
  // status stamps and the red flash the frames own.
  std::vector<uint8_t> before(sizeof game);
  std::memcpy(before.data(), &game, sizeof game);
  for (int turn = 0; turn < 50; ++turn) {
    ++game.game_turn;
    for (const Case& c : cases) draw(c.view);
  }
  for (int i = 0; i <= crowd; ++i) {
    Person& p = game.persons[i];
    const Person& was = reinterpret_cast<const GameStructure*>(before.data())->persons[i];
    p.last_status_turn = was.last_status_turn;
    p.status_count = was.status_count;
  }
  game.game_turn -= 50;
  game.display_seed = reinterpret_cast<const GameStructure*>(before.data())->display_seed;  // drawing's own randoms
  game.players[0].leave_flags = reinterpret_cast<const GameStructure*>(before.data())->players[0].leave_flags;
  game.players[0].flags1 = reinterpret_cast<const GameStructure*>(before.data())->players[0].flags1;
  const uint8_t* now = reinterpret_cast<const uint8_t*>(&game);
  size_t first = 0;
  while (first < sizeof game && now[first] == before[first]) ++first;
  EXPECT_EQ(first, sizeof game) << "first byte changed at " << first;
}

}  // namespace
