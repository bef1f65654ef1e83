#pragma once
// Deleting a thing: the links other subsystems keep to it are undone, in a fixed order,
// before the ground's free_thing returns its slot. It lives above the ground because
// those links belong to creatures, lights, lairs, groups, positional sound and the map.
#include "core/thing.h"

// Whether a deletion also undoes the links a live thing has to the world: its light,
// its lair and its group. `keep` is for wiping the whole structure, where those records
// are cleared wholesale.
enum class ThingLinks { unlink, keep };

// Takes the thing out of its owner's creature list, deletes its light, leaves its lair
// and group, clears its control record, deletes its sound emitter, removes it from its
// class list and the map, then frees its slot. A thing not in use is reported and left.
void delete_thing(Thing& thing, ThingLinks links = ThingLinks::unlink);

// A slot for a new thing; when the pool is full, the oldest effect elements are deleted
// to make room. None when even that fails.
Thing* alloc_thing_recycling();

// Every thing, control record, room and action point freed, and every light reset.
void free_all_structures();
