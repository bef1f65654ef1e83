#pragma once
// Workshop manufacture: workers add points to their dungeon; the chosen trap or door
// kind becomes a crate in a workshop when the points reach its requirement, the crate
// counts rise and the next kind is chosen. Also the crate services imps, selling and
// trap placing use, and the two creature states of workshop work.
#include <cstdint>

#include "core/thing.h"

struct Dungeon;
struct Room;

inline constexpr int kWorkshopRoomKind = 8;
inline constexpr int kMaxCratesOfKind = 199;

// One row per workshop item (0 none, 1..6 trap kinds, 7..10 door kinds).
struct WorkshopItem {
  int32_t work_state;  // 16 place a trap, 18 place a door
  int32_t model;
  uint16_t panel_sprite;
  uint16_t map_icon;
  uint16_t name_text;
};
inline constexpr int kWorkshopItems = 11;
const WorkshopItem& workshop_item(int n);

// The crate object model of a trap (class 8) or door (class 9) kind; 0 for none.
int crate_model_of(int thing_class, int kind);

void process_manufacture(int player);
int choose_next_manufacture(Dungeon& dungeon);
void clamp_manufacture_progress(int player);
int32_t get_manufacture_points(int thing_class, int kind);
int create_manufactured_crate(int player, int thing_class, int kind);
int add_workshop_item(Room& room);
int remove_workshop_item(Room& room);
int take_crate_from_workshop(int player, int crate_model);
int add_crate_to_dungeon(int player, int thing_class, int kind);
int remove_crate_from_dungeon(int player, int thing_class, int kind);
// What the panel shows of a trap or door kind: whether the player has ever had one, and
// the crates in stock.
bool trap_model_available(int player, int kind, bool door);
int32_t trap_model_stock(int player, int kind, bool door);
// The progress and the requirement (both points × 256) of the item being made; false
// when nothing is chosen.
bool manufacture_under_way(int player, int32_t* progress, int32_t* cost);

// States 44 and 45.
int creature_start_manufacturing(Thing& creature);
int creature_manufacturing(Thing& creature);
