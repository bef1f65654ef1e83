#pragma once
// STAND-IN until the lens effects are built: the lens a possessed creature's view
// starts (0 ends it). Local to this machine.
void eyelens_setup(int lens);
