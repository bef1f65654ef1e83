// STAND-INS until shots are built: no kind passes through things or asks for simple
// map hits; every filter accepts any creature or object; a hit ends nothing.
#include "creatures/shots.h"

int creature_fire_shot(Thing&, Thing*, int, int) { return 0; }
int shot_hit_thing(Thing&, Thing&, const Coord3d&) { return 0; }
int shot_hit_object(Thing&, Thing&, const Coord3d&) { return 0; }
int shot_hit_map(Thing&, const Coord3d&) { return 0; }
int shot_hit_map_simple(Thing&, const Coord3d&) { return 0; }
int boulder_move(Thing&) { return 0; }
bool thing_can_be_shot(const Thing& c, const Thing*, int32_t, int32_t) {
  return c.thing_class == kThingCreature || c.thing_class == kThingObject;
}
bool creature_can_be_shot(const Thing& c, const Thing*, int32_t, int32_t) {
  return c.thing_class == kThingCreature;
}
bool shot_target_is_enemy(const Thing& c, const Thing* parent, int32_t, int32_t) {
  return (c.thing_class == kThingCreature || c.thing_class == kThingObject) &&
         (!parent || parent->owner != c.owner);
}
bool shot_target_is_enemy_creature(const Thing& c, const Thing* parent, int32_t, int32_t) {
  return c.thing_class == kThingCreature && (!parent || parent->owner != c.owner);
}
bool shot_kind_passes_through_things(const Thing&) { return false; }
bool shot_kind_hits_map(const Thing&) { return false; }
