// The key-definition list's capture and the texts of its rows.
#include "gui/frontend_keys.h"

#include <cstdio>
#include <cstring>

#include "gui/frontend_menus.h"
#include "gui/frontend_widgets.h"
#include "kernel/INITS.h"
#include "core/settings.h"
#include "core/key_bindings.h"

namespace {

int waiting_binding = -1;

// The modifier a key is, as its text: 570 control, 571 alt, 569 shift; 0 none.
int modifier_key_text(int key) {
  switch (key) {
    case 29: case 29 + 128: return 570;
    case 56: case 56 + 128: return 571;
    case 42: case 54: return 569;
    default: return 0;
  }
}

void append(char* out, int size, const char* text) {
  const size_t used = std::strlen(out);
  if (used + 1 < size_t(size)) std::snprintf(out + used, size_t(size) - used, "%s", text);
}

}  // namespace

int key_action_text(int binding) {
  static const int kTexts[kKeyBindings] = {471, 472, 473, 474, 475, 476, 477, 478, 479, 480, 552,
                                           553, 554, 555, 556, 557, 558, 559, 560, 561, 562, 563,
                                           564, 565, 566, 567, 568, 630, 857, 852, 853, 854};
  return binding >= 0 && binding < kKeyBindings ? kTexts[binding] : kNoButtonText;
}

void key_binding_text(int binding, char* out, int size) {
  out[0] = '\0';
  if (binding < 0 || binding >= kKeyBindings) return;
  const KeyBinding& k = settings.key_bindings[binding];
  if (const int text = modifier_key_text(k.scan_code)) {
    append(out, size, frontend_text(text));
    return;
  }
  const struct {
    uint8_t bit;
    int text;
  } kModifiers[] = {{0x02, 570}, {0x04, 571}, {0x01, 569}};
  for (const auto& m : kModifiers) {
    if (!(k.modifiers & m.bit)) continue;
    append(out, size, frontend_text(m.text));
    append(out, size, " ");
  }
  const int32_t name = k.scan_code < kKeyNames ? key_name_table[k.scan_code] : 0;
  if (name < 0) {
    const char c[2] = {char(-name), 0};
    append(out, size, c);
  } else {
    append(out, size, frontend_text(name));
  }
}

void key_capture_reset() {
  waiting_binding = -1;
  key_list_scroll = 0;
}

bool key_capture_waiting() { return waiting_binding >= 0; }

void key_capture_select(int binding) {
  if (binding >= 0 && binding < kKeyBindings) waiting_binding = binding;
  forget_typed_key();  // the wait starts with the next key
}

// The key is taken as it was pressed: Shift and Control are those held at the press, so
// that Shift+key tapped between two frames binds with its Shift, and a key's release is
// never a second key.
bool key_capture_input() {
  if (waiting_binding < 0) return false;
  const TypedKey key = take_pressed_key();
  if (key.code == 0) return true;
  if (key.code == scan::kEscape) {
    waiting_binding = -1;
    return true;
  }
  if (set_key_binding(waiting_binding, key.code, key.shifted, key.controlled)) waiting_binding = -1;
  return true;
}
