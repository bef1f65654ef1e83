#pragma once
// The keyboard state the window thread keeps for the game thread: which keys are
// down (by set-1 scan code, + 128 for extended keys), which were pressed since the game
// last looked, the modifiers, the keys typed and one pending key.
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
  // The keys typed (gone down, or repeated while held) that are not Shift, Control or
  // Alt, in the order typed, each with the modifiers that were down as it was typed:
  // code | modifiers << 8, until a text reader takes it. A key let go before the game
  // looks keeps its Shift this way, and its release types nothing. Readers take one key
  // a frame, so the keys of a burst typed while a frame is long wait their turn rather
  // than the last replacing the others. The window thread writes `typed_in`, the game
  // thread `typed_out`; a key typed while all are waiting is dropped.
  static constexpr uint32_t kTypedKeys = 32;
  std::atomic<uint16_t> typed_keys[kTypedKeys];
  std::atomic<uint32_t> typed_in;
  std::atomic<uint32_t> typed_out;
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

// The game thread's end of the typed keys: the oldest not yet taken (0 none), and
// forgetting all that wait.
uint16_t keyboard_take_typed();
void keyboard_forget_typed();
