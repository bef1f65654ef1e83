#pragma once
// A cleared game structure with two Gaolers in play (players 0 and 1, 0 local), each
// dungeon knowing its own number, and the game turn at 1000. Sound plays on the null
// device from the kit's banks.
#include "kernel/kernel_fixture.h"
#include "support/packed_value.h"
#include "support/sound_kit.h"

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
    host::null::audio_clear_calls();
  }
  // Samples started: `what` 1 speech, 2 non-positional, 3 on a thing.
  static int sound_count(int what, int value) {
    int n = 0;
    for (const auto& [owner, sample] : SoundKit::started()) {
      const int emitter = int(owner) - 4000;
      const int kind = emitter == speech_emitter() ? 1 : emitter == non_3d_emitter() ? 2 : 3;
      n += kind == what && sample == value;
    }
    return n;
  }
  SoundKit sound_;
};
