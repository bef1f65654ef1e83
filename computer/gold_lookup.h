#pragma once
// The gold map analysis: connected areas of gold slabs (with the gem slabs that border
// them) become the `GoldLookup` areas the computers dig toward.

// Rebuilds the gold areas from the slab map.
void flood_fill_slab_map();
