#pragma once
// Route following: a creature holds up to ten waypoints of its path, walks straight
// between them, slides flush and follows walls where the straight step is blocked,
// and makes its route anew when it drifts, loops or the navigation changed.
#include <cstdint>

#include "core/thing.h"
#include "world/ROUTES.h"

// Results of ariadne_move and follow_route.
inline constexpr int kAriadneMoving = 0;
inline constexpr int kAriadneArrived = 1;
inline constexpr int kAriadneNoRoute = 2;
inline constexpr int kAriadneFailed = 3;

int follow_route(Thing& creature, const Coord3d& target, Coord3d& next, int32_t speed,
                 int ignore_doors);
int ariadne_move(Thing& creature, const Coord3d& target, int32_t speed, Coord3d& next,
                 int ignore_doors);
// 0, or 2 when no path exists.
int init_ariadne_route(Thing& creature, const Coord3d& target, int32_t speed, int ignore_doors);

// The record-level operations, for the tests and the creature code.
int init_ariadne_record(Thing& creature, AriadneRoute& route, const Coord3d& target, int32_t speed,
                        int ignore_doors);
Coord3d ariadne_waypoint_subgoal(const Thing& creature, const AriadneRoute& route, int k);
bool ariadne_path_blocked(Thing& creature, const Coord3d& point);
