#pragma once
// Program variables outside the game structure that the game turn reads: they belong
// to the machine, not to the synchronised state.
#include <cstdint>

extern uint8_t local_player_number;
extern bool quit_game;    // leave both loops
extern bool leave_level;  // leave the level and return to the front end
extern bool sound_off;
// True in the program, whose front end starts every level for the people at its seats:
// a level's computer player never takes a seat a person holds. The test runner leaves
// it false, so the level's computers play its stand-in seats.
extern bool people_hold_seats;
