#pragma once
// STAND-INS for the GUI services that the level start calls, until the GUI is built:
// nothing is shown.
void show_side_panel(int shown);
