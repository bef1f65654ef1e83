// STAND-IN for the GUI's text window; see the header.
#include "gui/text_window_standin.h"

TextWindowStandin text_window_standin{};

void set_text_window(int32_t x, int32_t y, int32_t width, int32_t height) {
  text_window_standin = {x, y, width, height};
}
