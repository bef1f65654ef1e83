// A room's flag, once its object has been in view for forty turns: the pole in the world
// and the status flag above it, whose three bars show what the room lacks.
#include <gtest/gtest.h>

#include "core/STRUCTS.h"
#include "core/colour_tables.h"
#include "core/settings.h"
#include "render/display_list.h"
#include "render/picture_fixture.h"
#include "render/thing_layer.h"

namespace {

class RoomFlags : public PictureTest {
 protected:
  static constexpr uint8_t kPoleDark = 201, kPoleLight = 202, kBarGap = 203;
  void SetUp() override {
    PictureTest::SetUp();
    saved_[0] = colour_cube[784], saved_[1] = colour_cube[256], saved_[2] = colour_cube[0];
    colour_cube[784] = kPoleDark, colour_cube[256] = kPoleLight, colour_cube[0] = kBarGap;
    settings.room_flags_shown = 1;
    setup_sprite_view(0, 0, 320, 2560, 1000000, 0x800, 0, kViewIsometric);  // the flag mid-screen
  }
  void TearDown() override {
    colour_cube[784] = saved_[0], colour_cube[256] = saved_[1], colour_cube[0] = saved_[2];
    PictureTest::TearDown();
  }
  // The flag of room 3 (of `kind`), in view for forty-one turns, then drawn.
  void draw_flag_of(uint16_t kind) {
    Room& room = game.rooms[3];
    room.flags = kRoomInUse;
    room.index = 3;
    room.kind = kind;
    Thing& flag = thing(8, kThingObject, 5);
    set_thing_data_u16(flag, 0, 3);
    flag.pos = {320, 320, 0};
    for (uint32_t turn = 100; turn <= 140; ++turn) {
      game.game_turn = turn;
      display_pool_reset();
      add_things_to_draw_lists(8);
    }
    std::fill(pixels.begin(), pixels.end(), uint8_t(0));
    render_display_list(kViewIsometric, 0x4000);
  }
  uint8_t saved_[3] = {};
};

TEST_F(RoomFlags, APoleAndStatusBarsShowForARoomWithAFlag) {
  Room& room = game.rooms[3];
  room.health = 0;  // the whole health bar missing
  room.slab_count = 9;
  room.used_capacity = room.total_capacity = 4;
  room.efficiency = 256;
  draw_flag_of(2);
  EXPECT_GT(count(kPoleDark), 0);
  EXPECT_GT(count(kPoleLight), 0);
  const int gap_full_health_missing = count(kBarGap);
  EXPECT_GT(gap_full_health_missing, 0);

  room.health = 9;  // all there: no gap drawn
  draw_flag_of(2);
  EXPECT_EQ(count(kBarGap), 0);
  EXPECT_GT(count(kPoleDark), 0);
}

// The pole is four units wide: dark, with the light stripe over its right half.
TEST_F(RoomFlags, ThePolesLightStripeCoversItsRightHalf) {
  game.rooms[3].health = 9;
  draw_flag_of(2);
  int rows = 0;
  for (int y = 0; y < kHeight; ++y) {
    int first_dark = -1, dark = 0, light = 0, first_light = -1;
    for (int x = 0; x < kWidth; ++x) {
      if (at(x, y) == kPoleDark && first_dark < 0) first_dark = x;
      if (at(x, y) == kPoleLight && first_light < 0) first_light = x;
      dark += at(x, y) == kPoleDark;
      light += at(x, y) == kPoleLight;
    }
    if (dark == 0 || light == 0) continue;
    ++rows;
    EXPECT_EQ(dark, light) << y;
    EXPECT_EQ(first_light, first_dark + dark) << y;
  }
  EXPECT_GT(rows, 0);
}

TEST_F(RoomFlags, RoomsWithoutAFlagAndTheSettingOffDrawNothing) {
  for (const uint16_t kind : {1, 7, 15, 16}) {
    draw_flag_of(kind);
    EXPECT_EQ(count(kPoleDark) + count(kPoleLight) + count(kBarGap), 0) << kind;
  }
  settings.room_flags_shown = 0;
  draw_flag_of(2);
  EXPECT_EQ(count(kPoleDark) + count(kPoleLight) + count(kBarGap), 0);
}

}  // namespace
