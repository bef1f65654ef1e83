#pragma once
// STAND-IN until the rooms are built: the per-turn room update keeps no list positions
// yet, so resetting them after a load does nothing.
void reset_room_update_positions();
// The dungeon's pair of bytes that says its end-of-level statistics are valid.
void set_dungeon_statistics_valid(int player, int first, int second);
