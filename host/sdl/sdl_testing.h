#pragma once
// What the SDL smoke test looks at: the frames the window thread has drawn and a
// close request as the window system would send it.
#include <cstdint>

namespace host::sdl {

struct RenderedFrame {
  uint32_t count;          // frames drawn through the palette so far
  int width, height;       // of the last one
  uint32_t corner, centre;  // its 0xAARRGGBB pixels at (0, 0) and the centre
};
RenderedFrame rendered_frame();

// Queues the window system's close request for the window.
void push_close_request();

}  // namespace host::sdl
