/*
 * Counts lens allocations while offering no lens view or swipe sprite.
 */
#include "render/standin_lens.h"

StandinLens standin_lens;

void eyelens_alloc_memory() { ++standin_lens.allocations; }
bool lens_view_available() { return false; }
const Sprite* swipe_sprite(int, int) { return nullptr; }
