#pragma once
// Rooms: measures (efficiency, capacity, health, centre), look-ups by position, the
// finders over a player's list of one kind, counts, creating rooms slab by slab and
// freeing them, and the global entrance list.
#include <cstdint>

#include "core/GameStructure.h"
#include "core/records/room_record.h"
#include "rooms/room_kinds.h"

// The kind-specific stretch of the record.
int32_t room_stored_total(const Room& room);
void set_room_stored_total(Room& room, int32_t value);
uint16_t room_prev_entrance(const Room& room);
uint16_t room_next_entrance(const Room& room);
uint16_t room_arrivals(const Room& room);
void set_room_prev_entrance(Room& room, uint16_t index);
void set_room_next_entrance(Room& room, uint16_t index);
void set_room_arrivals(Room& room, uint16_t value);

// Measures.
int slab_wall_contact_score(uint32_t slab, int owner);
int compute_room_efficiency(const Room& room);
void update_room_efficiency(Room& room);
int update_room_capacity(Room& room, int only_if_follows_walls);
void recompute_room_centre(Room& room);
void start_room_sparkle(Room& room);

// Look-ups by position.
Room* room_at_cell(int x, int y);
Room* room_at_thing_position(const Thing& thing);
Room* room_at_coord(const Coord3d& pos);
// The room of a slab, or none.
Room* room_of_slab(uint32_t slab);

// Finders over one player's list of one kind.
Room* first_player_room_of_kind(int player, int kind);
Room* find_nearest_room_of_kind(Thing& thing, int player, int kind, int nav_flag);
Room* find_nearest_room_except_kinds(Thing& thing, int player, int kind_a, int kind_b, int nav_flag);
Room* find_nearest_room_with_used_capacity(Thing& thing, int player, int kind, int nav_flag, int amount);
Room* find_nearest_room_with_free_space(Thing& thing, int player, int kind, int nav_flag, int amount);
Room* find_nearest_room_with_spare_storage(Thing& thing, int player, int kind, int nav_flag);
Room* find_room_with_used_capacity(Thing& thing, int player, int kind, int nav_flag, int amount);
Room* find_room_with_free_space(int player, int kind, int amount);
Room* find_room_with_free_capacity(int player, int kind, int amount);
Room* find_room_with_spare_storage(int player, int kind);
Room* find_random_room_of_kind(Thing& thing, int player, int kind, int nav_flag);
Room* find_random_room_with_capacity(Thing& thing, int player, int kind, int nav_flag);
Room* find_random_room_of_kind_simple(int player, int kind);

// Counts and sums.
int count_player_rooms_of_kind(int player, int kind);
int room_kind_used_ratio(int player, int kind);
// Whether the player may build the room kind.
bool room_kind_available(int player, int kind);
int sum_player_room_values_of_kind(int player, int kind);
int dungeon_room_slabs_of_kind(const Dungeon& dungeon, int kind);
int is_used_record_with_id(const Room* room, int kind);

// Other queries.
int room_borders_slab_kind(const Room& room, int slab_kind);
// From a random slab of the room and a random one of its 9 cells, the first thing of the
// class and model met walking the cells, then the slabs in list order (wrapping).
Thing* find_random_thing_spot_in_room(uint8_t thing_class, int16_t model, const Room* room);
int room_kind_job_flag(int kind);
int job_flag_room_kind(int flag);
int room_kind_work_state(int kind);
// 1 when the creature's kind does not refuse the job of the room's kind.
int creature_kind_lacks_room_job(const Thing& creature, const Room& room);

// Building.
Room* create_room(int player, int kind, int x, int y);
// create_room without the centre, for a caller that adds many slabs and then recomputes
// the centre of each room it built (recompute_room_centre).
Room* add_slab_to_room(int player, int kind, int x, int y);
Room* join_adjacent_rooms(int player, int kind, int x, int y);
// Links the room at the head of its owner's list of its kind and counts it; the neutral
// player keeps no lists.
void link_room_to_owner(Room& room);
// Takes the room out of its owner's list, uncounts it and clears its links.
void unlink_room_from_owner(Room& room);
void unlink_and_free_room(Room& room);
void clear_entrance_room_chain();

// The local player's zooming to its rooms of a kind, one after another: the next room
// of its list after the one last zoomed to (from the head when that one is gone), sent
// as packet action 84 (the room) or 87 (its centre). Nothing is sent without a room.
Room* next_room_of_kind_for_zoom(int kind);
void zoom_to_next_room_of_kind(int kind);
void zoom_to_next_room_centre(int kind);
