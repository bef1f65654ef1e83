#pragma once
// The level statistics: collected when the local player wins or loses, shown by the
// statistics screen (menu type 25).
void collect_level_statistics();
void install_statistics_menu();
