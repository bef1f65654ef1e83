/*
 * Gives the movement and route code a small set of creature services. Motion data is packed into
 * eight raw bytes of the person record and reached only through the accessors here, while turning,
 * speed, state and instance calls write straight to the creature or its person. Route questions go
 * to the navigation code, and shot filters judge by thing class and owner. The other services
 * answer no, zero or null, or do nothing, so callers take their plain path.
 */
#include "creatures/movement_standins.h"

#include <algorithm>

#include "kernel/GameStructure.h"
#include "kernel/angles.h"
#include "kernel/STRUCTS.h"
#include "world/ROUTES.h"

namespace {

// Layout from this offset: bytes 0 to 5 hold x, y and z as 16-bit values, byte 6 the moving flags,
// byte 7 the motion flags. Readers and writers must agree on it.
constexpr int kMotionAt = 0;  // offsets in Person::unnamed_711
constexpr int32_t kStandinTurnSpeed = 64;

// Low byte first, put together by hand, so neither alignment nor the host's byte order matters.
// The value -2 is stored as FE FF and reads back as -2.
int16_t read_s16(const uint8_t* b) { return int16_t(b[0] | (b[1] << 8)); }
void write_s16(uint8_t* b, int16_t v) {
  b[0] = uint8_t(v);
  b[1] = uint8_t(uint16_t(v) >> 8);
}

}  // namespace

Velocity3 creature_movement_vector(const Person& person) {
  const uint8_t* b = person.unnamed_711 + kMotionAt;
  return Velocity3{read_s16(b), read_s16(b + 2), read_s16(b + 4)};
}
void set_creature_movement_vector(Person& person, const Velocity3& v) {
  uint8_t* b = person.unnamed_711 + kMotionAt;
  write_s16(b, v.x);
  write_s16(b + 2, v.y);
  write_s16(b + 4, v.z);
}
uint8_t creature_moving_flags(const Person& person) { return person.unnamed_711[kMotionAt + 6]; }
void set_creature_moving_flags(Person& person, uint8_t flags) {
  person.unnamed_711[kMotionAt + 6] = flags;
}
uint8_t creature_motion_flags(const Person& person) { return person.unnamed_711[kMotionAt + 7]; }
void set_creature_motion_flags(Person& person, uint8_t flags) {
  person.unnamed_711[kMotionAt + 7] = flags;
}
uint8_t creature_tunnel_target_player(const Person& person) { return person.state_scratch[0]; }

// A full circle is 2048 units, so the mask wraps the heading. From 2040 towards 88 the difference
// is 96: the first call turns 64, to 2104 & 2047 = 56, and returns 32; the second arrives and
// returns 0. Taking the smaller of step and difference prevents overshooting.
int32_t creature_turn_to_angle(Thing& creature, int32_t angle) {
  const int32_t d = get_angle_difference(creature.heading, angle);
  const int32_t s = get_turn_direction(creature.heading, angle);
  const int32_t step = std::min(kStandinTurnSpeed, d);
  creature.heading = uint16_t((creature.heading + step * s) & 2047);
  return get_angle_difference(creature.heading, angle);
}
int32_t creature_turn_to_pos(Thing& creature, const Coord3d& pos) {
  return creature_turn_to_angle(creature, get_angle_xy(creature.pos, pos));
}
int32_t creature_turn_away_from(Thing& creature, const Coord3d& pos) {
  // 1024 is half a circle, so this faces directly away from the position.
  return creature_turn_to_angle(creature, (get_angle_xy(creature.pos, pos) + 1024) & 2047);
}
void creature_set_speed(Thing& creature, int32_t speed) {
  // The speed is narrowed to 16 bits before the clamp, so callers should pass a value that fits. A
  // creature without a person is left unchanged.
  if (Person* person = person_of(creature))
    person->move_speed = int16_t(std::clamp<int32_t>(int16_t(speed), -256, 256));
}

// Stores the low eight bits only; the pending state is untouched and no cleanup of the old state
// runs.
int internal_set_creature_state(Thing& creature, int state) {
  creature.state = uint8_t(state);
  return 1;
}
int creature_state_move_check(Thing&, int) { return 0; }
void creature_state_new_slab(Thing&, int) {}

bool creature_instance_is_available(const Thing&, int) { return false; }
bool creature_instance_has_reset(const Thing&, int) { return false; }
bool creature_is_using_instance(const Thing& creature) {
  const Person* person = person_of(creature);
  return person && person->current_instance != 0;
}
// The repeat count and position are ignored. Nothing here ends an instance, so
// creature_is_using_instance stays true until current_instance is set back to 0.
void set_creature_instance(Thing& creature, int instance, int, uint16_t target, const Coord3d*) {
  if (Person* person = person_of(creature)) {
    person->current_instance = uint8_t(instance);
    person->instance_target = target;
  }
}

bool creature_shows_walk_anim(const Thing&) { return false; }
void hero_record_visited_cell(Thing&) {}
void reveal_area_at_slab(Thing&, int, int) {}
bool creature_kind_avoids_hazard(const Thing&) { return false; }

bool creature_has_path_to(Thing& creature, const Coord3d& pos, int ignore_doors) {
  // INT32_MAX is the route length that stands for no route.
  return get_creature_route_length(creature, pos, ignore_doors) != INT32_MAX;
}

bool shot_kind_passes_through_things(const Thing&) { return false; }
bool shot_kind_hits_map(const Thing&) { return false; }
bool thing_can_be_shot(const Thing& c, const Thing*, int32_t, int32_t) {
  return c.thing_class == kThingCreature || c.thing_class == kThingObject;
}
bool creature_can_be_shot(const Thing& c, const Thing*, int32_t, int32_t) {
  return c.thing_class == kThingCreature;
}
bool shot_target_is_enemy(const Thing& c, const Thing* parent, int32_t, int32_t) {
  // Without a parent the owner test is skipped and any creature or object counts as an enemy. With
  // one, things of the parent's owner are spared.
  return (c.thing_class == kThingCreature || c.thing_class == kThingObject) &&
         (!parent || parent->owner != c.owner);
}
bool shot_target_is_enemy_creature(const Thing& c, const Thing* parent, int32_t, int32_t) {
  return c.thing_class == kThingCreature && (!parent || parent->owner != c.owner);
}
int shot_hit_thing(Thing&, Thing&) { return 0; }
int shot_hit_map(Thing&, const Coord3d&) { return 0; }
int shot_hit_map_simple(Thing&, const Coord3d&) { return 0; }

// Null means no reaction, so callers must test the pointer before reading it.
const FloorReaction* effect_element_floor_reaction(int, int) { return nullptr; }

void create_rubble_effect_column(int, int, int, int) {}
void create_double_rubble_effect_column(int, int, int, int) {}
uint16_t creature_task_cell(const Person& person) {
  // The cell is held low byte first in the first two imp_job bytes: 34 12 reads as 0x1234.
  return uint16_t(person.imp_job[0] | (person.imp_job[1] << 8));
}
