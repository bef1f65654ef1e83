#pragma once
// The dungeon's imp task list: one entry per slab tagged for digging, kept in the
// dungeon record as {kind byte, u16 centre cell} with a high-water used length. The
// number of live entries is counted from the entries, never stored.
#include <cstdint>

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

// Statistics of the dungeon record.
void dungeon_add_slab_dug(int player);
int32_t dungeon_slabs_dug(int player);
