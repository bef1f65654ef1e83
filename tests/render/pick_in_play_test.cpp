// The pointer's pick on a started kit level, drawn frame by frame as the program draws
// them: a thing's place projected by the engine onto the display, the pointer put
// there as the mouse puts it, and the map place the pick finds under it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kernel/GAME.h"
#include "kernel/PACKET.h"
#include "kernel/SETUP.h"
#include "platform/Kymouse.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/camera.h"
#include "render/graphic_frames.h"
#include "render/thing_layer.h"
#include "core/records/dungeon_record.h"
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

  static Thing& first_imp() {
    for (int i = 1; i < kThingSlots; ++i)
      if ((game.things[i].flags & kThingInUse) && game.things[i].thing_class == kThingCreature &&
          game.things[i].owner == 0)
        return game.things[i];
    ADD_FAILURE() << "no imp";
    return game.things[0];
  }

  static void put_down(Thing& t, const Coord3d& pos) {
    remove_thing_from_mapwho(t);
    t.pos = pos;
    place_thing_in_mapwho(t);
  }

  // A click of the left (or right) button where the pointer is, as the mouse decoder
  // latches it, and the frames that carry it out.
  static void click(bool right = false) {
    auto& pressed = right ? draw_state.right_pressed : draw_state.left_pressed;
    auto& held = right ? draw_state.right_held : draw_state.left_held;
    auto& released = right ? draw_state.right_released : draw_state.left_released;
    pressed.store(1);
    held.store(1);
    game_loop_frame();
    held.store(0);
    released.store(1);
    for (int i = 0; i < 10; ++i) game_loop_frame();
  }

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
  Thing& imp = first_imp();
  for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{-384, 256}, std::pair{320, -200}}) {
    Coord3d pos = at_heart;
    if (dx != 0 || dy != 0) {
      pos = {uint16_t(at_heart.x + dx), uint16_t(at_heart.y + dy), imp.pos.z};
      put_down(imp, pos);
    }
    const MapPos picked = picked_at(pos);
    EXPECT_LE(std::abs(picked.x - pos.x), 128) << dx << " " << dy;
    EXPECT_LE(std::abs(picked.y - pos.y), 128) << dx << " " << dy;
  }
}

}  // namespace

namespace {

// The rows a graphic drawn by the hand covers: its anchor and its sprite's place in the
// box, at the scale drawn.
struct DrawnRows {
  int graphic = -1;
  int32_t top = 0, bottom = 0;
};
DrawnRows held_drawn;
void record_held(int32_t, int32_t y, int graphic, int32_t, int frame, int32_t scale) {
  const FrameRecord* head = frame_record(graphic_first_frame(graphic));
  const FrameRecord* r = frame_record(graphic_first_frame(graphic) + frame);
  if (head == nullptr || r == nullptr || creature_pose_index(graphic) < 0) return;
  const int32_t top = y + ((scale * (head->anchor_y + r->sprite_y)) >> 5);
  held_drawn = {graphic, top, top + ((scale * r->sprite_height) >> 5)};
}

// A click on an imp where it is drawn takes it into the hand; a right click with the
// pointer on the top of the box drawn round another slab puts it down there.
TEST_F(PickInPlay, AnImpClickedWhereItIsDrawnIsPickedUpAndDroppedWhereThePointerIs) {
  start();
  const Coord3d at_heart = heart().pos;
  Thing& imp = first_imp();
  const Coord3d stand = {uint16_t(at_heart.x - 512), uint16_t(at_heart.y + 128), imp.pos.z};
  put_down(imp, stand);
  game_loop_frame();
  const ScreenPoint feet = shown_at(imp.pos);
  EXPECT_EQ(KyMouseSetPosition(feet.x, feet.y - 8), 1);  // a little up its body
  game_loop_frame();
  click();
  const Dungeon& d = game.dungeons[0];
  ASSERT_EQ(+d.hand_count, 1);
  EXPECT_EQ(+d.hand_things[0], +imp.index);
  // It hangs from the hand: its head just under the pointer, its body below.
  graphic_sprite_drawer = record_held;
  game_loop_frame();
  graphic_sprite_drawer = draw_graphic_sprite;
  EXPECT_EQ(held_drawn.graphic, +imp.graphic);
  EXPECT_GE(held_drawn.top, draw_state.pointer_y.load());
  EXPECT_LE(held_drawn.top, draw_state.pointer_y.load() + 16);
  EXPECT_GT(held_drawn.bottom, held_drawn.top + 16);

  // A drop aims with the top of the highlight box drawn round the slab, a wall's height
  // (5 cubes) up.
  const Coord3d drop = {uint16_t(at_heart.x + 384), uint16_t(at_heart.y - 256), stand.z};
  const ScreenPoint there = shown_at({drop.x, drop.y, 5 * 256});
  EXPECT_EQ(KyMouseSetPosition(there.x, there.y), 1);
  game_loop_frame();
  click(true);
  EXPECT_EQ(+d.hand_count, 0);
  EXPECT_LE(std::abs(imp.pos.x - drop.x), 256);
  EXPECT_LE(std::abs(imp.pos.y - drop.y), 256);
}

}  // namespace
