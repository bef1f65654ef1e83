/*
 * Finds the nearest accepted thing with two scans: nearest_around over the nine cells around a
 * point, measured in 1/256 cells, and nearest_on_slab over the nine cells of one slab, measured in
 * whole cells. The public searches supply only the test a thing must pass. Both scans keep the
 * first of equally near things, because only a strictly smaller distance replaces the best.
 */
#include "kernel/thing_picking.h"

#include <climits>
#include <cstdlib>

#include "creatures/creature_states.h"
#include "creatures/hand.h"
#include "kernel/cell_things.h"
#include "core/distance.h"
#include "kernel/objects.h"
#include "world/SLAB.h"

const int8_t around_offsets[9][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

namespace {


// The callback returns false even for a match, so the walk goes on through the whole cell. For x =
// 0x1280 the columns searched are 0x11 to 0x13; a thing outside the nine cells is not considered.
template <typename Passes>
Thing* nearest_around(uint16_t x, uint16_t y, Passes passes) {
  Thing* best = nullptr;
  int32_t best_distance = 65535;
  for (const auto& offset : around_offsets) {
    const int32_t cx = (x >> 8) + offset[0], cy = (y >> 8) + offset[1];
    walk_cell_things(cx, cy, [&](Thing& t) {
      if (!passes(t)) return false;
      const int32_t d = std::abs(int32_t(x) - t.pos.x) + std::abs(int32_t(y) - t.pos.y);
      if (d < best_distance) {
        best = &t;
        best_distance = d;
      }
      return false;
    });
  }
  return best;
}

template <typename Candidate>
Thing* nearest_on_slab(int x, int y, Candidate candidate) {
  Thing* best = nullptr;
  int32_t best_distance = INT_MAX;
  // Integer division rounds down to the slab's first cell: x = 10 gives 9, so columns 9 to 11 are
  // searched.
  const int x0 = 3 * (x / 3), y0 = 3 * (y / 3);
  for (int cy = y0; cy <= y0 + 2; ++cy) {
    for (int cx = x0; cx <= x0 + 2; ++cx) {
      walk_cell_things(cx, cy, [&](Thing& t) {
        if (t.thing_class != kThingObject || !candidate(t)) return false;
        const int32_t d = chebyshev_distance_ints(x, y, t.pos.x >> 8, t.pos.y >> 8);
        if (d < best_distance) {
          best = &t;
          best_distance = d;
        }
        return false;
      });
    }
  }
  return best;
}

bool held_in_prison_or_torture(const Thing& c) {
  // A creature on the move is judged by the state it will take up on arrival, so one still on its
  // way to a cell counts as held.
  int state = c.state;
  if (state == kStateMoveToPosition) state = c.pending_state;
  return state == kStateArriveAtPrison || state == kStateInPrison || state == kStateArriveAtTorture ||
         state == kStateBeingTortured;
}

}  // namespace

Thing* find_nearest_thing_filtered(uint16_t x, uint16_t y, CreatureFilter filter, int player) {
  return nearest_around(x, y, [&](const Thing& t) { return t.thing_class == kThingCreature && filter(t, player) != 0; });
}

Thing* find_nearest_player_thing(int player, uint16_t x, uint16_t y) {
  return nearest_around(x, y, [&](const Thing& t) { return own_thing_is_pickable_by_player(t, player) != 0; });
}

Thing* find_nearest_object_model(uint16_t x, uint16_t y, int player) {
  return nearest_around(x, y, [&](const Thing& t) {
    return t.thing_class == kThingObject && t.model == kModelHeart && t.owner == player;
  });
}

// A player's own creatures pass anywhere; another's passes only while held on a slab this player
// owns.
int creature_query_filter(const Thing& c, int player) {
  if (c.owner == player) return 1;
  if (!held_in_prison_or_torture(c)) return 0;
  return slab_owner(slab_at_cell(c.pos.x >> 8, c.pos.y >> 8)) == player;
}

int disease_target_filter(const Thing& c, int player) { return c.owner != player && c.model != kImpKind; }
int chicken_target_filter(const Thing& c, int) { return c.model != kImpKind; }

Thing* nearest_spellbook(int x, int y) {
  return nearest_on_slab(x, y, [](const Thing& t) { return object_class_entry(object_power_kind, t.model) != 0; });
}
Thing* nearest_workshop_box(int x, int y) {
  return nearest_on_slab(x, y, [](const Thing& t) { return object_class_entry(object_workshop_kind, t.model) != 0; });
}
Thing* nearest_special_box(int x, int y) {
  return nearest_on_slab(x, y, [](const Thing& t) { return object_class_entry(object_special_kind, t.model) != 0; });
}
Thing* nearest_object(int x, int y) {
  return nearest_on_slab(x, y, [](const Thing&) { return true; });
}
