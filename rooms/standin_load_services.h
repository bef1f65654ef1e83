#pragma once
// STAND-IN until dungeon statistics are built.
// The dungeon's pair of bytes that says its end-of-level statistics are valid.
void set_dungeon_statistics_valid(int player, int first, int second);
