#pragma once
// Straight lines between two positions against the map: sight in the plane and in
// three dimensions (solid cells, doors, hazard floors), whether a line stays in a room,
// and a ray cast.
#include <cstdint>

#include "core/GameStructure.h"

bool line_of_sight_2d(const Coord3d& from, const Coord3d& to);
bool line_stays_in_room(const Coord3d& from, const Coord3d& to, const Room* room);

bool line_of_sight_3d(const Coord3d& from, const Coord3d& to);
bool line_of_sight_3d_to_door(const Coord3d& from, const Coord3d& to, const Thing* door);
// 0 blocked, 1 clear, 2 clear across a hazard floor.
int line_of_sight_3d_for_player(const Coord3d& from, const Coord3d& to, int player);
int line_of_sight_3d_nav_to_door(const Coord3d& from, const Coord3d& to, const Thing* door);

// Steps from `from` towards yaw and pitch, stopping before the first solid point; the
// point reached goes to `out` and its z is returned.
int32_t project_ray(const Coord3d& from, Coord3d& out, int32_t yaw, int32_t pitch,
                    int32_t step_length, int32_t count);
