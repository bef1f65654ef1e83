#pragma once
// A cleared game structure with a small claimed realm for player 0 (heart room and
// claimed floor in earth), each dungeon knowing its own number, powers and rooms
// available, and the computer record of player 0 set up from type 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/computer_internal.h"
#include "kernel/kernel_fixture.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "tools/datakit/map_builder.h"
#include "world/SLAB.h"

class ComputerTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    for (int d = 0; d < kPlayerCount; ++d) game.dungeons[d].owner = static_cast<int8_t>(d);
    game.game_turn = 1000;
  }
  static void map(const std::vector<std::string>& rows, const std::vector<std::string>& owners = {}) {
    ASSERT_EQ(datakit::build_ascii_map(game, rows, owners), "");
  }
  static void gaoler(int player) {
    Player& p = game.players[player];
    p.flags = kPlayerInUse;
    p.kind = kPlayerKindGaoler;
    p.player_number = static_cast<uint8_t>(player);
  }
  // Player 0's heart room over the 3 x 3 slabs round slab (sx, sy), recorded as its first
  // room of the kind.
  static void heart_room_around(int sx, int sy) {
    Room* heart = alloc_room();
    heart->owner = 0;
    heart->kind = 7;
    heart->centre_x = static_cast<uint8_t>(sx * 3 + 1);
    heart->centre_y = static_cast<uint8_t>(sy * 3 + 1);
    for (int y = sy - 1; y <= sy + 1; ++y)
      for (int x = sx - 1; x <= sx + 1; ++x) slab_at(x, y).room = static_cast<uint16_t>(heart->index);
    game.dungeons[0].first_room_of_kind[7] = heart->index;
  }
  static int count_reports(const ErrorCapture& errors, const std::string& text) {
    int n = 0;
    for (const auto& e : errors.all()) n += e.message == text;
    return n;
  }
};
