#pragma once
// STAND-INS for the map cursor's tool tests, until the picture draws the highlight box:
// each notes its call (rooms/standin_player_actions.h) and answers with the value a
// test set, refusal by default, so that nothing is built on a guess.
#include <cstdint>

int cursor_test_dig(int player, int cell_x, int cell_y, int hand_active);
int cursor_test_build_room(int player, int cell_x, int cell_y, int hand_active);
int cursor_test_drop_thing(int player, int cell_x, int cell_y, int hand_active);
int cursor_test_place_trap(int player, int cell_x, int cell_y);
int cursor_test_place_door(int player, int cell_x, int cell_y);
int cursor_test_sell(int player, int cell_x, int cell_y);

// What the tests answer (tests set it; 0 at program start).
extern int standin_cursor_test_answer;
