#pragma once
// The attack swipes drawn over a possessed creature's view: one set of five sprite
// files loaded at a time. The set and its buffers are this machine's alone (only the
// local player's possession loads them), so neither is kept in the game structure.
#include <cstdint>

#include "core/thing.h"

struct Sprite;

// The attack swipes of the creature's kind (set 1..6; 0 none). The loaded set is this
// machine's own: 255 when none is loaded.
void load_swipe_graphics(Thing& creature);
void load_swipe_graphics_set(int set);
void free_swipe_graphics();
int swipe_graphics_set();
// The sprite table of file 0..4 of the loaded set, or none.
const uint8_t* swipe_sprite_table(int file);
// Sprite n of swipe file `file` (0..4) of the loaded set, or none.
const Sprite* swipe_sprite(int file, int n);
