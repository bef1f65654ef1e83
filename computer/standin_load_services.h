#pragma once
// STAND-IN for the computer players' relinking after a load, until they are built.
void restore_computer_players();
