// The torture screen's door state: opening on the pointer, acting while the button is
// held, closing after the frames reach their targets, and only the winner's input.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/torture_screen.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"

namespace {

constexpr uint8_t kLeave = 1, kClicked = 2, kHeld = 4;

// The centre of a door's hot box.
int32_t cx(int d) { return kTortureDoorTable[d].hot_x + kTortureDoorTable[d].hot_width / 2; }
int32_t cy(int d) { return kTortureDoorTable[d].hot_y + kTortureDoorTable[d].hot_height / 2; }

// Frames until the animation reaches its target.
void settle(TortureScreen& s) {
  for (int i = 0; i < 20 && s.frame != s.target; ++i) torture_animate(s);
}

TEST(TortureScreen, DoorsFollowThePointerAndTheButton) {
  TortureScreen s;
  struct Step {
    uint8_t action;
    int door;  // the pointer over this door, -1 off every door
    int state, active, frame, target;
  };
  const Step steps[] = {
      {0, 4, kDoorOpen, 4, 3, 7},            // onto door 5: it opens
      {kClicked, 4, kDoorInAction, 4, 7, 11},  // a click sets it going
      {kHeld, 4, kDoorInAction, 4, 11, 11},    // held: it keeps going at frame 11
      {0, 4, kDoorEnding, 4, 12, 8},         // released: it ends
      {0, 4, kDoorOpen, 4, 7, 7},
      {0, -1, kDoorClosing, 4, 8, 4},        // off the door: it closes
      {0, -1, kDoorIdle, -1, 4, 4},
      {0, 8, kDoorOpen, 8, 3, 7},            // another door
  };
  for (const Step& st : steps) {
    const int32_t x = st.door >= 0 ? cx(st.door) : 0, y = st.door >= 0 ? cy(st.door) : 470;
    EXPECT_FALSE(torture_step(s, st.action, x, y));
    EXPECT_EQ(s.state, st.state) << int(st.action) << "/" << st.door;
    EXPECT_EQ(s.active, st.active);
    EXPECT_EQ(s.frame, st.frame);
    EXPECT_EQ(s.target, st.target);
    settle(s);
  }
  EXPECT_TRUE(torture_step(s, kLeave, 0, 0));
}

TEST(TortureScreen, LeavingADoorWhileItOpensWaitsForTheOpening) {
  TortureScreen s;
  torture_step(s, 0, cx(0), cy(0));
  torture_animate(s);
  torture_step(s, 0, 5, 470);  // off the door at frame 4 of 3..7
  EXPECT_EQ(s.state, kDoorOpen);
  settle(s);
  torture_step(s, 0, 5, 470);
  EXPECT_EQ(s.state, kDoorClosing);
}

TEST(TortureScreen, VolumeRampsUpToFullAndDownToSilence) {
  TortureScreen s;
  s.ramp[2] = 16;
  for (int i = 0; i < 10; ++i) torture_animate(s);
  EXPECT_EQ(s.volume[2], 127);
  EXPECT_EQ(s.ramp[2], 0);
  s.ramp[2] = -16;
  for (int i = 0; i < 10; ++i) torture_animate(s);
  EXPECT_EQ(s.volume[2], 0);
  EXPECT_EQ(s.ramp[2], 0);
}

bool same(const TortureScreen& a, const TortureScreen& b) {
  return a.state == b.state && a.active == b.active && a.frame == b.frame && a.target == b.target &&
         a.step == b.step && a.pending_click == b.pending_click &&
         std::memcmp(a.volume, b.volume, sizeof a.volume) == 0 && std::memcmp(a.ramp, b.ramp, sizeof a.ramp) == 0;
}

TEST(TortureScreen, OnlyAWinnerDrivesTheScreenAndTwoMachinesAgree) {
  std::memset(&game, 0, sizeof game);
  for (int p = 0; p < 2; ++p) {
    game.players[p].flags = kPlayerInUse;
    game.players[p].packet_slot = uint8_t(p);
  }
  game.players[0].victory_state = 2;  // lost
  EXPECT_EQ(torture_controller(), -1);
  game.players[1].victory_state = 1;  // won
  EXPECT_EQ(torture_controller(), 1);
  // Two machines stepping from the same exchanged input keep the same doors.
  TortureScreen a, b;
  const struct {
    uint8_t action;
    int32_t x, y;
  } inputs[] = {{0, cx(2), cy(2)}, {kHeld, cx(2), cy(2)}, {kHeld, cx(2), cy(2)}, {0, 10, 470}, {0, cx(6), cy(6)}};
  for (const auto& in : inputs)
    for (int frame = 0; frame < 6; ++frame) {
      torture_step(a, in.action, in.x, in.y);
      torture_step(b, in.action, in.x, in.y);
      torture_animate(a);
      torture_animate(b);
      EXPECT_TRUE(same(a, b));
    }
  EXPECT_EQ(a.active, 6);
}

}  // namespace
