/*
 * Setting an animation stores its number in the player record, while the speed reaches only the
 * journal note; creating a hand thing is merely noted.
 */
#include "kernel/objects.h"
#include "kernel/standin_hand_objects.h"

#include "kernel/STRUCTS.h"
#include "rooms/standin_player_actions.h"

void set_player_hand_animation(Player& player, int animation, int speed) {
  player.hand_animation = static_cast<uint32_t>(animation);
  note_standin_action("set_player_hand_animation", player.player_number, animation, speed);
}
void create_player_hand_thing(Player& player) { note_standin_action("create_player_hand_thing", player.player_number); }
