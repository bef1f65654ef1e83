#pragma once
// Computer tasks: the running pieces of work of a computer player, one list each in the
// shared pool, run on the computer's task turns while it has an action left.
#include <cstdint>

#include "core/records/computer.h"

struct Thing;

ComputerTask* computer_task(uint32_t index);  // 1..99 in range, else none
ComputerTask* create_task(Computer& c, bool at_head);
void end_task(Computer& c, ComputerTask& t);
// The thing a creature task is made for, and that thing again while it lives: none once
// its slot has been freed or taken by another thing.
void set_task_thing(ComputerTask& t, const Thing& thing);
Thing* task_thing(const ComputerTask& t);
int process_tasks(Computer& c);
int computer_count_tasks(Computer& c);
ComputerTask* computer_find_task(Computer& c, int kind);
ComputerTask* computer_find_attack_task(Computer& c);
void clear_computer_tasks();
