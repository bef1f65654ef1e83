#pragma once
// The sanity pass a loaded or received structure goes through before it is played. It
// sits above the ground because cameras and rooms judge their own fields.

// 1 when every index the structure keeps (free stack, list heads and links, person,
// room, light, packet slot, camera) is in range.
int game_structure_indices_valid();
