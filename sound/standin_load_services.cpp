/*
 * Lets a load run without sound: the one service has an empty body.
 */
#include "sound/standin_load_services.h"

void stop_all_sounds_restart_music() {}
