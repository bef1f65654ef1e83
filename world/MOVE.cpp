/*
 * Turns a creature's orders into a route, its route into a movement vector, and the movement of
 * creatures, shots, objects and effects into a new place on the map. The set-up functions check a
 * target, start a route and switch the creature's state; the state handlers then follow that route
 * turn by turn until it ends or fails. Following a route changes no position: it sets heading,
 * speed and vector, and a move step later applies thing.movement. The move steps test the new
 * position against the map, slide or react where it is blocked, and relink the thing when it
 * changes cell. One walk of the footprint often serves both the collision test and the floor
 * height, so that result may be used only while position and map stay as they were.
 */
#include "core/map_coords.h"
#include "core/game_rules.h"
#include "world/MOVE.h"

#include <algorithm>

#include "core/random.h"
#include "creatures/creature_graphics.h"
#include "creatures/creature_states.h"
#include "creatures/effects.h"
#include "creatures/GOOD.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "creatures/reaction_states.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/shots.h"
#include "creatures/turning_and_sight.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/distance.h"
#include "core/model_tables.h"
#include "core/report_error.h"
#include "kernel/INITS.h"
#include "platform/Kymath.h"
#include "rooms/doors.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ROUTES.h"
#include "world/SLAB.h"
#include "world/ariadne.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "MOVE";
// One map cell is 256 units wide, so a clamped step moves at most one cell along each axis.
constexpr int32_t kMaxStep = 256;


// Each axis is clamped by itself, so a fast diagonal can change direction: (600, 100, 0) becomes
// (256, 100, 0).
Velocity3 clamped_movement(const Thing& thing) {
  auto c = [](int16_t v) { return int16_t(std::clamp<int32_t>(v, -kMaxStep, kMaxStep)); };
  return Velocity3{c(thing.movement.x), c(thing.movement.y), c(thing.movement.z)};
}

bool no_movement(const Velocity3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// Inlined: a call returns the three fields packed through the stack, and the wide reload
// of the narrow stores stalls every move.
[[gnu::always_inline]] inline Coord3d moved_by(const Coord3d& p, const Velocity3& v) {
  return Coord3d{clamp_coord(int32_t(p.x) + v.x), clamp_coord(int32_t(p.y) + v.y),
                 clamp_coord(int32_t(p.z) + v.z)};
}

bool same_position(const Coord3d& a, const Coord3d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Cells off the map are clamped to its edge. Cell 10 gives 10 * 256 + 128 = 2688. The height is
// asked last because the query needs x and y, and the 0 in z is what comes back when the thing
// does not fit between floor and ceiling.
Coord3d cell_centre_on_floor(const Thing& thing, int cell_x, int cell_y) {
  Coord3d p{uint16_t(std::clamp(cell_x, 0, 255) * 256 + 128),
            uint16_t(std::clamp(cell_y, 0, 255) * 256 + 128), 0};
  p.z = uint16_t(get_thing_height_at(thing, p));
  return p;
}

void store_target(Thing& creature, const Coord3d& target) {
  if (Person* person = person_of(creature)) person->move_target = target;
}

// Returns 1 once the creature is on its way and 0 when the target is blocked or has no route; the
// state is changed only after both tests pass. The target is stored after the state change, so it
// is the last value written here. Nothing here sets pending_state, which the movement states
// switch to on arrival, so that choice belongs to the caller.
int setup_move(Thing& creature, const Coord3d& target, uint8_t flags, int state) {
  if (thing_collides_with_map_at(creature, target)) return 0;
  if (!init_creature_route_to(creature, target, flags)) return 0;
  Person* person = person_of(creature);
  if (!person) return 0;
  person->move_flags = flags;
  internal_set_creature_state(creature, state);
  person->move_target = target;
  return 1;
}

// Unlike setup_move, this goes to the point plan_route puts in target, not to pos itself, and
// makes no collision test of its own. The route and the stored move_target must be the same point,
// because the state handler passes move_target back to the route follower.
int setup_move_on_route(Thing& creature, const Coord3d& pos, uint8_t flags) {
  Coord3d target{};
  plan_route(creature, pos, target, flags);
  if (!init_creature_route_to(creature, target, flags)) return 0;
  Person* person = person_of(creature);
  if (!person) return 0;
  person->move_flags = flags;
  internal_set_creature_state(creature, kStateMoveToPosition);
  person->move_target = target;
  return 1;
}

// thing_map_fit_at from the cells kept under the thing's slot.
MapFit kept_map_fit_at(const Thing& thing, const Coord3d& pos) {
  const FootprintCells cells = kept_footprint_cells_at(thing, pos);
  return MapFit{footprint_collides(thing, cells, pos.z), footprint_height(thing, cells, pos.z)};
}

// move_thing_in_map at the thing's own position: it is linked there already.
void settle_thing_in_map(Thing& thing) {
  // Only the floor height is refreshed; the cell lists are left alone because the position does
  // not change.
  thing.floor_height = footprint_height(thing, kept_footprint_cells_at(thing, thing.pos), thing.pos.z);
}

// Relinks as move_thing_in_map does, but keeps the physics of the caller.
void slide_and_report(Thing& creature, Coord3d& pos, int mask) {
  Person* person = person_of(creature);
  // The door is reported before the slide, while pos is still the place that was blocked, and only
  // while no blocking door cell is recorded yet.
  if (person && person->blocking_door_cell == 0) creature_blocked_by_door(creature, pos, mask);
  slide_thing_against_wall(creature, pos, mask);
}

// Expects creature.pos to be the position after the move and start the one before it, so it has to
// run last in a move step.
void update_signed_speed(Thing& creature, const Coord3d& start) {
  Person* person = person_of(creature);
  if (!person) return;
  if (start.x == creature.pos.x && start.y == creature.pos.y) {
    person->distance_moved = 0;  // what the distance and its sign give for no move
    return;
  }
  int32_t speed = int32_t(approx_distance_2d(start, creature.pos));
  const Velocity3 v = creature_movement_vector(*person);
  // Angles run 0..2047 for a full turn, so 512 is a right angle. A creature with heading 0 whose
  // vector points to 1024 differs by 1024, and a distance of 40 is stored as -40, a backward walk.
  // The direction comes from the intended vector, not from the distance covered, so a slide does
  // not flip the sign by itself.
  const int32_t angle = KyArcTan(v.x, v.y) & 2047;
  if (get_angle_difference(angle, creature.heading) > 512) speed = -speed;
  person->distance_moved = int16_t(std::clamp<int32_t>(speed, -32768, 32767));
}

// A null result means the shot looks for no things at all. Types 5, 6 and 8 are dealt with by
// shot_move_step before it asks here, and type 9 gets a second search there when this filter finds
// nothing.
ThingFilter shot_filter(int type) {
  switch (type) {
    case 1: case 9: return thing_can_be_shot;
    case 2: return creature_can_be_shot;
    case 3: return shot_target_is_enemy;
    case 4: return shot_target_is_enemy_creature;
    case 7: return shot_target_is_enemy_heart;
    default: return nullptr;
  }
}

bool filter_none(const Thing&, const Thing*, int32_t, int32_t) { return false; }

// The effect element, dead creature and effect steps share the slide against the map.
void slide_against_map(Thing& thing, Coord3d& pos, bool moving_test) {
  // The mask is taken before the slide because the slide changes pos, and the same mask then tells
  // which parts of the velocity to clear. Asking again afterwards would describe the corrected
  // position, not the obstacle.
  const int mask = moving_test ? get_thing_blocked_flags_at_moving(thing, pos)
                               : get_thing_blocked_flags_at(thing, pos);
  slide_thing_against_wall(thing, pos, mask);
  clear_blocked_velocity(thing, pos, mask);
}

void relink_at(Thing& thing, const Coord3d& pos) {
  // The cell lists depend only on the cell, so a move from x 520 to 700 stays in cell 2 and needs
  // no relink, while 511 to 512 goes from cell 1 to 2. The thing leaves its old list before its
  // position is overwritten and joins the new one after, since placing it works from thing.pos.
  if ((thing.pos.x >> 8) == (pos.x >> 8) && (thing.pos.y >> 8) == (pos.y >> 8)) {
    thing.pos = pos;
  } else {
    remove_thing_from_mapwho(thing);
    thing.pos = pos;
    place_thing_in_mapwho(thing);
  }
}

// move_thing_in_map with the floor height of a fit found at `pos`, the map unchanged since.
void move_fitted_thing(Thing& thing, const Coord3d& pos, const MapFit& fit) {
  relink_at(thing, pos);
  thing.floor_height = fit.height;
}

// The move of a thing that slides along what it meets: when the map lets it stand at
// `pos`, the one walk of its footprint that tested it gives its floor height too.
void slide_and_move(Thing& thing, Coord3d& pos, bool moving_test) {
  const MapFit fit = kept_map_fit_at(thing, pos);
  // Once the slide has changed pos, the height in fit no longer belongs to it, so the blocked path
  // goes through move_thing_in_map, which asks for the height again.
  if (!fit.collides) return move_fitted_thing(thing, pos, fit);
  slide_against_map(thing, pos, moving_test);
  move_thing_in_map(thing, pos);
}

bool try_cell(Thing& creature, int x, int y) {
  // The creature's own cell is no destination, which also matters when the search falls back to
  // the slab it stands on.
  if (x == (creature.pos.x >> 8) && y == (creature.pos.y >> 8)) return false;
  // A wander is a stroll: a kind that shuns hazard floors keeps off them even while a
  // spell lets it cross them.
  const bool shuns_hazards =
      creature.model < kCreatureKinds && game.creature_stats[creature.model].avoids_hazards != 0;
  if (shuns_hazards && cell_has_hazard_floor(uint32_t(x), uint32_t(y))) return false;
  const Coord3d target = cell_centre_on_floor(creature, x, y);
  if (thing_collides_with_map_at(creature, target)) return false;
  if (!init_creature_route_to(creature, target, 0)) return false;
  Person* person = person_of(creature);
  if (!person) return false;
  person->move_flags = 0;
  internal_set_creature_state(creature, kStateMoveToPosition);
  person->move_target = target;
  return true;
}

// Tries the nine cells of a slab once each, starting at cell p and wrapping round. For slab (4, 2)
// and p = 7 the first cell is (4 * 3 + 1, 2 * 3 + 2) = (13, 8), followed by cells 8, 0, 1 and so
// on up to 6.
bool try_slab_cells(Thing& creature, int sx, int sy, int p) {
  for (int k = 0; k < 9; ++k) {
    const int j = (p + k) % 9;
    if (try_cell(creature, sx * 3 + j % 3, sy * 3 + j / 3)) return true;
  }
  return false;
}

bool side_slab_open(const Thing& creature, int sx, int sy) {
  const SlabAttributes& attr = slab_kind_attributes(slab_at(uint32_t(sx), uint32_t(sy)).slab);
  // A slab with bit 0x02 set or bit 0x10 clear is open at once. Any other counts as open only if
  // its centre cell holds an unlocked door of the creature's own owner.
  if ((attr.tall_flags & 0x02) || !(attr.tall_flags & 0x10)) return true;
  const Thing* door = find_door_on_slab(sx * 3 + 1, sy * 3 + 1);
  return door && door->owner == creature.owner && door_locked(*door) == 0;
}

}  // namespace

// Compares the cells of the footprint's two edges on x and y, and the 256-unit levels of its
// bottom and top. With solid_width 100 the half-width is 206 / 2 = 103: x 500 and 520 both span
// cells 1 to 2, while x 350 starts at 247, in cell 0, and differs.
bool thing_box_in_same_cells(const Thing& thing, const Coord3d& a, const Coord3d& b) {
  // The footprint table ends at index 768, so wider things use its last entry.
  const uint32_t width = thing.solid_width > 768 ? 768 : thing.solid_width;
  const int32_t half = creature_footprint_table[width] / 2;
  auto same = [](int32_t p, int32_t q) { return (p >> 8) == (q >> 8); };
  if (!same(a.x - half, b.x - half) || !same(a.x + half, b.x + half)) return false;
  if (!same(a.y - half, b.y - half) || !same(a.y + half, b.y + half)) return false;
  const int32_t az = int16_t(a.z), bz = int16_t(b.z);
  if (!same(az, bz)) return false;
  return same(az + thing.solid_height, bz + thing.solid_height);
}

void move_thing_in_map(Thing& thing, const Coord3d& pos) {
  relink_at(thing, pos);
  thing.floor_height = uint16_t(get_thing_height_at(thing, thing.pos));
}

// Takes the first cell, in the order of spiral_offsets, where the thing fits at its centre on the
// floor. On failure pos is left untouched and the error is reported. Offsets that leave the map
// are clamped, so near an edge the same border cell may be tried more than once.
bool find_valid_position_near(const Thing& thing, Coord3d& pos) {
  const int32_t cx = pos.x >> 8, cy = pos.y >> 8;
  for (const SpiralStep& s : spiral_offsets) {
    const int32_t x = std::clamp<int32_t>(cx + s.dx, 0, 255);
    const int32_t y = std::clamp<int32_t>(cy + s.dy, 0, 255);
    // Solid cells are dropped here before the dearer height and collision queries.
    if (map_element_at(uint32_t(x), uint32_t(y)).flags & kCellSolid) continue;
    Coord3d c{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0};
    c.z = uint16_t(get_thing_height_at(thing, c));
    if (thing_collides_with_map_at(thing, c)) continue;
    pos = c;
    return true;
  }
  report_error(kModule, __LINE__, "Cannot find valid position to place thing");
  return false;
}

// Even a small correction snaps the thing to a cell centre. When no place is found it stays where
// it is.
bool move_thing_to_valid_position(Thing& thing) {
  Coord3d pos = thing.pos;
  if (!find_valid_position_near(thing, pos)) return false;
  move_thing_in_map(thing, pos);
  return true;
}

// ---- set-ups ----

int setup_person_move_to_cell(Thing& creature, int cell_x, int cell_y, uint8_t flags) {
  return setup_move(creature, cell_centre_on_floor(creature, cell_x, cell_y), flags, kStateMoveToPosition);
}

int setup_person_move_to_coord(Thing& creature, const Coord3d& pos, uint8_t flags) {
  // Only the cell of pos counts: x 2600 and x 2750 both lie in cell 10 and lead to its centre at
  // 2688.
  return setup_person_move_to_cell(creature, pos.x >> 8, pos.y >> 8, flags);
}

int setup_person_move_to_cell_on_route(Thing& creature, int cell_x, int cell_y, uint8_t flags) {
  return setup_move_on_route(creature, cell_centre_on_floor(creature, cell_x, cell_y), flags);
}

int setup_person_move_to_coord_on_route(Thing& creature, const Coord3d& pos, uint8_t flags) {
  return setup_person_move_to_cell_on_route(creature, pos.x >> 8, pos.y >> 8, flags);
}

int setup_person_tunnel_to_cell(Thing& creature, int cell_x, int cell_y) {
  // No collision or route test is made, as the target may lie behind solid ground;
  // creature_move_by_route_solver starts the route on the first turn of the state. If the state
  // change is refused, the old target is kept.
  if (!internal_set_creature_state(creature, kStateTunnel)) return 0;
  store_target(creature, cell_centre_on_floor(creature, cell_x, cell_y));
  return 1;
}

int setup_person_move_backwards_to_cell(Thing& creature, int cell_x, int cell_y, uint8_t flags) {
  return setup_move(creature, cell_centre_on_floor(creature, cell_x, cell_y), flags,
                    kStateMoveBackwardsToPosition);
}

int setup_person_move_backwards_to_coord(Thing& creature, const Coord3d& pos, uint8_t flags) {
  return setup_person_move_backwards_to_cell(creature, pos.x >> 8, pos.y >> 8, flags);
}

// Picks a random side and a random first cell, then goes round the four neighbouring slabs from
// that side. A slab is 3 cells or 768 units wide, so x 2000 lies in slab 2. Slabs off the map or
// not open are passed over, and if no side settles the matter the creature tries its own slab.
bool setup_random_adjacent_move(Thing& creature) {
  const int p = int(game_random(0) % 9);
  const int d = int(game_random(0) & 3);
  static const int kSide[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const int sx = creature.pos.x / 768, sy = creature.pos.y / 768;
  for (int k = 0; k < 4; ++k) {
    const int side = (d + k) & 3;
    const int nx = sx + kSide[side][0], ny = sy + kSide[side][1];
    if (!slab_on_map(nx, ny) || !side_slab_open(creature, nx, ny)) continue;
    if (try_slab_cells(creature, nx, ny, p)) return true;
    // An open slab without a usable cell ends the search with no move, unless it is lava, in which
    // case the next side gets its turn.
    if (slab_at(uint32_t(nx), uint32_t(ny)).slab != kSlabLava) return false;
  }
  return try_slab_cells(creature, sx, sy, p);
}

void set_thing_draw_flags(Thing& thing, uint8_t value, int mode) {
  // Only bits 2 and 3 are replaced, and the mode is cut to two bits: mode 2 gives 0x08 and mode 5
  // wraps to 1, giving 0x04.
  thing.draw_flags = uint8_t((thing.draw_flags & ~0x0C) | ((mode & 3) << 2));
  thing.tint_row = value;
}

// ---- following a route ----

int creature_move_along_route(Thing& creature, const Coord3d& target, int32_t speed, uint8_t flags,
                              int backwards) {
  // Returns 1 on arrival, -1 when there is no person record or the route fails, and 0 while under
  // way. It leaves the position alone and only prepares the next move step.
  Person* person = person_of(creature);
  if (!person) return -1;
  Coord3d next{};
  // The route follower is shown the direction of travel, which for a backward walk is opposite to
  // the heading. The second half turn undoes the first, 100 to 1124 and back to 100, so both lines
  // must stay in step.
  if (backwards) creature.heading = uint16_t((creature.heading + 1024) & 2047);
  const int result = follow_route(creature, target, next, speed, flags);
  if (backwards) creature.heading = uint16_t((creature.heading + 1024) & 2047);
  if (result == kAriadneArrived) return 1;
  if (result == kAriadneNoRoute || result == kAriadneFailed) {
    creature_set_speed(creature, 0);
    return -1;
  }
  const int32_t left = backwards ? creature_turn_away_from(creature, next)
                                 : creature_turn_to_pos(creature, next);
  // The creature stands still until it has fully turned, so it does not walk in an arc away from
  // its route.
  if (left != 0) {
    creature_set_speed(creature, 0);
    return 0;
  }
  creature_set_speed(creature, backwards ? -speed : speed);
  set_creature_moving_flags(*person, uint8_t(creature_moving_flags(*person) | 1));
  set_creature_movement_vector(*person, Velocity3{int16_t(int32_t(next.x) - creature.pos.x),
                                                  int16_t(int32_t(next.y) - creature.pos.y), 0});
  return 0;
}

int creature_move_to(Thing& creature, const Coord3d& target, int32_t speed, uint8_t flags,
                     int backwards) {
  return creature_move_along_route(creature, target, speed, flags, backwards);
}

// Returns 1 only when the creature is within 32 units of the target on both axes; reaching a
// subgoal still returns 0.
int creature_move_by_route_solver(Thing& creature, const Coord3d& target_in, int32_t speed) {
  Person* person = person_of(creature);
  if (!person) return -1;
  Coord3d target = target_in;
  if (chebyshev_distance_2d(creature.pos, target) <= 32) {
    creature_set_speed(creature, 0);
    return 1;
  }
  CreatureRoute r = load_creature_route(*person);
  const bool same = r.tunnel.target.x == target.x && r.tunnel.target.y == target.y &&
                    r.tunnel.state != 0;
  // A new target or an idle route state starts the route afresh; otherwise the progress kept from
  // earlier turns goes on. The copy has to be stored before resolve_route_step, which gets only
  // the creature and works from the route kept with it.
  if (!same) {
    target.z = uint16_t(get_thing_height_at(creature, target));
    init_route(r.tunnel, target);
    store_creature_route(*person, r);
  }
  const int step = resolve_route_step(creature, target, person->move_flags);
  // The local copy is out of date after the step, so it is loaded again before its subgoal,
  // heading and dig cells are read.
  r = load_creature_route(*person);
  if (step == 2 && r.tunnel.dig_cell == r.tunnel.dig_cell_seen && !creature_is_using_instance(creature))
    set_creature_instance(creature, kInstanceTunnelDig, 0, nullptr);
  const Coord3d next = r.tunnel.subgoal;
  const int32_t distance = int32_t(approx_distance_2d(creature.pos, next));
  if (distance > 16) {
    if (creature_turn_to_pos(creature, next) != 0) {
      creature_set_speed(creature, 0);
      return 0;
    }
    set_creature_moving_flags(*person, uint8_t(creature_moving_flags(*person) | 1));
    set_creature_movement_vector(*person, Velocity3{int16_t(int32_t(next.x) - creature.pos.x),
                                                    int16_t(int32_t(next.y) - creature.pos.y), 0});
    // Speed is cut to the distance left so that the subgoal is not overshot: with speed 60 and 25
    // units to go it is 25. At 16 units or less the creature stops and turns to the route's
    // heading instead.
    creature_set_speed(creature, std::min(speed, distance));
    return 0;
  }
  creature_turn_to_angle(creature, r.tunnel.heading);
  creature_set_speed(creature, 0);
  return 0;
}

// ---- movement states ----

int move_to_position_state(Thing& creature) {
  Person* person = person_of(creature);
  if (!person) return 0;
  const Coord3d target = person->move_target;
  // The long move is offered only towards a cell the owner has revealed; heroes and neutral
  // creatures are exempt. Owner 2 is tested with bit 2 of the four revealed bits.
  const bool revealed_or_free = creature.owner == game.player_numbers.hero_player_number ||
                                creature.owner == game.player_numbers.neutral_player_number ||
                                (map_revealed_bits(map_element_of(target)) >> (creature.owner & 3) & 1);
  const int32_t long_move = game_rules::long_move_cells();
  if (creature_instance_is_available(creature, kInstanceLongMove) &&
      creature_instance_has_reset(creature, kInstanceLongMove) && !creature_is_using_instance(creature) &&
      revealed_or_free && chebyshev_distance_2d(creature.pos, target) > long_move * 256) {
    set_creature_instance(creature, kInstanceLongMove, 0, &target);
    return 1;
  }
  const int result = creature_move_along_route(creature, target,
                                               std::min<int32_t>(person->base_speed, 256),
                                               person->move_flags, 0);
  // The pending state may interrupt the walk, and its answer comes before the route result. A
  // nonzero check therefore ends the turn even if the creature has just arrived, and the switch
  // below is not made.
  if (creature.pending_state != 0) {
    const int check = creature_state_move_check(creature, creature.pending_state);
    if (check != 0) return check;
  }
  if (result == 1) {
    // The pending state is used before it is cleared; the other order would switch to state 0.
    internal_set_creature_state(creature, creature.pending_state);
    creature.pending_state = 0;
    return 1;
  }
  if (result == -1) {
    initialise_creature_state(creature);
    return 0;
  }
  return 0;
}

int move_backwards_state(Thing& creature) {
  Person* person = person_of(creature);
  if (!person) return 0;
  const int result = creature_move_along_route(creature, person->move_target,
                                               std::min<int32_t>(person->base_speed, 256),
                                               person->move_flags, 1);
  if (result == 1) {
    internal_set_creature_state(creature, creature.pending_state);
    creature.pending_state = 0;
    return 1;
  }
  if (result == -1) {
    report_error(kModule, __LINE__, "Shiiiiiit. Bad place to move backwards to!");
    error_break_hook();
    initialise_creature_state(creature);
    // Dropping the pending state here keeps the abandoned move's follow-up from being taken up
    // after a later one.
    creature.pending_state = 0;
  }
  return 0;
}

int tunnel_state(Thing& creature) {
  Person* person = person_of(creature);
  if (!person) return 0;
  const uint8_t target_player = creature_tunnel_target_player(*person);
  // Digging ends as soon as the creature stands on a slab of the target player, even if
  // move_target is still ahead.
  if (slab_owner(slab_at_cell(creature.pos.x >> 8, creature.pos.y >> 8)) == target_player) {
    internal_set_creature_state(creature, kStateHeroChoosesTarget);
    return 1;
  }
  const int result = creature_move_by_route_solver(creature, person->move_target,
                                                   std::min<int32_t>(person->base_speed, 256));
  if (result == 1) {
    internal_set_creature_state(creature, kStateTunnellerChoosesTarget);
    return 1;
  }
  // The path search comes once in 128 turns, spread by index so that creatures do not all search
  // together: index 5 asks on turns 123, 251 and so on.
  if (((game.game_turn + creature.index) & 127) == 0 &&
      creature_has_path_to(creature, person->move_target, 0))
    return 1;
  return 0;
}

// ---- move steps ----

int creature_move_step(Thing& creature) {
  Person* person = person_of(creature);
  // The walk animation's speed counts a put-back as movement too.
  const Coord3d start = creature.pos;
  if (person) set_creature_motion_flags(*person, uint8_t(creature_motion_flags(*person) & ~kCreaturePutBack));
  if (footprint_collides(creature, kept_footprint_cells_at(creature, creature.pos), creature.pos.z)) {
    if (person) set_creature_motion_flags(*person, uint8_t(creature_motion_flags(*person) | kCreaturePutBack));
    move_thing_to_valid_position(creature);
  }
  Velocity3 v = clamped_movement(creature);
  // From frame 4 of its walk on, model 22 holds its place on the ground; vertical movement still
  // applies.
  if (creature.model == 22 && creature_shows_walk_anim(creature) && creature.current_frame > 3) {
    v.x = 0;
    v.y = 0;
  }
  if (!no_movement(v)) {
    Coord3d pos = moved_by(creature.pos, v);
    // One walk of the footprint at `pos` tells both whether the map stops the thing and,
    // when it lets it stand there, the floor height it is placed at, as long as it stays
    // at `pos` and nothing that may change the map runs in between.
    const FootprintCells cells = kept_footprint_cells_at(creature, pos);
    const MapFit fit{footprint_collides(creature, cells, pos.z), footprint_height(creature, cells, pos.z)};
    bool fitted = !fit.collides;
    // Without gravity, a collision always means a slide. With it, a collision that does not block
    // the path is taken as a change of floor, and the creature is set to the height at the new
    // place, as on a step.
    if (creature.physics_flags & kPhysNoGravity) {
      if (fit.collides)
        slide_and_report(creature, pos, get_thing_blocked_flags_at(creature, pos));
    } else if (fit.collides) {
      if (thing_path_blocked(creature, pos))
        slide_and_report(creature, pos, get_thing_blocked_flags_at_moving(creature, pos));
      else
        pos.z = uint16_t(get_thing_height_at(creature, pos));
    }
    if (person && (creature_motion_flags(*person) & kCreatureAvoidsCreatures) &&
        find_thing_overlapping(creature, pos, filter_class_model, kThingCreature, -1)) {
      // Meeting another creature cancels the whole step. The position now equals the old one, so
      // the cell and slab handling below is skipped, and the fit, which was for the abandoned
      // position, must not be used.
      pos = creature.pos;
      fitted = false;
    }
    // These calls run before the creature is relinked, so code they reach still finds it in the
    // cell it is leaving; the area to reveal is passed as the new cell for that reason.
    if ((pos.x >> 8) != (creature.pos.x >> 8) || (pos.y >> 8) != (creature.pos.y >> 8)) {
      if (creature.model == 8) hero_record_visited_cell(creature);
      if (map_to_slab[pos.x >> 8] != map_to_slab[creature.pos.x >> 8] ||
          map_to_slab[pos.y >> 8] != map_to_slab[creature.pos.y >> 8]) {
        reveal_area_at_slab(creature, pos.x >> 8, pos.y >> 8);
        creature_state_new_slab(creature, creature.state);
        fitted = false;  // a state's new-slab step may change the map
      }
    }
    if (fitted) move_fitted_thing(creature, pos, fit);
    else move_thing_in_map(creature, pos);
  }
  update_signed_speed(creature, start);
  return 1;
}

void settle_creature_in_map(Thing& creature) { settle_thing_in_map(creature); }

// Gives the highest floor under the footprint even where the thing is too tall for the gap,
// whereas thing.floor_height then holds its own z.
uint32_t floor_height_under_thing(const Thing& thing) {
  return uint32_t(kept_footprint_cells_at(thing, thing.pos).floor);
}

// Things are tested before the map, so a target in front of a wall is hit first. A return of 0
// means the shot was dealt with and not moved; 1 means it reached pos, also when a hit handler
// answered 0 and let it go on.
int shot_move_step(Thing& shot) {
  const Coord3d pos = moved_by(shot.pos, clamped_movement(shot));
  if (!shot_kind_passes_through_things(shot)) {
    const int type = shot.shot_byte;
    Thing* hit = nullptr;
    if (type == 5 || type == 6) {
      report_error(kModule, __LINE__, "Shot has no hit thing type");
    } else if (type == 8) {
      hit = find_thing_overlapping(shot, pos, filter_none, 0, 0);
    } else if (ThingFilter filter = shot_filter(type)) {
      hit = find_thing_overlapping(shot, pos, filter, 0, 0);
      // When type 9 finds no ordinary target it looks for an overlapping thing of the other kind
      // of match; both lose one health and the shot stays in place this turn.
      if (!hit && type == 9) {
        if (Thing* twin = find_thing_overlapping_thing(shot, pos)) {
          shot.health = int16_t(shot.health - 1);
          twin->health = int16_t(twin->health - 1);
          return 0;
        }
      }
    }
    if (hit && shot_hit_thing(shot, *hit, pos) != 0) return 0;
  }
  const MapFit fit = kept_map_fit_at(shot, pos);
  // Shots with this bit react to the map only if their kind says so, and by the simpler handler;
  // the others react to each collision.
  if (shot.physics_flags & kPhysElementBit) {
    if (shot_kind_hits_map(shot) && fit.collides && shot_hit_map_simple(shot, pos) != 0) return 0;
  } else if (fit.collides && shot_hit_map(shot, pos) != 0) {
    return 0;
  }
  // A hit on the map that lets the shot go on may have changed the map under it.
  if (fit.collides) move_thing_in_map(shot, pos);
  else move_fitted_thing(shot, pos, fit);
  return 1;
}

int object_move_step(Thing& object) {
  const Velocity3 v = clamped_movement(object);
  if (!no_movement(v)) {
    Coord3d pos = moved_by(object.pos, v);
    const MapFit fit = kept_map_fit_at(object, pos);
    if (!fit.collides) {
      move_fitted_thing(object, pos, fit);
      return 1;
    }
    slide_against_map(object, pos, false);
    if (object.model == 6) thing_play_sample(object, 79, 100, 0, 3, 0, 1, 256);
    move_thing_in_map(object, pos);  // sets the floor height
    return 1;
  }
  // An object at rest still refreshes its floor height, because the map under it may have changed.
  settle_thing_in_map(object);
  return 1;
}

int effect_element_move_step(Thing& element) {
  Coord3d pos = moved_by(element.pos, clamped_movement(element));
  if (same_position(pos, element.pos)) return 1;
  const MapFit fit = kept_map_fit_at(element, pos);
  // Three cases move without a slide: a free position, an element with the physics bit, and a box
  // that enters no new cell or level. The last lets an element already inside a blocked cell keep
  // moving there.
  if (!fit.collides || (element.physics_flags & kPhysElementBit) ||
      thing_box_in_same_cells(element, element.pos, pos)) {
    move_fitted_thing(element, pos, fit);
    return 1;
  }
  const int mask = get_thing_blocked_flags_at(element, pos);
  slide_thing_against_wall(element, pos, mask);
  // Only a vertical block counts as meeting the ground. The top cube at the corrected position
  // picks the reaction: 39 gives 1, 40 and 41 give 2, the rest 0, and a null reaction does
  // nothing.
  if (mask & kBlockedZ) {
    const uint16_t cube = get_top_cube_at(pos.x >> 8, pos.y >> 8);
    const int which = cube == 39 ? 1 : (cube == 40 || cube == 41) ? 2 : 0;
    if (const FloorReaction* r = effect_element_floor_reaction(element.model, which)) {
      // The reaction rises where the element met the ground, before it moves.
      Thing* effect = r->effect ? create_effect(element.pos, r->effect, uint16_t(element.owner)) : nullptr;
      // The sound comes from the new effect if there is one, and from the element itself when the
      // reaction has no effect or none could be created.
      if (r->sample) thing_play_sample(effect ? *effect : element, r->sample, 100, 0, 3, 0, 2, r->volume);
      if (r->ends_life) element.health = 0;
    }
  }
  clear_blocked_velocity(element, pos, mask);
  move_thing_in_map(element, pos);
  return 1;
}

int dead_creature_move_step(Thing& body) {
  const Velocity3 v = body.movement;
  if (!no_movement(v)) {
    Coord3d pos = moved_by(body.pos, v);
    if (!same_position(pos, body.pos)) {
      slide_and_move(body, pos, true);  // sets the floor height
      return 1;
    }
  }
  // Reached when the body has no movement or when clamping to the map leaves it in place; its
  // floor height must still follow the ground.
  settle_thing_in_map(body);
  return 1;
}

int effect_move_step(Thing& effect) {
  const Velocity3 v = clamped_movement(effect);
  // A resting effect returns without a footprint walk, so its floor height stays as its last move
  // left it.
  if (no_movement(v)) return 1;
  Coord3d pos = moved_by(effect.pos, v);
  if (same_position(pos, effect.pos)) return 1;
  slide_and_move(effect, pos, true);
  return 1;
}

// Has to run before a set-up puts a creature in one of these states, as it ties them to their
// handlers. The tunnel state alone also registers a step for entering a slab.
void register_movement_states() {
  register_creature_state(kStateMoveToPosition, move_to_position_state, nullptr, nullptr, nullptr);
  register_creature_state(kStateTunnel, tunnel_state, nullptr, tunnel_state_enter_slab, nullptr);
  register_creature_state(kStateMoveBackwardsToPosition, move_backwards_state, nullptr, nullptr, nullptr);
}
