// STAND-INS until spells on creatures are built: no spell is ever on a creature.
#include "creatures/spells.h"

void apply_spell_effect_to_creature(Thing&, int, int) {}
void remove_spell_effect_from_creature(Thing&, int) {}
int get_spell_duration_left(const Thing&, int) { return 0; }
int get_spell_duration_checked(const Thing&, int) { return 0; }
void apply_spell_to_players_creatures(int, int, int) {}
void cast_spell_on_thing_visuals(Thing&, int, int, int, int) {}
void cast_spell_shot(Thing&, Thing&, int, int) {}
void update_creature_spell_timers(Thing&) {}
void process_creature_spell_effects(Thing&) {}
void process_creature_effect_timer(Thing&) {}
int creature_spell_slot(const Thing&, int) { return -1; }
