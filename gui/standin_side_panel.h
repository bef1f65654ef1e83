#pragma once
// STAND-INS for the side panel's lists and tab state, until the side panel is built:
// the per-frame rebuild of the creature tab's list and the battle list do nothing;
// resetting the panel state is noted.
void compute_tab_list();
void update_battle_list();
void reset_side_panel_state();
