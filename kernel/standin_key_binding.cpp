/*
 * Stores a key and its modifier bits in one binding of the settings, refusing a pair that another
 * binding already holds.
 */
#include "kernel/standin_key_binding.h"

#include "kernel/settings.h"

int set_key_binding(int binding, int key, int shift, int control) {
  if (binding < 0 || binding >= kKeyBindings || key <= 0 || key > 255) return 0;
  const uint8_t modifiers = uint8_t((shift ? 1 : 0) | (control ? 2 : 0));
  // Setting a binding to its own present key succeeds, since its own slot is skipped.
  for (int b = 0; b < kKeyBindings; ++b)
    if (b != binding && settings.key_bindings[b].scan_code == key && settings.key_bindings[b].modifiers == modifiers)
      return 0;
  settings.key_bindings[binding] = {uint8_t(key), modifiers};
  return 1;
}
