#pragma once
// STAND-INS for the script's per-turn services, until script execution is built.
void process_script();
void update_action_points();
