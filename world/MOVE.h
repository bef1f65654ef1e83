#pragma once
// Thing movement: relinking in the map-who lists, the per-class move steps that apply
// a turn's movement against the map, the creature move set-ups and movement states
// that follow routes, and putting things stuck in solid map back on free ground.
#include <cstdint>

#include "core/thing.h"

void move_thing_in_map(Thing& thing, const Coord3d& pos);
// Whether moving the thing's box from a to b changes no cell and no cube level.
bool thing_box_in_same_cells(const Thing& thing, const Coord3d& a, const Coord3d& b);
bool move_thing_to_valid_position(Thing& thing);
bool find_valid_position_near(const Thing& thing, Coord3d& pos);

int setup_person_move_to_cell(Thing& creature, int cell_x, int cell_y, uint8_t flags);
int setup_person_move_to_coord(Thing& creature, const Coord3d& pos, uint8_t flags);
int setup_person_move_to_cell_on_route(Thing& creature, int cell_x, int cell_y, uint8_t flags);
int setup_person_move_to_coord_on_route(Thing& creature, const Coord3d& pos, uint8_t flags);
int setup_person_tunnel_to_cell(Thing& creature, int cell_x, int cell_y);
int setup_person_move_backwards_to_cell(Thing& creature, int cell_x, int cell_y, uint8_t flags);
int setup_person_move_backwards_to_coord(Thing& creature, const Coord3d& pos, uint8_t flags);
bool setup_random_adjacent_move(Thing& creature);

// The thing's tint: draw mode (draw flags bits 2-3) and the value it draws with.
void set_thing_draw_flags(Thing& thing, uint8_t value, int mode);

// 1 arrived, -1 no route, 0 under way.
int creature_move_to(Thing& creature, const Coord3d& target, int32_t speed, uint8_t flags,
                     int backwards);
int creature_move_along_route(Thing& creature, const Coord3d& target, int32_t speed, uint8_t flags,
                              int backwards);
int creature_move_by_route_solver(Thing& creature, const Coord3d& target, int32_t speed);

int move_to_position_state(Thing& creature);
int move_backwards_state(Thing& creature);
int tunnel_state(Thing& creature);
// Fills the movement states' rows of the creature state table.
void register_movement_states();

// Move steps, once a turn per thing of the class; 1 when the thing may be touched
// further (the shot step gives 0 when the shot hit something).
int creature_move_step(Thing& creature);
// move_thing_in_map at the creature's own position, as its turn ends. The move steps
// keep the cells they walk under each thing and take them again while they hold.
void settle_creature_in_map(Thing& creature);
// get_floor_height_under_thing_at at the thing's own position, from the cells kept.
uint32_t floor_height_under_thing(const Thing& thing);
int shot_move_step(Thing& shot);
int object_move_step(Thing& object);
int effect_element_move_step(Thing& element);
int dead_creature_move_step(Thing& body);
int effect_move_step(Thing& effect);

