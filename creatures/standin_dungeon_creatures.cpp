/*
 * Reads and writes a few fields of the creature's record and answers the per-kind questions with
 * constants or a simple sum. The accessors get the record from person_of; when it gives null, a
 * getter answers 0 or false and a setter does nothing. A route request changes no creature and is
 * only noted and accepted.
 */
#include "creatures/standin_dungeon_creatures.h"

#include "kernel/STRUCTS.h"
#include "kernel/standin_journal.h"

namespace {
constexpr uint8_t kAnswersCall = 0x01;
}

int32_t creature_scavenging_fee(int) { return 0; }
int creature_current_state(const Thing& creature) { return creature.state; }
bool creature_state_interruptible(int) { return true; }
// Kinds map to consecutive sprites: kind 5 gives 105.
uint16_t creature_hand_sprite(int kind) { return static_cast<uint16_t>(100 + kind); }
uint16_t creature_hand_sprite_offset(int) { return 48; }
int32_t creature_held_anger(int) { return 0; }
int32_t creature_call_to_arms_anger(int) { return 0; }
int32_t creature_armageddon_turn(const Thing& creature) {
  const Person* p = person_of(creature);
  return p ? static_cast<int32_t>(p->armageddon_arrival_turn) : 0;
}
void set_creature_armageddon_turn(Thing& creature, int32_t turn) {
  if (Person* p = person_of(creature)) p->armageddon_arrival_turn = static_cast<uint32_t>(turn);
}
bool creature_answers_call(const Thing& creature) {
  const Person* p = person_of(creature);
  return p && (p->control_flags & kAnswersCall);
}
void set_creature_answers_call(Thing& creature, bool on) {
  // Only the answering bit changes; the other control flags are carried over in both branches. The
  // cast brings the int result back to a byte.
  if (Person* p = person_of(creature))
    p->control_flags = static_cast<uint8_t>(on ? p->control_flags | kAnswersCall : p->control_flags & ~kAnswersCall);
}
bool creature_is_chicken(const Thing& creature) {
  const Person* p = person_of(creature);
  return p && (p->creature_flags & kCreatureChicken);
}
int creature_route_to_cell(Thing& creature, int x, int y) {
  note_standin_action("creature_route_to_cell", creature.index, x, y);
  // The cell is not checked, so any x and y are accepted.
  return 1;
}
void count_down_spell_slots(Thing&) {}
