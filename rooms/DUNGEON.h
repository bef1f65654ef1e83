#pragma once
// The dungeon services: gold, the area counters, random positions, the choice of a
// player to attack, the reveal of the starting area and the per-turn dungeon update.
// Every service takes a player number and does nothing (or reports) for the neutral
// player and numbers out of range.
#include <cstdint>

struct Coord3d;
struct Dungeon;
struct Thing;

// The player's gold total, and an amount added to it.
int32_t dungeon_total_gold(int player);
void dungeon_add_total_gold(int player, int32_t amount);
// The position of the player's dungeon heart.
Coord3d player_heart_position(int player);

// A player whose record is in use and who is a Gaoler.
bool gaoler_in_play(int player);

// 1 when the player's gold total is above the kind's scavenging fee (also the test
// whether a creature's owner can pay for its scavenging).
int dungeon_can_afford_creature(int player, int kind);
int dungeon_can_pay_scavenging(const Thing& creature);

// The amount removed, 0 for amount 0, -1 when exact gold is short or the treasure
// rooms hold less than the records say (reported). Nothing is taken on -1.
int32_t take_money_from_dungeon(int player, int32_t amount, int exact);
// Gold the player's treasure-room hoards hold.
int32_t dungeon_hoard_gold(int player);

void add_dungeon_area(int player, int n);
void subtract_dungeon_area(int player, int n);
void add_dungeon_counters(int player, int n);
void subtract_dungeon_counters(int player, int n);
void recount_dungeon_areas();

// A random point of wander list 1 (which non-zero) or list 0; 1 with the point, else 0.
int get_random_dungeon_position(int player, int which, Coord3d& out);
int choose_player_to_attack(const Thing& creature);
void reveal_area_from_position(int player, int x, int y);
void drop_invalid_dig_tag(int sx, int sy, int player);

void update_dungeons();
void check_network_winner();
void check_players_lost();
void update_dungeon_powers();
void process_payday();
// The payday gauge's figures: the pay interval, the turns since the last payday, and the
// player's wage bill (0 for a player without a record).
int32_t payday_interval();
int32_t turns_since_payday();
int32_t payday_total(int player);
// The player's gold total; 0 for a player without a record.
int32_t dungeon_gold(int player);
// The pay a creature adds to its owner's wage bill.
int32_t creature_wage(const Thing& creature, const Dungeon& owner);
