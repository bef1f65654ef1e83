/*
 * Both service starts answer 0, their failure value, and service setup reports an error before it
 * switches to the main menu.
 */
#include "gui/standin_network_screens.h"

#include "gui/FRONTEND.h"
#include "kernel/report_error.h"

int start_network_service(int, const SerialLinkChoice*) { return 0; }
int start_selected_network_service() { return 0; }

void frontnet_service_setup() {
  report_error("FRONTEND", __LINE__, "network screens not built");
  frontend_set_state(kFrontMainMenu);
}
