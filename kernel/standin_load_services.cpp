/*
 * Holds the moon phase, which starts as a new moon.
 */
#include "kernel/standin_load_services.h"

float moon_phase = -1.0f;
