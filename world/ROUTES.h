#pragma once
// Route questions asked of the navigation by creatures, rooms and computer players,
// and the per-turn step solver of creatures that tunnel straight for their target.
// Also the route records kept in a creature's control record, and the wall-following
// geometry that the tunnelling solver and the route follower share.
#include <cstdint>

#include "core/records/person.h"
#include "core/thing.h"

#pragma pack(push, 1)

// The tunnelling solver's record, Person +490.
struct TunnelRoute {
  uint8_t state;            // 1..7
  uint8_t wall_side;        // 1 wall on the left, 2 on the right
  uint8_t turn_count;       // consecutive turns of one sense
  uint8_t turn_sense;       // 1 left, 2 right, 0 none
  uint8_t push_counter;
  int32_t wall_target_distance;  // to the target when the wall was met
  int32_t subgoal_distance;      // to the subgoal when it was set
  int32_t heading;
  uint8_t unnamed_17[4];
  uint16_t dig_cell;       // centre cell (x + 256 y) of the slab to dig
  uint16_t dig_cell_seen;  // the same, compared by the mover
  uint8_t unnamed_25[2];
  Coord3d subgoal;
  Coord3d target;
  uint8_t unnamed_39[6];
};

// The route follower's record, Person +535.
struct AriadneRoute {
  Coord3d start;
  Coord3d target;  // all zero after arrival
  Coord3d subgoal;
  Coord3d next;
  Coord3d manoeuvre_start;
  uint8_t ignore_doors;
  uint8_t unnamed_31;
  uint8_t wall_side;  // 1 wall on the left, 2 on the right
  uint8_t state;      // 1 straight, 2 following a wall, 3 going to a flush point
  uint8_t chose_at_start;
  uint8_t replan;
  uint16_t manoeuvre_heading;
  int16_t speed;
  uint8_t current;
  uint16_t waypoints[10][2];
  uint8_t held;
  uint8_t total;
  Coord3d flush_point;   // A
  Coord3d blocked_step;  // B
  uint8_t at_flush;      // 1 choose a manoeuvre, 2 go on following the wall
  uint16_t wall_heading;
  int32_t best_distance;  // the last two bytes are also the word cleared on a new route
};

struct CreatureRoute {
  TunnelRoute tunnel;
  AriadneRoute ariadne;
};

#pragma pack(pop)

static_assert(sizeof(TunnelRoute) == 45);
static_assert(sizeof(AriadneRoute) == 102);
static_assert(sizeof(CreatureRoute) == sizeof(Person::route));
static_assert(offsetof(TunnelRoute, dig_cell) == 511 - 490);
static_assert(offsetof(TunnelRoute, subgoal) == 517 - 490);
static_assert(offsetof(TunnelRoute, target) == 523 - 490);
static_assert(offsetof(AriadneRoute, ignore_doors) == 565 - 535);
static_assert(offsetof(AriadneRoute, wall_side) == 567 - 535);
static_assert(offsetof(AriadneRoute, speed) == 573 - 535);
static_assert(offsetof(AriadneRoute, waypoints) == 576 - 535);
static_assert(offsetof(AriadneRoute, held) == 616 - 535);
static_assert(offsetof(AriadneRoute, flush_point) == 618 - 535);
static_assert(offsetof(AriadneRoute, at_flush) == 630 - 535);
static_assert(offsetof(AriadneRoute, best_distance) == 633 - 535);

// The record is copied out of and back into the control record's bytes.
CreatureRoute load_creature_route(const Person& person);
void store_creature_route(Person& person, const CreatureRoute& route);

// The mesh's size class of a creature (0..3).
int creature_size_class(const Thing& creature);
// Half the creature's footprint.
int32_t creature_half_footprint(const Thing& creature);
// Sets the route filters for a creature (ignore doors: nobody's doors block).
void set_creature_route_filters(const Thing& creature, int ignore_doors);

int can_navigate_between(const Coord3d& a, const Coord3d& b);
void plan_route(Thing& creature, const Coord3d& target, Coord3d& out, int ignore_doors);
int32_t get_creature_route_length(Thing& creature, const Coord3d& target, int ignore_doors);
int init_route(TunnelRoute& route, const Coord3d& target);
// 1 move towards the subgoal, 2 dig the slab whose centre cell is recorded.
int resolve_route_step(Thing& creature, const Coord3d& target, uint8_t flags);

// ---- wall-following geometry shared with the route follower ----

// Whether the straight move of the creature to the point is blocked (as each user
// defines it).
using RouteProbe = bool (*)(Thing& creature, const Coord3d& point, uint8_t flags);

struct HeadingSide {
  int16_t heading;
  uint8_t side;
};
extern const HeadingSide vertical_wall_table[4];
extern const HeadingSide horizontal_wall_table[4];
extern const HeadingSide corner_table[8];
extern const int8_t axis_offsets[4][2];  // north, east, south, west

// One step of the length from the point along the heading; z at the creature's height
// there.
Coord3d route_step(const Thing& creature, const Coord3d& from, int32_t heading, int32_t length);
// The same step's x and y, at height 0.
Coord3d route_step_xy(const Coord3d& from, int32_t heading, int32_t length);
int route_blocked_axes(Thing& creature, const Coord3d& point, RouteProbe probe, uint8_t flags);
Coord3d route_flush_position(const Thing& creature, const Coord3d& point, int axes);
int32_t route_next_wall_direction(Thing& creature, int32_t step, int side, RouteProbe probe,
                                  uint8_t flags);
bool route_wall_ends(Thing& creature, Coord3d& point, int32_t heading, int32_t step, int side,
                     RouteProbe probe, uint8_t flags);

// The tunnelling probes and steps, under their own names.
int tunnel_blocked_axes(Thing& creature, const Coord3d& point, uint8_t flags);
bool tunnel_straight_clear(Thing& creature, const Coord3d& from, const Coord3d& to, int32_t step,
                           uint8_t flags);
int32_t tunnel_next_wall_direction(Thing& creature, int32_t step, int side, uint8_t flags);
bool tunnel_wall_ends(Thing& creature, Coord3d& point, int32_t heading, int32_t step, int side,
                      uint8_t flags);
