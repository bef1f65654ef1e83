#pragma once
// STAND-IN for the GUI's text window (the GUI issue replaces it): remembers the
// rectangle that text is drawn in.
#include <cstdint>

struct TextWindowStandin {
  int32_t x, y, width, height;
};
extern TextWindowStandin text_window_standin;

void set_text_window(int32_t x, int32_t y, int32_t width, int32_t height);
