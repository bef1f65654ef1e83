/*
 * Holds one layout number, 0 until set, and returns it unchanged.
 */
#include "platform/standin_keyboard_layout.h"

namespace {
int32_t layout_type = 0;
}

void KySetKeyboardLayout(int32_t type) { layout_type = type; }
int32_t KyGetKeyboardLayout() { return layout_type; }
