#include "world/creature_places.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/STRUCTS.h"

namespace {

CreaturePlaces& places() {
  thread_local CreaturePlaces kept;
  return kept;
}

void unfile(CreaturePlaces& p, uint32_t i) {
  if (p.filed[i] == 0) return;
  const uint16_t next = p.next[i], prev = p.prev[i];
  if (prev != 0)
    p.next[prev] = next;
  else
    p.first[p.filed[i] - 1] = next;
  if (next != 0) p.prev[next] = prev;
  p.filed[i] = 0;
}

void file(CreaturePlaces& p, uint32_t i, int block) {
  if (p.filed[i] == block + 1) return;
  unfile(p, i);
  const uint16_t old = p.first[block];
  p.next[i] = old;
  p.prev[i] = 0;
  if (old != 0) p.prev[old] = uint16_t(i);
  p.first[block] = uint16_t(i);
  p.filed[i] = uint16_t(block + 1);
}

int block_of(const Thing& t) {
  return (t.flags & kThingInMapwho) ? place_block(t.pos.x, t.pos.y) : kOffMapShelf;
}

// Files every creature of the list afresh, numbered in the list's order. A thing met a
// second time (only a broken list meets one) keeps its first number, as a walk that
// stops at the better of equals would.
void refile_from_list(CreaturePlaces& p, const ThingList& list) {
  std::memset(p.first, 0, sizeof p.first);
  std::memset(p.filed, 0, sizeof p.filed);
  std::memset(p.rank, 0xFF, sizeof p.rank);
  p.members = 0;
  p.widest = 0;
  uint32_t index = uint32_t(list.head);
  for (int guard = 0; index != 0 && index < kThingSlots && guard < kThingSlots; ++guard) {
    const Thing& t = game.things[index];
    if (p.rank[index] == kNotInList) {
      p.rank[index] = uint16_t(p.members);
      p.by_rank[p.members++] = uint16_t(index);
      p.widest = std::max<int32_t>(p.widest, t.solid_width);
      file(p, index, block_of(t));
    }
    index = t.class_next;
  }
  p.version = class_list_version(kListCreatures);
  p.head = list.head;
  p.count = list.count;
}

bool is_member(const CreaturePlaces& p, const Thing& thing) {
  return thing.index < kThingSlots && p.rank[thing.index] != kNotInList;
}

}  // namespace

const CreaturePlaces& creature_places() {
  CreaturePlaces& p = places();
  const ThingList& list = game.thing_lists[kListCreatures];
  if (p.version != class_list_version(kListCreatures) || p.head != list.head || p.count != list.count)
    refile_from_list(p, list);
  return p;
}

void file_placed_creature(const Thing& thing) {
  CreaturePlaces& p = places();
  if (!is_member(p, thing)) return;
  p.widest = std::max<int32_t>(p.widest, thing.solid_width);
  file(p, thing.index, place_block(thing.pos.x, thing.pos.y));
}

void file_removed_creature(const Thing& thing) {
  CreaturePlaces& p = places();
  if (is_member(p, thing)) file(p, thing.index, kOffMapShelf);
}

namespace {

struct Nearest {
  const CreaturePlaces& p;
  int32_t x, y;
  Thing* best = nullptr;
  int32_t distance = INT32_MAX;
  uint16_t rank = kNotInList;

  void consider(uint32_t i) {
    Thing& t = game.things[i];
    if (t.flags & kThingInLimbo) return;
    const int32_t d = std::abs(x - t.pos.x) + std::abs(y - t.pos.y);
    if (d < distance || (d == distance && p.rank[i] < rank)) {
      distance = d;
      best = &t;
      rank = p.rank[i];
    }
  }
  void block(int b) {
    for (uint32_t i = p.first[b]; i != 0; i = p.next[i]) consider(i);
  }
};

}  // namespace

// Rings of blocks outward from the point's block: every place in the blocks of ring r
// (r > 0) lies at least (r - 1) blocks and one unit away on one axis, so once that is
// further than the nearest found, no later ring holds a nearer or an equal one.
Thing* nearest_creature_to(uint16_t x, uint16_t y) {
  Nearest n{creature_places(), x, y};
  n.block(kOffMapShelf);
  const int bx = x >> kPlaceBlockShift, by = y >> kPlaceBlockShift;
  constexpr int kLast = kPlaceBlocksPerSide - 1;
  for (int r = 0; r <= kLast; ++r) {
    if (r > 0 && n.best != nullptr && ((r - 1) << kPlaceBlockShift) + 1 > n.distance) break;
    const int x0 = std::max(bx - r, 0), x1 = std::min(bx + r, kLast);
    if (by - r >= 0)
      for (int cx = x0; cx <= x1; ++cx) n.block((by - r) * kPlaceBlocksPerSide + cx);
    if (r > 0 && by + r <= kLast)
      for (int cx = x0; cx <= x1; ++cx) n.block((by + r) * kPlaceBlocksPerSide + cx);
    for (int cy = std::max(by - r + 1, 0); cy <= std::min(by + r - 1, kLast); ++cy) {
      if (bx - r >= 0) n.block(cy * kPlaceBlocksPerSide + bx - r);
      if (r > 0 && bx + r <= kLast) n.block(cy * kPlaceBlocksPerSide + bx + r);
    }
  }
  return n.best;
}
