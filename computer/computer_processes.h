#pragma once
// Computer processes: choosing a plan by priority and history, and the plan families
// (build rooms, dig to an entrance or to gold, sight of evil, attack).
#include "computer/computer_internal.h"
#include "computer/computer_types.h"
#include "core/records/computer.h"

int computer_process_run(Computer& c);
ComputerProcess* computer_choose_process(Computer& c);
void computer_process_mark_done(Computer& c, ComputerProcess& p);
void computer_process_reset(Computer& c, ComputerProcess& p);
int family_handler(ProcessFamily family, ProcessHandler which, Computer& c, ComputerProcess& p);
