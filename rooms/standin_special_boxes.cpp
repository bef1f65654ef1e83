/*
 * Records each use of a box and reports success.
 */
#include "rooms/standin_special_boxes.h"

#include "rooms/standin_player_actions.h"

int special_box_use(uint16_t box, int player) {
  note_standin_action("special_box_use", box, player);
  return 1;
}
