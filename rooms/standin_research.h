#pragma once
// STAND-IN until the rooms and dungeons are built: every player's research list, as
// much of it as the creature data text's research lines need.
#include <cstdint>

inline constexpr int kResearchPlayers = 5;
inline constexpr int kResearchItemsPerPlayer = 34;

struct ResearchItem {
  int32_t kind;  // 1 power, 2 room
  int32_t id;
  int32_t amount;
};

// Appends the item to every player's list; a full list is reported and left as it is.
int add_research_item_to_all(int32_t kind, int32_t id, int32_t amount);
int research_item_count(int player);
const ResearchItem& research_item(int player, int n);
void clear_research_lists();
