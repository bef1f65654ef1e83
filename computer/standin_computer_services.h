#pragma once
// STAND-INS for the computer players' services, until they are built.
void process_computer_players();
int toggle_computer_assist(int player);  // flips bit 0 of the dungeon flags; 1
