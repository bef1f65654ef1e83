/*
 * Flips a dungeon flag if the player has a dungeon, returning 1 either way.
 */
#include "computer/standin_computer_services.h"

#include "kernel/STRUCTS.h"

void process_computer_players() {}

int toggle_computer_assist(int player) {
  if (Dungeon* dungeon = dungeon_get(player)) dungeon->dungeon_flags ^= 0x01;
  return 1;
}
