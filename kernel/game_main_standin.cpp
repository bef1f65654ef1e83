// STAND-IN for the game's main (the start-up issue replaces it): the program entry
// needs something to hand the command line to.
#include "platform/Kywin.h"

int game_main(int, char**) { return 0; }
