#pragma once
// What the SDL window, display and input files share. Every SDL video call is made
// on the window thread; other threads only queue messages and hand over frames.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "host/window.h"

namespace host::sdl {

struct SdlState {
  // window thread only
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_width = 0, texture_height = 0;
  bool foreground = true;
  std::deque<WindowMessage> translated;

  // shared, under the mutex
  std::mutex mutex;
  bool exists = false;
  uint32_t wake_event = 0;
  std::deque<WindowMessage> posted;
  std::vector<uint8_t> frame;
  int frame_width = 0, frame_height = 0;
  std::array<uint8_t, 768> palette{};
  bool dirty = false;
  int mode_width = 0, mode_height = 0;
};

SdlState& state();

// Wakes the window thread (any thread; caller holds the mutex).
void wake_window_thread();
// Draws the last frame through the palette (window thread).
void render_frame();
// Makes the streaming texture for a mode (window thread).
bool make_texture(int width, int height);
// SDL's scan code as a PC set-1 code and extended flag; false for keys without one.
bool to_set1(SDL_Scancode code, uint8_t& scan, bool& extended);

}  // namespace host::sdl
