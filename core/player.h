#pragma once
// The per-player record: five rows in the block "Player" of the game structure.
// Bytes not yet named belong to the parts that will name them (wander lists, tints,
// hand state …); they keep their places so that the record stays 1263 bytes.
#include <cstdint>

#include "core/layout.h"
#include "core/records/camera.h"

#pragma pack(push, 1)

// A ring of up to 200 slab centre cells of a player's dungeon, topped up each turn.
struct WanderList {
  int32_t count;        // positions held, 0..200
  int32_t write_slot;   // 0..199
  int32_t scan_slab;    // 0..7224
  int32_t scan_per_refresh;
  int32_t adds_per_refresh;
  uint8_t zero;
  uint8_t kind;  // 1 known ground, 0 unexplored ground
  uint8_t player;
  uint8_t player_bit;
  uint8_t positions[200][2];  // map cell x, y
};
GH_ASSERT_SIZE(WanderList, 424);
GH_ASSERT_OFFSET(WanderList, positions, 24);

struct Player {
  uint8_t flags;  // bit 0 in use; bit 2 chat typing; bit 3 options over possession; bit 6 computer
  uint8_t flags1;
  uint8_t unnamed_2;
  uint8_t flags2;  // bit 2 blue palette; bit 3 special palette on; bit 4 torture earned; bit 5 back to the network front end
  uint8_t binding27_held;
  uint8_t binding28_held;
  uint8_t leave_flags;  // bit 1 the player has left the level
  uint32_t forced_palette;  // a palette lens's palette id, or 0 (machine-local)
  uint8_t packet_slot;
  uint32_t hand_animation;
  uint32_t hand_hold_turn;
  uint8_t mouse_look_divisor;
  char name[20];
  uint8_t victory_state;  // 0 playing, 1 won, 2 lost
  uint8_t alliances;      // bit p: allied with player p
  uint8_t player_number;
  uint8_t kind;  // 1 a Gaoler
  uint8_t unnamed_45[2];
  uint16_t controlled_thing;
  uint32_t controlled_thing_turn;  // creation turn of the controlled thing
  uint16_t pointer_thing;
  uint8_t view_mode;        // mode of the current camera
  uint32_t current_camera;  // index into cameras, 0..3
  Camera cameras[4];        // isometric, first person, parchment map, front view
  uint16_t zoom_target_x;
  uint16_t zoom_target_y;
  uint8_t unnamed_232[2];
  WanderList wander_lists[2];  // [0] known ground (list 1), [1] unexplored ground (list 0)
  uint16_t hand_thing;
  uint16_t banner_thing;
  uint16_t instance_target;
  int32_t instance_target_turn;  // creation turn of the instance target, to see it is the same
  uint16_t view_width;
  uint16_t view_height;
  uint16_t view_x;
  uint16_t view_y;
  uint16_t minimap_x;
  uint16_t minimap_y;
  uint16_t map_zoom;
  uint8_t view_type;  // 1 dungeon, 2 possessing, 3 riding along, 4 parchment map, 5, 6 passages
  uint8_t work_state;
  uint8_t pointer_target_kind;
  uint8_t drag_state;
  uint8_t previous_work_state;
  uint8_t unnamed_1111[9];
  uint16_t pointer_light;
  uint8_t unnamed_1122;
  char chat_text[64];
  uint8_t room_kind;
  uint8_t hand_active;
  uint8_t trap_model;
  uint8_t door_model;
  uint8_t unnamed_1191[4];
  uint16_t pressed_x;  // map cell where a button went down
  uint16_t pressed_y;
  uint8_t pressed_flag;
  uint8_t player_instance;
  uint32_t instance_turns;
  uint8_t dungeon_view_mode;
  int32_t saved_zoom;  // the camera zoom when a possession or query began
  uint8_t unnamed_1210[3];
  uint32_t map_fade_progress;  // 0 the 3D view .. 32 the map (machine-local once drawn)
  uint32_t damage_tint;    // 0..10 (machine-local, like the two fields after it)
  uint32_t instance_tint;  // 0..13
  uint32_t base_palette;   // palette id
  uint8_t unnamed_1229[5];
  int32_t power_charge;
  int32_t right_charge;  // turns the right button has been held
  uint8_t display_option;
  int32_t last_lightning_turn;
  int16_t zoom_step_x;  // per-turn steps of a zoom to the zoom target
  int16_t zoom_step_y;
  // The possessed creature's steering: its sideways speed, turn speed and roll.
  int16_t steer_sideways;
  int16_t steer_turn;
  int16_t steer_roll;
  uint8_t unnamed_1257[2];
  uint32_t end_screen_turn;  // the turn at which the end-of-level screen follows
};
GH_ASSERT_SIZE(Player, 1263);
GH_ASSERT_OFFSET(Player, flags2, 3);
GH_ASSERT_OFFSET(Player, forced_palette, 7);
GH_ASSERT_OFFSET(Player, packet_slot, 11);
GH_ASSERT_OFFSET(Player, name, 21);
GH_ASSERT_OFFSET(Player, victory_state, 41);
GH_ASSERT_OFFSET(Player, player_number, 43);
GH_ASSERT_OFFSET(Player, controlled_thing, 47);
GH_ASSERT_OFFSET(Player, controlled_thing_turn, 49);
GH_ASSERT_OFFSET(Player, pointer_thing, 53);
GH_ASSERT_OFFSET(Player, view_mode, 55);
GH_ASSERT_OFFSET(Player, current_camera, 56);
GH_ASSERT_OFFSET(Player, cameras, 60);
GH_ASSERT_OFFSET(Player, zoom_target_x, 228);
GH_ASSERT_OFFSET(Player, wander_lists, 234);
GH_ASSERT_OFFSET(Player, hand_thing, 1082);
GH_ASSERT_OFFSET(Player, view_width, 1092);
GH_ASSERT_OFFSET(Player, map_zoom, 1104);
GH_ASSERT_OFFSET(Player, view_type, 1106);
GH_ASSERT_OFFSET(Player, pointer_light, 1120);
GH_ASSERT_OFFSET(Player, chat_text, 1123);
GH_ASSERT_OFFSET(Player, room_kind, 1187);
GH_ASSERT_OFFSET(Player, player_instance, 1200);
GH_ASSERT_OFFSET(Player, instance_turns, 1201);
GH_ASSERT_OFFSET(Player, dungeon_view_mode, 1205);
GH_ASSERT_OFFSET(Player, saved_zoom, 1206);
GH_ASSERT_OFFSET(Player, instance_target_turn, 1088);
GH_ASSERT_OFFSET(Player, map_fade_progress, 1213);
GH_ASSERT_OFFSET(Player, damage_tint, 1217);
GH_ASSERT_OFFSET(Player, instance_tint, 1221);
GH_ASSERT_OFFSET(Player, base_palette, 1225);
GH_ASSERT_OFFSET(Player, power_charge, 1234);
GH_ASSERT_OFFSET(Player, pressed_x, 1195);
GH_ASSERT_OFFSET(Player, pressed_flag, 1199);
GH_ASSERT_OFFSET(Player, right_charge, 1238);
GH_ASSERT_OFFSET(Player, hand_active, 1188);
GH_ASSERT_OFFSET(Player, display_option, 1242);
GH_ASSERT_OFFSET(Player, steer_sideways, 1251);
GH_ASSERT_OFFSET(Player, end_screen_turn, 1259);
GH_ASSERT_OFFSET(Player, end_screen_turn, 1259);

#pragma pack(pop)

inline constexpr int kPlayerCount = 5;  // players 0..3 and the heroes (4)
inline constexpr int kHeroPlayer = 4;
inline constexpr int kNeutralPlayer = 5;

// Player::flags
inline constexpr uint8_t kPlayerInUse = 0x01;
inline constexpr uint8_t kPlayerChatTyping = 0x04;
inline constexpr uint8_t kPlayerOptionsOverView = 0x08;  // the options menu over a possessed view
inline constexpr uint8_t kPlayerCameraKeysOff = 0x10;
inline constexpr uint8_t kPlayerUntagMode = 0x20;      // the drag removes dig tags
inline constexpr uint8_t kPlayerComputer = 0x40;
inline constexpr uint8_t kPlayerViewHeld = 0x80;       // a player instance holds the view
// Player::flags1
inline constexpr uint8_t kSwipeFromLeft = 0x04;
// Player::flags2
inline constexpr uint8_t kPlayerDragFromThing = 0x01;  // a drag that began on a thing tags slabs
inline constexpr uint8_t kPlayerDigHighlight = 0x02;   // the hand would dig here: the busy hand pointer
inline constexpr uint8_t kPlayerBluePalette = 0x04;
inline constexpr uint8_t kPlayerSpecialPalette = 0x08;  // a flash or a lens palette is on
// A won level with a model-6 creature imprisoned earns the torture screen.
inline constexpr uint8_t kPlayerTortureEarned = 0x10;
// A network game whose last opponent left keeps the network up for the screens after
// it. A bit of its own: sharing the torture bit showed the winner's doors to everyone,
// with no winner to end them.
inline constexpr uint8_t kPlayerBackToNetworkScreen = 0x20;
// Player::leave_flags
inline constexpr uint8_t kPointerOverTarget = 0x01;
inline constexpr uint8_t kPlayerLeftLevel = 0x02;
inline constexpr uint8_t kPlayerKindGaoler = 1;

inline constexpr uint8_t kVictoryNone = 0;
inline constexpr uint8_t kVictoryWon = 1;
inline constexpr uint8_t kVictoryLost = 2;

// Index of each camera in Player::cameras.
inline constexpr uint32_t kCameraIsometric = 0;
inline constexpr uint32_t kCameraFirstPerson = 1;
inline constexpr uint32_t kCameraParchment = 2;
inline constexpr uint32_t kCameraFront = 3;
