#pragma once
// STAND-INS for the dungeon's crate counts of the workshop, until workshop
// manufacture is built: the calls are noted and nothing is counted.
void add_crate_to_dungeon(int player, int thing_class, int kind);
// 1 when a crate was taken off the count.
int remove_crate_from_dungeon(int player, int thing_class, int kind);
