#pragma once
// STAND-INS for the GUI services that the game turn and the win/lose code call, until
// the GUI is built: nothing is shown; the objective text chosen is remembered.
#include <cstdint>

void set_objective_text(int text_number);
void update_objective_event(int player, int x, int y);

extern int standin_last_objective_text;  // -1 none
