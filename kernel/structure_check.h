#pragma once
// The sanity pass a loaded or received structure goes through before it is played. It
// sits above the ground because cameras and rooms judge their own fields.

// 1 when every index the structure keeps (free stack, list heads and links, person,
// room, light, packet slot, camera) is in range, and every list it links (class, light,
// map cell, owner, group, battle, room worker, room kind, entrance and room slab lists)
// ends, holds only records that belong to it, links back as it links forward and has
// as many members as its count says. One pass over each list: a load or a received
// structure pays for it once, a turn never.
int game_structure_indices_valid();

// The first family of indices or lists that is broken, named ("the map cell lists"), or
// none when the structure is whole; the checks and their order are the ones above.
const char* game_structure_fault();
