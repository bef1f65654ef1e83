#pragma once
// Movie playback: a movie full screen in the current display mode, at its own
// frame rate, cut short by Escape, Enter, Space or a click.
#include <cstdint>

enum KyMovieFlags : uint32_t {
  kMovieNoSound = 0x001,
  kMovieNoInterrupt = 0x002,   // keys and clicks do not end the movie
  kMovieDoubleLines = 0x004,   // each frame row on two screen rows
  kMovieInterlace = 0x008,     // each frame row on every other screen row
  kMovieStatistics = 0x040,    // write smacksum.txt and smkgraph.raw afterwards
  kMovieDoubleWidth = 0x080,   // each pixel twice across
  kMovieGameFlag = 0x100,      // passed by the game; the players do not look at it
  kMovieLoop = 0x400,          // play on until the user or the application ends it
};

// 1 played to the end, 2 ended by the user or the closing application, 0 the
// movie could not be opened (or its frame buffer not allocated).
int KyPlaySmackerFile(const char* name, int32_t unused, uint32_t flags);
