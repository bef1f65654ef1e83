// STAND-INS for the GUI services of the level start (see the header).
#include "gui/standin_level_start.h"

void show_side_panel(int) {}
