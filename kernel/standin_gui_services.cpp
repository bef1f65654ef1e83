/*
 * Answers false whatever the coordinates, without reading any of them.
 */
#include "kernel/standin_gui_services.h"

bool pointer_in_circle_at(int32_t, int32_t, int32_t, int32_t) { return false; }
