/*
 * Carries out what a special box does for the player who uses it. special_box_use picks the effect
 * by the box's model; the resurrect and transfer boxes open a list for the local player, while the
 * others act at once and are then removed by use_up_box. menu_state holds the index of the box
 * whose list is open, and that box stays in place until special_resurrect or special_transfer is
 * called with the choice. Those two look the box up again by index, and the functions ending in
 * _allowed test a request without changing anything.
 */
#include "core/local_player.h"
#include "rooms/SPECIALS.h"

#include <vector>

#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "core/records/person.h"
#include "creatures/imp_predicates.h"
#include "gui/NEWGUI.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "gui/minimap.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "creatures/selection_and_discovery.h"
#include "rooms/special_menus.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"
#include "world/revealed_slabs.h"

namespace {

constexpr const char* kModule = "specials";
constexpr int kBoxUsedEffect = 67;

SpecialMenuState menu_state{};

void announce(int player, int message) {
  if (is_local(player)) play_announcer_message(message, 0, 1);
}

bool box_in_use(const Thing* box, int model) {
  return box != nullptr && (box->flags & kThingInUse) && box->thing_class == kThingObject && box->model == model;
}

// Walks an owner's list until fn returns false. The next index is read before fn runs, because fn
// may change the thing. The kThingSlots limit stops a list that loops, and a thing without a
// person record ends the walk.
template <typename Fn>
void for_each_listed(uint16_t first, Fn fn) {
  Thing* t = thing_get(first);
  for (int n = 0; t != nullptr && n < kThingSlots; ++n) {
    const Person* person = person_of(*t);
    const uint16_t next = person ? person->owner_list_next : 0;
    if (!fn(*t)) return;
    t = thing_get(next);
  }
}

// The creatures, then the imps, of the player, gathered before anything changes. The
// index is copied out first: a thing record is packed, and push_back takes a reference.
std::vector<uint16_t> creatures_and_imps(const Dungeon& d) {
  std::vector<uint16_t> out;
  const auto gather = [&](Thing& t) {
    const uint16_t index = t.index;
    out.push_back(index);
    return true;
  };
  for_each_listed(d.creature_list, gather);
  for_each_listed(d.imp_list, gather);
  return out;
}

// The position is copied first because the effect is made after the box is deleted. Callers must
// not touch the box afterwards.
void use_up_box(Thing& box, int player, int message) {
  const Coord3d at = box.pos;
  kill_events_targeting_thing(box.index);
  delete_thing(box);
  announce(player, message);
  create_effect(at, kBoxUsedEffect, uint16_t(player));
}

// The dragging imp of the box goes back to its default state.
void release_dragging_imp(const Thing& box, int player) {
  if (!(box.move_flags & kMoveBeingDragged) && !(box.flags & kThingDragged)) return;
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr) return;
  for_each_listed(d->imp_list, [&](Thing& imp) {
    const Person* person = person_of(imp);
    // At most one imp is reset: the first whose drag_link names the box stops the walk.
    if (person == nullptr || person->drag_link != box.index) return true;
    initialise_creature_state(imp);
    return false;
  });
}

void multiply_creatures(int player) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr) return;
  for (uint16_t index : creatures_and_imps(*d)) {
    const Thing* original = thing_get(index);
    if (original == nullptr) continue;
    Thing* copy = create_creature(original->pos, original->model, player);
    if (copy == nullptr) return;
    const Person* person = person_of(*original);
    set_creature_level_stats(*copy, person ? person->experience_level : 0);
    // Set after the level stats, so that the copy ends up with the original's current health,
    // wounds included.
    copy->health = original->health;
  }
}

void increase_levels(int player) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr) return;
  for (uint16_t index : creatures_and_imps(*d))
    if (Thing* t = thing_get(index)) creature_mark_level_up(*t);
}

void unlock_bonus_level() {
  game.header.flags14 = uint8_t(game.header.flags14 | kBonusBoxFound);
  switch (game.level_campaign.current_level) {
    case 8: game.gui_values.bonus_flags[0] = 1; break;
    case 9: game.gui_values.bonus_flags[1] = 1; break;
    case 15: game.gui_values.bonus_flags[2] = 1; break;
    case 17: game.gui_values.bonus_flags[3] = 1; break;
    case 18: game.gui_values.bonus_flags[4] = 1; break;
    // On this path too the found flag is set and the start flag cleared; just the bonus flag is
    // left out, and special_box_use spends the box all the same.
    default: report_error(kModule, 517, "No Bonus level assigned to this level"); break;
  }
  game.header.flags12 = uint8_t(game.header.flags12 & ~kStartWithoutFrontEnd);
}

void open_list(int player, int menu, int32_t& scroll, const Thing& box) {
  if (!is_local(player)) return;
  scroll = 0;
  menu_state.box = box.index;
  close_menu_by_type(kQueryMenu);
  open_menu_by_index(menu);
}

bool dead_list_holds(const Dungeon& d, int kind, int level) {
  const int count = d.dead_count < 0 ? 0 : d.dead_count > kDeadListSize ? kDeadListSize : d.dead_count;
  for (int n = 0; n < count; ++n) {
    // Level in the high byte, kind in the low: 0x0305 is kind 5 at level 3.
    const uint16_t entry = d.dead_creatures[n];
    if ((entry & 0xFF) == kind && (entry >> 8) == level) return true;
  }
  return false;
}

void remove_from_hand(Dungeon& d, uint16_t creature) {
  // Closes the gap and keeps the order: 4, 9, 7 without 9 becomes 4, 7, 0 with a count of 2. The
  // clearing loop needs the old hand_count, so the new count is stored last.
  int kept = 0;
  for (int n = 0; n < d.hand_count && n < kDungeonHandSize; ++n)
    if (d.hand_things[n] != creature) d.hand_things[kept++] = d.hand_things[n];
  for (int n = kept; n < kDungeonHandSize && n < d.hand_count; ++n) d.hand_things[n] = 0;
  d.hand_count = uint8_t(kept);
}

}  // namespace

SpecialMenuState& special_menu_state() { return menu_state; }

bool object_is_special_box_model(const Thing& t) {
  return t.thing_class == kThingObject && t.model >= kFirstSpecialBox && t.model <= kLastSpecialBox;
}

bool is_bonus_level(uint32_t level) { return level >= 100 && level <= 105; }

// Returns 0 when the player, the box or its model is refused, and 1 otherwise, even if no list
// opened or no hero could be made.
int special_box_use(Thing& box, int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || !(box.flags & kThingInUse) || !object_is_special_box_model(box)) return 0;
  const Coord3d at = box.pos;
  switch (box.model) {
    case 86: reveal_whole_map(player); use_up_box(box, player, 77); break;
    case 87:
      if (d->dead_count != 0) open_list(player, kResurrectMenu, menu_state.resurrect_scroll, box);
      break;
    case 88:
      if (d->creature_count != 0) open_list(player, kTransferMenu, menu_state.transfer_scroll, box);
      break;
    case 89:
      if (special_steal_hero(player, at)) use_up_box(box, player, 81);
      break;
    case 90: multiply_creatures(player); use_up_box(box, player, 82); break;
    case 91: increase_levels(player); use_up_box(box, player, 83); break;
    case 92: flood_own_area_walls(player); use_up_box(box, player, 84); break;
    default: unlock_bonus_level(); use_up_box(box, player, 85); break;
  }
  return 1;
}

bool special_steal_hero(int player, const Coord3d& pos) {
  const Dungeon* heroes = dungeon_get(kHeroPlayer);
  Thing* taken = nullptr;
  if (heroes != nullptr && heroes->creature_count > 0) {
    // With 5 heroes and a random 13, n is 3 and the third hero not of model 6 or 7 is taken. When
    // n is 0, or larger than the number of eligible heroes, the walk runs to the end and the last
    // eligible one is taken.
    int n = int(game_random(0) % heroes->creature_count);
    const bool take_last = n == 0;
    for_each_listed(heroes->creature_list, [&](Thing& t) {
      if (t.model == 6 || t.model == 7) return true;
      taken = &t;
      return take_last || --n > 0;
    });
  }
  if (taken != nullptr) {
    move_thing_in_map(*taken, pos);
    change_creature_owner(*taken, player);
    return true;
  }
  // Reached when there are no heroes, or none but models 6 and 7. The low random bit picks model 3
  // or 12, and the result is false only if creation fails.
  const uint32_t seed = game_random(0);
  return create_creature(pos, (seed & 1) ? 3 : 12, player) != nullptr;
}

void reveal_whole_map(int player) {
  for (int sy = 0; sy < kSlabsPerSide; ++sy)
    for (int sx = 0; sx < kSlabsPerSide; ++sx) drop_invalid_dig_tag(sx, sy, player);
  if (player >= 0 && player < 4) {
    for (MapElement& cell : game.map) cell.data |= uint32_t(1) << (28 + player);
    revealed_map_marked(player);
  }
  panmap_update_area(0, 0, 256, 256);
}

// A breadth-first flood from the heart over slabs that are not solid, whoever owns them. Solid
// slabs are marked visited but not queued, so they bound the flood; those of the earth category
// with a neighbour owned by the player become walls.
void flood_own_area_walls(int player) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr || d->heart_thing == 0) return;
  constexpr uint8_t kSolid = 1, kVisited = 2;
  std::vector<uint8_t> grid(kSlabCount, 0);
  // Solidity is taken once up front, so walls placed during the flood do not alter its course.
  for (int n = 0; n < kSlabCount; ++n)
    if (slab_kind_attributes(game.slab_map[n].slab).tall_flags & (0x01 | 0x08 | 0x20)) grid[n] |= kSolid;
  const int hx = map_to_slab[(d->heart_position[0] >> 8) & 0xFF], hy = map_to_slab[(d->heart_position[1] >> 8) & 0xFF];
  if (!slab_on_map(hx, hy)) return;
  std::vector<uint16_t> queue;
  queue.reserve(kSlabCount);
  grid[hy * kSlabsPerSide + hx] |= kVisited;
  queue.push_back(uint16_t(hy * kSlabsPerSide + hx));
  static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (size_t head = 0; head < queue.size(); ++head) {
    const int x = queue[head] % kSlabsPerSide, y = queue[head] / kSlabsPerSide;
    for (const auto& step : kSteps) {
      const int nx = x + step[0], ny = y + step[1];
      if (!slab_on_map(nx, ny)) continue;
      uint8_t& cell = grid[ny * kSlabsPerSide + nx];
      if (cell & kVisited) continue;
      cell |= kVisited;
      if (!(cell & kSolid)) {
        queue.push_back(uint16_t(ny * kSlabsPerSide + nx));
        continue;
      }
      const uint8_t kind = slab_at(uint32_t(nx), uint32_t(ny)).slab;
      if (slab_kind_attributes(kind).category == kSlabCategoryEarth && slab_has_owned_neighbour(player, nx, ny))
        place_slab_type_on_map(choose_wall_kind(player, nx, ny), 3 * nx, 3 * ny, player, 0);
    }
  }
  panmap_update_area(0, 0, 256, 256);
}

void special_resurrect(uint16_t box_index, int player, int kind, int level) {
  Thing* box = thing_get(box_index);
  // The box may have gone since the list opened, so the index alone is not enough: it must still
  // hold a box of this model in use.
  if (!box_in_use(box, kResurrectBox) || dungeon_get(player) == nullptr) return;
  if (Thing* creature = create_creature(box->pos, kind, player)) {
    set_creature_level(*creature, level);
    announce(player, 80);
  }
  create_effect(box->pos, kBoxUsedEffect, uint16_t(player));
  kill_events_targeting_thing(box->index);
  // Has to come before delete_thing, as it reads the box's flags and index.
  release_dragging_imp(*box, player);
  dungeon_dead_list_remove(player, kind, level);
  delete_thing(*box);
}

void special_transfer(uint16_t box_index, uint16_t creature_index, int player) {
  Thing* box = thing_get(box_index);
  Thing* creature = thing_get(creature_index);
  Dungeon* d = dungeon_get(player);
  if (!box_in_use(box, kTransferBox) || d == nullptr || creature == nullptr) return;
  if (!(creature->flags & kThingInUse) || creature->thing_class != kThingCreature || creature->owner != player) return;
  // Kind and level are noted before kill_creature, while the creature's record can still be read.
  if (is_local(player)) {
    const Person* person = person_of(*creature);
    game.gui_values.transfer_kind = creature->model;
    game.gui_values.transfer_level = person ? person->experience_level : 0;
  }
  remove_from_hand(*d, creature->index);
  kill_creature(*creature, nullptr, player, KillFlags::no_remains | KillFlags::never_imprison);
  create_effect(box->pos, kBoxUsedEffect, uint16_t(player));
  kill_events_targeting_thing(box->index);
  release_dragging_imp(*box, player);
  delete_thing(*box);
  announce(player, 80);
}

bool resurrect_choice_allowed(int sender, uint16_t box, uint16_t packed) {
  // Bits 0 to 3 are the player, 4 to 11 the kind and 12 to 15 the level: 0x3052 is player 2, kind
  // 5, level 3. The player must be the sender, and the sender's dead list must hold that kind at
  // that level.
  const int player = packed & 0x0F, kind = (packed >> 4) & 0xFF, level = packed >> 12;
  const Dungeon* d = dungeon_get(sender);
  if (player != sender || d == nullptr || kind < 1 || kind > 31 || level > 9) return false;
  return dead_list_holds(*d, kind, level) && box_in_use(thing_get(box), kResurrectBox);
}

// Makes the same box and creature tests as special_transfer, with the sender as the required
// owner.
bool transfer_choice_allowed(int sender, uint16_t box, uint16_t creature) {
  const Thing* t = thing_get(creature);
  return box_in_use(thing_get(box), kTransferBox) && t != nullptr && (t->flags & kThingInUse) &&
         t->thing_class == kThingCreature && t->owner == sender;
}

bool special_box_use_allowed(uint16_t box) {
  const Thing* t = thing_get(box);
  return t != nullptr && (t->flags & kThingInUse) && object_is_special_box_model(*t);
}
