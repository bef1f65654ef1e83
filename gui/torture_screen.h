#pragma once
// The torture screen's door state, stepped by the winner's input; kept apart from its
// files and drawing so that every machine (and a test) can run it from the same input.
#include <cstdint>

inline constexpr int kTortureDoors = 9;

struct TortureDoor {
  int16_t sprite_x, sprite_y;
  int16_t hot_x, hot_y, hot_width, hot_height;
  int16_t sample;
};

enum TortureDoorState : int32_t { kDoorIdle = 0, kDoorOpen = 1, kDoorClosing = 2, kDoorInAction = 3, kDoorEnding = 4 };

struct TortureScreen {
  int32_t state = kDoorIdle;
  int32_t active = -1;  // the door acted on, or -1
  int32_t frame = 0, target = 0, step = 0;
  bool pending_click = false;
  int32_t volume[kTortureDoors] = {};
  int32_t ramp[kTortureDoors] = {};
};
