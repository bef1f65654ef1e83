#pragma once
// Player actions: the vocabulary of packet actions and the dispatcher that carries a
// player's action of the turn out on every machine. Parameters come from other
// machines and from recordings, so every one is range-checked before use; an action
// whose parameters are out of range is dropped with a report and changes nothing.
#include <cstdint>

struct Packet;

enum PacketAction : uint8_t {
  PCKT_NONE = 0,
  PCKT_QUIT_LEVEL = 1,
  PCKT_FINISH_LEVEL = 5,
  PCKT_START = 10,
  PCKT_START_CHECKSUM = 12,
  PCKT_CHAT_START = 13,
  PCKT_CHAT_END = 14,
  PCKT_TOGGLE_SCREEN_MODE = 21,
  PCKT_TOGGLE_PAUSE = 22,
  PCKT_SET_DISPLAY_OPTION = 24,
  PCKT_SET_CAMERA_POSITION = 26,
  PCKT_SET_PALETTE = 27,
  PCKT_SET_MAP_ZOOM = 28,
  PCKT_LEAVE_RIDE_ALONG = 32,
  PCKT_LEAVE_POSSESSION = 33,
  PCKT_SET_WORK_STATE = 36,
  PCKT_SET_VIEW_MODE = 37,
  PCKT_CHOOSE_INSTANCE = 39,
  PCKT_HOLD_AUDIENCE = 41,
  PCKT_TOGGLE_TENDENCY = 55,
  PCKT_SET_VIEW_TYPE = 80,
  PCKT_LEAVE_PARCHMENT_AT = 81,
  PCKT_SET_PAUSE = 82,
  PCKT_ZOOM_TO_EVENT = 83,
  PCKT_ZOOM_TO_ROOM = 84,
  PCKT_ZOOM_TO_TRAP = 85,
  PCKT_ZOOM_TO_DOOR = 86,
  PCKT_ZOOM_TO_POSITION = 87,
  PCKT_CALL_TO_ARMS_OFF = 89,
  PCKT_PICK_UP_THING = 90,
  PCKT_DROP_THING_AT = 91,
  PCKT_CLOSE_EVENT = 92,
  PCKT_USE_SPECIAL_BOX = 93,
  PCKT_RESURRECT_CHOICE = 95,
  PCKT_TRANSFER_CHOICE = 96,
  PCKT_TOGGLE_OBEY = 97,
  PCKT_ARMAGEDDON = 98,
  PCKT_ZOOM_TO_BATTLE = 104,
  PCKT_ZOOM_TO_POWER = 106,
  PCKT_TOGGLE_ASSIST = 107,
  PCKT_SPEAK = 108,
  PCKT_SET_ASSIST_TYPE = 109,
  PCKT_FLOATING_SPIRIT = 110,
  PCKT_DROP_AT_HAND = 111,
  PCKT_CLOSE_SIGHT = 114,
  PCKT_SHOW_EVENT = 115,
  PCKT_CLOSE_SHOWN_EVENT = 116,
  PCKT_USE_POWER_ON_THING = 117,  // param1 the power kind, param2 the thing
  PCKT_TOGGLE_ALLY = 118,
  PCKT_SET_VIEW_TYPE_SAVE_MODE = 119,
  PCKT_SET_VIEW_TYPE_AND_MODE = 120,
  PCKT_CHAT_CHAR = 121,
};

// Carries out the action in the player's packet; 1 when the player's turn processing
// ends here, 0 when the view-type part is to follow. Unknown codes and actions with
// out-of-range parameters return 0 and change nothing.
uint8_t process_global_packet_action(int player);

// 1 when the packet's action may be carried out for the player: a known code whose
// parameters are all in range. Code 0 is valid.
int packet_action_valid(int player, const Packet& packet);

// The view-type part of the actions: 32 (riding along), 33 and 39 (possession), 41,
// 95, 96 and 107 (dungeon view).
void process_view_type_action(int player, int view_type);

// Chat typing (action 121) for a player whose chat-typing flag is set.
void process_chat_character(int player, int16_t scan_code);

