// STAND-INS until possession and the hand are built: nothing is controlled or held;
// hand actions are noted in the stand-in journal.
#include "creatures/possession_and_hand.h"

#include "rooms/standin_player_actions.h"

void control_thing_as_passenger(int, Thing&) {}
// Returns 0 with the creature unchanged, in keeping with creature_is_player_controlled, which also
// answers 0.
int control_creature_directly(int, Thing&) { return 0; }
// The result is null for any kind and position, so a caller must test it before taking control.
Thing* create_possession_creature(int, int, const Coord3d&) { return nullptr; }
void leave_ride_along(int, Thing&) {}
void release_possession(int, Thing&) {}
void release_possession_on_death(Thing&) {}
int creature_is_player_controlled(const Thing&) { return 0; }
// The range is the same for any thing, whatever its kind or level.
int view_range_for_thing(const Thing&) { return 7; }
void end_lens_effect_for_local(Thing&) {}
int put_thing_in_player_hand(uint16_t, int) { return 0; }
int add_thing_to_hand(Thing&, int) { return 0; }
int pick_up_thing_by_hand(uint16_t thing, int player) {
  // The note comes first, so the attempt shows in the journal even though nothing is picked up and
  // the result is 0.
  note_standin_action("pick_up_thing_by_hand", thing, player);
  return 0;
}
int drop_thing_from_hand(int player, int x, int y, int update) {
  // All four arguments are noted as given; the cell is not checked, nor is
  // creature_can_be_dropped_at asked.
  note_standin_action("drop_thing_from_hand", player, x, y, update);
  return 0;
}
int creature_can_be_dropped_at(const Thing&, int, int, int) { return 0; }
// Returns 1, but neither the creature nor the gold thing is altered.
int give_gold_to_creature(int, Thing&, Thing&) { return 1; }
void drop_gold_coins(const Coord3d&, int32_t, int) {}
// This and the three tests after it answer 0 for any thing and player, so none of them singles out
// a thing for the hand.
int thing_is_pickable_by_player(const Thing&, int) { return 0; }
int thing_is_pickable_simple(const Thing&, int) { return 0; }
int own_thing_is_pickable_by_player(const Thing&, int) { return 0; }
int own_creature_can_be_handled(const Thing&, int) { return 0; }
// The creature stays on the map, so return_creature_to_map has nothing to undo and a matched pair
// of calls leaves it as it was.
void remove_creature_from_map(Thing&) {}
void return_creature_to_map(Thing&) {}
void take_thing_off_map(Thing&) {}
void put_thing_back_on_map(Thing&) {}
// No link is stored between the two things, which is why the clearing functions below have nothing
// to do.
void set_drag_link(Thing&, Thing&) {}
void clear_drag_link(Thing&, Thing&) {}
void clear_drag_links(Thing&) {}
void clear_drag_links_of_dragged(Thing&) {}
