#pragma once
// A cleared game structure with two Gaolers in play (players 0 and 1, 0 local), each
// dungeon knowing its own number, and the game turn at 1000.
#include "kernel/kernel_fixture.h"
#include "sound/standin_sound_services.h"
#include "support/packed_value.h"

class RoomsTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    for (int d = 0; d < kPlayerCount; ++d) game.dungeons[d].owner = static_cast<int8_t>(d);
    Player& p1 = game.players[1];
    p1.flags = kPlayerInUse;
    p1.kind = kPlayerKindGaoler;
    p1.player_number = 1;
    game.game_turn = 1000;
    standin_sound_journal().clear();
  }
  static int sound_count(int what, int value) {
    int n = 0;
    for (const StandinSoundCall& c : standin_sound_journal()) n += c.what == what && c.value == value;
    return n;
  }
};
