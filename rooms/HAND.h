#pragma once
// The hand of the Gaoler: its list of up to 8 held things in the dungeon record, the
// pick-up request, gold portions split from hoards, its sprite, and held creatures.
struct Thing;

int process_hand_pick_up(int player, int thing);
Thing* split_gold_from_hoard(Thing& hoard, int player);
void set_hand_graphic_for_thing(int player, const Thing* thing);
void update_held_creatures();
// n is 0-based and below the hand count.
int release_creature_from_hand(int n, int player);
