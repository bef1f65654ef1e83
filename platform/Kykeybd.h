#pragma once
// The keyboard state the window thread keeps for the game thread: which keys are
// down (by set-1 scan code, + 128 for extended keys), which were pressed since the game
// last looked, the modifiers, the last key typed and one pending key.
#include <atomic>
#include <cstdint>

enum KeyModifiers : uint8_t {
  kModShift = 0x10,
  kModControl = 0x20,
  kModAlt = 0x40,
};

struct KeyboardState {
  std::atomic<uint8_t> key_down[256];  // 0 up; 1 | modifiers at the press while down
  // 1 from a press until the game takes it, so that a key let go before the game's
  // next frame is still seen pressed once. A held key's repeats set neither array.
  std::atomic<uint8_t> key_pressed[256];
  std::atomic<uint8_t> modifiers;
  std::atomic<uint8_t> last_key;
  // The last key typed (gone down, or repeated while held) that is not Shift, Control or
  // Alt, with the modifiers that were down as it was typed: code | modifiers << 8; 0 once
  // a text reader took it. A key let go before the game looks keeps its Shift this way,
  // and its release types nothing.
  std::atomic<uint16_t> typed_key;
  std::atomic<uint8_t> extended;
  std::atomic<uint8_t> pending_key;       // 0 when empty; the game empties it
  std::atomic<uint8_t> pending_modifiers;
  std::atomic<int32_t> layout;
};

extern KeyboardState keyboard_state;

void KySetKeyboardLayout(int32_t type);

// The decoder of one key message (window thread): lParam bits 16-23 scan code,
// bit 24 extended, bit 30 a repeat of a key already down, bit 31 released.
void keyboard_decode(uint32_t lparam);

// Everything up and empty, layout 0 (program start).
void keyboard_reset();
