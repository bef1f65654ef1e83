#pragma once
// STAND-INS for the creature services that thing movement and the route code call,
// until the creature state machine, instances, turning and appearance are built.
// Each does the least the movement code relies on; none of this is final.
#include <cstdint>

#include "kernel/thing.h"

struct Person;

// States the movement code enters or names.
inline constexpr int kStateMoveToPosition = 14;
inline constexpr int kStateTunnel = 28;
inline constexpr int kStateHeroChoosesTarget = 34;
inline constexpr int kStateMoveBackwardsToPosition = 71;
inline constexpr int kStateTunnellerChoosesTarget = 77;

// Instances the movement code starts.
inline constexpr int kInstanceTunnelDig = 33;
inline constexpr int kInstanceLongMove = 14;

// Person fields whose place the creature record has not fixed yet: the movement vector
// with its moving flag, and the movement flags (0x08 put back on free ground this
// turn, 0x10 does not walk into other creatures). They are kept in a free stretch of
// the record until the state machine names them.
inline constexpr uint8_t kCreaturePutBack = 0x08;
inline constexpr uint8_t kCreatureAvoidsCreatures = 0x10;
Velocity3 creature_movement_vector(const Person& person);
void set_creature_movement_vector(Person& person, const Velocity3& vector);
uint8_t creature_moving_flags(const Person& person);
void set_creature_moving_flags(Person& person, uint8_t flags);
uint8_t creature_motion_flags(const Person& person);
void set_creature_motion_flags(Person& person, uint8_t flags);
// Tunneller's target player (255 none).
uint8_t creature_tunnel_target_player(const Person& person);

// Turning by at most the kind's turn speed (a fixed 64 here); the angle still to turn.
int32_t creature_turn_to_angle(Thing& creature, int32_t angle);
int32_t creature_turn_to_pos(Thing& creature, const Coord3d& pos);
int32_t creature_turn_away_from(Thing& creature, const Coord3d& pos);
// move_speed := speed clamped to -256..256.
void creature_set_speed(Thing& creature, int32_t speed);

// State machine: the state is stored; no state has a move check or a new-slab call.
int internal_set_creature_state(Thing& creature, int state);
int creature_state_move_check(Thing& creature, int state);
void creature_state_new_slab(Thing& creature, int state);

// Instances: none is available; starting one records it as the current instance.
bool creature_instance_is_available(const Thing& creature, int instance);
bool creature_instance_has_reset(const Thing& creature, int instance);
bool creature_is_using_instance(const Thing& creature);
void set_creature_instance(Thing& creature, int instance, int repeat, uint16_t target,
                           const Coord3d* pos);

bool creature_shows_walk_anim(const Thing& creature);
void hero_record_visited_cell(Thing& creature);
void reveal_area_at_slab(Thing& creature, int cell_x, int cell_y);
bool creature_kind_avoids_hazard(const Thing& creature);
// Whether the navigation finds a route to the position.
bool creature_has_path_to(Thing& creature, const Coord3d& pos, int ignore_doors);

// Shots (stand-ins): the shot kind's row bytes the move step reads, the hit filters and
// the hit handlers. No kind passes through things or asks for simple map hits; every
// filter accepts any creature or object; a hit ends nothing.
bool shot_kind_passes_through_things(const Thing& shot);
bool shot_kind_hits_map(const Thing& shot);
bool thing_can_be_shot(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);
bool creature_can_be_shot(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);
bool shot_target_is_enemy(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);
bool shot_target_is_enemy_creature(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);
int shot_hit_thing(Thing& shot, Thing& target);
int shot_hit_map(Thing& shot, const Coord3d& pos);
int shot_hit_map_simple(Thing& shot, const Coord3d& pos);

// Effect elements' floor reactions (stand-in: no kind has the terrain flag).
struct FloorReaction {
  uint16_t effect;
  uint16_t sample;
  uint16_t volume;
  uint8_t ends_life;
};
// which: 0 other ground, 1 water, 2 lava; none when the kind lacks the terrain flag
// or the floor-reaction byte.
const FloorReaction* effect_element_floor_reaction(int kind, int which);

// Rubble of a dug slab's cell (stand-ins: no effect is made).
void create_rubble_effect_column(int cell_x, int cell_y, int height, int player);
void create_double_rubble_effect_column(int cell_x, int cell_y, int height, int player);
// The map cell of the creature's current imp task (Person +143).
uint16_t creature_task_cell(const Person& person);
