#pragma once
// STAND-INS for the lens effects, until they are built: no lens memory is taken, so
// the first-person view is drawn straight to the screen; the attack-swipe sheets are
// not loaded, so the swipe draws nothing.
struct Sprite;

struct StandinLens {
  int allocations = 0;
};
extern StandinLens standin_lens;

void eyelens_alloc_memory();
// True when lens memory, an active lens kind and its buffer exist.
bool lens_view_available();
// Sprite n (1..6) of swipe sheet `sheet` (0..4), or none.
const Sprite* swipe_sprite(int sheet, int n);
