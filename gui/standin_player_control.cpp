/*
 * Answers 0 every time, meaning neither serial cable nor modem.
 */
#include "gui/standin_player_control.h"

int network_service_is_com() { return 0; }
