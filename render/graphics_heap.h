#pragma once
// The graphics heap: a block sized by the memory class, laid out as a handle heap that
// holds the frames of data\creature.rvx as they are drawn, oldest evicted first.
#include <cstdint>

// The block allocator the heap is taken from; tests replace it to walk the size ladder.
extern void* (*graphics_heap_allocator)(uint32_t size);

int allocate_graphics_heap();
void free_graphics_heap();
void open_gaoler_data_file();
void close_creature_sprite_file();
// Closes and opens the sprite file again (a level start).
void reopen_creature_sprite_file();
// Brings every frame of the graphic whose first record is `first` into the heap.
int mark_sprites_used(int first);
int load_sprite_frame(int frame);
// The frame's bytes while it is in the heap, or none.
const uint8_t* loaded_frame_data(int frame);
// The frame's length in creature.rvx, -1 for a frame outside the table.
int32_t loaded_frame_size(int frame);
