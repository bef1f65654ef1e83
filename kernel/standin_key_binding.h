#pragma once
// STAND-IN for the key binding of the player controls, until they are built: a key is
// taken when no other binding uses it with the same modifiers.
#include <cstdint>

inline constexpr int kKeyBindings = 32;
// 1 accepted, 0 refused.
int set_key_binding(int binding, int key, int shift, int control);
