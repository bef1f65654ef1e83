#pragma once
// The creatures of the creatures' list filed by place: each under the block of 8 x 8 map
// cells it stands in, or, while it is off the map-who lists (in a hand, carried off), on
// a shelf of its own. The searches for creatures near a place (an enemy within reach, a
// settled neighbour in a melee, the creature nearest a hatchery's chicken) read the blocks
// round it instead of walking every creature, and see what the walk sees: the same
// creatures, in the list's order.
//
// Every change of a thing's cell goes through the map-who lists, and MAPWHO tells the
// filing (the two calls below), so a creature is always filed under the block of its
// place. Which creatures the list holds, their order in it and their widths are taken
// again by a walk of the list whenever the list's version, head or count differs from the
// last walk: a thing joining or leaving the list bumps the version, and so does a load or
// a resynchronisation replacing the game structure (init_thing_tables). A creature's width
// is set when it is made, before it joins the list. Local to this machine; never part of
// the game.
#include <bit>
#include <cstdint>

#include "core/GameStructure.h"

inline constexpr int kPlaceBlockShift = 11;  // 8 cells of 256
inline constexpr int kPlaceBlocksPerSide = 65536 >> kPlaceBlockShift;
inline constexpr int kPlaceBlocks = kPlaceBlocksPerSide * kPlaceBlocksPerSide;
inline constexpr int kOffMapShelf = kPlaceBlocks;
inline constexpr uint16_t kNotInList = 0xFFFF;

struct CreaturePlaces {
  uint16_t first[kPlaceBlocks + 1];  // a thing index per block and for the shelf, 0 none
  uint16_t next[kThingSlots];
  uint16_t prev[kThingSlots];
  uint16_t filed[kThingSlots];  // the block or shelf + 1, 0 not filed
  uint16_t rank[kThingSlots];   // its place in the list, or kNotInList
  uint16_t by_rank[kThingSlots];
  int32_t members = 0;
  int32_t widest = 0;  // the largest solid width of a member
  // The list as the last walk found it.
  uint32_t version = 0;
  int32_t head = -1;
  int32_t count = -1;
};

// The filing, taken again from the list first if the list changed since the last walk.
const CreaturePlaces& creature_places();

// Called by MAPWHO when a thing joins or leaves a cell's list.
void file_placed_creature(const Thing& thing);
void file_removed_creature(const Thing& thing);

inline int place_block(uint32_t x, uint32_t y) {
  return int((y >> kPlaceBlockShift) * kPlaceBlocksPerSide + (x >> kPlaceBlockShift));
}

// The blocks that cover the box [x0, x1] x [y0, y1] (map units) within the map: none when
// the box is empty.
struct PlaceBlockSpan {
  int x0, y0, x1, y1;
};
inline PlaceBlockSpan place_blocks_of_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  x0 = x0 < 0 ? 0 : x0;
  y0 = y0 < 0 ? 0 : y0;
  x1 = x1 > 65535 ? 65535 : x1;
  y1 = y1 > 65535 ? 65535 : y1;
  if (x0 > x1 || y0 > y1) return PlaceBlockSpan{0, 0, -1, -1};
  return PlaceBlockSpan{x0 >> kPlaceBlockShift, y0 >> kPlaceBlockShift, x1 >> kPlaceBlockShift,
                        y1 >> kPlaceBlockShift};
}

// Calls `visit` on each creature of the list standing in the blocks that cover the box
// [x0, x1] x [y0, y1] (map units) and on each off the map, in no particular order, until
// it gives true; gives whether it did. `visit` must not change the list or any place.
template <typename Visit>
bool visit_creatures_in_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit visit) {
  const CreaturePlaces& p = creature_places();
  auto shelf = [&](int block) {
    for (uint32_t i = p.first[block]; i != 0; i = p.next[i])
      if (visit(game.things[i])) return true;
    return false;
  };
  if (shelf(kOffMapShelf)) return true;
  const PlaceBlockSpan span = place_blocks_of_box(x0, y0, x1, y1);
  for (int by = span.y0; by <= span.y1; ++by)
    for (int bx = span.x0; bx <= span.x1; ++bx)
      if (shelf(by * kPlaceBlocksPerSide + bx)) return true;
  return false;
}

// Gives in `out`, in the list's order, the index of every creature of the list that
// `keep` accepts among those visit_creatures_in_box visits; the count is returned. `keep`
// is asked in no particular order and must not change the list or any place. (Its own
// loops, not a visit that never stops: the enemy search runs it tens of times a turn.)
template <typename Keep>
int creatures_in_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Keep keep, uint16_t* out) {
  const CreaturePlaces& p = creature_places();
  uint64_t kept[kThingSlots / 64];
  const int words = (p.members + 63) / 64;
  for (int w = 0; w < words; ++w) kept[w] = 0;
  auto shelf = [&](int block) {
    for (uint32_t i = p.first[block]; i != 0; i = p.next[i])
      if (keep(game.things[i])) kept[p.rank[i] >> 6] |= uint64_t{1} << (p.rank[i] & 63);
  };
  shelf(kOffMapShelf);
  const PlaceBlockSpan span = place_blocks_of_box(x0, y0, x1, y1);
  for (int by = span.y0; by <= span.y1; ++by)
    for (int bx = span.x0; bx <= span.x1; ++bx) shelf(by * kPlaceBlocksPerSide + bx);
  int n = 0;
  for (int w = 0; w < words; ++w) {
    for (uint64_t bits = kept[w]; bits != 0; bits &= bits - 1) out[n++] = p.by_rank[w * 64 + std::countr_zero(bits)];
  }
  return n;
}

// The creature of the list, not in a hand, nearest (x, y) by the sum of the two axes'
// distances; of equally near ones the first in the list. None when there is none.
Thing* nearest_creature_to(uint16_t x, uint16_t y);
