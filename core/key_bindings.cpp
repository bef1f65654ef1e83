// Key bindings: the rules that keep two bindings off one key, and the test of a binding
// against this frame's keyboard.
#include "core/key_bindings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/report_error.h"
#include "core/settings.h"
#include "platform/Kykeybd.h"

// Once a frame take_key_presses moves the presses from keyboard_state into pressed_in_frame, and
// key_down_in_frame joins that snapshot with the keys still held. key_binding_pressed tests a
// record of settings.key_bindings against both and key_modifiers, so these must be current first.
// Typed keys arrive by a separate queue; a reader that takes one marks it used, which hides it
// from the bindings too. set_key_binding refuses a key with no entry in key_name_table, so
// init_key_name_table has to run before it and before check_key_bindings.
int32_t key_name_table[kKeyNames];
uint8_t key_modifiers = 0;

namespace {

constexpr const char* kModule = "KEYS";

struct KeyNameRow {
  uint8_t scan;
  int32_t value;
};
// A key without a row here cannot be bound by set_key_binding. Negative values are letters: {30,
// -65} names scan code 30 'A'. The {0, 0} row ends the list.
constexpr KeyNameRow kKeyNameRows[] = {
    {30, -65},  {48, -66},  {46, -67},  {32, -68},  {18, -69},  {33, -70},  {34, -71},
    {35, -72},  {23, -73},  {36, -74},  {37, -75},  {38, -76},  {50, -77},  {49, -78},
    {24, -79},  {25, -80},  {16, -81},  {19, -82},  {31, -83},  {20, -84},  {22, -85},
    {47, -86},  {17, -87},  {45, -88},  {21, -89},  {44, -90},  {59, 515},  {60, 516},
    {61, 517},  {62, 518},  {63, 519},  {64, 520},  {65, 521},  {66, 522},  {67, 523},
    {68, 524},  {87, 525},  {88, 526},  {58, 490},  {42, 483},  {54, 484},  {29, 481},
    {157, 482}, {28, 488},  {14, 491},  {210, 492}, {211, 493}, {199, 494}, {207, 495},
    {201, 496}, {209, 497}, {69, 498},  {181, 499}, {55, 500},  {156, 503}, {83, 504},
    {82, 514},  {79, 505},  {80, 506},  {81, 507},  {75, 508},  {76, 509},  {77, 510},
    {71, 511},  {72, 512},  {73, 513},  {200, 527}, {208, 528}, {203, 529}, {205, 530},
    {0, 0},
};
static_assert(sizeof kKeyNameRows / sizeof kKeyNameRows[0] == 71);

bool is_shift(int code) { return code == scan::kLeftShift || code == scan::kRightShift; }
bool is_control(int code) { return code == scan::kLeftControl || code == scan::kRightControl; }
bool is_alt(int code) { return code == scan::kLeftAlt || code == scan::kRightAlt; }
bool modifier_binding(int b) { return b == kBindRotateModifier || b == kBindSpeedModifier || b == kBindPossess || b == kBindQuery; }

// Meant for the four modifier bindings alone: the default case serves kBindQuery, but would answer
// kBindPossess for any other number as well.
int partner_of(int b) {
  switch (b) {
    case kBindRotateModifier: return kBindSpeedModifier;
    case kBindSpeedModifier: return kBindRotateModifier;
    case kBindPossess: return kBindQuery;
    default: return kBindPossess;
  }
}

// Key and modifiers must both match, so code 30 alone and code 30 with Shift can belong to two
// bindings.
bool taken_by_other(int binding, int code, int modifiers) {
  for (int b = 0; b < kKeyBindings; ++b)
    if (b != binding && settings.key_bindings[b].scan_code == code && settings.key_bindings[b].modifiers == modifiers)
      return true;
  return false;
}

// Checks nothing; callers have already held the code to 1..255, so the cast to a byte loses
// nothing.
int store(int binding, int code, int modifiers) {
  settings.key_bindings[binding] = {static_cast<uint8_t>(code), static_cast<uint8_t>(modifiers)};
  return 1;
}

// A modifier binding given Shift or Control takes the left key of it, unless its
// partner already holds that key.
int bind_modifier_key(int binding, int shift) {
  const int code = shift ? scan::kLeftShift : scan::kLeftControl;
  // Counts as success though nothing is stored, so a caller that needs this very key must read the
  // binding back, as check_key_bindings does.
  if (settings.key_bindings[partner_of(binding)].scan_code == code) return 1;
  return store(binding, code, 0);
}

// The presses taken at the start of this frame.
uint8_t pressed_in_frame[kKeyNames];

bool valid_code(int code) { return code > 0 && code < kKeyNames; }

// A typed key's code | modifiers << 8 as a reader takes it, marked used.
TypedKey typed_key_of(uint16_t typed) {
  TypedKey key;
  key.code = static_cast<uint8_t>(typed & 0xFF);
  key.shifted = ((typed >> 8) & kModShift) != 0;
  key.controlled = ((typed >> 8) & kModControl) != 0;
  mark_key_used(key.code);
  return key;
}

}  // namespace

// The exchange reads and clears in one step, so a press that lands just after it stays set for the
// next frame.
void take_key_presses() {
  for (int code = 0; code < kKeyNames; ++code)
    pressed_in_frame[code] = keyboard_state.key_pressed[code].exchange(0);
}

// key_down is left alone, so a key still held goes on counting as down.
void forget_key_presses() {
  for (int code = 0; code < kKeyNames; ++code) keyboard_state.key_pressed[code].store(0);
  std::fill(std::begin(pressed_in_frame), std::end(pressed_in_frame), uint8_t{0});
}

bool key_down_in_frame(int code) {
  // Code 0, an empty binding, is refused here and so never reads as down.
  return valid_code(code) && (keyboard_state.key_down[code].load() != 0 || pressed_in_frame[code] != 0);
}

// A press that came after this frame's were taken is the one being used, and is taken
// with it; otherwise the next frame would take the same press again.
void mark_key_used(int code) {
  if (!valid_code(code)) return;
  keyboard_state.key_down[code].store(0);
  keyboard_state.key_pressed[code].store(0);
  pressed_in_frame[code] = 0;
}

// Extended keys (the arrows, the keypad's Enter) type nothing and stay the game's.
TypedKey take_typed_key() {
  // An extended key is dropped from the queue without being marked used, which is what leaves it
  // to the game. The loop ends at 0, when nothing typed is left.
  for (uint16_t typed; (typed = keyboard_take_typed()) != 0;)
    if ((typed & 0xFF) < 128) return typed_key_of(typed);
  return {};
}

TypedKey take_pressed_key() {
  if (const uint16_t typed = keyboard_take_typed()) return typed_key_of(typed);
  // Reached only with no typed key waiting, so Shift held for a letter gives the letter first. One
  // key is taken a call, in this order.
  for (const uint8_t code : {scan::kLeftShift, scan::kRightShift, scan::kLeftControl, scan::kRightControl,
                             scan::kLeftAlt, scan::kRightAlt}) {
    if (pressed_in_frame[code] == 0) continue;
    mark_key_used(code);
    TypedKey key;
    key.code = code;
    key.shifted = is_shift(code);
    key.controlled = is_control(code);
    return key;
  }
  return {};
}

bool is_modifier_key(int code) { return is_shift(code) || is_control(code) || is_alt(code); }

void forget_typed_key() { keyboard_forget_typed(); }

int set_key_binding(int binding, int code, int shift, int control) {
  if (binding < 0 || binding >= kKeyBindings || code <= 0 || code >= kKeyNames || key_name_table[code] == 0) return 0;
  // These two hold only Shift or Control: the flags choose the key and the code passed is not
  // stored. Code 30 with shift set stores the left Shift, 42.
  if (binding == kBindRotateModifier || binding == kBindSpeedModifier) {
    if (!shift && !control) return 0;
    return bind_modifier_key(binding, shift);
  }
  if (binding == kBindPossess || binding == kBindQuery) {
    if (shift || control) return bind_modifier_key(binding, shift);
    if (taken_by_other(binding, code, 0)) return 0;
    return store(binding, code, 0);
  }
  if (is_shift(code) || is_control(code) || (shift && control)) return 0;
  // At most one modifier bit gets this far, since Shift with Control was refused above.
  const int modifiers = shift ? 1 : (control ? 2 : 0);
  if (taken_by_other(binding, code, modifiers)) return 0;
  return store(binding, code, modifiers);
}

int key_binding_pressed(int binding, int* out, int ignore_modifiers) {
  if (binding < 0 || binding >= kKeyBindings) return 0;
  const KeyBinding k = settings.key_bindings[binding];
  // Filled in whether or not the binding is held.
  if (out != nullptr) *out = k.scan_code;
  if (modifier_binding(binding)) {
    // The result is the modifier's bit (2, 1 or 4), not 1, so callers should test for non-zero.
    if (is_control(k.scan_code)) return key_modifiers & 0x02;
    if (is_shift(k.scan_code)) return key_modifiers & 0x01;
    if (is_alt(k.scan_code)) return key_modifiers & 0x04;
    return key_down_in_frame(k.scan_code) ? 1 : 0;
  }
  // The match is exact: a binding without modifiers does not fire while Shift is down, unless the
  // caller ignores modifiers.
  if (!ignore_modifiers && k.modifiers != key_modifiers) return 0;
  return key_down_in_frame(k.scan_code) ? 1 : 0;
}

int check_key_bindings() {
  const Settings defaults = default_settings(0, 0);
  // A copy, because the first pass blanks the changed records that the second still has to read.
  const Settings loaded = settings;
  // Bindings left at their defaults stand; each changed one must pass the rules against them.
  for (int b = 0; b < kKeyBindings; ++b) {
    const KeyBinding k = loaded.key_bindings[b], d = defaults.key_bindings[b];
    settings.key_bindings[b] = k.scan_code == d.scan_code && k.modifiers == d.modifiers ? k : KeyBinding{};
  }
  int kept = 1;
  // Goes in ascending order, so when two changed bindings want the same key the lower number gets
  // it.
  for (int b = 0; b < kKeyBindings; ++b) {
    const KeyBinding k = loaded.key_bindings[b];
    if (settings.key_bindings[b].scan_code != 0) continue;
    const bool modifier_key = is_shift(k.scan_code) || is_control(k.scan_code);
    // A modifier binding is saved as the bare key, for example code 29 with modifiers 0, while
    // set_key_binding wants flags; here that gives shift 0, control 1.
    const int shift = modifier_binding(b) && modifier_key ? is_shift(k.scan_code) : (k.modifiers & 1);
    const int control = modifier_binding(b) && modifier_key ? is_control(k.scan_code) : ((k.modifiers >> 1) & 1);
    // Refuses modifier bytes that the flags cannot express: 3 gives shift 1 and control 1, which
    // stands for 1, not 3; 4 stands for 0.
    const bool exact = k.modifiers == (shift ? 1 : control ? 2 : 0) || (modifier_binding(b) && k.modifiers == 0);
    // The code is compared again because set_key_binding may succeed with another key or none: a
    // modifier binding loaded with right Control, 157, comes back as 29 and so falls to its
    // default.
    if (exact && set_key_binding(b, k.scan_code, shift, control) && settings.key_bindings[b].scan_code == k.scan_code)
      continue;
    char text[64];
    std::snprintf(text, sizeof text, "Key binding %d refused; the default is used", b);
    report_error(kModule, __LINE__, text);
    settings.key_bindings[b] = defaults.key_bindings[b];
    kept = 0;
  }
  return kept;
}

void init_key_name_table() {
  std::fill(std::begin(key_name_table), std::end(key_name_table), 0);
  for (const KeyNameRow& row : kKeyNameRows) {
    if (row.scan == 0) break;
    key_name_table[row.scan] = row.value;
  }
}
