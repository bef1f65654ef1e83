/*
 * Routes each tool test through one helper, which notes the test's name, player and cell, then
 * returns the shared answer. A test must set that answer before the call it should affect, and it
 * holds until changed.
 */
#include "render/standin_cursor_tests.h"

#include "rooms/standin_player_actions.h"

int standin_cursor_test_answer = 0;

namespace {
int noted(const char* what, int player, int x, int y) {
  note_standin_action(what, player, x, y);
  return standin_cursor_test_answer;
}
}  // namespace

// The fourth argument is neither noted nor used in the answer.
int cursor_test_dig(int player, int x, int y, int) { return noted("cursor_test_dig", player, x, y); }
int cursor_test_build_room(int player, int x, int y, int) { return noted("cursor_test_build_room", player, x, y); }
int cursor_test_drop_thing(int player, int x, int y, int) { return noted("cursor_test_drop_thing", player, x, y); }
int cursor_test_place_trap(int player, int x, int y) { return noted("cursor_test_place_trap", player, x, y); }
int cursor_test_place_door(int player, int x, int y) { return noted("cursor_test_place_door", player, x, y); }
int cursor_test_sell(int player, int x, int y) { return noted("cursor_test_sell", player, x, y); }
