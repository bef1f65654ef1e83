#pragma once
// STAND-INS for the front end and the GUI services that start-up and the game loop
// call, until the front end is built. The front end stand-in has no screens: on its
// first pass it starts a one-player game on an empty map; on the next it quits.
#include <cstdint>

void frontend_loop();
// Mode 1: sets the palette (black when null) at once; the fade itself is the front
// end's.
void frontend_fade_palette(const uint8_t* palette, int steps, int mode);
// The data loader's file-name hooks: with the installation path in front of every
// name that does not begin with "*", and plain.
void use_install_path_for_files();
void use_plain_file_names();

// The stand-in's controls: the game turn at which its level asks to quit (-1 never),
// and how many levels it has started.
extern int32_t frontend_standin_quit_turn;
extern int frontend_standin_levels_started;
