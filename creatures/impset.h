#pragma once
// The dungeon's job stack: at most 64 concrete jobs rebuilt from the task list, the
// slab map and the things lying in the world, at most once every 128 turns. The fill
// from the heart runs in the preallocated scratch buffer; nothing is allocated.
#include <cstdint>

#include "core/thing.h"

struct Dungeon;

// The job stack: its count as read (outside 0..64 reads as 0) and one entry.
int job_stack_count(const Dungeon& dungeon);
int job_stack_kind(const Dungeon& dungeon, int index);
uint16_t job_stack_cell(const Dungeon& dungeon, int index);
void drop_job_stack_entry(Dungeon& dungeon, int index);
// 1 rebuilt; 0 when the last rebuild was less than 128 turns ago.
int imp_stack_update(Thing& imp);
// Whether the stack still has room after the push.
int stack_push(Dungeon& dungeon, uint16_t cell, int job_kind);
