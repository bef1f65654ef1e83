#pragma once
// STAND-IN until the keyboard decoder is built: only the layout type it keeps.
#include <cstdint>

void KySetKeyboardLayout(int32_t type);
int32_t KyGetKeyboardLayout();
