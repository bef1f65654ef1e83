#include "platform_fixture.h"

namespace {

void key(uint8_t scan, bool released, bool extended = false) {
  keyboard_decode(uint32_t(host::key_lparam(scan, extended, released)));
}
void repeat(uint8_t scan) { keyboard_decode(uint32_t(host::key_lparam(scan, false, false, true))); }

using KeyboardTest = PlatformTest;

TEST_F(KeyboardTest, LayoutsRemapKeys) {
  struct Case {
    int32_t layout;
    uint8_t scan, code;
  } cases[] = {
      {0, 16, 16}, {2, 16, 30}, {2, 30, 16}, {2, 17, 44}, {2, 44, 17}, {2, 39, 50},
      {2, 50, 51}, {2, 51, 39}, {3, 21, 44}, {3, 44, 21}, {7, 21, 44}, {5, 21, 21},
      {0, 43, 86}, {2, 43, 86}, {3, 43, 86},
  };
  for (const auto& c : cases) {
    keyboard_reset();
    KySetKeyboardLayout(c.layout);
    key(c.scan, false);
    EXPECT_EQ(keyboard_state.key_down[c.code].load(), 1) << c.layout << " " << int(c.scan);
    EXPECT_EQ(keyboard_state.last_key.load(), c.code);
  }
}

TEST_F(KeyboardTest, ModifiersAreRecordedWithTheKey) {
  key(42, false);  // left Shift
  key(30, false);
  EXPECT_EQ(keyboard_state.key_down[30].load(), 1 | kModShift);
  key(29, false, true);  // right Control: code 157
  EXPECT_EQ(keyboard_state.key_down[157].load(), 1 | kModShift | kModControl);
  EXPECT_EQ(keyboard_state.extended.load(), 1);
  key(56, false);
  EXPECT_EQ(keyboard_state.modifiers.load(), kModShift | kModControl | kModAlt);
  key(42, true);
  key(29, true, true);
  EXPECT_EQ(keyboard_state.modifiers.load(), kModAlt);
  EXPECT_EQ(keyboard_state.extended.load(), 0);
  EXPECT_EQ(keyboard_state.key_down[30].load(), 1 | kModShift);  // as it was when pressed
  key(30, true);
  EXPECT_EQ(keyboard_state.key_down[30].load(), 0);
}

TEST_F(KeyboardTest, ThePendingSlotTakesTheFirstPlainKey) {
  key(72, false, true);  // an arrow key: code 200, not pending
  EXPECT_EQ(keyboard_state.pending_key.load(), 0);
  key(42, false);
  key(31, false);
  EXPECT_EQ(keyboard_state.pending_key.load(), 42);  // the Shift came first
  key(32, false);
  EXPECT_EQ(keyboard_state.pending_key.load(), 42);
  keyboard_state.pending_key.store(0);  // the game used it
  key(32, true);                        // a release records the last key again
  EXPECT_EQ(keyboard_state.pending_key.load(), 32);
  EXPECT_EQ(keyboard_state.pending_modifiers.load(), kModShift);
}

// A press stays latched until the game takes it, past its release; a held key's repeats
// are no new press, so a key the game used stays up while held, but they are typed
// again through the last key.
// The typed key is what text is read from: each press or repeat once, with the Shift it
// was typed with even when Shift is let go before the game looks; a release, or Shift
// itself, types nothing.
TEST_F(KeyboardTest, TheTypedKeyKeepsItsShiftAndReleasesTypeNothing) {
  key(42, false);
  key(31, false);
  key(31, true);
  key(42, true);
  EXPECT_EQ(keyboard_take_typed(), 31 | kModShift << 8);
  EXPECT_EQ(keyboard_take_typed(), 0);
  key(30, false);
  keyboard_forget_typed();
  key(30, true);
  key(42, false);
  EXPECT_EQ(keyboard_take_typed(), 0);
  repeat(30);
  EXPECT_EQ(keyboard_take_typed(), 30 | kModShift << 8);
}

// Keys typed faster than the game looks wait in the order typed, each with its own Shift,
// and are taken one at a time; a burst past what the keyboard keeps loses its last keys,
// never its first.
TEST_F(KeyboardTest, KeysTypedBetweenTwoLooksWaitInTheirOrder) {
  key(30, false);
  key(30, true);
  key(42, false);
  key(48, false);
  key(42, true);
  key(48, true);
  repeat(46);
  EXPECT_EQ(keyboard_take_typed(), 30);
  EXPECT_EQ(keyboard_take_typed(), 48 | kModShift << 8);
  EXPECT_EQ(keyboard_take_typed(), 46);
  EXPECT_EQ(keyboard_take_typed(), 0);
  for (uint32_t i = 0; i < KeyboardState::kTypedKeys + 5; ++i) key(uint8_t(16 + i % 10), false);
  for (uint32_t i = 0; i < KeyboardState::kTypedKeys; ++i) EXPECT_EQ(keyboard_take_typed(), 16 + i % 10) << i;
  EXPECT_EQ(keyboard_take_typed(), 0);
}

TEST_F(KeyboardTest, APressIsLatchedAndRepeatsAreNoNewPress) {
  key(25, false);
  EXPECT_EQ(keyboard_state.key_pressed[25].load(), 1);
  key(25, true);
  EXPECT_EQ(keyboard_state.key_down[25].load(), 0);
  EXPECT_EQ(keyboard_state.key_pressed[25].load(), 1);  // a tap is not lost
  key(25, false);
  keyboard_state.key_down[25].store(0);  // the game used it
  keyboard_state.key_pressed[25].store(0);
  keyboard_state.last_key.store(0);
  repeat(25);
  EXPECT_EQ(keyboard_state.key_down[25].load(), 0);
  EXPECT_EQ(keyboard_state.key_pressed[25].load(), 0);
  EXPECT_EQ(keyboard_state.last_key.load(), 25);
  key(25, true);
  key(25, false);
  EXPECT_EQ(keyboard_state.key_down[25].load(), 1);
  EXPECT_EQ(keyboard_state.key_pressed[25].load(), 1);
}

}  // namespace
