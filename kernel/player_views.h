#pragma once
// What packet processing carries out for a player after the action dispatcher, by the
// player's view type (the dungeon view's camera, tool and pointer light; a possessed
// creature's controls; the parchment map's camera), and the operations on a player's
// state that actions, work states and player instances share. All of it runs on every
// machine in the same turn; only screen, panel, sound and settings effects are
// limited to the local player.
#include <cstdint>

struct Player;
struct Thing;

// One turn of the player's view after the actions (view types 1, 2 and 4).
void process_dungeon_view(int player);
void process_possession_view(int player);
void process_parchment_view(int player);

void set_player_view_type(Player& player, int view_type);
// The level start's form: no local side effects.
void set_player_view_type_raw(Player& player, int view_type);
void set_player_work_state(Player& player, int state, int argument);

void create_player_hand_thing(Player& player);
// The hand's animations.
inline constexpr int kAnimHandHoldingGold = 781;
inline constexpr int kAnimHandIdle = 782;
inline constexpr int kAnimHandGrab = 783;
inline constexpr int kAnimHandHold = 784;
inline constexpr int kAnimHandSlapDone = 785;
inline constexpr int kAnimHandSlap = 786;
inline constexpr int kAnimHandRecoil = 787;
void set_player_hand_animation(Player& player, int animation, int speed);

// 1 when a door was placed at the slab of map cell (x, y), else 0.
int place_door(int x, int y, int player, int model, int allowed);
void player_leave_game(Player& player, int quit);
// Pauses or resumes for everybody; refused while a human player possesses or changes view.
void set_game_paused(int pause, int menu);

void choose_possession_instance(Player& player, int instance);
