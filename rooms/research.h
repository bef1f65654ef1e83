#pragma once
// Research: each dungeon's ordered list of powers, rooms and creature kinds with a cost;
// creatures working in research rooms add points, and the first open entry is granted
// when the points reach its cost. The list lives in the dungeon record and so is saved
// and cleared with it.
#include <cstdint>

#include "core/thing.h"

struct Dungeon;

inline constexpr int kResearchItemsPerPlayer = 34;
inline constexpr int kResearchRoomKind = 3;

enum ResearchKind : uint8_t { kResearchPower = 1, kResearchRoom = 2, kResearchCreature = 3 };

// One 6-byte entry of Dungeon::research_list.
struct ResearchItem {
  uint8_t kind;
  uint8_t item;
  int32_t cost;
};
ResearchItem research_entry(const Dungeon& dungeon, int n);

// Appends an entry; a full list (34) or an item outside its kind's range is reported
// and gives 0.
int add_research_item(int player, int kind, int item, int32_t cost);
// The same for players 0..4; gives 1.
int add_research_item_to_all(int kind, int item, int32_t cost);
void clear_research(int player);
int get_next_research_item(const Dungeon& dungeon);
bool research_item_allowed(const ResearchItem& entry, const Dungeon& dungeon);
void process_player_research(int player);
void complete_current_research(int player);
// The current entry's cost × 256, or 0 when there is none.
int64_t get_research_cost(int player);
// The progress and the cost (both points × 256) of the current entry; false when
// nothing is being researched.
bool research_under_way(int player, int32_t* progress, int32_t* cost);
bool creature_can_research(const Thing& creature);
// The points step of a researching creature; 1 when it went on researching.
int creature_research_step(Thing& creature);
// States 30 and 31.
int creature_start_research(Thing& creature);
int creature_researching(Thing& creature);
