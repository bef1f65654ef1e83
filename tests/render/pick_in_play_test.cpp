// The pointer's pick on a started kit level, drawn frame by frame as the program draws
// them: a thing's place projected by the engine onto the display, the pointer put
// there as the mouse puts it, and the map place the pick finds under it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kernel/GAME.h"
#include "kernel/SETUP.h"
#include "platform/Kymouse.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/camera.h"
#include "render/engine_pick.h"
#include "rooms/dungeon_record.h"
#include "tests/kernel/level_fixture.h"
#include "world/MAPWHO.h"

namespace {

class PickInPlay : public LevelTest {
 protected:
  // The low mode the program's set-up leaves, which the picture tests draw in.
  void TearDown() override { EXPECT_EQ(setup_screen_mode(1), 1); }

  // Level 1 in the program's high screen mode, which a display offering 640 x 400
  // shows in that mode, the picture where the display puts it.
  void start() {
    game.level_campaign.current_level = 1;
    game.players[0].kind = kPlayerKindGaoler;
    ASSERT_EQ(network_start_game(), 1);
    ASSERT_EQ(setup_screen_mode(13), 1);
    ASSERT_EQ(draw_state.mode_index, MODE_640_400_8);
    enter_level();
    game_loop_frame();
  }

  static Thing& heart() { return *thing_get(game.dungeons[0].heart_thing); }

  // Where the last frame showed a map point, in display pixels.
  static ScreenPoint shown_at(const Coord3d& pos) {
    ViewVertex v{};
    v.view_x = pos.x - engine_view.camera_x;
    v.view_y = pos.z - engine_view.camera_z;
    v.view_z = engine_view.camera_y - pos.y;
    transform_point_by_zoom(v);
    const Player& p = game.players[0];
    return {v.screen_x + p.view_x, v.screen_y + p.view_y};
  }

  // The map place the engine picks once the pointer lies on `pos` as drawn.
  static MapPos picked_at(const Coord3d& pos) {
    const ScreenPoint s = shown_at(pos);
    EXPECT_EQ(KyMouseSetPosition(s.x, s.y), 1);
    game_loop_frame();
    return {uint16_t(engine_pointer.pick.floor_x), uint16_t(engine_pointer.pick.floor_y)};
  }
};

TEST_F(PickInPlay, ThePointerOnAThingAsDrawnPicksItsPlace) {
  start();
  const Coord3d at_heart = heart().pos;
  // The heart, and an imp put down on its room's floor a cell or two from it.
  Thing* imp = nullptr;
  for (int i = 1; i < kThingSlots && imp == nullptr; ++i)
    if ((game.things[i].flags & kThingInUse) && game.things[i].thing_class == kThingCreature &&
        game.things[i].owner == 0)
      imp = &game.things[i];
  ASSERT_NE(imp, nullptr);
  for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{-384, 256}, std::pair{320, -200}}) {
    Coord3d pos = at_heart;
    if (dx != 0 || dy != 0) {
      remove_thing_from_mapwho(*imp);
      pos = {uint16_t(at_heart.x + dx), uint16_t(at_heart.y + dy), imp->pos.z};
      imp->pos = pos;
      place_thing_in_mapwho(*imp);
    }
    const MapPos picked = picked_at(pos);
    EXPECT_LE(std::abs(picked.x - pos.x), 128) << dx << " " << dy;
    EXPECT_LE(std::abs(picked.y - pos.y), 128) << dx << " " << dy;
  }
}

}  // namespace
