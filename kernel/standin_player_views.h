#pragma once
// STAND-INS for the kernel operations that packet processing hands a player's turn
// to after the action dispatcher (camera, possession and parchment controls, the
// pointer light, the work state, pausing, leaving the game, resynchronisation),
// until those are built. Each does the least its caller relies on and notes its call
// (rooms/standin_player_actions.h); replace each with the real operation.
#include <cstdint>

struct Player;
struct Packet;

// Dungeon view (view type 1): the pointer light.
void update_pointer_light(Player& player, const Packet& packet);
// The work state under the pointer and buttons.
void process_player_work_state(int player);
// Possession (view type 2): the creature's controls and the instance choice.
void process_possession_controls(Player& player, const Packet& packet);
void choose_possession_instance(Player& player, int instance);
// Parchment map (view type 4): double clicks, the parchment camera and the light.
void process_parchment_view(Player& player, const Packet& packet);

// Pauses or resumes the game for everybody (flag byte 12 bit 0).
void set_game_paused(int pause, int menu);
// Removes a player from the level: the in-use flag is cleared; the local player's
// leaving ends the level (and the program when quit is set).
void player_leave_game(Player& player, int quit);
void resync_game();

