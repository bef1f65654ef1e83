#pragma once
// The 32 key bindings of the player controls, kept in the settings record: a set-1
// scan code (extended keys + 128) and the modifier bits that must be down with it
// (bit 0 Shift, bit 1 Control, bit 2 Alt). Bindings 4, 5, 27 and 28 hold a key alone;
// when it is a Shift, Control or Alt key they test that modifier instead. The names of
// the keys, shown where a binding is listed, live here too.
#include <cstdint>

inline constexpr int kKeyBindings = 32;

enum KeyBindingNumber : int {
  kBindUp = 0, kBindDown = 1, kBindLeft = 2, kBindRight = 3,
  kBindRotateModifier = 4, kBindSpeedModifier = 5,
  kBindRotateLeft = 6, kBindRotateRight = 7, kBindZoomIn = 8, kBindZoomOut = 9,
  kBindFirstRoom = 10, kBindLastRoom = 24,
  kBindBattle = 25, kBindAnnoyed = 26, kBindPossess = 27, kBindQuery = 28,
  kBindDropHere = 29, kBindPause = 30, kBindParchment = 31,
};

// Set-1 codes the input code names.
namespace scan {
inline constexpr uint8_t kEscape = 1, kBackspace = 14, kTab = 15, kEnter = 28, kLeftControl = 29, kLeftShift = 42,
                         kRightShift = 54, kLeftAlt = 56, kSpace = 57, kF1 = 59, kF8 = 66, kKeypadMinus = 74,
                         kKeypadPlus = 78, kKeypad0 = 82, kR = 19, kF = 33, kX = 45;
inline constexpr uint8_t kRightControl = 29 + 128, kRightAlt = 56 + 128;
// The digit keys 1 … 9 and 0 are codes 2 … 11.
inline constexpr uint8_t digit(int n) { return static_cast<uint8_t>(n == 0 ? 11 : n + 1); }
}  // namespace scan

// Key names by scan code (extended keys + 128): a text number, or minus a letter; 0
// for a key without a name. Filled once by init_key_name_table.
inline constexpr int kKeyNames = 256;
extern int32_t key_name_table[kKeyNames];
void init_key_name_table();

// This frame's modifier bits, read by read_modifier_keys.
extern uint8_t key_modifiers;

// The keyboard as one frame of the game reads it. A key counts as down while it is held
// and, once, in the first frame after it was pressed, even when it was let go before
// that frame: a tap shorter than a frame is not lost. Used keys are marked up, so one
// press does one thing however long the key is held.
// Takes the presses made since the last frame; called once a frame before any key is read.
void take_key_presses();
// Forgets every press not yet taken (a level starts without the front end's keys).
void forget_key_presses();
// Down in this frame (code: set-1 scan code, extended keys + 128).
bool key_down_in_frame(int code);
// Marks the key up and its press taken, until it is pressed again.
void mark_key_used(int code);
// Shift, Control or Alt, left or right.
bool is_modifier_key(int code);

// What a text reader (a text field, the chat line, the lobby's line) takes: each key
// typed once, a tap shorter than a frame and each repeat of a held key alike, never its
// release, with the Shift that was down as it was typed.
struct TypedKey {
  uint8_t code = 0;  // set-1 scan code, below 128 from take_typed_key (extended keys type nothing); 0 none
  bool shifted = false;
  bool controlled = false;  // Control was down as it was typed
};
// Takes the oldest key typed that no reader took yet and marks it used, so that the key
// does not also reach the game's commands. Keys typed faster than the frames come wait
// for the frames that follow, one a frame.
TypedKey take_typed_key();
// Forgets the keys typed: a reader that starts now starts with the next key.
void forget_typed_key();
// What a reader of any key (the key list waiting for a new binding) takes: the key typed
// as take_typed_key gives it, extended keys too; failing that, a Shift, Control or Alt
// key pressed alone since the last frame, which counts as typed with its own modifier.
// Marks it used.
TypedKey take_pressed_key();

// 1 when set (or left as it was, for a modifier binding whose key the other one has),
// 0 when refused.
int set_key_binding(int binding, int scan_code, int shift, int control);
// Non-zero while the binding is held; `out` (when given) receives its scan code.
int key_binding_pressed(int binding, int* out, int ignore_modifiers);
// A binding read from the settings file that the rules refuse takes its default, with a
// report; 1 when all were kept.
int check_key_bindings();
