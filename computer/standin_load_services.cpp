/*
 * Does nothing when called, so computer player state stays as it was.
 */
#include "computer/standin_load_services.h"

void restore_computer_players() {}
