/*
 * Start values for this machine: seat 0, with every flag clear.
 */
#include "core/program_state.h"

uint8_t local_player_number = 0;
bool quit_game = false;
bool leave_level = false;
bool sound_off = false;
bool people_hold_seats = false;
