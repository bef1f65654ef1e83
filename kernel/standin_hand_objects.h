#pragma once
// STAND-INS for the hand-thing operations the hand and the player instances call,
// until the hand's thing is built. Each does the least
// its caller relies on.
#include <cstdint>

#include "kernel/thing.h"

struct Player;

// The hand's animation and speed (machine-visible only through the hand's drawing).
void set_player_hand_animation(Player& player, int animation, int speed);
// Makes the player's hand thing when it has none.
void create_player_hand_thing(Player& player);
