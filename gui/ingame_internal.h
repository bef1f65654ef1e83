#pragma once
// Small helpers the in-game menu callbacks share.
#include <cstdint>
#include <cstring>

#include "core/local_player.h"
#include "gui/menu_records.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"

inline Dungeon* local_dungeon() { return dungeon_get(local_player_number); }

inline intptr_t button_number(const Button& b) { return reinterpret_cast<intptr_t>(b.content); }

// Enables a button and clears the maintain bits of its index, or disables it with `bits`.
inline void set_button_enabled(Button& b, bool on, uint16_t bits = kIndexGreyed) {
  b.index = uint16_t(b.index & 0x0FFF);
  if (on) {
    b.flags |= kButtonEnabled;
  } else {
    b.flags &= uint8_t(~kButtonEnabled);
    b.index |= bits;
  }
}

inline const char* language_string(int n) {
  return n >= 0 && n < kTextStringCount && text_strings[n] ? text_strings[n] : "";
}

// Copies at most size - 1 bytes and terminates.
inline void copy_text(char* out, size_t size, const char* text) {
  if (size == 0) return;
  const size_t n = strnlen(text ? text : "", size - 1);
  std::memcpy(out, text ? text : "", n);
  out[n] = '\0';
}

inline bool local_player_lost() {
  const Player* p = local_player();
  return p && p->victory_state == 2;
}
