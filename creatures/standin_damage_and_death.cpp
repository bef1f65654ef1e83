// STAND-INS until damage, levels and death are built: nothing is harmed or healed;
// the level is stored as given; every kind walks at speed 64.
#include "creatures/damage_and_death.h"

#include "kernel/STRUCTS.h"
#include "rooms/standin_player_actions.h"

void creature_apply_damage(Thing&, int32_t, int) {}
// Hands the damage back unchanged and leaves health alone: 30 in gives 30 out, with the creature
// as it was.
int32_t creature_take_damage(Thing&, int32_t damage, int) { return damage; }
// The amount is ignored, so the result is the health the creature already had.
int32_t creature_reduce_health(Thing& creature, int32_t) { return creature.health; }
void creature_heal(Thing&, int32_t) {}
int creature_check_level_up(Thing&) { return 0; }
void creature_mark_level_up(Thing&) {}
int creature_process_level_up(Thing&) { return 0; }
void set_creature_level_stats(Thing& creature, int level) {
  // The level is narrowed to a byte, so only 0 to 255 are kept as given.
  if (Person* person = person_of(creature)) person->experience_level = uint8_t(level);
}
// Goes through set_creature_level_stats so that both entry points store the level in the same way.
void set_creature_level(Thing& creature, int level) { set_creature_level_stats(creature, level); }
void toggle_dungeon_tendency(int player, int tendency) {
  // The tendency itself stays as it was; the call leaves only a journal note.
  note_standin_action("toggle_dungeon_tendency", player, tendency);
}
void slap_creature(int, Thing&) {}
int32_t get_creature_speed(const Thing&) { return 64; }
void set_creature_size(Thing&) {}
void creature_eat_food(Thing&, Thing&) {}
// Returns 1 without touching the creature, so the thing still exists after the call.
int kill_creature(Thing&, Thing*, int, int, int, int) { return 1; }
void make_creature_remains(Thing&, int) {}
// The result is null for any creature, so a caller must test it before use.
Thing* creature_to_corpse(Thing&, int) { return nullptr; }
void dungeon_dead_list_remove(int, int, int) {}
