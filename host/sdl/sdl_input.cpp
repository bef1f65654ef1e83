// SDL's keys as PC set-1 scan codes, the system cursor and the pointer's speed.
#include "host/input.h"
#include "host/sdl/sdl_state.h"

#include <string>

namespace host::sdl {
namespace {

// The scan code alone does not name a key: the extended flag tells apart two keys that share one,
// so both must travel together.
struct KeyCode {
  SDL_Scancode sdl;
  uint8_t scan;
  bool extended;
};

// Return and the keypad's Enter are both 0x1C, and keypad 7 and Home are both 0x47; only the flag
// differs. SDL's scan codes stand for places on the keyboard, not letters, so the player's layout
// does not change the result. Each SDL code appears once, so the order of rows has no effect on
// the look-up. A key with no row here, such as Pause, produces no key message at all.
constexpr KeyCode kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false}, {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},      {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},      {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},      {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},      {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},      {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false}, {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},    {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_W, 0x11, false},      {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false},      {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_Y, 0x15, false},      {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_I, 0x17, false},      {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},      {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false}, {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},  {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_S, 0x1F, false},      {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_F, 0x21, false},      {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},      {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},      {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false}, {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},  {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false}, {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_X, 0x2D, false},      {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_V, 0x2F, false},      {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_N, 0x31, false},      {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_COMMA, 0x33, false},  {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},  {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false}, {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_SPACE, 0x39, false},  {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_F1, 0x3B, false},     {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},     {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false},     {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false},     {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false},     {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false}, {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {SDL_SCANCODE_KP_7, 0x47, false},   {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},   {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},   {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},   {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false},   {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false},   {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {SDL_SCANCODE_F11, 0x57, false},    {SDL_SCANCODE_F12, 0x58, false},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true}, {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true}, {SDL_SCANCODE_PRINTSCREEN, 0x37, true},
    {SDL_SCANCODE_RALT, 0x38, true},    {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_UP, 0x48, true},      {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},    {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, 0x4F, true},     {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true}, {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x53, true},  {SDL_SCANCODE_LGUI, 0x5B, true},
    {SDL_SCANCODE_RGUI, 0x5C, true},    {SDL_SCANCODE_APPLICATION, 0x5D, true},
};

}  // namespace

// A plain search through the table, run once per key event. When it returns false, scan and
// extended are left unset, and translate_key passes in uninitialised variables, so the result must
// be checked before either is read.
bool to_set1(SDL_Scancode code, uint8_t& scan, bool& extended) {
  for (const auto& k : kKeys)
    if (k.sdl == code) {
      scan = k.scan;
      extended = k.extended;
      return true;
    }
  return false;
}

}  // namespace host::sdl

namespace host {

using host::sdl::state;

bool cursor_clip_rect(CursorRect& out) {
  std::lock_guard lock(state().mutex);
  // Both tests are needed: a new window has no mode until display_set_mode succeeds, and
  // window_destroy clears exists but leaves the last mode's size in place. On false, out is
  // untouched.
  if (!state().exists || state().mode_width <= 0) return false;
  // The far corner is the last pixel inside the picture, not one past it: a 640 x 480 mode gives
  // 0, 0, 639, 479.
  out = {0, 0, state().mode_width - 1, state().mode_height - 1};
  return true;
}

// Takes a position in the mode's pixels, the same terms in which mouse messages report it. No lock
// is taken because the window and renderer belong to the window thread, where this must be called.
void cursor_warp(int32_t x, int32_t y) {
  auto& s = state();
  if (!s.window || !s.renderer) return;
  int wx, wy;
  // Allows for both the scaling and the black bars. With a 320 x 200 mode in a 640 x 480 window
  // the scale is 2 and the bars are 40 pixels high, so (160, 100) becomes (320, 240).
  SDL_RenderLogicalToWindow(s.renderer, float(x), float(y), &wx, &wy);
  SDL_WarpMouseInWindow(s.window, wx, wy);
}

// Levels run from 0 to kMouseAccelerationMost inclusive; anything else is refused and the current
// speed stays.
bool mouse_set_acceleration(int level) {
  if (level < 0 || level > kMouseAccelerationMost) return false;
  // The pointer is not in relative mode: the normal speed scale is the one that applies.
  const std::string scale = std::to_string(1.0 + 0.25 * level);
  // SDL refuses the hint when an environment variable of that name already sets it, and the caller
  // then gets false.
  return SDL_SetHint(SDL_HINT_MOUSE_NORMAL_SPEED_SCALE, scale.c_str()) == SDL_TRUE;
}

}  // namespace host
