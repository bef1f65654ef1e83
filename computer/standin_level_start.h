#pragma once
// STAND-IN for the computer players' level set-up, until they are built.
void init_computer_players();
