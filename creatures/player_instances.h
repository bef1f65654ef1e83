#pragma once
// Player instances: the rows, the transition flags they set on the player, and the
// target they act on. set_player_instance and process_player_instance are declared
// in creatures/instances.h.
#include <cstdint>

#include "core/player.h"
#include "core/thing.h"

enum PlayerInstance : int {
  kPlayerInstanceNone = 0,
  kPlayerInstanceGrab = 1,
  kPlayerInstanceRelease = 2,
  kPlayerInstanceSlap = 3,
  kPlayerInstanceSlapRecoil = 4,
  kPlayerInstancePossess = 5,
  kPlayerInstanceRideAlong = 6,
  kPlayerInstanceLeavePossession = 7,
  kPlayerInstanceLeaveRideAlong = 8,
  kPlayerInstanceQuery = 9,
  kPlayerInstanceEndQuery = 10,
  kPlayerInstanceSpiritRises = 11,
  kPlayerInstanceSpiritFlies = 12,
  kPlayerInstanceEndTransition = 13,
  kPlayerInstanceZoomToParchment = 14,
  kPlayerInstanceZoomFromParchment = 15,
  kPlayerInstanceZoomToPosition = 16,
  kPlayerInstanceRows = 17,
};

// Player::flags: bit 7 alone is the transition flag; bits 4 and 7 together the flags.
inline constexpr uint8_t kPlayerTransitionFlags = kPlayerViewHeld | kPlayerCameraKeysOff;

inline constexpr int kKindFloatingSpirit = 31;

// The player's instance target while it is still the thing that was aimed at (the
// same creation turn), else none.
Thing* player_instance_target(Player& player);

int set_player_instance(Player& player, int instance, int force);
void process_player_instance(Player& player);
