#pragma once
// The dungeon's imp task list (slabs tagged for digging and the like) and the imps'
// job stack rebuilt from it, with the predicates and cell finders the imps' job
// choice uses. Coordinates are in slabs or map cells as each name says.
#include <cstdint>

#include "core/thing.h"

struct Dungeon;

inline constexpr int kImpTaskSlots = 300;
inline constexpr int kJobStackSlots = 64;

enum ImpTaskKind : int { kTaskFree = 0, kTaskDig = 1, kTaskMine = 2, kTaskTagOnly = 3 };
enum ImpJobKind : int {
  kJobDropped = 0,
  kJobClaimPath = 1,
  kJobConvert = 2,
  kJobReinforce = 3,
  kJobTakePrisoner = 4,
  kJobBuryBody = 5,
  kJobStoreBook = 6,
  kJobArmTrap = 7,
  kJobStoreCrate = 8,
  kJobDig = 9,
  kJobCollectGold = 10,
};

// 1, or 0 when the list is full. The cell stored is the centre cell of the slab.
int add_imp_task(int player, int kind, uint16_t cell);
// 1; 0 for an index outside the used length ("INVALID STACK POS").
int remove_imp_task(int player, int index);
// The first slot below the used length whose cell equals the given one, or -1.
int find_imp_task_at(int player, uint16_t cell);
int find_imp_task_not_kind3(int player, uint16_t cell);
// The used length as read from the record (a saved length above 300 reads as 300), the
// live entries counted, and one slot's kind and cell (0 outside the used length).
int imp_task_used_length(int player);
int imp_task_count(int player);
int imp_task_kind(int player, int index);
uint16_t imp_task_cell(int player, int index);

// The job stack: its count as read (outside 0..64 reads as 0) and one entry.
int job_stack_count(const Dungeon& dungeon);
int job_stack_kind(const Dungeon& dungeon, int index);
uint16_t job_stack_cell(const Dungeon& dungeon, int index);
void drop_job_stack_entry(Dungeon& dungeon, int index);
// 1 rebuilt; 0 when the last rebuild was less than 128 turns ago.
int imp_stack_update(Thing& imp);
// Whether the stack still has room after the push.
int stack_push(Dungeon& dungeon, uint16_t cell, int job_kind);

// Statistics of the dungeon record.
void dungeon_add_slab_dug(int player);
int32_t dungeon_slabs_dug(int player);

int slab_is_own_door(int player, int sx, int sy);
int slab_is_own_floor(int player, int sx, int sy);
int slab_has_owned_neighbour(int player, int sx, int sy);
int slab_near_owned_claimable(int player, int sx, int sy);
int slab_is_claimable_path(const Thing& imp, int sx, int sy);
int slab_is_convertible(const Thing& imp, int sx, int sy);
// +1 reinforceable, -1 reinforceable but tagged for digging, 0 not.
int slab_is_reinforceable_wall(const Thing& imp, int sx, int sy);
int cell_has_digging_imp(const Thing& imp, int cell_x, int cell_y);
int cell_has_reinforcing_imp(const Thing& imp, int cell_x, int cell_y);
int crate_is_being_fetched(int player, const Thing& crate);
int trap_is_being_armed(const Thing& trap);
int imp_targets_position(const Thing& imp, int cell_x, int cell_y);
int worker_targets_slab(const Thing& imp, int cell_x, int cell_y);

Thing* cell_unconscious_enemy(const Thing& imp, int cell_x, int cell_y);
Thing* cell_body_to_carry(const Thing& imp, int cell_x, int cell_y);
Thing* cell_item_to_carry(const Thing& imp, int cell_x, int cell_y);
Thing* cell_workshop_box(const Thing& imp, int cell_x, int cell_y);
Thing* cell_loose_gold(const Thing& imp, int cell_x, int cell_y);
Thing* find_unarmed_trap_of_kind(const Thing& imp, int trap_kind);

// 1 with the map cell to stand on, or 0. The imp's route to that cell is started; the
// caller still checks it.
int find_dig_approach(Thing& imp, uint16_t task_cell, uint16_t& stand_cell);
int find_reinforce_approach(Thing& imp, uint16_t slab_centre_cell, uint16_t& stand_cell);
