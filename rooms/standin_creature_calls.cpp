// STAND-INS for the room and dungeon services of the creatures (see the header).
#include "rooms/standin_creature_calls.h"

#include "creatures/person.h"
#include "kernel/GameStructure.h"
#include "kernel/STRUCTS.h"


// Returns a reference, so callers can change the count in place.
uint8_t& dungeon_imp_count(Dungeon& dungeon) { return dungeon.imp_count; }
// The annoyed count is kept in script_counters[0]; the getter and setter must stay on the same
// slot.
uint16_t dungeon_annoyed_count(const Dungeon& dungeon) { return dungeon.script_counters[0]; }
void set_dungeon_annoyed_count(Dungeon& dungeon, uint16_t count) { dungeon.script_counters[0] = count; }
// A row outside 0..2 reads as 0, and the setter ignores it.
uint8_t dungeon_shown_battle(const Dungeon& dungeon, int i) {
  return (i < 0 || i > 2) ? 0 : dungeon.battle_panel_state[i];
}
void set_dungeon_shown_battle(Dungeon& dungeon, int i, uint8_t battle) {
  if (i >= 0 && i <= 2) dungeon.battle_panel_state[i] = battle;
}

namespace {
Event* event_at(int e) { return (e >= 0 && e < kEventSlots) ? &game.events[e] : nullptr; }
}  // namespace

// Bit 0 of the flags marks a record in use.
int event_record_kind(int e) {
  const Event* ev = event_at(e);
  return (ev && (ev->flags & 1)) ? ev->kind : -1;
}
// Unlike the kind, the player is returned even for a record not in use; -1 means only a bad index.
int event_record_player(int e) {
  const Event* ev = event_at(e);
  return ev ? ev->player : -1;
}
void clear_event_position(int e) {
  if (Event* ev = event_at(e)) {
    ev->x = 0;
    ev->y = 0;
  }
}
