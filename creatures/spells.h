#pragma once
// Spells on creatures: five slots per creature, putting a spell on and taking it off,
// casting, and the per-turn timers of the spells and effects.
#include <cstdint>

#include "core/thing.h"

void apply_spell_effect_to_creature(Thing& creature, int spell_kind, int level);
void remove_spell_effect_from_creature(Thing& creature, int spell_kind);
int get_spell_duration_left(const Thing& thing, int spell_kind);
int get_spell_duration_checked(const Thing& creature, int spell_kind);
void apply_spell_to_players_creatures(int player, int spell_kind, int level);
void cast_spell_on_thing_visuals(Thing& caster, int spell_kind, int level, int cell_x, int cell_y);
void cast_spell_shot(Thing& caster, Thing& target, int spell_kind, int level);
// Whether the spell kind is cast at a thing (as a shot at the caster's target) rather than
// at a place.
bool spell_is_aimed_at_thing(int spell_kind);
void update_creature_spell_timers(Thing& creature);
// The same, for a creature whose control record the caller holds (the creature's turn).
struct Person;
void update_creature_spell_timers(Thing& creature, Person& person);
void process_creature_spell_effects(Thing& creature);
void process_creature_effect_timer(Thing& creature);
// The slot holding the spell kind, or -1.
int creature_spell_slot(const Thing& creature, int spell_kind);
// The kind in a slot (0 free or out of range).
int spell_kind_in_slot(const Thing& creature, int slot);
