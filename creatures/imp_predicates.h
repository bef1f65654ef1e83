#pragma once
// The slab and cell tests that the job stack's rebuild and the imps' job taking share
// to decide whether a job is (still) valid, the finders of things on a cell, and the
// choice of the cell an imp stands on to dig or reinforce.
#include <cstdint>

#include "core/thing.h"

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
