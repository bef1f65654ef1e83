// STAND-INS until the heroes' jobs are built: heroes find no target; tunnelling
// records the target player and nothing more.
#include "creatures/hero_jobs.h"

#include "creatures/creature_states.h"
#include "kernel/STRUCTS.h"

int hero_go_steal_gold(Thing&, int) { return 0; }
int hero_go_attack_imps(Thing&, int) { return 0; }
// The result is null for any creature, so callers must test it before use.
Thing* find_hero_gate(Thing&) { return nullptr; }
int hero_tunnel_to_dungeon(Thing& creature, int player, const Coord3d&) {
  // The player number is narrowed to a byte for the record. The position goes unused, and without
  // a record nothing is stored, yet the result is still 1.
  if (Person* person = person_of(creature)) set_hero_target_player(*person, uint8_t(player));
  return 1;
}
int hero_tunnel_to_position(Thing& creature, const Coord3d& pos) {
  // There is no player to name here, so 255 is recorded as the target player; any earlier target
  // is overwritten. The position is passed on but has no effect.
  return hero_tunnel_to_dungeon(creature, 255, pos);
}
void hero_record_visited_cell(Thing&) {}

int hero_chooses_target_state(Thing&) { return 0; }
int hero_goes_to_thing_state(Thing&) { return 0; }
int hero_goes_to_position_state(Thing&) { return 0; }
int hero_drops_object_state(Thing&) { return 0; }
int tunneller_chooses_target_state(Thing&) { return 0; }
int hero_picks_up_object_state(Thing&) { return 0; }
int hero_carries_object_state(Thing&) { return 0; }
int hero_damage_room_state(Thing&) { return 0; }

// Only the handler slot is filled for these states; the three others are null, so none of them has
// a cleanup or a move check.
void register_hero_job_states() {
  register_creature_state(34, hero_chooses_target_state, nullptr, nullptr, nullptr);
  register_creature_state(35, hero_goes_to_thing_state, nullptr, nullptr, nullptr);
  register_creature_state(36, hero_goes_to_position_state, nullptr, nullptr, nullptr);
  register_creature_state(37, hero_drops_object_state, nullptr, nullptr, nullptr);
  register_creature_state(77, tunneller_chooses_target_state, nullptr, nullptr, nullptr);
  register_creature_state(128, hero_picks_up_object_state, nullptr, nullptr, nullptr);
  register_creature_state(129, hero_carries_object_state, nullptr, nullptr, nullptr);
  register_creature_state(130, hero_damage_room_state, nullptr, nullptr, nullptr);
  // States 130 and 132 share one handler, so a change to hero_damage_room_state affects both.
  register_creature_state(132, hero_damage_room_state, nullptr, nullptr, nullptr);
}
