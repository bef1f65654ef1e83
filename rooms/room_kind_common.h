#pragma once
// What the room kinds at work share: reports, the local player, the rooms a creature
// stands in, dungeon statistics by record offset, and the owner's effect kinds.
#include <cstdint>

#include "core/map_coords.h"
#include "core/records/person.h"
#include "core/thing.h"
#include "core/records/room_record.h"

struct Dungeon;

void room_kind_report(const char* module, int line, const char* format, int a = 0, int b = 0);
bool player_is_local(int player);

// The room the creature stands in when it is of the kind (and, for the own forms, of
// the creature's owner); none otherwise.
Room* room_here_of_kind(const Thing& creature, int kind);
Room* own_room_here(const Thing& creature, int kind);
// The creature's work room when it stands in it, it is its owner's and of the kind.
Room* own_work_room_here(const Thing& creature, int kind);
// The creature's work room when it stands in it and it is of the kind (any owner).
Room* work_room_here(const Thing& creature, int kind);

// A 32-bit statistic of the player's record at its expansion-build offset, raised by n
// (wrapping); nothing for players without a record.
void add_dungeon_statistic(int player, int xp_offset, int32_t n);
// The statistics the hatchery and prison count (expansion-build offsets in the record).
inline constexpr int kStatHatched = 4751;
inline constexpr int kStatEaten = 4755;
inline constexpr int kStatLost = 4759;
inline constexpr int kStatSkeletons = 4771;
int32_t dungeon_statistic(int player, int xp_offset);
void set_dungeon_statistic(int player, int xp_offset, int32_t value);

// Back to the default state; always 1 (the creature has a new state).
int to_default_state(Thing& creature);
void clear_target_room(Thing& creature);
// The lair and arrival effect of an owner; 0 for the heroes and the neutral player.
int owner_lair_effect(int owner);
// The change-of-side effect of an owner 0..5.
int owner_change_effect(int owner);
// Whether blood is shown for a victim kind.
bool blood_shown_for(int kind);
// Whether the map cell's column has solid cubes.
bool cell_has_solid_column(int cx, int cy);
// The thing's map cell.
inline int cell_x(const Thing& t) { return t.pos.x >> 8; }
inline int cell_y(const Thing& t) { return t.pos.y >> 8; }
// Chebyshev distance between two positions.
int32_t chebyshev(const Coord3d& a, const Coord3d& b);
// The control record's held flag.
void set_held_flag(Thing& creature, bool held);
// A fee paid at intervals: the counter rises by 1, and when its old value exceeded the
// interval it falls back and the fee is taken exactly, shown as a gold element at the
// creature. With an interval of 0 or less every turn after the first pays.
void pay_room_fee(Thing& creature, uint32_t& counter, int32_t interval, int32_t fee);
// Whether the thing indices the room kinds keep (lairs and totems, torture devices,
// sparring partners, scavenging targets) are in range; part of the load sanity pass.
int room_kind_indices_valid();
