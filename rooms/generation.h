#pragma once
// Creature generation through entrances: the pool shared by every player, each
// dungeon's attraction and score ratings, the generation intervals they give, and
// the per-turn choice and arrival of a creature.
#include <cstdint>

struct Dungeon;

// count -1 makes the kind unlimited, 0 empties it; another count is added, except that
// an unlimited kind takes the count unless retain_unlimited is set.
void add_to_creature_pool(int kind, int32_t count, int retain_unlimited);
// 1 when the kind could be taken (positive counts drop by one), else 0 (reported).
int remove_creature_from_pool(int kind);

void generate_creature();
void compute_attraction_ratings();
void set_creature_generation_intervals();
bool creature_kind_can_come(const Dungeon& dungeon, int kind);
int creature_kind_room_score(int kind, int player);
int32_t get_free_lair_capacity(const Dungeon& dungeon);

// The kind weights of the draw (kinds 0..31).
int creature_kind_weight(int kind);
// The game's generation speed (-1 as fast as possible) and the turn of the last rating.
int16_t generation_speed();
void set_generation_speed(int16_t speed);
int32_t last_rating_turn();
