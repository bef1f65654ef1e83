// STAND-INS until the job stack and the imps' predicates are built: the stack never
// rebuilds, no slab or cell qualifies, and no thing is found. The task list itself
// waits in rooms/imp_tasks_standin.cpp.
#include "creatures/imp_tasks.h"

int find_imp_task_not_kind3(int, uint16_t) { return -1; }
int imp_stack_update(Thing&) { return 0; }
int stack_push(Dungeon&, uint16_t, int) { return 1; }
int slab_is_own_door(int, int, int) { return 0; }
int slab_is_own_floor(int, int, int) { return 0; }
int slab_near_owned_claimable(int, int, int) { return 0; }
int slab_is_claimable_path(const Thing&, int, int) { return 0; }
int slab_is_convertible(const Thing&, int, int) { return 0; }
int slab_is_reinforceable_wall(const Thing&, int, int) { return 0; }
int cell_has_digging_imp(const Thing&, int, int) { return 0; }
int cell_has_reinforcing_imp(const Thing&, int, int) { return 0; }
int crate_is_being_fetched(int, const Thing&) { return 0; }
int trap_is_being_armed(const Thing&) { return 0; }
int imp_targets_position(const Thing&, int, int) { return 0; }
int worker_targets_slab(const Thing&, int, int) { return 0; }
Thing* cell_unconscious_enemy(const Thing&, int, int) { return nullptr; }
Thing* cell_body_to_carry(const Thing&, int, int) { return nullptr; }
Thing* cell_item_to_carry(const Thing&, int, int) { return nullptr; }
Thing* cell_workshop_box(const Thing&, int, int) { return nullptr; }
Thing* cell_loose_gold(const Thing&, int, int) { return nullptr; }
Thing* find_unarmed_trap_of_kind(const Thing&, int) { return nullptr; }
int find_dig_approach(const Thing&, uint16_t, uint16_t&) { return 0; }
int find_reinforce_approach(const Thing&, uint16_t, uint16_t&) { return 0; }
