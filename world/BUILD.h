#pragma once
// Dig tagging, digging out and clearing slabs, wall reinforcement and the release of
// walls that lost their owner's floor; and the refresh of what is derived from the map
// after its shape changed.

// Navigation map, ceiling heights and lights over a rectangle of map cells.
void map_area_changed(int x0, int y0, int x1, int y1);

int tag_slab_for_digging(int cell_x, int cell_y, int player);
int tag_slab(int cell_x, int cell_y, int player);
void untag_slab_with_sound(int cell_x, int cell_y, int player);
int untag_slab(int cell_x, int cell_y, int player);

void dig_out_slab(int cell_x, int cell_y, int player);
void set_slab_to_dug_floor(int cell_x, int cell_y);
void clear_slab_to_floor(int cell_x, int cell_y, int player);

struct Thing;
void creature_reinforce_wall(Thing& creature, int sx, int sy);
void release_orphaned_walls(int player, int sx, int sy);
void revert_isolated_walls(int player, int sx, int sy);
void reinforce_corner_earth(int player, int sx, int sy);
