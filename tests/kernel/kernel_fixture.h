#pragma once
// A cleared game structure with player 0 as the local Gaoler, its camera at the map's
// middle, and the thing update table restored after each test.
#include <gtest/gtest.h>

#include <cstring>

#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_update_table.h"

inline constexpr Coord3d kMiddle{128 * 256, 128 * 256, 0};

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_table_, thing_update_table, sizeof saved_table_);
    std::memset(&game, 0, sizeof game);
    game.player_numbers.hero_player_number = 4;
    game.player_numbers.neutral_player_number = 5;
    free_all_structures();
    init_thing_tables();
    local_player_number = 0;
    leave_level = false;
    quit_game = false;
    Player& p = game.players[0];
    p.flags = kPlayerInUse;
    p.kind = kPlayerKindGaoler;
    p.player_number = 0;
    p.view_mode = 2;
    p.current_camera = kCameraIsometric;
    p.cameras[kCameraIsometric].x = kMiddle.x;
    p.cameras[kCameraIsometric].y = kMiddle.y;
  }
  void TearDown() override { std::memcpy(thing_update_table, saved_table_, sizeof saved_table_); }

  // A plain thing of a class taken straight from the pool and linked into its list.
  static Thing& raw_thing(uint8_t thing_class) {
    Thing* t = alloc_thing();
    EXPECT_NE(t, nullptr);
    t->thing_class = thing_class;
    add_thing_to_class_list(*t, thing_class_list(thing_class));
    return *t;
  }

 private:
  ThingUpdateFunction saved_table_[kThingClassCount];
};
