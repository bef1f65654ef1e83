#pragma once
// Path search on the navigation mesh: a best-first corridor search over triangles run
// from both ends, a funnel pass that turns the corridor into waypoints, and the nudge
// that moves corner waypoints off the walls they hug.
#include <cstdint>

#include "world/NAVIGATE.h"

void path_init8(NavPath& path, int32_t ax, int32_t ay, int32_t bx, int32_t by, int mode,
                int size_class);
// Whether path_init8 in its path mode (-2) would give any waypoint, without making them.
int path_exists8(int32_t ax, int32_t ay, int32_t bx, int32_t by, int size_class);
void nearest_search(int size_class, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t& x,
                    int32_t& y);
void set_nearpoint(int t, int j, int32_t& x, int32_t& y);
void creature_radius_set(int size_class);
void fits_thro_init();
int find_route(int s, int g);
void gate_path_init(NavGateRoute& gates, int32_t ax, int32_t ay, int32_t bx, int32_t by);
void gate_path_to_waypoints(const NavGateRoute& gates, NavPath& path, int fraction);

// Bumped by whatever changes what a search reads: the mesh, its colours or its edge
// classes (an area or whole-map build, a region fill that widens an edge); a fill that
// only renumbers regions leaves it. Answers kept from earlier path searches hold only
// while it stands; it is not part of the game, only of this machine's memory.
extern uint64_t nav_mesh_version;

// The triangle sequence of the last route found (start first) and its length in edges
// (-1 none).
extern int32_t nav_route[NAV_TRIANGLES_MAX];
extern int32_t nav_route_length;
