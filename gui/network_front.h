#pragma once
// What the game start and the local input read of the network front end's choices:
// the lobby's alliances, the names of the four places, whether computer players take
// the free places, and whether the chosen service is a two-player link.

// 1 for the same place, else whether the lobby allied the two places.
int players_are_allied(int a, int b);
// Flips the pair's alliance (nothing for the same place or a place outside 0..3).
void toggle_alliance(int a, int b);
// Non-zero when the chosen service is the serial cable or the modem.
int network_service_is_com();
// The name of place `slot` in the lobby, "" when none.
const char* network_player_name(int slot);
// Non-zero when the lobby gave the free places to computer players.
int computer_players_in_free_slots();
