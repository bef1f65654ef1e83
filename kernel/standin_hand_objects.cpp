#include "kernel/standin_hand_objects.h"

#include "kernel/STRUCTS.h"
#include "rooms/standin_player_actions.h"

Thing* object_pick_up(Thing& object, int) { return &object; }
bool object_is_gold(const Thing& object) {
  return object.thing_class == kThingObject && (object.model == 3 || object.model == 6 || object.model == 43);
}
int thing_remove_if_food(Thing& object) {
  if (object.thing_class != kThingObject || object.model != 10) return 0;
  free_thing(object, 0);
  return 1;
}
void set_player_hand_animation(Player& player, int animation, int speed) {
  player.hand_animation = static_cast<uint32_t>(animation);
  note_standin_action("set_player_hand_animation", player.player_number, animation, speed);
}
void create_player_hand_thing(Player& player) { note_standin_action("create_player_hand_thing", player.player_number); }
