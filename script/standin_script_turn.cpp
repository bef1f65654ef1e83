/*
 * Both per-turn script calls return at once and change nothing.
 */
#include "script/standin_script_turn.h"

void process_script() {}
void update_action_points() {}
