#pragma once
// STAND-IN for the sound service a load calls, until the sound subsystem is built.
void stop_all_sounds_restart_music();
