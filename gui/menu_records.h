#pragma once
// The records of the menu system: static menu definitions with their button rows,
// and the runtime menus (8 slots) and buttons (86 slots) that turning a menu on
// fills. Behaviour lives in callbacks, so that the catalogue of menus is plain data.
#include <cstdint>

struct Button;
struct ActiveMenu;
using ButtonCallback = void (*)(Button& button);
using MenuCallback = void (*)(ActiveMenu& menu);

enum ButtonKind : uint8_t {
  kButtonNormal = 0,
  kButtonRepeat = 1,
  kButtonCycle = 2,
  kButtonToggle = 3,
  kButtonBar = 4,
  kButtonTextField = 5,
  kButtonHold = 6,
};
inline constexpr uint8_t kButtonListEnd = 0xFF;

// Position value that centres a menu on the view window, or a button in its menu.
inline constexpr int16_t kCentred = 999;
inline constexpr int16_t kCentreOnPointer = -999;
inline constexpr int16_t kCentreOnRememberedPointer = -998;
inline constexpr int16_t kNoTooltip = 201;
inline constexpr int32_t kSaveNameFieldId = -2;

struct MenuDefinition;

struct ButtonInit {
  uint8_t kind;  // ButtonKind, or kButtonListEnd
  int32_t id;
  uint8_t closes_menu;
  ButtonCallback left_click, right_click, hover;
  uint16_t index;
  int16_t x, y, hit_x, hit_y;
  uint16_t width, height;
  ButtonCallback draw;
  int16_t sprite;
  int16_t tooltip;
  const MenuDefinition* menu_to_open;
  void* content;  // the value shown or changed, or a small number
  int16_t max;
  ButtonCallback maintain;
};

struct MenuDefinition {
  uint8_t type;  // 1..40
  int16_t fade_time;
  const ButtonInit* buttons;
  int16_t x, y;
  uint16_t width, height;
  MenuCallback frame_draw;
  MenuCallback create;
  uint8_t dialog;
  uint8_t panel;
};

enum MenuState : uint8_t { kMenuOff = 0, kMenuOpening = 1, kMenuOn = 2, kMenuClosing = 3 };

struct ActiveMenu {
  uint8_t type;
  uint8_t state;  // MenuState
  int16_t fade_counter;
  const ButtonInit* buttons;
  int16_t x, y;
  uint16_t width, height;
  MenuCallback frame_draw;
  uint8_t slot;
  const MenuDefinition* definition;
  MenuCallback create;
  uint8_t visible;
  uint8_t dialog;
  uint8_t panel;
};

enum ButtonFlags : uint8_t {
  kButtonInUse = 0x01,
  kButtonClosesMenu = 0x02,
  kButtonShown = 0x04,
  kButtonEnabled = 0x08,
  kButtonHighlighted = 0x10,
};
// Bits of a button's index that maintain callbacks set.
inline constexpr uint16_t kIndexGreyed = 0x8000;
inline constexpr uint16_t kIndexIgnoresPointer = 0x4000;

struct Button {
  uint8_t flags;
  uint8_t left_state;  // pressed, or a repeat button's hold count
  uint8_t right_state;
  uint8_t menu_slot;
  int16_t id;
  uint8_t kind;
  ButtonCallback left_click, right_click, hover, draw, maintain;
  uint16_t index;
  int16_t x, y, hit_x, hit_y;
  uint16_t width, height;
  int16_t sprite, tooltip;
  int16_t max;
  const MenuDefinition* menu_to_open;
  void* content;
  int16_t bar_position;  // 0..255
};

inline constexpr int kMenuSlots = 8;
inline constexpr int kButtonSlots = 86;
inline constexpr int kMenuTypes = 41;  // 0 and 33 have no definition
inline constexpr uint8_t kNoSlot = 255;
inline constexpr int kBackupFieldSize = 64;
