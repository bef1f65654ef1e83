/*
 * Keeps a fixed array and a count for each player; only entries below the count are valid.
 * Clearing resets just the counts, and later items overwrite the old ones.
 */
#include "rooms/standin_research.h"

#include <cstdio>

#include "kernel/report_error.h"

namespace {
ResearchItem lists[kResearchPlayers][kResearchItemsPerPlayer];
int counts[kResearchPlayers];
}  // namespace

int add_research_item_to_all(int32_t kind, int32_t id, int32_t amount) {
  for (int p = 0; p < kResearchPlayers; ++p) {
    if (counts[p] >= kResearchItemsPerPlayer) {
      char text[48];
      std::snprintf(text, sizeof text, "TOO MUCH RESEARCH FOR PLAYER %d", p);
      report_error("Research", __LINE__, text);
      // One player's full list does not keep the item from the others.
      continue;
    }
    lists[p][counts[p]++] = {kind, id, amount};
  }
  return 1;
}

// Neither this nor research_item checks its indexes, so callers must keep them in range.
int research_item_count(int player) { return counts[player]; }
const ResearchItem& research_item(int player, int n) { return lists[player][n]; }

void clear_research_lists() {
  for (int p = 0; p < kResearchPlayers; ++p) counts[p] = 0;
}
