#pragma once
// Computer checks and events: the short periodic rules and the reactions to the
// dungeon's events, both run at the start of every acting turn.
#include "core/records/computer.h"

int computer_process_checks(Computer& c);
void computer_process_events(Computer& c);
