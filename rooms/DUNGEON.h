#pragma once
// The dungeon services: gold, the area counters, random positions, the choice of a
// player to attack, the reveal of the starting area and the per-turn dungeon update.
// Every service takes a player number and does nothing (or reports) for the neutral
// player and numbers out of range.
#include <cstdint>

struct Thing;

// 1 when the player's gold total is above the kind's scavenging fee (also the test
// whether a creature's owner can pay for its scavenging).
int dungeon_can_afford_creature(int player, int kind);
int dungeon_can_pay_scavenging(const Thing& creature);
