#pragma once
// STAND-INS for the creature values and operations that the dungeon, power and hand
// code calls, until the creature code lands (its declarations replace these). Each
// does the least its caller relies on and notes its call (standin_action_calls), so
// tests can see what a power reached.
#include <cstdint>

#include "kernel/thing.h"

struct Player;

// The kind's scavenging fee; 0 until the creature data names its place.
int32_t creature_scavenging_fee(int kind);
// The player's wander-point lists (list 1 and list 2): empty until they are built.
int wander_point_count(int player, int list);
Coord3d wander_point(int player, int list, int n);

// Kills: noted; the creature stays.
void kill_creature(Thing& creature, Thing* killer, int killer_player, int vanish, int count_loss, int never_imprison);
void creature_take_damage(Thing& creature, int32_t damage, int dealer_player);
// Spells: noted; none is ever running.
void apply_spell_effect_to_creature(Thing& creature, int spell, int level);
int32_t get_spell_duration_left(const Thing& creature, int spell);
void add_creature_anger(Thing& creature, int32_t amount, int reason);
// The creature's state (or the state it continues while moving), and the state rules.
int creature_current_state(const Thing& creature);
bool creature_state_interruptible(int state);
int external_set_creature_state(Thing& creature, int state);
void cleanup_and_set_creature_state(Thing& creature, int state);
// The hand: whether the hand may take the thing; the grab starts (noted).
bool thing_is_pickable_by_player(const Thing& thing, int player);
bool object_is_pickable_by_player(const Thing& object, int player);
void put_thing_in_player_hand(Thing& thing, int player);
void return_creature_to_map(Thing& creature);
// The kind's hand sprite and offset.
uint16_t creature_hand_sprite(int kind);
uint16_t creature_hand_sprite_offset(int kind);
int32_t creature_held_anger(int kind);
int32_t creature_call_to_arms_anger(int kind);
// Creature record fields not named yet: the armageddon arrival turn, the call-to-arms
// answering flag and the chicken flag (kept in the record's spare bytes).
int32_t creature_armageddon_turn(const Thing& creature);
void set_creature_armageddon_turn(Thing& creature, int32_t turn);
bool creature_answers_call(const Thing& creature);
void set_creature_answers_call(Thing& creature, bool on);
bool creature_is_chicken(const Thing& creature);
// The nearest thing near the point that the player's current power may act on: none.
Thing* find_nearest_power_target_around(int player, int32_t x, int32_t y);
// Routes: 1 when the creature may set off for the cell.
int creature_route_to_cell(Thing& creature, int x, int y);
// A held creature's running spells count down by one turn: nothing until spells exist.
void count_down_spell_slots(Thing& creature);
