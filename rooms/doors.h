#pragma once
// Doors: things of class 9 on a doorway slab between two walls. They open for their
// owner's creatures and allies, close after a while, can be locked, and fall when a
// wall beside them is dug away or their health drops below zero. The map and movement
// code ask here whether a creature may pass and where its box meets a door.
#include <cstdint>

#include "core/thing.h"

// Door fields: `door_state` is Thing.state; the class data holds orientation (u16 at
// 0), close_countdown (byte at 2), opening (s16 at 3, 0 shut .. 768 open), locked
// (byte at 5).
inline constexpr int kDoorOrientationByte = 0;
inline constexpr int kDoorCloseCountdownByte = 2;
inline constexpr int kDoorOpeningByte = 3;
inline constexpr int kDoorLockedByte = 5;

enum DoorState : uint8_t { kDoorOpen = 1, kDoorClosed = 2, kDoorOpening = 3, kDoorClosing = 4 };
inline constexpr int kDoorFullyOpen = 768;

inline uint16_t door_orientation(const Thing& door) { return thing_data_u16(door, kDoorOrientationByte); }
inline uint8_t door_close_countdown(const Thing& door) { return thing_data_u8(door, kDoorCloseCountdownByte); }
inline int16_t door_opening(const Thing& door) { return int16_t(thing_data_u16(door, kDoorOpeningByte)); }
inline uint8_t door_locked(const Thing& door) { return thing_data_u8(door, kDoorLockedByte); }
inline void set_door_locked(Thing& door, uint8_t locked) { set_thing_data_u8(door, kDoorLockedByte, locked); }

// The class-9 per-turn update: 0 when the door was destroyed, else 1.
int update_door(Thing& door);
int destroy_door(Thing& door);
void lock_door(Thing& door);
void unlock_door(Thing& door);

// The door thing on the centre map cell of the slab that holds cell (x, y), or none.
Thing* find_door_on_slab(int x, int y);
// 1 when the door is unlocked, the thing is a creature, and its owner is the door's or
// a mutual ally of it (neither of them neutral).
int door_passable_by(const Thing& door, const Thing& thing);
// 1 when the creature's box at the position reaches a door cell on its leading edge
// along a flagged axis (1 x, 2 y).
int creature_touches_door(const Thing& creature, const Coord3d& pos, int axes);
// The same search, recording the door cell found as the creature's blocking door;
// gives the cell number + 1, or 0.
int creature_blocked_by_door(Thing& creature, const Coord3d& pos, int axes);
// 0 or 1 for a door of the player on that cell's slab, else 255.
int get_door_orientation(int map_x, int map_y, int player);
bool door_slab_between_walls(const Thing& door);
bool door_has_friend_nearby(const Thing& door);

void zoom_to_next_door_of_model(int kind, int player);
bool player_has_door_of_model(int kind, int player);

// The opening speed of a door kind and orientation (units of 1/768 a turn).
int16_t door_open_speed(int kind, int orientation);

// Mutual allies: each one's alliance byte names the other; the neutral player and
// players outside 0..4 are nobody's ally. A player is its own ally.
bool players_are_mutual_allies(int a, int b);
