// Finding the local player's creatures for the panel and the hand, searches around a
// point, routes on a creature's behalf, and revealing the map around walking creatures.
#include "creatures/selection_and_discovery.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdlib>

#include "core/GameStructure.h"
#include "core/local_player.h"
#include "core/player.h"
#include "creatures/Anger.h"
#include "creatures/creature_states.h"
#include "creatures/hand.h"
#include "creatures/combat_choice.h"
#include "core/records/person.h"
#include "creatures/imptool.h"
#include "creatures/possession_and_hand.h"
#include "gui/minimap.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "kernel/line_of_sight.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "core/key_bindings.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/NAVIGATE_path.h"
#include "world/ROUTES.h"
#include "world/SLAB.h"
#include "world/ariadne.h"
#include "world/revealed_slabs.h"

namespace {

constexpr const char* kModule = "selection";
constexpr uint32_t kSightBlocking = 0x69;
constexpr uint32_t kDoorFlag = 0x40;
constexpr int kNewKindEvent = 6;
constexpr int kLastSlab = kSlabsPerSide - 1;

bool usable_creature(const Thing* t) {
  return t != nullptr && (t->flags & kThingInUse) && t->thing_class == kThingCreature &&
         !(t->flags & kThingInLimbo) && !(t->move_flags & kMoveCarriedOff) && t->state != kStateUnconscious;
}

bool usable_of(const Thing* t, int player) { return usable_creature(t) && t->owner == player; }

uint16_t next_in_owner_list(const Thing& t) {
  const Person* p = person_of(t);
  return p != nullptr ? p->owner_list_next : 0;
}

bool pickable(const Thing& t, int player, int for_pickup) {
  return for_pickup ? thing_is_pickable_by_player(t, player) != 0 : thing_is_pickable_simple(t, player) != 0;
}

uint16_t list_head(int player, bool imps) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr) return 0;
  return imps ? d->imp_list : d->creature_list;
}

// The panel column of a state's type: 1 working, 2 fighting, 0 idle.
int column_of_type(int type) {
  switch (type) {
    case 1: case 8: case 13: case 14: return 1;
    case 5: case 11: case 12: return 2;
    default: return 0;
  }
}

int panel_column(const Thing& t) {
  int type = creature_state_info(t.state).state_type;
  if (type == 6) type = creature_state_info(t.pending_state).state_type;
  return column_of_type(type);
}

struct PanelQuery {
  int player;
  int kind;
  int column;
  int for_pickup;
  bool matches(const Thing* t) const {
    return usable_of(t, player) && (kind < 0 || t->model == kind) && (column < 0 || panel_column(*t) == column) &&
           pickable(*t, player, for_pickup);
  }
};

Thing* first_match_from(uint16_t index, const PanelQuery& q) {
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(index);
    if (t == nullptr) return nullptr;
    if (q.matches(t)) return t;
    index = next_in_owner_list(*t);
  }
  return nullptr;
}

// A level-ordered pick over the list the kind selects.
Thing* find_level_creature(int kind, int for_pickup, bool highest) {
  const int player = local_player_number;
  const PanelQuery q{player, kind == kImpKind ? -1 : kind, -1, for_pickup};
  Thing* best = nullptr;
  uint16_t index = list_head(player, kind == kImpKind);
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(index);
    if (t == nullptr) break;
    const Person* p = person_of(*t);
    if (p != nullptr && q.matches(t)) {
      const int level = p->experience_level;
      const int best_level = best ? person_of(*best)->experience_level : (highest ? 0 : 256);
      if (highest ? level > best_level : level < best_level) best = t;
    }
    index = next_in_owner_list(*t);
  }
  return best;
}

bool shift_held() { return key_down_in_frame(scan::kLeftShift) || key_down_in_frame(scan::kRightShift); }

// The remembered slot the query names; cleared when it no longer names a usable creature.
uint16_t* remembered_slot(Dungeon& d, int kind, int column) {
  if (kind >= 0 && kind < 32) return &d.last_selected_of_kind[kind];
  if (column >= 0 && column < 3) return &d.last_selected_of_column[column];
  return nullptr;
}

uint16_t start_after_remembered(Dungeon& d, const PanelQuery& q) {
  uint16_t* slot = remembered_slot(d, q.kind, q.column);
  if (slot == nullptr) return 0;
  Thing* t = thing_get(*slot);
  const bool still = usable_of(t, q.player) && (q.kind >= 0 || panel_column(*t) == q.column);
  if (!still) {
    *slot = 0;
    return 0;
  }
  return next_in_owner_list(*t);
}

template <typename Test>
Thing* nearest_around(int player, int x, int y, Test test) {
  static const int kOrder[9][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  Thing* best = nullptr;
  int64_t best_distance = 0;
  for (const auto& o : kOrder) {
    const int cx = (x >> 8) + o[0], cy = (y >> 8) + o[1];
    if (cx < 0 || cy < 0 || cx > 254 || cy > 254 || !cell_revealed(cx, cy, player)) continue;
    uint32_t index = map_first_thing(map_element_at(uint32_t(cx), uint32_t(cy)));
    for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
      Thing* t = thing_get(index);
      if (t == nullptr) break;
      index = t->mapwho_next;
      if ((t->flags & kThingInLimbo) || (t->move_flags & kMoveCarriedOff) || t->state == kStateUnconscious) continue;
      if (!test(*t)) continue;
      const int64_t d = std::llabs(int64_t(x) - t->pos.x) + std::llabs(int64_t(y) - t->pos.y);
      if (best == nullptr || d < best_distance) {
        best = t;
        best_distance = d;
      }
    }
  }
  return best;
}

bool allied_both_ways(int a, int b) {
  const Player* pa = player_get(a);
  const Player* pb = player_get(b);
  if (pa == nullptr || pb == nullptr) return false;
  return ((pa->alliances >> b) & 1) && ((pb->alliances >> a) & 1);
}

}  // namespace

Thing* find_highest_level_creature(int kind, int for_pickup) { return find_level_creature(kind, for_pickup, true); }
Thing* find_lowest_level_creature(int kind, int for_pickup) { return find_level_creature(kind, for_pickup, false); }

Thing* find_next_creature_for_panel(int kind, int column, int for_pickup) {
  const int player = local_player_number;
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || (kind < 0 && column < 0)) return nullptr;
  const PanelQuery q{player, kind, column, for_pickup};
  const uint16_t start = start_after_remembered(*d, q);
  Thing* found = nullptr;
  if (kind >= 0 && column < 0) {
    found = shift_held() ? find_lowest_level_creature(kind, for_pickup) : find_highest_level_creature(kind, for_pickup);
  } else if (start != 0) {
    found = first_match_from(start, q);
  }
  if (found == nullptr && (kind == kImpKind || kind < 0)) found = first_match_from(d->imp_list, q);
  if (found == nullptr) found = first_match_from(d->creature_list, q);
  if (found == nullptr) return nullptr;
  if (found->model < 32) d->last_selected_of_kind[found->model] = found->index;
  d->last_selected_of_column[panel_column(*found)] = found->index;
  return found;
}

int zoom_to_next_creature(int kind, int column) {
  Thing* t = find_next_creature_for_panel(kind, column, 0);
  if (t == nullptr) return 0;
  send_local_action(87, t->pos.x, t->pos.y);
  return 1;
}

Thing* pick_up_next_creature(int kind, int column, int player) {
  Thing* t = find_next_creature_for_panel(kind, column, 1);
  if (t == nullptr) return nullptr;
  const Dungeon* d = dungeon_get(player);
  const int k = kind >= 0 ? kind : t->model;
  const bool counted = column < 0 || (d != nullptr && k < 32 && column < 3 && d->creatures_by_job_column[k][column] != 0);
  if (counted) send_local_action(90, t->index, 0);
  return t;
}

int find_next_annoyed_creature(int player, int current) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return 0;
  // The first search, with no creature to go on from, takes any annoyed creature; the
  // cycle after it passes over those in a hand, carried off or unconscious.
  auto first_from = [&](uint16_t index, uint16_t stop, bool usable_only) -> uint16_t {
    for (int guard = 0; index != 0 && index != stop && guard < kThingSlots; ++guard) {
      const Thing* t = thing_get(index);
      if (t == nullptr) break;
      if ((!usable_only || usable_creature(t)) && creature_is_annoyed(*t)) return index;
      index = next_in_owner_list(*t);
    }
    return 0;
  };
  if (!usable_creature(thing_get(uint32_t(current)))) {
    d->last_annoyed_creature = first_from(d->creature_list, 0, false);
    return d->last_annoyed_creature;
  }
  uint16_t found = 0;
  const Thing* remembered = thing_get(d->last_annoyed_creature);
  if (usable_creature(remembered)) found = first_from(next_in_owner_list(*remembered), 0, true);
  if (found == 0) found = first_from(d->creature_list, uint16_t(current), true);
  if (found != 0) d->last_annoyed_creature = found;
  return d->last_annoyed_creature;
}

Thing* find_nearest_power_target_around(int player, int x, int y) {
  return nearest_around(player, x, y, [player](const Thing& t) { return can_cast_on_thing(t, player) != 0; });
}

Thing* find_nearest_selectable_thing_around(int player, int x, int y) {
  return nearest_around(player, x, y, [player](const Thing& t) {
    return thing_is_pickable_by_player(t, player) != 0 || can_cast_on_thing(t, player) != 0;
  });
}

Thing* find_visible_enemy_dungeon_heart(Thing& creature) {
  for (int p = 0; p <= 4; ++p) {
    const Player* player = player_get(p);
    if (player == nullptr || !(player->flags & kPlayerInUse) || p == creature.owner) continue;
    if (allied_both_ways(p, creature.owner)) continue;
    Thing* heart = thing_get(dungeon_get(p)->heart_thing);
    if (heart == nullptr) continue;
    if (creature_can_see_within_range(creature, *heart, get_combat_distance(creature, *heart))) return heart;
  }
  return nullptr;
}

Thing* find_first_model6_creature() {
  const ThingList* list = thing_list_get(thing_class_list(kThingCreature));
  uint32_t index = list ? uint32_t(list->head) : 0;
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(index);
    if (t == nullptr) break;
    if (t->model == kKnightKind) return t;
    index = t->class_next;
  }
  return nullptr;
}

bool model6_creature_is_imprisoned(int) {
  const Thing* t = find_first_model6_creature();
  if (t == nullptr) return false;
  const int state = t->state == kStateMoveToPosition ? t->pending_state : t->state;
  return state == kStateArriveAtPrison || state == kStateInPrison;
}

int set_query_creature(int player, Thing* thing) {
  Player* p = player_get(player);
  if (p == nullptr || thing == nullptr || thing->thing_class != kThingCreature) {
    report_error(kModule, __LINE__, "Cannot select thing for information");
    return 0;
  }
  p->controlled_thing = thing->index;
  return 1;
}

int dead_creature_not_held(const Thing& thing) {
  return thing.thing_class == kThingDeadCreature && get_holding_player(thing) == nullptr;
}

int creature_has_path_to(Thing& creature, const Coord3d& pos, int ignore_doors) {
  nav_may_cross_hazard = creature_can_cross_hazard_floor(creature);
  nav_route_player = ignore_doors ? -1 : creature.owner;
  const int found = path_exists8(creature.pos.x, creature.pos.y, pos.x, pos.y, creature_size_class(creature));
  nav_may_cross_hazard = 0;
  return found ? 1 : 0;
}

int init_creature_route_to(Thing& creature, const Coord3d& pos, int ignore_doors) {
  const Person* p = person_of(creature);
  if (p == nullptr) return 0;
  return init_ariadne_route(creature, pos, p->base_speed, ignore_doors) == 0 ? 1 : 0;
}

// ---- discovery ----

namespace {

void redraw_slab(int sx, int sy) { panmap_update_area(3 * sx, 3 * sy, 3, 3); }

uint32_t slab_flags(int sx, int sy) { return slab_kind_attributes(slab_at(uint32_t(sx), uint32_t(sy)).slab).tall_flags; }

// Off-map slabs block, so that a ray at the map's edge stops there.
bool blocks_sight(int sx, int sy) { return !slab_on_map(sx, sy) || (slab_flags(sx, sy) & kSightBlocking) != 0; }

bool revealed_to(int player, int sx, int sy) {
  return (map_element_at(uint32_t(3 * sx), uint32_t(3 * sy)).data >> (28 + player)) & 1;
}

// What the rays did at a slab.
enum RayVisit : uint8_t { kNotReached = 0, kStoppedAtCorner = 1, kMarked = 2 };

// Sets the player's revealed bit on the slab's nine cells; whether any of them carried
// one of the local player's dig marks.
bool reveal_cells(int player, int sx, int sy) {
  const uint32_t bit = 1u << (28 + player);
  uint8_t marks = 0;
  revealed_slab_marked(player, sx, sy);
  for (int r = 0; r < 3; ++r) {
    MapElement* m = &map_element_at(uint32_t(3 * sx), uint32_t(3 * sy + r));
    for (int c = 0; c < 3; ++c) {
      m[c].data |= bit;
      marks |= m[c].flags;
    }
  }
  return player == local_player_number && (marks & (kCellDigMark | kCellGoldDigMark)) != 0;
}

// What a ray did to a slab, applied once. Open ground revealed for the first time loses
// any dig tag of the player (drop_invalid_dig_tag's rule for ground not seen); the
// untag is asked for only where a task or a mark may stand. True when it was revealed.
bool apply_visit(int player, int sx, int sy, uint32_t flags, RayVisit visit, bool player_has_tasks) {
  if (visit == kStoppedAtCorner) {  // marked only by its own flags
    if (!(flags & 0x20)) return false;
    drop_invalid_dig_tag(sx, sy, player);
    return (flags & 0x10) && !revealed_to(player, sx, sy) && reveal_slab_for_player(player, sx, sy);
  }
  if (flags & kSolidFlags) {
    drop_invalid_dig_tag(sx, sy, player);
    return !revealed_to(player, sx, sy) && reveal_slab_for_player(player, sx, sy);
  }
  if (revealed_to(player, sx, sy)) return false;
  if (reveal_cells(player, sx, sy) || player_has_tasks) untag_slab(3 * sx, 3 * sy, player);
  return true;
}

void mark_slab(int player, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return;
  if (apply_visit(player, sx, sy, slab_flags(sx, sy), kMarked, imp_task_used_length(player) > 0)) redraw_slab(sx, sy);
}

void reveal_doors_beside(int player, int sx, int sy) {
  static const int kSides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& s : kSides) {
    const int nx = sx + s[0], ny = sy + s[1];
    if (slab_on_map(nx, ny) && (slab_flags(nx, ny) & kDoorFlag)) mark_slab(player, nx, ny);
  }
}

void neutrals_join(int player, int sx, int sy, int range, const Coord3d& eye) {
  uint32_t index = game.player_numbers.neutral_creature_list;
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(index);
    if (t == nullptr) break;
    index = next_in_owner_list(*t);
    const int tx = map_to_slab[t->pos.x >> 8], ty = map_to_slab[t->pos.y >> 8];
    if (std::abs(tx - sx) > range || std::abs(ty - sy) > range || !line_of_sight_3d(t->pos, eye)) continue;
    change_creature_owner(*t, player);
    Dungeon* d = dungeon_get(player);
    if (player == neutral_player() || d == nullptr || t->model >= 32) continue;
    if (d->creatures_of_kind[t->model] <= 1 && d->came_before_of_kind[t->model] == 0) {
      create_event(t->pos.x, t->pos.y, kNewKindEvent, player, t->index);
      d->came_before_of_kind[t->model] = 1;
    }
  }
}

// The square of slabs around the creature, read once per reveal: each slab's tall flags
// (off the map, blocking) and what the rays did there. Every effect on a slab depends
// only on that slab, so the effects are applied once per slab after the rays are cast.
constexpr int kMaxSightRange = 10;  // view_range_for_thing's largest
constexpr int kWindowSide = 2 * kMaxSightRange + 3;
constexpr int kWindowSlabs = kWindowSide * kWindowSide;
constexpr int kWindowWords = (kWindowSlabs + 63) / 64;
constexpr uint8_t kOffMapFlags = kSightBlocking;

// The window's flags of each slab kind byte, as slab_flags gives them (kinds outside the
// table read as kind 0): one load a slab when the window is filled.
const std::array<uint8_t, 256> kWindowFlagsOfKind = [] {
  std::array<uint8_t, 256> t{};
  for (size_t kind = 0; kind < t.size(); ++kind) t[kind] = uint8_t(slab_kind_attributes(uint32_t(kind)).tall_flags);
  return t;
}();

// The map cell at the top left of each window slab, from that of window slab 0.
const std::array<uint16_t, kWindowSlabs> kWindowCellOffset = [] {
  std::array<uint16_t, kWindowSlabs> t{};
  for (int i = 0; i < kWindowSlabs; ++i) t[size_t(i)] = uint16_t(3 * (i / kWindowSide) * 256 + 3 * (i % kWindowSide));
  return t;
}();

// A bit a window slab, by index: the slabs in row order are the bits in ascending order.
struct WindowBits {
  uint64_t words[kWindowWords] = {};
  void set(int i) { words[i >> 6] |= uint64_t{1} << (i & 63); }
  bool has(int i) const { return (words[i >> 6] >> (i & 63)) & 1; }
};

// Where the rays went: the slabs they stepped onto, and those where one stopped at a
// corner and no other stepped (a step is the stronger visit). `open` is the open ground
// stepped onto, which a reveal only has to reveal if it is not yet.
struct RayVisits {
  WindowBits marked, corner, open;
};

struct SightWindow {
  int x0 = 0, y0 = 0;  // the slab at index 0
  int side = 0;
  uint8_t flags[kWindowSlabs];  // zero outside the square, so that windows compare whole

  // Read row by row: the part of a row on the map straight from the slab map, the rest
  // off-map flags. A reveal runs on every slab a creature steps onto, so this is hot.
  SightWindow(int sx, int sy, int range) : x0(sx - range - 1), y0(sy - range - 1), side(2 * range + 3) {
    const int first = std::max(0, -x0), end = std::min(side, kSlabsPerSide - x0);  // on the map: [first, end)
    std::memset(flags, 0, sizeof flags);
    for (int y = 0; y < side; ++y) {
      uint8_t* row = &flags[y * kWindowSide];
      if (y0 + y < 0 || y0 + y >= kSlabsPerSide || first >= end) {
        std::memset(row, kOffMapFlags, size_t(side));
        continue;
      }
      const int base = (y0 + y) * kSlabsPerSide + x0;
      for (int x = 0; x < first; ++x) row[x] = kOffMapFlags;
      // Four at a time through pointers: the loop's own steps cost as much as a read.
      const SlabMap* slab = &game.slab_map[base + first];
      uint8_t* out = row + first;
      int n = end - first;
      for (; n >= 4; n -= 4, slab += 4, out += 4) {
        out[0] = kWindowFlagsOfKind[slab[0].slab];
        out[1] = kWindowFlagsOfKind[slab[1].slab];
        out[2] = kWindowFlagsOfKind[slab[2].slab];
        out[3] = kWindowFlagsOfKind[slab[3].slab];
      }
      for (; n > 0; --n) *out++ = kWindowFlagsOfKind[(slab++)->slab];
      for (int x = end; x < side; ++x) row[x] = kOffMapFlags;
    }
  }
  int at(int sx, int sy) const { return (sy - y0) * kWindowSide + (sx - x0); }
  bool blocks(int i) const { return (flags[i] & kSightBlocking) != 0; }
  // The bytes up to the last slab of the square: all the rays can read.
  size_t used_bytes() const { return size_t((side - 1) * kWindowSide + side); }
};

struct Ray {
  bool alive = true;
};

// One step of a ray onto window slab i. A diagonal step stops at a corner where both
// slabs beside it (at i + side_a and i + side_b) block.
void ray_step(const SightWindow& w, RayVisits& v, Ray& ray, int i, bool diagonal, int side_a, int side_b) {
  if (!ray.alive) return;
  if (diagonal && w.blocks(i + side_a) && w.blocks(i + side_b)) {
    ray.alive = false;
    v.corner.set(i);
    return;
  }
  v.marked.set(i);
  if (w.blocks(i)) ray.alive = false;
}

// Rays fanning out along one axis. `across_columns` walks rows up and down from each
// column offset; otherwise columns left and right from each row offset. The rays keep
// to the map: only the corner slabs beside them may lie off it.
void cast_rays(const SightWindow& w, RayVisits& v, int sx, int sy, int range, bool across_columns) {
  const int centre_along = across_columns ? sx : sy;
  const int centre_out = across_columns ? sy : sx;
  const int along_stride = across_columns ? 1 : kWindowSide;  // window index steps
  const int out_stride = across_columns ? kWindowSide : 1;
  const int centre = w.at(sx, sy);
  for (int i = -range; i <= range; ++i) {
    if (centre_along + i < 0 || centre_along + i > kLastSlab) continue;
    const int step = (i * 256) / range;
    const int lateral = (i < 0 ? 1 : -1) * along_stride;  // the neighbour across the ray's drift
    int a = 128;
    Ray minus, plus;
    // Past the first step that would leave the map on either side, every step would.
    const int steps = std::min({range, centre_out, kLastSlab - centre_out});
    for (int k = 1; k <= steps && (minus.alive || plus.alive); ++k) {
      a += step;
      const int along = centre + (a >> 8) * along_stride;
      ray_step(w, v, minus, along - k * out_stride, i != 0, lateral, out_stride);
      ray_step(w, v, plus, along + k * out_stride, i != 0, lateral, -out_stride);
    }
  }
}

// Where the rays from a slab go depends only on the slab, the range and the window's
// flags, and most reveals are cast again from a slab whose window has not changed (a
// creature walking back and forth, imps at work). So the last rays cast from each of a
// set of slabs are kept with the window they were cast in, and taken again only when the
// whole window reads the same: the kept visits are then what the rays would give.
struct KeptRays {
  int sx = 0, sy = 0, range = 0;  // range 0: a slot never cast from (the rays divide by it)
  uint8_t flags[kWindowSlabs];
  RayVisits visits;
};
constexpr int kKeptRaySlots = 1024;
std::array<KeptRays, kKeptRaySlots> kept_rays{};

RayVisits cast_all_rays(const SightWindow& w, int sx, int sy, int range) {
  KeptRays& kept = kept_rays[size_t(sy * kSlabsPerSide + sx) % kKeptRaySlots];
  const size_t used = w.used_bytes();
  if (kept.sx == sx && kept.sy == sy && kept.range == range && std::memcmp(kept.flags, w.flags, used) == 0)
    return kept.visits;
  RayVisits v;
  v.marked.set(w.at(sx, sy));
  cast_rays(w, v, sx, sy, range, true);
  cast_rays(w, v, sx, sy, range, false);
  for (int k = 0; k < kWindowWords; ++k) v.corner.words[k] &= ~v.marked.words[k];
  for (int k = 0; k < kWindowWords; ++k)
    for (uint64_t m = v.marked.words[k]; m != 0; m &= m - 1)
      if (const int i = 64 * k + std::countr_zero(m); !(w.flags[i] & kSolidFlags)) v.open.set(i);
  kept.sx = sx;
  kept.sy = sy;
  kept.range = range;
  std::memcpy(kept.flags, w.flags, used);
  kept.visits = v;
  return v;
}

}  // namespace

int reveal_slab_for_player(int player, int sx, int sy) {
  if (player < 0 || player > 3 || !slab_on_map(sx, sy)) return 0;
  const uint32_t bit = 1u << (28 + player);
  if (map_element_at(uint32_t(3 * sx), uint32_t(3 * sy)).data & bit) return 0;
  for (int j = 0; j < 9; ++j) map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3)).data |= bit;
  revealed_slab_marked(player, sx, sy);
  redraw_slab(sx, sy);
  return 1;
}

void set_slab_revealed_mask(int mask, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return;
  const uint32_t bits = uint32_t(mask & 0xF) << 28;
  if ((map_element_at(uint32_t(3 * sx), uint32_t(3 * sy)).data & 0xF0000000u) == bits) return;
  for (int j = 0; j < 9; ++j) {
    MapElement& m = map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3));
    m.data = (m.data & 0x0FFFFFFFu) | bits;
  }
  revealed_slab_holds(mask, sx, sy);
  redraw_slab(sx, sy);
}

void reveal_area_at_slab(Thing& creature, int cell_x, int cell_y) {
  const int player = creature.owner;
  if (player < 0 || player >= 4) return;
  const int sx = map_to_slab[cell_x & 0xFF] < kSlabsPerSide ? map_to_slab[cell_x & 0xFF] : kLastSlab;
  const int sy = map_to_slab[cell_y & 0xFF] < kSlabsPerSide ? map_to_slab[cell_y & 0xFF] : kLastSlab;
  if (blocks_sight(sx, sy)) {
    if (slab_flags(sx, sy) & kDoorFlag) reveal_doors_beside(player, sx, sy);
    return;
  }
  const int range = std::min(view_range_for_thing(creature), kMaxSightRange);
  Coord3d eye{uint16_t((cell_x & 0xFF) * 256 + 128), uint16_t((cell_y & 0xFF) * 256 + 128), 0};
  eye.z = uint16_t(get_floor_height(eye));
  neutrals_join(player, sx, sy, range, eye);
  const SightWindow w(sx, sy, range);
  const RayVisits visits = cast_all_rays(w, sx, sy, range);
  const bool has_tasks = imp_task_used_length(player) > 0;
  // Open ground already revealed to the player is left as it is by apply_visit, and
  // nothing the other slabs do reveals or hides it: when all of it is revealed, only the
  // other slabs are visited.
  const uint32_t revealed_bit = 1u << (28 + player);
  const int first_cell = 3 * w.y0 * 256 + 3 * w.x0;  // the map cell of window slab 0's corner
  uint64_t skipped = ~uint64_t{0};
  for (int k = 0; k < kWindowWords && skipped != 0; ++k)
    for (uint64_t m = visits.open.words[k]; m != 0; m &= m - 1)
      if (!(game.map[first_cell + kWindowCellOffset[64 * k + std::countr_zero(m)]].data & revealed_bit)) {
        skipped = 0;
        break;
      }
  bool revealed = false;
  // The reached slabs in row order: the bits of the visits in ascending order.
  for (int k = 0; k < kWindowWords; ++k) {
    uint64_t reached = (visits.marked.words[k] | visits.corner.words[k]) & ~(visits.open.words[k] & skipped);
    while (reached != 0) {
      const int i = 64 * k + std::countr_zero(reached);
      reached &= reached - 1;
      const RayVisit visit = visits.marked.has(i) ? kMarked : kStoppedAtCorner;
      revealed |= apply_visit(player, w.x0 + i % kWindowSide, w.y0 + i / kWindowSide, w.flags[i], visit, has_tasks);
    }
  }
  if (revealed) panmap_mark_changed(3 * (sx - range), 3 * (sy - range), 3 * (2 * range + 1), 3 * (2 * range + 1));
}
