// The keyboard decoder.
#include "platform/Kykeybd.h"

// Turns window key messages into atomic state that another thread can read. A message's scan code
// is widened to 0-255, remapped for the layout, then recorded in the key arrays, from which the
// modifiers are worked out. Typed keys pass through a ring with one writer and one reader, whose
// counters run freely and are reduced only to index a slot.
KeyboardState keyboard_state{};

namespace {

// Codes of 128 and up pass through unchanged, so extended keys keep their place in every layout.
// Layout 2 swaps two pairs and rotates three codes: 39 to 50, 50 to 51, 51 to 39.
uint8_t apply_layout(uint8_t code, int32_t layout) {
  if (code == 43) return 86;
  if (layout == 2) {
    switch (code) {
      case 16: return 30;
      case 30: return 16;
      case 17: return 44;
      case 44: return 17;
      case 39: return 50;
      case 50: return 51;
      case 51: return 39;
      default: return code;
    }
  }
  if (layout == 3 || layout == 7) {
    if (code == 21) return 44;
    if (code == 44) return 21;
  }
  return code;
}

uint8_t compute_modifiers() {
  auto down = [](int code) { return keyboard_state.key_down[code].load() != 0; };
  uint8_t m = 0;
  if (down(42) || down(54)) m |= kModShift;
  if (down(29) || down(157)) m |= kModControl;
  if (down(56) || down(184)) m |= kModAlt;
  return m;
}

bool is_modifier_key(uint8_t code) { return code == 42 || code == 54 || code == 29 || code == 157 || code == 56 || code == 184; }

void type_key(uint16_t typed) {
  const uint32_t in = keyboard_state.typed_in.load(std::memory_order_relaxed);
  // Unsigned subtraction stays right when the counters wrap: in = 2 with out = 0xFFFFFFFE still
  // gives 4 waiting.
  if (in - keyboard_state.typed_out.load(std::memory_order_acquire) >= KeyboardState::kTypedKeys) return;
  keyboard_state.typed_keys[in % KeyboardState::kTypedKeys].store(typed, std::memory_order_relaxed);
  // Released only after the slot is written, so a reader that sees the new count also sees the
  // key.
  keyboard_state.typed_in.store(in + 1, std::memory_order_release);
}

}  // namespace

void KySetKeyboardLayout(int32_t type) { keyboard_state.layout.store(type); }

void keyboard_decode(uint32_t lparam) {
  uint8_t scan = uint8_t(lparam >> 16);
  bool extended = (lparam >> 24) & 1;
  bool released = (lparam >> 31) & 1;
  // A held key repeats as typing does: the text fields see it again through the last
  // key, but it is no new press, so a key the game has used stays used while held.
  bool repeat = !released && ((lparam >> 30) & 1);
  keyboard_state.extended.store(extended ? 1 : 0);
  uint8_t code = uint8_t(scan + (extended ? 128 : 0));
  code = apply_layout(code, keyboard_state.layout.load());
  if (released) {
    keyboard_state.key_down[code].store(0);
    keyboard_state.extended.store(0);
  } else {
    if (!repeat) {
      keyboard_state.key_down[code].store(1);
      keyboard_state.key_pressed[code].store(1);
    }
    keyboard_state.last_key.store(code);
  }
  // Must follow the key_down change, so that Shift's own press counts: code 42 ends up as 0x11.
  uint8_t mods = compute_modifiers();
  keyboard_state.modifiers.store(mods);
  // With Shift down, code 30 is queued as 0x101E.
  if (!released && !is_modifier_key(code)) type_key(uint16_t(code | mods << 8));
  // A repeat refreshes the modifiers here, but a key already cleared to 0 stays 0.
  if (keyboard_state.key_down[code].load()) keyboard_state.key_down[code].store(uint8_t(1 | mods));
  uint8_t last = keyboard_state.last_key.load();
  if (last < 128 && keyboard_state.pending_key.load() == 0) {
    keyboard_state.pending_key.store(last);
    keyboard_state.pending_modifiers.store(mods);
  }
}

// Writes both ring counters, so neither thread may be using the ring meanwhile.
void keyboard_reset() {
  for (auto& k : keyboard_state.key_down) k.store(0);
  for (auto& k : keyboard_state.key_pressed) k.store(0);
  keyboard_state.modifiers.store(0);
  keyboard_state.last_key.store(0);
  for (auto& k : keyboard_state.typed_keys) k.store(0);
  keyboard_state.typed_in.store(0);
  keyboard_state.typed_out.store(0);
  keyboard_state.extended.store(0);
  keyboard_state.pending_key.store(0);
  keyboard_state.pending_modifiers.store(0);
  keyboard_state.layout.store(0);
}

uint16_t keyboard_take_typed() {
  const uint32_t out = keyboard_state.typed_out.load(std::memory_order_relaxed);
  if (out == keyboard_state.typed_in.load(std::memory_order_acquire)) return 0;
  const uint16_t typed = keyboard_state.typed_keys[out % KeyboardState::kTypedKeys].load(std::memory_order_relaxed);
  // Advancing last keeps the writer from reusing the slot before it is read.
  keyboard_state.typed_out.store(out + 1, std::memory_order_release);
  return typed;
}

void keyboard_forget_typed() {
  keyboard_state.typed_out.store(keyboard_state.typed_in.load(std::memory_order_acquire), std::memory_order_release);
}
