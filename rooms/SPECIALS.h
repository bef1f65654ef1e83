#pragma once
// Special boxes: objects of models 86..93 that a player uses by taking them with the
// hand (or by packet action 93). Six act at once and are used up; the resurrect and
// transfer boxes open a list for the local player and are used up when the choice
// comes back as packet action 95 or 96. Also the operations they share with the rest
// of the game: revealing the whole map, walling in the player's area, bonus levels.
#include <cstdint>

#include "core/thing.h"

inline constexpr int kFirstSpecialBox = 86;
inline constexpr int kLastSpecialBox = 93;
inline constexpr int kResurrectBox = 87;
inline constexpr int kTransferBox = 88;

bool object_is_special_box_model(const Thing& thing);
// Applies the box for the player; 1 when the box was a special box in use (whatever
// it did), else 0.
int special_box_use(Thing& box, int player);
void special_resurrect(uint16_t box, int player, int kind, int level);
void special_transfer(uint16_t box, uint16_t creature, int player);
bool special_steal_hero(int player, const Coord3d& pos);
void reveal_whole_map(int player);
void flood_own_area_walls(int player);
bool is_bonus_level(uint32_t level);

// Packet checks: the resurrect choice names a (kind, level) the sender has in its dead
// list and a resurrect box; the transfer choice a transfer box and a creature of the
// sender's; a box use a special box in use.
bool resurrect_choice_allowed(int sender, uint16_t box, uint16_t packed);
bool transfer_choice_allowed(int sender, uint16_t box, uint16_t creature);
bool special_box_use_allowed(uint16_t box);

// The local list menus' state (not game state): scroll positions and the box the open
// list belongs to.
struct SpecialMenuState {
  int32_t resurrect_scroll;
  int32_t transfer_scroll;
  uint16_t box;
};
SpecialMenuState& special_menu_state();
