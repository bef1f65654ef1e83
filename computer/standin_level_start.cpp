// STAND-IN for the computer players' level set-up (see the header).
#include "computer/standin_level_start.h"

void init_computer_players() {}
