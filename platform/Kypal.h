#pragma once
// Palettes: 256 entries of red, green, blue, each 0 to 63 (768 bytes).
#include <cstdint>

int KyPaletteSet(const uint8_t* palette);
int KyPaletteGet(uint8_t* buffer);
// Fades from the palette on the display to `target` (black when null): mode 1 runs
// the whole fade, any other mode one step per call. Returns the step counter.
int KyPaletteFade(const uint8_t* target, int steps, int mode);
int KyPaletteFadeStop();
int KyPaletteFindNearest(const uint8_t* palette, int red, int green, int blue);
