#pragma once
// Direct control of a creature, riding along in one, the hand that picks things up
// and drops them, and the links between a dragged thing and its dragger.
#include <cstdint>

#include "core/thing.h"

void control_thing_as_passenger(int player, Thing& thing);
int control_creature_directly(int player, Thing& thing);
Thing* create_possession_creature(int player, int kind, const Coord3d& pos);
void leave_ride_along(int player, Thing& thing);
void release_possession(int player, Thing& thing);
void release_possession_on_death(Thing& creature);
int creature_is_player_controlled(const Thing& creature);
// The reveal range in slabs.
int view_range_for_thing(const Thing& thing);
void end_lens_effect_for_local(Thing& creature);

int put_thing_in_player_hand(uint16_t thing, int player);
int add_thing_to_hand(Thing& thing, int player);
int pick_up_thing_by_hand(uint16_t thing, int player);
int drop_thing_from_hand(int player, int cell_x, int cell_y, int update_hand);
int creature_can_be_dropped_at(const Thing& creature, int cell_x, int cell_y, int player);
int give_gold_to_creature(int player, Thing& gold, Thing& creature);
void drop_gold_coins(const Coord3d& pos, int32_t gold, int player);
int thing_is_pickable_by_player(const Thing& thing, int player);
int thing_is_pickable_simple(const Thing& thing, int player);
int own_thing_is_pickable_by_player(const Thing& thing, int player);
int own_creature_can_be_handled(const Thing& thing, int player);

void remove_creature_from_map(Thing& creature);
void return_creature_to_map(Thing& creature);
void take_thing_off_map(Thing& thing);
void put_thing_back_on_map(Thing& thing);

void set_drag_link(Thing& dragged, Thing& dragger);
void clear_drag_link(Thing& dragged, Thing& dragger);
void clear_drag_links(Thing& creature);
void clear_drag_links_of_dragged(Thing& creature);
