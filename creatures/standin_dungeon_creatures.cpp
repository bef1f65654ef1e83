#include "creatures/standin_dungeon_creatures.h"

#include <cstring>

#include "creatures/standin_creature_services.h"
#include "kernel/STRUCTS.h"
#include "rooms/standin_player_actions.h"

namespace {

// Spare bytes of the creature record that hold the values the creature code will name.
int32_t read_spare_i32(const Thing& t) {
  const Person* p = person_of(t);
  int32_t v = 0;
  if (p) std::memcpy(&v, p->unnamed_711, sizeof v);
  return v;
}

}  // namespace

int32_t creature_scavenging_fee(int) { return 0; }
int wander_point_count(int, int) { return 0; }
Coord3d wander_point(int, int, int) { return Coord3d{}; }

void kill_creature(Thing& creature, Thing* killer, int killer_player, int vanish, int count_loss, int) {
  note_standin_action("kill_creature", creature.index, killer ? killer->index : 0, killer_player, vanish * 2 + count_loss);
}
void creature_take_damage(Thing& creature, int32_t damage, int dealer_player) {
  note_standin_action("creature_take_damage", creature.index, damage, dealer_player);
}
void apply_spell_effect_to_creature(Thing& creature, int spell, int level) {
  note_standin_action("apply_spell", creature.index, spell, level);
}
int32_t get_spell_duration_left(const Thing&, int) { return 0; }
void add_creature_anger(Thing& creature, int32_t amount, int reason) {
  note_standin_action("add_creature_anger", creature.index, amount, reason);
}
int creature_current_state(const Thing& creature) { return creature.state; }
bool creature_state_interruptible(int) { return true; }
int external_set_creature_state(Thing& creature, int state) {
  creature.state = static_cast<uint8_t>(state);
  return 1;
}
void cleanup_and_set_creature_state(Thing& creature, int state) { creature.state = static_cast<uint8_t>(state); }
bool thing_is_pickable_by_player(const Thing& thing, int player) {
  return (thing.flags & kThingInUse) && thing.owner == player &&
         (thing.thing_class == kThingCreature || thing.thing_class == kThingObject);
}
bool object_is_pickable_by_player(const Thing&, int) { return true; }
void put_thing_in_player_hand(Thing& thing, int player) { note_standin_action("put_thing_in_player_hand", thing.index, player); }
void return_creature_to_map(Thing& creature) { creature.flags = static_cast<uint8_t>(creature.flags & ~kThingInLimbo); }
uint16_t creature_hand_sprite(int kind) { return static_cast<uint16_t>(100 + kind); }
uint16_t creature_hand_sprite_offset(int) { return 48; }
int32_t creature_held_anger(int) { return 0; }
int32_t creature_call_to_arms_anger(int) { return 0; }
int32_t creature_armageddon_turn(const Thing& creature) { return read_spare_i32(creature); }
void set_creature_armageddon_turn(Thing& creature, int32_t turn) {
  if (Person* p = person_of(creature)) std::memcpy(p->unnamed_711, &turn, sizeof turn);
}
bool creature_answers_call(const Thing& creature) {
  const Person* p = person_of(creature);
  return p && (p->unnamed_711[4] & 1);
}
void set_creature_answers_call(Thing& creature, bool on) {
  if (Person* p = person_of(creature)) p->unnamed_711[4] = static_cast<uint8_t>(on ? 1 : 0);
}
bool creature_is_chicken(const Thing& creature) {
  const Person* p = person_of(creature);
  return p && (p->unnamed_711[5] & 1);
}
Thing* find_nearest_power_target_around(int, int32_t, int32_t) { return nullptr; }
int creature_route_to_cell(Thing& creature, int x, int y) {
  note_standin_action("creature_route_to_cell", creature.index, x, y);
  return 1;
}
void count_down_spell_slots(Thing&) {}
