#pragma once
// STAND-IN for the computer players' assistant choice, until they are built.
void set_computer_assist_type(int player, int type);
