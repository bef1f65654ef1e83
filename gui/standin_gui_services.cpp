/*
 * Keeps the last objective text number and ignores event updates.
 */
#include "gui/standin_gui_services.h"

int standin_last_objective_text = -1;

void set_objective_text(int text_number) { standin_last_objective_text = text_number; }
void update_objective_event(int player, int x, int y) {}
