#pragma once
// STAND-INS for the room and dungeon services that the creature state machine,
// battles and groups call, until those are built. Dungeon fields not yet named in the
// record are read at their offsets.
#include <cstdint>

#include "kernel/thing.h"
#include "rooms/room_workers.h"

struct Dungeon;
struct Room;

// Dungeon counters: imps in the imp list and annoyed creatures.
uint8_t& dungeon_imp_count(Dungeon& dungeon);
uint16_t dungeon_annoyed_count(const Dungeon& dungeon);
void set_dungeon_annoyed_count(Dungeon& dungeon, uint16_t count);
// The three battle rows shown in the player's battle list.
uint8_t dungeon_shown_battle(const Dungeon& dungeon, int i);
void set_dungeon_shown_battle(Dungeon& dungeon, int i, uint8_t battle);

// Event record reads by index 0..99: the kind (-1 not in use), the player, and the
// position set to 0.
int event_record_kind(int event);
int event_record_player(int event);
void clear_event_position(int event);
