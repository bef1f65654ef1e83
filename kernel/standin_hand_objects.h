#pragma once
// STAND-INS for the object and hand-thing operations the hand and the player
// instances call, until objects and the hand's thing are built. Each does the least
// its caller relies on.
#include <cstdint>

#include "kernel/thing.h"

struct Player;

// The thing that goes into the hand for a picked object (itself here), or none when
// the pick-up consumed it.
Thing* object_pick_up(Thing& object, int player);
// Gold piles and pots (object models 3, 6, 43) hold gold the hand drops as coins.
bool object_is_gold(const Thing& object);
// Frees the object when it is food (model 10); 1 when it did.
int thing_remove_if_food(Thing& object);
// The hand's animation and speed (machine-visible only through the hand's drawing).
void set_player_hand_animation(Player& player, int animation, int speed);
// Makes the player's hand thing when it has none.
void create_player_hand_thing(Player& player);
