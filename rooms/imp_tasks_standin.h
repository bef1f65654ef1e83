#pragma once
// STAND-IN for the dungeon's imp task list and the few dungeon and sight services that
// dig tagging and digging call, until the imp tasks and the job stack are built. The
// list lives where the dungeon record keeps it: the used length (u16 at +2807) and 300
// entries of {kind byte, u16 map cell} at +2827. The live count is counted from the
// entries rather than kept.
#include <cstdint>

inline constexpr int kImpTaskSlots = 300;

// 1, or 0 when the list is full. The cell stored is the centre cell of the slab.
int add_imp_task(int player, int kind, uint16_t cell);
// 1; 0 for an index outside the used length ("INVALID STACK POS").
int remove_imp_task(int player, int index);
// The first slot below the used length whose cell equals the given one, or -1.
int find_imp_task_at(int player, uint16_t cell);
int imp_task_count(int player);
int imp_task_used_length(int player);
int imp_task_kind(int player, int index);

// The dungeon's count of slabs dug (kept outside the record until its place is named).
void dungeon_add_slab_dug(int player);
int32_t dungeon_slabs_dug(int player);

// 1 when one of the four side slabs is owned by the player and is a standable floor
// kind other than water and lava.
int slab_has_owned_neighbour(int player, int sx, int sy);
// The nine cells' revealed bits become the given player's bit alone.
void set_slab_revealed_mask(int player, int sx, int sy);
void reveal_slab_for_player(int player, int sx, int sy);
