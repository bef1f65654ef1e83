#pragma once
// STAND-IN until the panels are built: opening the main panel after a possession ends.
void open_main_panel();
