#pragma once
// Finding creatures for the panel and the hand, searches near a point, routes for a
// creature, and the discovery of slabs around a walking creature.
#include <cstdint>

#include "core/thing.h"

Thing* find_next_creature_for_panel(int kind, int column, int for_pickup);
int zoom_to_next_creature(int kind, int column);
Thing* pick_up_next_creature(int kind, int column, int player);
Thing* find_highest_level_creature(int kind, int for_pickup);
Thing* find_lowest_level_creature(int kind, int for_pickup);
int find_next_annoyed_creature(int player, int current);
// x and y in position units.
Thing* find_nearest_power_target_around(int player, int x, int y);
Thing* find_nearest_selectable_thing_around(int player, int x, int y);
// The first heart of players 0..4 in order (not the creature's owner, in use, not allied
// both ways) that the creature sees within its combat distance. A heart being destroyed
// counts too: the object fight it starts ends when it finds the heart destroyed.
Thing* find_visible_enemy_dungeon_heart(Thing& creature);
Thing* find_first_model6_creature();
bool model6_creature_is_imprisoned(int player);
int set_query_creature(int player, Thing* thing);
int dead_creature_not_held(const Thing& thing);

int creature_has_path_to(Thing& creature, const Coord3d& pos, int ignore_doors);
int init_creature_route_to(Thing& creature, const Coord3d& pos, int ignore_doors);

// The slab's revealing, in slab coordinates.
// 1 when the slab was newly revealed to the player (players 0..3).
int reveal_slab_for_player(int player, int sx, int sy);
// The slab's four revealed bits (players 0..3) become the mask.
void set_slab_revealed_mask(int mask, int sx, int sy);
// Reveals the slabs around the creature's new map cell for its owner.
void reveal_area_at_slab(Thing& creature, int cell_x, int cell_y);
