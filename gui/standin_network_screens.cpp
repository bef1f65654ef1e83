#include "gui/standin_network_screens.h"

#include "gui/FRONTEND.h"
#include "kernel/report_error.h"

int start_selected_network_service() { return 0; }

void frontnet_service_setup() {
  report_error("FRONTEND", __LINE__, "network screens not built");
  frontend_set_state(kFrontMainMenu);
}

int players_are_allied(int a, int b) { return a == b; }
const char* network_player_name(int slot) { return slot >= 0 && slot < 4 ? "Player" : ""; }
int computer_players_in_free_slots() { return 0; }
