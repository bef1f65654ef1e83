// The gold map analysis: connected areas of gold slabs (with the gem slabs that border
// them) become the `GoldLookup` areas the computers dig toward.
#include "computer/gold_lookup.h"

#include <cstring>

#include "world/SLAB.h"

namespace {

// Rebuilds game.gold_lookup by flooding outward from each gold or gem slab not yet reached. The
// marks last for the whole scan, so a slab counts toward one area only. Each finished area is
// given a record by record_for, or dropped, and store overwrites that record.
constexpr uint8_t kBlocked = 0x01;
constexpr uint8_t kVisited = 0x02;

struct Area {
  int32_t gold;  // m
  int32_t gems;  // c
  int32_t sum_x, sum_y, count;
};

// A slab is marked visited as it is queued, so it enters once at most and kSlabCount entries are
// enough.
struct FloodWork {
  uint8_t marks[kSlabCount];
  uint8_t queue[kSlabCount][2];
};

void mark_blocked(FloodWork& w) {
  for (int n = 0; n < kSlabCount; ++n) {
    const uint8_t kind = game.slab_map[n].slab;
    w.marks[n] = kind == kSlabGold || kind == kSlabGem ? 0 : kBlocked;
  }
}

Area flood_from(FloodWork& w, int x0, int y0) {
  static const int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  Area a{};
  int head = 0, tail = 0;
  w.marks[y0 * kSlabsPerSide + x0] |= kVisited;
  w.queue[tail][0] = static_cast<uint8_t>(x0);
  w.queue[tail++][1] = static_cast<uint8_t>(y0);
  while (head < tail) {
    const int x = w.queue[head][0], y = w.queue[head++][1];
    a.sum_x += x;
    a.sum_y += y;
    ++a.count;
    if (slab_at(x, y).slab == kSlabGem) {
      ++a.gems;
      // A gem is counted but not flooded through, so seams touching only at a gem stay separate
      // and the first to reach it keeps it.
      continue;
    }
    ++a.gold;
    for (const auto& s : kSteps) {
      const int nx = x + s[0], ny = y + s[1];
      if (!slab_on_map(nx, ny)) continue;  // a seam at the border ends there
      uint8_t& m = w.marks[ny * kSlabsPerSide + nx];
      if (m & (kBlocked | kVisited)) continue;
      m |= kVisited;
      w.queue[tail][0] = static_cast<uint8_t>(nx);
      w.queue[tail++][1] = static_cast<uint8_t>(ny);
    }
  }
  return a;
}

// The record the area goes into, or none when it is dropped.
GoldLookup* record_for(int stored, const Area& a) {
  if (stored < kGoldLookupSlots) return &game.gold_lookup[stored];
  GoldLookup* best = nullptr;
  for (GoldLookup& g : game.gold_lookup) {
    // With the table full, a gem area replaces the record with the fewest gems, then the fewest
    // gold slabs, provided it has more gems. A gold area takes the first gemless record smaller
    // than itself.
    if (a.gems > 0) {
      if (g.gem_slabs >= a.gems) continue;
      if (best == nullptr || g.gem_slabs < best->gem_slabs ||
          (g.gem_slabs == best->gem_slabs && g.slabs < best->slabs))
        best = &g;
    } else if (g.gem_slabs == 0 && g.slabs < a.gold) {
      return &g;
    }
  }
  return best;
}

void store(GoldLookup& g, const Area& a) {
  std::memset(&g, 0, sizeof g);
  g.flags = 1;
  // The average slab, rounded down, becomes its middle map cell: a sum of 30 over 4 slabs gives
  // slab 7 and cell 22.
  g.x = static_cast<uint16_t>(a.sum_x / a.count * 3 + 1);
  g.y = static_cast<uint16_t>(a.sum_y / a.count * 3 + 1);
  g.slabs = static_cast<uint16_t>(a.gold);
  g.slabs_again = static_cast<uint16_t>(a.gold);
  g.gem_slabs = a.gems;
}

}  // namespace

void flood_fill_slab_map() {
  static FloodWork work;
  std::memset(game.gold_lookup, 0, sizeof game.gold_lookup);
  mark_blocked(work);
  int stored = 0;
  for (int y = 0; y < kSlabsPerSide; ++y)
    for (int x = 0; x < kSlabsPerSide; ++x) {
      if (work.marks[y * kSlabsPerSide + x] & (kBlocked | kVisited)) continue;
      const Area a = flood_from(work, x, y);
      GoldLookup* g = record_for(stored, a);
      if (g == nullptr) continue;
      store(*g, a);
      // Replacing a record in a full table leaves the count unchanged.
      if (stored < kGoldLookupSlots) ++stored;
    }
}
