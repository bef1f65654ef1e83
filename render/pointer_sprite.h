#pragma once
// The mouse pointer's sprite for what a click would do, and the Gaoler's hand drawn at
// the pointer with what it holds. Both only read the game structure, but for the
// local player's "over a grab target" bit, which is machine-local.
#include <cstdint>

struct Thing;

// The pointer set last: its sprite number and hotspot (-1: none set yet).
struct PointerChoice {
  int sprite = -1;
  int32_t hotspot_x = 0, hotspot_y = 0;
};
extern PointerChoice pointer_choice;

void update_pointer_sprite();
void hide_pointer_sprite();
// The pointer of a power about to be cast on a thing (or none) or a place.
void power_pointer_sprite(int work_state, const Thing* thing, int32_t cell_x, int32_t cell_y);
// The power a work state casts (0 none).
int power_of_work_state(int work_state);
// Whether the power's charge counts for the local player now.
bool power_is_charging(int power);

void draw_hand();
void draw_hand_contents(int32_t x, int32_t y);
