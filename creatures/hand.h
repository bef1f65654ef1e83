#pragma once
// The hand: the list of up to 8 held things (newest first), what the hand may take,
// picking up and dropping, gold given to a creature or dropped as coins, taking things
// off the map and the links between a dragged thing and its dragger.
#include <cstdint>

#include "core/thing.h"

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
