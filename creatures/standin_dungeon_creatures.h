#pragma once
// STAND-INS for the creature values and operations that the dungeon, power and hand
// code calls and that the creature code does not declare yet. Each does the least its
// caller relies on; replace each with the creature code's own when it lands.
#include <cstdint>

#include "kernel/thing.h"

// The kind's scavenging fee; 0 until the creature data names its place.
int32_t creature_scavenging_fee(int kind);

// The creature's state (or the state it continues while moving), and whether the
// state table lets it be interrupted (always, until the table says).
int creature_current_state(const Thing& creature);
bool creature_state_interruptible(int state);
// The kind's hand sprite and offset, and its anger for being held and for call to arms.
uint16_t creature_hand_sprite(int kind);
uint16_t creature_hand_sprite_offset(int kind);
int32_t creature_held_anger(int kind);
int32_t creature_call_to_arms_anger(int kind);
// The armageddon arrival turn, the call-to-arms answering flag (control flag 0x01) and
// the chicken flag of the creature record.
int32_t creature_armageddon_turn(const Thing& creature);
void set_creature_armageddon_turn(Thing& creature, int32_t turn);
bool creature_answers_call(const Thing& creature);
void set_creature_answers_call(Thing& creature, bool on);
bool creature_is_chicken(const Thing& creature);
// Routes: 1 when the creature may set off for the cell (the call is noted).
int creature_route_to_cell(Thing& creature, int x, int y);
// A held creature's running spells count down by one turn: nothing until spells exist.
void count_down_spell_slots(Thing& creature);
