// The slab and cell tests that the job stack's rebuild and the imps' job taking share
// to decide whether a job is (still) valid, the finders of things on a cell, and the
// choice of the cell an imp stands on to dig or reinforce.
#include "creatures/imp_predicates.h"

#include <cstdlib>

#include "creatures/imp_common.h"
#include "creatures/imptool.h"
#include "creatures/selection_and_discovery.h"
#include "core/distance.h"
#include "kernel/objects.h"

using namespace imp;

namespace {

// North, east, south, west.
constexpr int kSide[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

bool walkable(int sx, int sy) { return slab_kind_attributes(slab_kind_at(sx, sy)).is_floor != 0; }

// The creature asking is skipped, so an imp already at work on the slab does not make its own job
// invalid. A callback returns true to go on to the next thing and false to stop.
bool other_creature_on_cell_in(const Thing& self, int x, int y, int state_a, int state_b) {
  bool found = false;
  for_each_thing_on_cell_of(x, y, [&](Thing& t) {
    if (t.index == self.index || t.thing_class != kThingCreature) return true;
    if (t.state == state_a || t.state == state_b) found = true;
    return !found;
  });
  return found;
}

bool on_map_and_free(const Thing& t) {
  return (t.flags & kThingInMapwho) && !(t.flags & kThingInLimbo) && !(t.move_flags & kMoveCarriedOff);
}

// Unlike other_creature_on_cell_in, this leaves out creatures that are off the map lists, in limbo
// or carried off. Plain assignment to found is enough, because the walk stops at the first match.
bool creature_on_cell_working(const Thing& self, int x, int y, int state_a, int state_b) {
  bool found = false;
  for_each_thing_on_cell_of(x, y, [&](Thing& t) {
    if (t.index == self.index || t.thing_class != kThingCreature || !on_map_and_free(t)) return true;
    found = t.state == state_a || t.state == state_b;
    return !found;
  });
  return found;
}

// Tells whether a digger of the same owner is already heading for exactly this cell and is near
// enough to keep it. Distances run to the cell's corner along the larger axis.
bool targets_near(const Thing& imp, int x, int y, bool exclude_self, bool only_claim_room) {
  const Coord3d corner{uint16_t((x & 0xFF) * 256), uint16_t((y & 0xFF) * 256), 0};
  const int32_t mine = chebyshev_distance_2d(imp.pos, corner);
  bool found = false;
  for_each_digger(imp.owner, [&](Thing& other) {
    if (exclude_self && other.index == imp.index) return true;
    const Person* p = person_of(other);
    if (!p || !on_map_and_free(other)) return true;
    if (move_target_x(*p) != x || move_target_y(*p) != y) return true;
    if (only_claim_room && !heading_for(other, 73)) return true;
    // 1536 is six cells of 256. If this imp is 512 away, another blocks it from up to 2048; one
    // farther off does not, so the nearer imp may take the job.
    found = chebyshev_distance_2d(other.pos, corner) <= mine + 1536;
    return !found;
  });
  return found;
}

// True in either given state, or in state 14 while one of them is pending. State 12, current or
// pending under state 71, counts whichever pair is passed.
bool fetching(const Thing& digger, int state_a, int state_b) {
  return digger.state == state_a || digger.state == state_b ||
         (digger.state == 14 && (digger.pending_state == state_a || digger.pending_state == state_b)) ||
         digger.state == 12 || (digger.state == 71 && digger.pending_state == 12);
}

// Gives the first match in the cell's list order, or null when nothing matches.
template <typename Pred>
Thing* first_on_cell(int x, int y, Pred pred) {
  Thing* found = nullptr;
  for_each_thing_on_cell_of(x, y, [&](Thing& t) {
    if (pred(t)) found = &t;
    return found == nullptr;
  });
  return found;
}

// The side of the task slab facing the imp: 0 north, 1 east, 2 south, 3 west.
int facing_side(const Thing& imp, uint16_t cell) {
  // The larger offset picks the axis, and a tie goes to north or south. An imp at (10, 10) with a
  // task at (16, 12) has dx 6 and dy 2, so it faces the west side, 3.
  const int dx = cell_x(cell) - thing_cell_x(imp), dy = cell_y(cell) - thing_cell_y(imp);
  if (std::abs(dx) > std::abs(dy)) return dx > 0 ? 3 : 1;
  return dy > 0 ? 0 : 2;
}

bool cell_open(int x, int y) {
  // Callers step outwards from a slab and may pass the map's edge, so the range is tested before
  // the cell is read.
  if (x < 0 || y < 0 || x > 255 || y > 255) return false;
  return !(map_element_at(uint32_t(x), uint32_t(y)).flags & kCellSolid) && !cell_has_hazard_floor(uint32_t(x), uint32_t(y));
}

void route_towards(Thing& imp, int x, int y) {
  Coord3d pos = cell_centre(x, y);
  pos.z = uint16_t(get_thing_height_at(imp, pos));
  init_creature_route_to(imp, pos, 0);
}

}  // namespace

int slab_is_own_door(int player, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return 0;
  return slab_owner_at(sx, sy) == player && (slab_kind_attributes(slab_kind_at(sx, sy)).tall_flags & 0x40) != 0;
}

// Water and lava are refused by kind, even where their attributes mark them as floor.
int slab_is_own_floor(int player, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return 0;
  const int kind = slab_kind_at(sx, sy);
  return slab_owner_at(sx, sy) == player && walkable(sx, sy) && kind != kSlabWater && kind != kSlabLava;
}

// Only the four sides count; touching own floor at a corner is not enough.
int slab_has_owned_neighbour(int player, int sx, int sy) {
  for (const auto& s : kSide)
    if (slab_is_own_floor(player, sx + s[0], sy + s[1])) return 1;
  return 0;
}

// Looser than slab_has_owned_neighbour: a neutral neighbour counts too, and water and lava are not
// excluded.
int slab_near_owned_claimable(int player, int sx, int sy) {
  for (const auto& s : kSide) {
    const int nx = sx + s[0], ny = sy + s[1];
    if (!slab_on_map(nx, ny)) continue;
    const int owner = slab_owner_at(nx, ny);
    if ((owner == player || is_neutral(owner)) && walkable(nx, ny)) return 1;
  }
  return 0;
}

// Fails while another creature is claiming at the slab's centre cell (state 10), so two imps do
// not work on the same slab.
int slab_is_claimable_path(const Thing& imp, int sx, int sy) {
  if (!slab_on_map(sx, sy) || slab_kind_at(sx, sy) != kSlabPath) return 0;
  if (!slab_has_owned_neighbour(imp.owner, sx, sy)) return 0;
  return !other_creature_on_cell_in(imp, 3 * sx + 1, 3 * sy + 1, 10, 10);
}

// The slab must belong to someone other than the imp's owner or an ally, have its centre revealed,
// and border own floor. Another creature converting at the centre (state 74) also rules it out.
int slab_is_convertible(const Thing& imp, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return 0;
  const int owner = slab_owner_at(sx, sy);
  if (owner == imp.owner || gaolers_allied_each_way(owner, imp.owner)) return 0;
  if (!floor_or_room_slab(sx, sy)) return 0;
  if (!slab_centre_revealed_to(sx, sy, imp.owner) || !slab_has_owned_neighbour(imp.owner, sx, sy)) return 0;
  return !other_creature_on_cell_in(imp, 3 * sx + 1, 3 * sy + 1, 74, 74);
}

int slab_is_reinforceable_wall(const Thing& imp, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return 0;
  const int kind = slab_kind_at(sx, sy);
  if (kind != 2 && kind != 3) return 0;
  if (!slab_centre_revealed_to(sx, sy, imp.owner) || !slab_has_owned_neighbour(imp.owner, sx, sy)) return 0;
  // Three answers: 1 for a wall to reinforce, -1 for one that has a dig task, 0 for anything else.
  // Both 1 and -1 are true in a plain test, so callers must compare the value.
  return find_imp_task_not_kind3(imp.owner, slab_centre_cell(sx, sy)) >= 0 ? -1 : 1;
}

int cell_has_digging_imp(const Thing& imp, int x, int y) { return creature_on_cell_working(imp, x, y, 4, 5); }
int cell_has_reinforcing_imp(const Thing& imp, int x, int y) { return creature_on_cell_working(imp, x, y, 98, 98); }

// A matching carry_target is not enough; the digger must also be in, or on its way to, a fetching
// state. States 11 and 13 are the ones the two crate takers route to.
int crate_is_being_fetched(int player, const Thing& crate) {
  bool found = false;
  for_each_digger(player, [&](Thing& digger) {
    const Person* p = person_of(digger);
    found = p && p->carry_target == crate.index && fetching(digger, 11, 13);
    return !found;
  });
  return found;
}

// Only state 11 is passed, since the taker that stores a trap in work_target routes to that state.
int trap_is_being_armed(const Thing& trap) {
  bool found = false;
  for_each_digger(trap.owner, [&](Thing& digger) {
    const Person* p = person_of(digger);
    found = p && p->work_target == trap.index && fetching(digger, 11, 11);
    return !found;
  });
  return found;
}

// The imp asking is left out here, so its own walk does not block it. worker_targets_slab counts
// it as well, but accepts only diggers heading for state 73.
int imp_targets_position(const Thing& imp, int x, int y) { return targets_near(imp, x, y, true, false); }
int worker_targets_slab(const Thing& imp, int x, int y) { return targets_near(imp, x, y, false, true); }

Thing* cell_unconscious_enemy(const Thing& imp, int x, int y) {
  return first_on_cell(x, y, [&](const Thing& t) {
    return t.thing_class == kThingCreature && t.owner != imp.owner && t.state == 67 && !thing_is_held(t);
  });
}

Thing* cell_body_to_carry(const Thing&, int x, int y) {
  return first_on_cell(x, y, [&](const Thing& t) {
    return t.thing_class == kThingDeadCreature && !thing_is_held(t) && t.state == 2 && thing_data_u8(t, 1) == 0 &&
           dead_creature_not_held(t);
  });
}

// The slab must belong to the imp's owner while the item must not, so items the player already
// owns are left where they lie.
Thing* cell_item_to_carry(const Thing& imp, int x, int y) {
  if (owner_of_cell_slab(x, y) != imp.owner) return nullptr;
  return first_on_cell(x, y, [&](const Thing& t) {
    return (object_is_spellbook(t) || object_is_special_box(t)) && t.owner != imp.owner && !thing_is_held(t);
  });
}

// Boxes of the imp's owner and neutral ones qualify; those of other players do not.
Thing* cell_workshop_box(const Thing& imp, int x, int y) {
  return first_on_cell(x, y, [&](const Thing& t) {
    return object_is_workshop_box(t) && (t.owner == imp.owner || is_neutral(t.owner)) && !thing_is_held(t);
  });
}

Thing* cell_loose_gold(const Thing&, int x, int y) {
  return first_on_cell(x, y, [](const Thing& t) { return t.thing_class == kThingObject && object_is_gold(t); });
}

Thing* find_unarmed_trap_of_kind(const Thing& imp, int trap_kind) {
  Thing* found = nullptr;
  for_each_of_class(kListTraps, [&](Thing& trap) {
    // A trap another digger is already fetching a crate for is skipped, so one trap does not draw
    // two crates.
    if (trap.model == trap_kind && trap.owner == imp.owner && thing_data_u8(trap, 0) == 0 && !trap_is_being_armed(trap))
      found = &trap;
    return found == nullptr;
  });
  return found;
}

// On success the route is already started and stand_cell is written; on 0 neither has happened.
// The side facing the imp is tried first and then the others in turn, so a start at 3 gives 3, 0,
// 1, 2.
int find_dig_approach(Thing& imp, uint16_t task_cell, uint16_t& stand_cell) {
  const int tsx = map_to_slab[cell_x(task_cell)], tsy = map_to_slab[cell_y(task_cell)];
  if (!slab_on_map(tsx, tsy) || !slab_near_owned_claimable(imp.owner, tsx, tsy)) return 0;
  const bool valuable = slab_kind_at(tsx, tsy) == kSlabGem;
  const int first = facing_side(imp, task_cell);
  for (int k = 0; k < 4; ++k) {
    const int side = (first + k) % 4;
    // Two cells from the centre is the first cell outside the slab. For a centre at (13, 13) the
    // north side gives (13, 11), with (12, 11) and (14, 11) as the cells beside it. If the middle
    // cell is closed, the whole side is skipped.
    const int x = cell_x(task_cell) + 2 * kSide[side][0], y = cell_y(task_cell) + 2 * kSide[side][1];
    if (!cell_open(x, y)) continue;
    const int left = (side + 3) % 4, right = (side + 1) % 4;
    const int cand[3][2] = {{x, y}, {x + kSide[left][0], y + kSide[left][1]}, {x + kSide[right][0], y + kSide[right][1]}};
    for (const auto& c : cand) {
      if (!cell_open(c[0], c[1])) continue;
      // Gold mined from a gem slab piles up where the imp stands, so a cell with a full pile
      // cannot be used.
      if (valuable && cell_has_full_gold_pile(uint16_t(c[0]), uint16_t(c[1]))) continue;
      if (cell_has_digging_imp(imp, c[0], c[1]) || imp_targets_position(imp, c[0], c[1])) continue;
      route_towards(imp, c[0], c[1]);
      stand_cell = cell_number(c[0], c[1]);
      return 1;
    }
  }
  return 0;
}

// Takes only the middle cell of each side, so at most four imps fit around a wall, and that cell
// must lie on the owner's own floor.
int find_reinforce_approach(Thing& imp, uint16_t slab_centre, uint16_t& stand_cell) {
  const int first = facing_side(imp, slab_centre);
  for (int k = 0; k < 4; ++k) {
    const int side = (first + k) % 4;
    const int x = cell_x(slab_centre) + 2 * kSide[side][0], y = cell_y(slab_centre) + 2 * kSide[side][1];
    // Must come before the map_to_slab lookups, because a wall at the map's edge puts x or y
    // outside 0 to 255.
    if (x < 0 || y < 0 || x > 255 || y > 255) continue;
    if (!slab_is_own_floor(imp.owner, map_to_slab[x], map_to_slab[y])) continue;
    if (cell_has_reinforcing_imp(imp, x, y) || imp_targets_position(imp, x, y)) continue;
    route_towards(imp, x, y);
    stand_cell = cell_number(x, y);
    return 1;
  }
  return 0;
}
