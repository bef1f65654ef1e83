// Computer tools: the game action, counters and finders over the player's rooms and
// creatures, room places, the dig route, the hand and the creature choices.
#include "computer/comptool.h"

#include <algorithm>
#include <bitset>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "computer/comptask.h"
#include "computer/compturn.h"
#include "computer/computer_internal.h"
#include "creatures/Anger.h"
#include "creatures/hand.h"
#include "creatures/creature_states.h"
#include "creatures/imptool.h"
#include "creatures/instances.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/spells.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "kernel/objects.h"
#include "platform/Kymath.h"
#include "rooms/ROOM.h"
#include "kernel/game_actions.h"
#include "core/game_config.h"
#include "core/random.h"
#include "core/report_error.h"
#include "rooms/DUNGEON.h"
#include "rooms/MAGIC.h"
#include "rooms/generation.h"
#include "rooms/room_kinds.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// kSteps is indexed by heading, 0 north, 1 east, 2 south, 3 west, with y growing southward. Adding
// 1 to a heading turns it clockwise and adding 3 turns it the other way, which the wall walks
// depend on, so the order of the rows must stay.
constexpr const char* kModule = "comptool";
constexpr int kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
constexpr uint8_t kFirstDoorSlab = 42, kLastDoorSlab = 49;
bool door_slab(uint8_t kind) { return kind >= kFirstDoorSlab && kind <= kLastDoorSlab; }

int me(const Computer& c) { return computer_player(c); }
int32_t now() { return game_turn_now(); }
// Cells 0 to 254 make 85 whole slabs of three cells. Cell 255 fits a byte but belongs to no whole
// slab, so it counts as outside.
bool cell_inside_border(CellPos p) { return p.x >= 0 && p.y >= 0 && p.x <= 254 && p.y <= 254; }
CellPos slab_centre_cell_pos(int sx, int sy) { return CellPos{sx * 3 + 1, sy * 3 + 1}; }
// Packs the slab's centre cell as y * 256 + x: slab (2, 1) has centre cell (7, 4) and gives 4 *
// 256 + 7 = 1031.
uint16_t slab_cell_number(int sx, int sy) { return static_cast<uint16_t>((sy * 3 + 1) * 256 + sx * 3 + 1); }

bool has_dig_job(int player, int sx, int sy) { return find_imp_task_at(player, slab_cell_number(sx, sy)) >= 0; }

// The slabs a simulated dig would have tagged, so that it walks as the real one does.
std::bitset<kSlabCount> simulated_tags;

// A slab with a job is treated by the route as if it were already dug. In a real dig the bitset is
// empty, since simulate_whole_dig clears it before and after its run, so there the imp task list
// alone decides.
bool route_has_job(int player, int sx, int sy) {
  return has_dig_job(player, sx, sy) || (slab_on_map(sx, sy) && simulated_tags[sy * kSlabsPerSide + sx]);
}

bool slab_solid(uint8_t kind) { return !slab_kind_attributes(kind).is_floor; }
// Lava and water are ruled out by kind, whatever their floor attribute says, so open means floor
// that can be walked on dry.
bool slab_open(uint8_t kind) { return !slab_solid(kind) && kind != kSlabLava && kind != kSlabWater; }

// A slab the player's imps may dig (gem slabs are mined in place, not dug away).
bool slab_diggable_by(int player, int sx, int sy) {
  // Gold may be dug whoever owns the slab; other diggable slabs must be the player's or neutral.
  // The answer does not say that the slab is solid, so callers about to tag it test slab_solid as
  // well.
  if (!slab_on_map(sx, sy)) return false;
  const SlabMap& s = slab_at(sx, sy);
  if (s.slab == kSlabGem || !slab_kind_attributes(s.slab).diggable) return false;
  const int owner = slab_owner(s);
  return owner == player || owner == kNeutralPlayer || s.slab == kSlabGold;
}

}  // namespace

bool task_plans_room(const ComputerTask& t) {
  // While a task waits for a bridge its own kind is overwritten and the kind to go back to sits in
  // return_kind, so the planned place still counts during the wait. The range test needs the room
  // planning kinds to stay next to each other in the enum.
  const int kind = t.kind == CTT_WAIT_FOR_BRIDGE ? t.return_kind : t.kind;
  return (t.flags & kTaskInUse) && (t.flags & kTaskPlannedRoom) && kind >= CTT_DIG_ROOM_PASSAGE && kind <= CTT_PLACE_ROOM;
}

bool slab_may_become_floor(int player, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return false;
  const uint8_t kind = slab_at(sx, sy).slab;
  // Solid ground counts when the player may dig it, and open ground counts as long as no room
  // stands on it; lava and water fail both tests.
  if (slab_solid(kind)) return slab_diggable_by(player, sx, sy);
  return slab_open(kind) && slab_kind_attributes(kind).category != kSlabCategoryRoom;
}

namespace {

bool bridge_possible(const Computer& c) {
  // Both marks are needed: a bridge that can be researched but is not yet available does not
  // count.
  const Dungeon& d = computer_dungeon(c);
  return d.room_researchable[kRoomBridge] != 0 && d.room_available[kRoomBridge] != 0;
}

// ---- the dig route

int route_distance(const DigRoute& r, CellPos p) {
  return cell_distance(p, CellPos{r.target_x, r.target_y});
}

// Compared by slab, not by cell, because the route may hold a centre cell at its start and slab
// corners later on.
bool at_target(const DigRoute& r, int sx, int sy) { return sx == r.target_x / 3 && sy == r.target_y / 3; }

// The quarter of the turn that holds the angle from the slab to the target's slab; each
// quarter is centred on its direction, so an exact diagonal falls to the quarter that
// starts there: north-east goes east, south-west goes west.
int heading_toward(CellPos from, CellPos to) {
  const int dx = to.x / 3 - from.x / 3, dy = to.y / 3 - from.y / 3;
  // A full turn is 2048, so adding 256 centres the quarters on their directions and the mask wraps
  // the last half quarter back to north. North-east is 256, and 256 + 256 = 512 gives 1, east; an
  // angle of 1800 becomes 2056, wraps to 8 and gives 0, north.
  return ((KyArcTan(dx, dy) + 256) & 2047) / 512;
}

// Water is no way on for a route: it never becomes the player's floor, so slabs tagged
// beyond it, with no bridge, are ones its imps can never claim up to.
bool passable_for_walk(int player, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return false;
  const uint8_t kind = slab_at(sx, sy).slab;
  return slab_diggable_by(player, sx, sy) || slab_open(kind);
}

// The neighbour a wall walk steps to, or -1.
int find_wall_step(int player, int sx, int sy, int heading, int side) {
  // Tries the wall side first, then straight ahead, then the far side, then back the way it came,
  // which keeps the walker hugging the obstacle. Side 1 looks left first; side 3 equals minus one
  // in quarter turns and looks right first. With heading 1 and side 3 the first try is 1 - 3 = -2,
  // which the + 8 brings round to 2, south. The + 8 is needed because % keeps a negative sign in
  // C++.
  for (int i = 0; i < 4; ++i) {
    const int dir = ((heading - side + i * side) % 4 + 8) % 4;
    if (passable_for_walk(player, sx + kSteps[dir][0], sy + kSteps[dir][1])) return dir;
  }
  return -1;
}

// Sends a left and a right walker round the obstacle; 1 left, 0 right.
int choose_wall_side(const DigRoute& r, int player, int sx, int sy, int heading) {
  // Both walkers start on the slab in front of the obstacle. The first has turned right and keeps
  // the obstacle on its left, the second is its mirror image. They only move in this local array:
  // nothing is tagged and the route itself does not change.
  struct Walker {
    int x, y, heading, side;
    bool arrived;
  } walkers[2] = {{sx, sy, (heading + 1) % 4, 1, false}, {sx, sy, (heading + 3) % 4, 3, false}};
  // Each round moves both walkers one slab, so the first to reach the target has the shorter way;
  // on a tie the left walker wins because it moves first. The limit of 150 rounds ends walks that
  // circle for ever.
  for (int round = 0; round < 150; ++round)
    for (int w = 0; w < 2; ++w) {
      Walker& k = walkers[w];
      const int straight = heading_toward(slab_centre_cell_pos(k.x, k.y), CellPos{r.target_x, r.target_y});
      // A walker goes straight for the target whenever the next slab lets it, and follows the wall
      // otherwise.
      int dir = passable_for_walk(player, k.x + kSteps[straight][0], k.y + kSteps[straight][1])
                    ? straight
                    : find_wall_step(player, k.x, k.y, k.heading, k.side);
      // Boxed in on all four sides, this walker stays where it is while the other one goes on.
      if (dir < 0) continue;
      k.x += kSteps[dir][0];
      k.y += kSteps[dir][1];
      k.heading = dir;
      if (at_target(r, k.x, k.y)) return w == 0 ? 1 : 0;
    }
  // Neither walker arrived. A side picked at an earlier obstacle is kept, so the route does not
  // swing back and forth; start_route sets 2 for no side picked yet.
  if (r.chosen_side <= 1) return r.chosen_side;
  const int d0 = route_distance(r, slab_centre_cell_pos(walkers[0].x, walkers[0].y));
  const int d1 = route_distance(r, slab_centre_cell_pos(walkers[1].x, walkers[1].y));
  if (d0 != d1) return d0 < d1 ? 1 : 0;
  // Both walkers ended equally far away, so a random draw decides. This is the draw that
  // simulate_whole_dig undoes by putting the seed back.
  return static_cast<int>(game_random(0) & 1);
}

// Tags a slab on the route unless simulating; false when the tag was refused.
bool tag_route_slab(Computer& c, int sx, int sy, bool simulate) {
  // A slab that already has a job counts as tagged and costs no action. Otherwise a real tag goes
  // through computer_game_action, which takes one action when it succeeds. The slab must be on the
  // map, since its number indexes the bitset; the callers check that through slab_diggable_by.
  if (route_has_job(me(c), sx, sy)) return true;
  if (simulate) {
    simulated_tags[sy * kSlabsPerSide + sx] = true;
    return true;
  }
  return computer_game_action(c, GA_TAG_SLAB2, 0, sx * 3 + 1, sy * 3 + 1, 0, 0) > 0;
}

void move_route(DigRoute& r, int sx, int sy) {
  // The route position is kept at the slab's corner cell, so slab 10 is stored as 30. Readers
  // divide by 3 and get the same slab from a corner or a centre cell.
  r.pos_x = static_cast<uint16_t>(sx * 3);
  r.pos_y = static_cast<uint16_t>(sy * 3);
}

int wall_step(Computer& c, DigRoute& r, bool simulate) {
  const int sx = r.pos_x / 3, sy = r.pos_y / 3;
  // A side of 0 means that no wall walk has chosen one yet; it is read as 1, because with 0
  // find_wall_step would try the same direction four times.
  const int dir = find_wall_step(me(c), sx, sy, r.heading, r.side ? r.side : 1);
  if (dir < 0) return kDigFailed;
  const int nx = sx + kSteps[dir][0], ny = sy + kSteps[dir][1];
  if (slab_diggable_by(me(c), nx, ny) && slab_solid(slab_at(nx, ny).slab)) {
    // The slab is tagged before the route moves onto it, so a refused tag leaves the position and
    // the heading as they were.
    if (!tag_route_slab(c, nx, ny, simulate)) return kDigFailed;
    // dug_x and dug_y hold the corner of the slab tagged last, while pos_x and pos_y also move
    // over ground that needs no digging.
    r.dug_x = static_cast<uint16_t>(nx * 3);
    r.dug_y = static_cast<uint16_t>(ny * 3);
  }
  r.heading = static_cast<uint8_t>(dir);
  move_route(r, nx, ny);
  return at_target(r, nx, ny) ? kDigArrived : kDigProgress;
}

// Straight through slabs needing no digging; the answer when the walk ends the call.
int walk_open(Computer& c, DigRoute& r, int mode, bool& blocked) {
  // Both ways of stopping short answer kDigProgress, and blocked tells them apart. With blocked
  // set, digging on is no use and the caller turns to the wall; without it, the slab ahead may be
  // one to dig and dig_ahead is tried.
  blocked = false;
  for (int guard = 0; guard < 255; ++guard) {
    const int sx = r.pos_x / 3 + kSteps[r.heading][0], sy = r.pos_y / 3 + kSteps[r.heading][1];
    if (!slab_on_map(sx, sy)) {
      blocked = true;
      return kDigProgress;
    }
    // A target that still has to be dug (a gold slab) is reached by digging it, so that it
    // is tagged; walking onto it would end the route with nothing for the imps to do. One
    // already tagged is reached by walking, like any slab that needs no more digging.
    const bool target_untagged = slab_diggable_by(me(c), sx, sy) && slab_solid(slab_at(sx, sy).slab) &&
                                 !route_has_job(me(c), sx, sy);
    if (at_target(r, sx, sy) && !target_untagged) {
      move_route(r, sx, sy);
      return kDigArrived;
    }
    const uint8_t kind = slab_at(sx, sy).slab;
    if (kind == kSlabLava || kind == kSlabWater) {
      // Lava or water straight ahead ends the call with a request for a bridge when one can be
      // built. Mode 2 turns that request off for this straight walk, which is then blocked
      // instead.
      if (mode != 2 && bridge_possible(c)) return kDigBridge;
      blocked = true;
      return kDigProgress;
    }
    const bool enemy_room = door_slab(kind) && slab_owner(slab_at(sx, sy)) != me(c);
    // Stops before another player's door and before anything neither open nor already tagged. A
    // slab with a job is walked through although it is still solid, because it will be gone by the
    // time the imps get there.
    if (enemy_room || !(slab_open(kind) || route_has_job(me(c), sx, sy))) return kDigProgress;
    move_route(r, sx, sy);
  }
  return kDigProgress;
}

// Tags up to per_call slabs in a straight line along the heading and moves the route onto each.
// The answer 1 is its own sign for nothing tagged, which makes computer_process_dig follow the
// wall.
int dig_ahead(Computer& c, DigRoute& r, bool simulate, int mode) {
  int dug = 0;
  for (int n = 0; n < std::max<int>(1, r.per_call); ++n) {
    const int sx = r.pos_x / 3 + kSteps[r.heading][0], sy = r.pos_y / 3 + kSteps[r.heading][1];
    if (!slab_diggable_by(me(c), sx, sy) || !slab_solid(slab_at(sx, sy).slab)) break;
    // A refused tag ends the run. If it was the first slab, the call reports nothing dug and the
    // route tries to go round.
    if (!tag_route_slab(c, sx, sy, simulate)) break;
    // Only mode 1 keeps count of the gold slabs tagged on the way.
    if (mode == 1 && slab_at(sx, sy).slab == kSlabGold) ++r.gold_dug;
    r.dug_x = static_cast<uint16_t>(sx * 3);
    r.dug_y = static_cast<uint16_t>(sy * 3);
    move_route(r, sx, sy);
    ++dug;
    if (at_target(r, sx, sy)) return kDigArrived;
  }
  if (dug == 0) return 1;
  // Moves the distance mark up to the new position. computer_process_dig compares against this
  // mark to tell whether a later detour still lies further from the target than the route has
  // already been.
  r.distance = route_distance(r, CellPos{r.pos_x, r.pos_y});
  return kDigProgress;
}

int start_wall_follow(Computer& c, DigRoute& r, bool simulate) {
  // Stalls add up over the whole route. From the eleventh on, stalling again at the same spot as
  // the time before means that the walk goes in circles, and the route fails.
  ++r.stalls;
  if (r.stalls > 10 && r.pos_x == r.stall_x && r.pos_y == r.stall_y) return kDigFailed;
  r.stall_x = r.pos_x;
  r.stall_y = r.pos_y;
  const int side = choose_wall_side(r, me(c), r.pos_x / 3, r.pos_y / 3, r.heading);
  r.chosen_side = static_cast<uint8_t>(side);
  // Side 3 serves as minus one, since headings are counted modulo 4; it mirrors every turn that
  // side 1 makes.
  r.side = side == 1 ? 1 : 3;
  // Turned away from the obstacle so that it lies on the side being followed.
  r.heading = static_cast<uint8_t>((r.heading + (r.side == 1 ? 1 : 3)) % 4);
  // Sets the mark to the distance at which the obstacle was met. The following calls keep to the
  // wall until the route is no further from the target than this.
  r.distance = route_distance(r, CellPos{r.pos_x, r.pos_y});
  // The walk along the wall keeps off water, but water where the first step would go is
  // crossed by a bridge when one can be built.
  const int sx = r.pos_x / 3, sy = r.pos_y / 3;
  // Looks round in the same order as find_wall_step and stops at the first slab that can be
  // walked, so water asks for a bridge only when it comes before that slab. The two loops must
  // keep the same order.
  for (int i = 0; i < 4; ++i) {
    const int dir = ((r.heading - r.side + i * r.side) % 4 + 8) % 4;
    const int nx = sx + kSteps[dir][0], ny = sy + kSteps[dir][1];
    if (!slab_on_map(nx, ny)) continue;
    if (slab_at(nx, ny).slab == kSlabWater) {
      if (bridge_possible(c)) return kDigBridge;
      // Without a bridge the water is passed over and the next direction is tried, just as
      // wall_step will do below.
      continue;
    }
    if (passable_for_walk(me(c), nx, ny)) break;
  }
  return wall_step(c, r, simulate);
}

// ---- spirals

bool cell_suitable_lenient(int player, CellPos cell) {
  // The looser test of a room slab: open floor passes, and so does rock that is already tagged or
  // that the player may dig. Ground with something built on it fails, as do lava, water and gems.
  if (!cell_inside_border(cell)) return false;
  const int sx = cell.x / 3, sy = cell.y / 3;
  const SlabMap& s = slab_at(sx, sy);
  if (s.slab == kSlabLava || s.slab == kSlabWater || s.slab == kSlabGem) return false;
  // Room floors, bridges and guard posts are built on already.
  const SlabAttributes& a = slab_kind_attributes(s.slab);
  if (a.category == kSlabCategoryRoom || (a.tall_flags & 0x02)) return false;
  // A slab with a dig job passes without the owner test, since the job shows that the player has
  // already been allowed to tag it.
  if (slab_solid(s.slab) && !has_dig_job(player, sx, sy)) {
    const int owner = slab_owner(s);
    if (!a.diggable || (owner != player && owner != kNeutralPlayer)) return false;
  }
  return true;
}

bool cell_suitable_strict(int player, CellPos cell) {
  if (!cell_inside_border(cell)) return false;
  const int sx = cell.x / 3, sy = cell.y / 3;
  const SlabMap& s = slab_at(sx, sy);
  // The strict test wants plain untagged rock, the player's or neutral, with no gold in it. A
  // place that passes it throughout lies in solid ground, with no open floor or earlier dig
  // cutting into it.
  if (!slab_solid(s.slab) || !slab_kind_attributes(s.slab).diggable || has_dig_job(player, sx, sy)) return false;
  if (s.slab == kSlabGold || s.slab == kSlabGem || s.slab == kSlabLava || s.slab == kSlabWater) return false;
  const int owner = slab_owner(s);
  return owner == player || owner == kNeutralPlayer;
}

// The count of 99 matches the highest task index, so a chain that loops back on itself still ends.
// The next link is read after fn returns, so fn must leave the task it is given in the list.
template <typename Fn>
void for_each_planned_room(Computer& c, Fn fn) {
  int walked = 0;
  for (ComputerTask* t = computer_task(c.first_task); t != nullptr && walked < 99; t = computer_task(t->next), ++walked)
    if (task_plans_room(*t)) fn(*t);
}

}  // namespace

bool computer_room_place_clear(Computer& c, CellPos at, int width, int height) {
  // Both squares are compared by their full sides (twice the centre distance against the sum
  // of the sides), so odd sides meeting in one cell count as overlapping; a planned place is
  // kept at its slab's corner, and is moved to that slab's centre cell like the new place.
  const int side = std::max(width, height) * 3 + 3;
  // Each side is taken in cells with one slab added. For two 3 by 3 rooms both values are 12, so
  // their centres must be 12 cells apart on at least one axis, which leaves one free slab between
  // them.
  bool clear = true;
  for_each_planned_room(c, [&](const ComputerTask& t) {
    const int other = std::max(int{t.width}, int{t.height}) * 3 + 3;
    // Places are stored with 8 bits of fraction, so >> 8 gives the cell and / 3 the slab.
    const CellPos planned = slab_centre_cell_pos((t.place.x >> 8) / 3, (t.place.y >> 8) / 3);
    const int dx = std::abs(planned.x - at.x), dy = std::abs(planned.y - at.y);
    if (2 * dx < side + other && 2 * dy < side + other) clear = false;
  });
  return clear;
}

namespace {

// From the room's centre out of the room, then `distance` slabs further.
bool computer_find_room_edge(CellPos centre, int dir, int distance, CellPos& found) {
  int sx = centre.x / 3, sy = centre.y / 3;
  // Room 0 stands for no room here or a start off the map. The walk out is then skipped and the
  // distance counts from the start itself, which is the case for a place that is only planned.
  const int room = slab_on_map(sx, sy) ? slab_at(sx, sy).room : 0;
  // Ends on the first slab outside the room. For a room over slabs 9 to 11 with its centre in 10,
  // going east stops at 12; with distance 3 the answer is slab 15, cell 46.
  for (int guard = 0; guard < 85 && room != 0 && slab_on_map(sx, sy) && slab_at(sx, sy).room == room; ++guard) {
    sx += kSteps[dir][0];
    sy += kSteps[dir][1];
  }
  sx += kSteps[dir][0] * distance;
  sy += kSteps[dir][1] * distance;
  found = slab_centre_cell_pos(sx, sy);
  return sx >= 0 && sy >= 0 && found.x <= 254 && found.y <= 254;
}

// Turns the yes or no of a cell test into the answers of computer_spiral_search: 0 goes on, and -1
// stops the walk with a negative count.
int unsuitable_lenient(int player, CellPos cell) { return cell_suitable_lenient(player, cell) ? 0 : -1; }
int unsuitable_strict(int player, CellPos cell) { return cell_suitable_strict(player, cell) ? 0 : -1; }

bool place_fits(Computer& c, CellPos at, int width, int height, bool border) {
  // With a border the area is one slab wider and higher than the room and is held to the strict
  // test; without one, the room alone is held to the lenient test.
  const int count = border ? (width + 1) * (height + 1) : width * height;
  CellPos cell = at;
  const int tried = computer_spiral_search(cell, me(c), count, border ? unsuitable_strict : unsuitable_lenient);
  // A negative answer counts the failing cell too: -5 means that the fifth cell failed after four
  // good ones.
  const int walked = tried < 0 ? -tried - 1 : count;
  // With a border every slab must pass. Without one, three quarters passed before the first bad
  // slab is enough: a 3 by 3 room needs 7 of its 9, as 7 * 4 = 28 reaches 27. Slabs beyond the
  // first bad one are not looked at.
  return border ? walked == count : walked * 4 >= count * 3;
}

// Makes the task that first digs a passage from centre to the new place. Null means that no task
// could be had, and nothing has been changed in that case.
ComputerTask* plan_room(Computer& c, CellPos centre, CellPos at, int kind, int width, int height) {
  ComputerTask* t = create_task(c, false);
  if (t == nullptr) return nullptr;
  t->kind = CTT_DIG_ROOM_PASSAGE;
  t->flags |= kTaskPlannedRoom | kTaskFirstStep;
  t->room_kind = static_cast<uint16_t>(kind);
  t->width = static_cast<uint8_t>(width);
  t->height = static_cast<uint8_t>(height);
  t->count = width * height;
  // The place is moved to its slab's corner cell, the form computer_room_place_clear expects of a
  // planned room.
  const CellPos place{at.x / 3 * 3, at.y / 3 * 3};
  t->place = Coord3d{static_cast<uint16_t>(place.x << 8), static_cast<uint16_t>(place.y << 8), 0};
  t->from = Coord3d{static_cast<uint16_t>(centre.x << 8), static_cast<uint16_t>(centre.y << 8), 256};
  start_route(t->route, centre, place);
  return t;
}

ComputerTask* computer_try_room_place(Computer& c, CellPos centre, int kind, int width, int height, int distance, bool border) {
  // The number drawn is not used, but the draw moves the random sequence on; taking it out would
  // change every draw after it.
  game_random(0);
  // Tries west, north, east and south of the room in this fixed order, and the first place that is
  // both clear and fitting is taken.
  static const int kOrder[4] = {3, 0, 1, 2};
  for (int dir : kOrder) {
    CellPos at;
    if (!computer_find_room_edge(centre, dir, distance, at)) continue;
    if (!computer_room_place_clear(c, at, width, height)) continue;
    if (place_fits(c, at, width, height, border)) return plan_room(c, centre, at, kind, width, height);
  }
  return nullptr;
}

ComputerTask* try_around_kind(Computer& c, int order_kind, int kind, int width, int height, int d, bool border) {
  // Kind 17 in the room order stands for places that are planned but not yet built, which are
  // found through the tasks instead of the room lists.
  if (order_kind == 17) {
    ComputerTask* found = nullptr;
    int walked = 0;
    for (ComputerTask* t = computer_task(c.first_task); t != nullptr && walked < 99 && found == nullptr;
         t = computer_task(t->next), ++walked) {
      if (!task_plans_room(*t)) continue;
      // A planned place has no room on the map to walk out of, so half its longer side and one
      // more slab are added by hand. For a planned 5 by 3 room and d = 3 this gives 3 + 2 + 1 = 6
      // slabs from the stored place.
      const int dist = d + std::max(int{t->height} / 2, int{t->width} / 2) + 1;
      found = computer_try_room_place(c, CellPos{t->place.x >> 8, t->place.y >> 8}, kind, width, height, dist, border);
    }
    return found;
  }
  int guard = 0;
  for (Room* r = first_room_of(me(c), order_kind); r != nullptr && guard < kRoomSlots; r = next_room_of(*r), ++guard)
    if (ComputerTask* t = computer_try_room_place(c, CellPos{r->centre_x, r->centre_y}, kind, width, height, d, border)) return t;
  return nullptr;
}

// ---- creatures

int32_t full_health(const Thing& creature) {
  // A model out of range falls back to the stats of entry 0, which keeps the index inside the
  // table.
  const CreatureStats& s = game.creature_stats[creature.model < kCreatureKinds ? creature.model : 0];
  const Person* p = person_of(creature);
  const int level = p ? p->experience_level : 0;
  // Every experience level adds 35 percent of the base health: base 200 at level 4 gives 200 + 200
  // * 4 * 35 / 100 = 480.
  return s.health + s.health * level * 35 / 100;
}

uint8_t fighting_score(const Thing& creature) {
  const Person* p = person_of(creature);
  // The level is capped at 9 because it indexes the columns of the score table.
  const int level = p ? std::min<int>(p->experience_level, 9) : 0;
  return game.level_values.creature_scores[creature.model % 32][level];
}

bool state_in(int state, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), state) != list.end();
}

bool may_fight_now(const Thing& t) {
  const int state = creature_state_of(t);
  // This list is checked against the state a creature is heading for, as creature_state_of gives
  // it. States 25 and 26 below are checked on the state field itself, so a creature still on its
  // way into one of them passes.
  if (state_in(state, {87, 99, 89, 21, 22, 20, 80, 126, 91})) return false;
  if (t.state == 25 || t.state == 26) return false;
  const Person* p = person_of(t);
  return p == nullptr || !(p->creature_flags & 0x02);
}

bool countable_creature(Computer& c, const Thing& t) {
  if (!thing_is_pickable_by_player(t, me(c)) || creature_fighting(t) || !may_fight_now(t)) return false;
  // The creature must have more than a fifth of its full health: with 500 at full, 100 is too
  // little and 101 will do.
  return t.health * 5 > full_health(t);
}

}  // namespace

// ---- records and counters

uint32_t next_thing_in_owner_list(const Thing& t) {
  const Person* p = person_of(t);
  return p != nullptr ? p->owner_list_next : 0;
}

int creature_state_of(const Thing& creature) {
  // State 14 is a passing state that leads to another. The state it leads to is in pending_state,
  // and callers are given that one, so they judge the creature by where it is going.
  return creature.state == 14 ? creature.pending_state : creature.state;
}

int creature_state_type_of(const Thing& creature) {
  return creature_state_info(creature_state_of(creature)).state_type;
}

bool creature_fighting(const Thing& creature) {
  const Person* p = person_of(creature);
  return p != nullptr && p->combat_flags != 0;
}

int imp_job_count(int player) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr) return 0;
  int n = 0;
  // Each job takes three entries, and the first of them is 0 in an empty slot. Empty slots can lie
  // within the used length, so the slots are counted one by one; the cap of 300 keeps the index
  // inside the table.
  const int used = std::min<int>(d->imp_task_length, 300);
  for (int i = 0; i < used; ++i) n += d->imp_tasks[i * 3] != 0;
  return n;
}

bool imp_jobs_full(Computer& c) {
  const int jobs = imp_job_count(me(c));
  // The limit grows with the land owned: an area of 200 at 10 percent allows 20 jobs. The test for
  // jobs > 0 stops a very small area, whose limit rounds down to 0, from counting as full when
  // there is no job at all.
  return jobs > 0 && jobs >= computer_dungeon(c).owned_area * c.dig_room_percent / 100;
}

Room* first_room_of(int player, int kind) {
  if (kind <= 0 || kind >= kRoomKinds) return nullptr;
  // A player with a dungeon has its rooms linked by kind. For an owner without one, the room slots
  // are searched from 1 upward, and next_room_of makes the same choice, so that a walk begun here
  // carries on in the same way.
  if (const Dungeon* d = dungeon_get(player)) return room_get(d->first_room_of_kind[kind]);
  for (int i = 1; i < kRoomSlots; ++i) {
    Room& r = game.rooms[i];
    if ((r.flags & kRoomInUse) && r.owner == player && r.kind == kind) return &r;
  }
  return nullptr;
}

Room* next_room_of(const Room& room) {
  if (dungeon_get(room.owner) != nullptr) {
    Room* next = room_get(room.next_of_kind);
    // A room linked to itself ends the walk. Longer loops are not noticed here, which is why
    // callers also count their steps against kRoomSlots.
    return next != &room ? next : nullptr;
  }
  // The search goes on after this room's own slot, so each matching room turns up once, in slot
  // order.
  for (int i = room.index + 1; i < kRoomSlots; ++i) {
    Room& r = game.rooms[i];
    if ((r.flags & kRoomInUse) && r.owner == room.owner && r.kind == room.kind) return &r;
  }
  return nullptr;
}

int player_room_count(int player, int kind) {
  int n = 0;
  for (Room* r = first_room_of(player, kind); r != nullptr && n < kRoomSlots; r = next_room_of(*r)) ++n;
  return n;
}

int owned_creature_count(int player) {
  const Dungeon* d = dungeon_get(player);
  return d != nullptr ? d->creature_count : 0;
}

// The way to a game action that keeps the books: an action is used up only when the result is
// above 0, so a refused one costs the computer nothing. The arguments are cut to 16 bits on the
// way.
int computer_game_action(Computer& c, int action, int level, int x, int y, int param, int room_kind) {
  const int result = execute_game_action(me(c), static_cast<uint16_t>(action), static_cast<uint16_t>(level),
                                         static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                                         static_cast<uint16_t>(param), static_cast<uint16_t>(room_kind));
  if (result > 0) --c.actions_left;
  return result;
}

// Answers 1 when the kind can be built now, 4 when it can still be researched, and 0 otherwise,
// which includes a kind out of range.
int computer_room_kind_flag(Computer& c, int kind) {
  if (kind <= 0 || kind >= kRoomKinds) return 0;
  const Dungeon& d = computer_dungeon(c);
  if (d.room_available[kind]) return 1;
  return d.room_researchable[kind] ? 4 : 0;
}

// Gives the free capacity over all rooms of the kind, so a low number means that more space is
// wanted. Having no such room gives 9999 and not 0, so that a missing room is not taken for a full
// one; the hatchery gives 9999 in any case.
int32_t computer_room_need(Computer& c, int kind) {
  if (kind == kRoomHatchery) return 9999;
  if (kind == kRoomLair)
    return player_room_count(me(c), kind) ? get_free_lair_capacity(computer_dungeon(c)) : 9999;
  int32_t free_capacity = 0, rooms = 0;
  for (Room* r = first_room_of(me(c), kind); r != nullptr && rooms < kRoomSlots; r = next_room_of(*r), ++rooms)
    free_capacity += r->total_capacity - r->used_capacity;
  return rooms ? free_capacity : 9999;
}

int32_t computer_money_after_wages(Computer& c) {
  const Dungeon& d = computer_dungeon(c);
  int64_t wages = 0;
  // The plain pay of each kind: what the computer holds back is a rough reserve, not the
  // pay day's bill.
  for_each_in_owner_list(d.creature_list, [&](Thing& t) {
    wages += game.creature_stats[t.model % kCreatureKinds].pay;
    return false;
  });
  // The sum is made in 64 bits and clamped to fit the result. It goes below zero when the pay is
  // more than the gold.
  return static_cast<int32_t>(std::clamp<int64_t>(d.total_gold - wages, INT32_MIN, INT32_MAX));
}

// Answers -1 for a power that is unknown or not allowed, 4 for one that is allowed but not yet
// owned, 1 when it can be paid for and 0 when it cannot. The margin multiplies the cost, so margin
// 2 and cost 500 need more than 1000 gold left after the wages.
int computer_able_to_use_power(Computer& c, int power, int level, int margin) {
  if (power <= 0 || power >= kPowerKinds) return -1;
  const Dungeon& d = computer_dungeon(c);
  if (d.power_allowed[power] == 0) return -1;
  if (d.power_count[power] == 0) return 4;
  level = std::clamp(level, 0, kPowerMaxLevel);
  int64_t cost = power_level_cost(power, level);
  // Imps get dearer with their number, less those sacrificed, and the level plays no part. With 5
  // imps, 1 of them sacrificed, and a base cost of 150 the price is 5 * 150 / 2 = 375. The lower
  // limit of 1 keeps it from falling to nothing.
  if (power == kPowerImp) cost = int64_t{std::max(1, d.imp_count - d.sacrificed_of_kind[23] + 1)} * power_level_cost(kPowerImp, 0) / 2;
  return int64_t{margin} * cost < computer_money_after_wages(c) ? 1 : 0;
}

int computer_count_unmarked_entrances(Computer& c, int player) {
  int n = 0, guard = 0;
  // Marks are kept in the room for each player, so one computer's marks do not hide an entrance
  // from another.
  for (Room* r = first_room_of(player, kRoomEntrance); r != nullptr && guard < kRoomSlots; r = next_room_of(*r), ++guard)
    n += !(r->computer_marks[me(c)] & 1);
  return n;
}

// ---- room places

ComputerTask* computer_find_room_place(Computer& c, int kind, int width, int height, int near) {
  // No side is longer than the map; a side of 0 would plan a room of no slabs.
  width = std::clamp(width, 1, kSlabsPerSide);
  height = std::clamp(height, 1, kSlabsPerSide);
  if (kind == kRoomLair) {
    // A lair is sized for one and a half times the most creatures the dungeon may hold. For 30
    // creatures that is 45 slabs, so a 5 by 5 request grows to a side of 6 + 1 = 7, or 49 slabs. A
    // request that is already large enough keeps its shape.
    const int64_t wanted = int64_t{std::max(0, int{computer_dungeon(c).max_creatures})} * 3 / 2;
    if (width * height < wanted) {
      width = height = std::min<int>(static_cast<int>(KySqrt(static_cast<uint32_t>(std::min<int64_t>(wanted, 1 << 20)))) + 1, kSlabsPerSide);
    }
  }
  // The search begins where the new room just clears the old one and moves outward. A side of 5
  // gives d0 = 4 and d_end = 1 + 8 = 9, so distances 4 to 8 are tried, each one with a border
  // first and then without.
  const int d0 = (std::max(width, height) + 1) / 2 + 1;
  const int d_end = d0 / 3 + 2 * d0;
  for (int d = d0; d < d_end; ++d)
    for (int border = 1; border >= 0; --border) {
      // near is an index into kRoomOrder, not a cell. When it is negative, each pass starts at a
      // random entry, so the new rooms do not all gather round the same kind.
      const int start = near >= 0 ? std::min(near, kRoomOrderLength - 1) : static_cast<int>(game_random(kRoomOrderLength));
      for (int i = 0; i < kRoomOrderLength; ++i) {
        const int order_kind = kRoomOrder[(start + i) % kRoomOrderLength];
        if (ComputerTask* t = try_around_kind(c, order_kind, kind, width, height, d, border != 0)) return t;
      }
    }
  return nullptr;
}

Room* computer_find_room_nearest(Computer& c, CellPos pos) {
  Room* best = nullptr;
  int best_d = INT_MAX;
  for (int kind = 1; kind < kRoomKinds; ++kind) {
    int guard = 0;
    for (Room* r = first_room_of(me(c), kind); r != nullptr && guard < kRoomSlots; r = next_room_of(*r), ++guard) {
      const int d = cell_distance(pos, CellPos{r->centre_x, r->centre_y});
      // Only a smaller distance replaces the best, so of two rooms equally near the one met first
      // stays. Without any room the answer is null.
      if (d < best_d) {
        best_d = d;
        best = r;
      }
    }
  }
  return best;
}

// Calls fn(start cell, slab-count bonus) for every room and planned room place.
template <typename Fn>
void for_each_start(Computer& c, Fn fn) {
  for (int kind = 1; kind < kRoomKinds; ++kind) {
    int guard = 0;
    for (Room* r = first_room_of(me(c), kind); r != nullptr && guard < kRoomSlots; r = next_room_of(*r), ++guard)
      fn(CellPos{r->centre_x, r->centre_y}, kind == kRoomTreasure);
  }
  // Planned rooms give the corner cell of their place and do not get the treasure bonus, even when
  // the planned kind is a treasure room.
  for_each_planned_room(c, [&](const ComputerTask& t) { fn(CellPos{t.place.x >> 8, t.place.y >> 8}, false); });
}

// Answers the distance of the closest pair of start and entrance, or 0 when there is none. With 0,
// entrance is null and start is left as the caller set it.
int computer_find_nearest_entrance(Computer& c, CellPos& start, Room*& entrance, int player) {
  int best = 0;
  entrance = nullptr;
  int guard = 0;
  for (Room* e = first_room_of(player, kRoomEntrance); e != nullptr && guard < kRoomSlots; e = next_room_of(*e), ++guard) {
    // An entrance with either of the two low marks is passed over, a wider test than the one in
    // computer_count_unmarked_entrances, which looks at the lowest mark alone.
    if (e->computer_marks[me(c)] & 3) continue;
    const CellPos at{e->centre_x, e->centre_y};
    for_each_start(c, [&](CellPos from, bool) {
      const int d = cell_distance(from, at);
      // A distance of 0 is skipped because 0 in best stands for nothing found yet.
      if (d != 0 && (best == 0 || d < best)) {
        best = d;
        start = from;
        entrance = e;
      }
    });
  }
  return best;
}

// Picks the pair of gold area and starting room with the lowest score and answers that score, or
// -1 with area left at -1 when no area can be taken.
int computer_choose_gold_area(Computer& c, CellPos& start, int& area) {
  int best = INT_MAX;
  bool any = false;
  area = -1;
  for (int i = 0; i < kGoldLookupSlots; ++i) {
    const GoldLookup& g = game.gold_lookup[i];
    if (!(g.flags & 1)) continue;
    any = true;
    if (g.player_marks[me(c)] & 3) continue;
    const CellPos at{g.x, g.y};
    for_each_start(c, [&](CellPos from, bool treasure) {
      // Big areas and starts from a treasure room look nearer than they are. For 48 slabs, a
      // treasure room 40 away scores 40 - 6 - 22 = 12 and beats another room 30 away, which scores
      // 30 - 6 = 24.
      const int d = cell_distance(from, at) - g.slabs / 8 - (treasure ? 22 : 0);
      if (d < best) {
        best = d;
        start = from;
        area = i;
      }
    });
  }
  if (!any || area < 0) return -1;
  // The bonuses can push a score below zero; it is raised to 0 so that it cannot be mistaken for
  // the -1 of no area.
  return std::max(best, 0);
}

CellPos gold_area_target(const GoldLookup& g) { return CellPos{g.x / 3 * 3, g.y / 3 * 3}; }

// ---- the dig route

void start_route(DigRoute& r, CellPos from, CellPos to) {
  // Clears everything left from an earlier route, including steps, stalls and the side followed; a
  // task that reuses its route must come through here.
  r = DigRoute{};
  r.start_x = static_cast<uint16_t>(from.x);
  r.start_y = static_cast<uint16_t>(from.y);
  r.target_x = static_cast<uint16_t>(to.x);
  r.target_y = static_cast<uint16_t>(to.y);
  r.pos_x = r.start_x;
  r.pos_y = r.start_y;
  // 0xFFFF lies beyond any cell of the map and means that nothing has been dug yet.
  r.dug_x = r.dug_y = 0xFFFF;
  // With the largest distance as its mark, the first call cannot take the wall branch and has to
  // aim at the target.
  r.distance = INT32_MAX;
  r.per_call = 1;
  // 2 means that no side has been chosen; choose_wall_side takes 0 and 1 as an earlier choice.
  r.chosen_side = 2;
}

// Does one stage of the route per call: keep to the wall while on a detour, otherwise aim at the
// target, walk the open ground, dig what lies ahead, and start a detour when nothing could be dug.
// All that must last between calls is in the DigRoute.
int computer_process_dig(Computer& c, DigRoute& r, bool simulate, int mode) {
  // The limit on steps makes every route end, which the loop in simulate_whole_dig relies on.
  if (++r.steps > 355) return kDigFailed;
  if (at_target(r, r.pos_x / 3, r.pos_y / 3)) return kDigArrived;
  const CellPos here{r.pos_x, r.pos_y};
  // Still further from the target than where the obstacle was met, so the detour goes on. With a
  // mark of 20, a route standing at 24 takes another wall step; once it is back at 20 it aims at
  // the target again.
  if (r.distance < route_distance(r, here)) return wall_step(c, r, simulate);
  r.heading = static_cast<uint8_t>(heading_toward(here, CellPos{r.target_x, r.target_y}));
  bool blocked = false;
  const int walked = walk_open(c, r, mode, blocked);
  if (walked != kDigProgress) return walked;
  if (!blocked) {
    const int dug = dig_ahead(c, r, simulate, mode);
    // 1 means that dig_ahead tagged nothing; any other answer ends the stage here.
    if (dug != 1) return dug;
  }
  return start_wall_follow(c, r, simulate);
}

// Runs a whole route without giving imps any work, to learn whether it would arrive. The answer
// can also be kDigBridge, since mode 0 lets the walk ask for one. steps may be null.
int simulate_whole_dig(Computer& c, CellPos from, CellPos to, int* steps) {
  DigRoute r{};
  start_route(r, from, to);
  const uint32_t seed = game.game_seed;  // the side choice may draw; a plan must not
  simulated_tags.reset();
  int result = kDigProgress;
  while (result == kDigProgress) result = computer_process_dig(c, r, true, 0);
  game.game_seed = seed;
  // The tags must be gone before a real dig runs, or route_has_job would take these slabs as
  // tagged and their jobs would not be given out.
  simulated_tags.reset();
  if (steps != nullptr) *steps = r.steps;
  return result;
}

// ---- spirals

void spiral_start(DigRoute& r, CellPos centre, int count) {
  // The walk uses the route's position fields, so a route in use loses its place when a spiral is
  // started on it.
  r.pos_x = static_cast<uint16_t>(std::clamp(centre.x, 0, 0xFFFF));
  r.pos_y = static_cast<uint16_t>(std::clamp(centre.y, 0, 0xFFFF));
  r.spiral_count = count;
  r.spiral_done = 0;
  r.spiral_leg = 1;
  r.spiral_leg_pos = 0;
  r.spiral_dir = 0;
  r.spiral_legs_done = 0;
}

bool spiral_next(DigRoute& r, CellPos& cell) {
  if (r.spiral_done >= r.spiral_count) return false;
  // Positions are kept unsigned, so a step over the west edge wraps: 1 - 3 is stored as 65534.
  // Read back as a signed 16 bit number it is -2, which the border test then turns down.
  cell = CellPos{static_cast<int16_t>(r.pos_x), static_cast<int16_t>(r.pos_y)};
  ++r.spiral_done;
  r.pos_x = static_cast<uint16_t>(r.pos_x + 3 * kSteps[r.spiral_dir][0]);
  r.pos_y = static_cast<uint16_t>(r.pos_y + 3 * kSteps[r.spiral_dir][1]);
  // Legs grow by one slab after every second turn: 1, 1, 2, 2, 3, 3. From the centre the walk goes
  // one north, one east, two south, two west and on, so the first 9 cells fill the 3 by 3 slabs
  // round the centre.
  if (++r.spiral_leg_pos >= r.spiral_leg) {
    r.spiral_leg_pos = 0;
    r.spiral_dir = static_cast<uint8_t>((r.spiral_dir + 1) % 4);
    if (++r.spiral_legs_done % 2 == 0) ++r.spiral_leg;
  }
  return true;
}

// The test answers 0 to go on, -1 to stop with the count made negative, and anything else to stop
// with the count as it is. pos takes the cell that stopped the walk and keeps its old value when
// none did, in which case count is returned.
int computer_spiral_search(CellPos& pos, int player, int count, int (*test)(int player, CellPos cell)) {
  DigRoute walk{};
  spiral_start(walk, pos, count);
  CellPos cell;
  int walked = 0;
  while (spiral_next(walk, cell)) {
    ++walked;
    // Cells off the map are not tested, yet they are counted, so the result is a position along
    // the spiral and not a number of tests.
    if (!cell_inside_border(cell)) continue;
    const int answer = test(player, cell);
    if (answer == 0) continue;
    pos = cell;
    return answer == -1 ? -walked : walked;
  }
  return count;
}

// ---- creatures

int computer_pick_creatures(Computer& c, CellPos pos, int count) {
  const Dungeon& d = computer_dungeon(c);
  int sent = 0;
  for (; sent < count; ++sent) {
    Thing* chosen = nullptr;
    Thing* fallback = nullptr;
    for_each_in_owner_list(d.imp_list, [&](Thing& imp) {
      if (!thing_is_pickable_by_player(imp, me(c))) return false;
      int walked = 0;
      // An imp that a move task already names is passed over, so that it is not sent to two
      // places. Returning false from the callback goes on to the next imp, and true ends the walk.
      for (ComputerTask* t = computer_task(c.first_task); t != nullptr && walked < 99; t = computer_task(t->next), ++walked)
        if (t->kind == CTT_MOVE_CREATURE_TO_POS && t->value_118 == imp.index) return false;
      const int type = creature_state_type_of(imp);
      if (type == 0 || type == 2 || type == 3 || type == 4 || type == 6) {
        chosen = &imp;
        return true;
      }
      // Imps in these states are taken only when no imp of the types above is found; of several,
      // the last one in the list is kept.
      if ((type == 1 || type == 8) && state_in(creature_state_of(imp), {3, 4, 5, 7, 70, 97, 98})) fallback = &imp;
      return false;
    });
    if (chosen == nullptr) chosen = fallback;
    if (chosen == nullptr) break;
    ComputerTask* t = create_task(c, false);
    if (t == nullptr) break;
    t->kind = CTT_MOVE_CREATURE_TO_POS;
    set_task_thing(*t, *chosen);
    t->place = Coord3d{static_cast<uint16_t>(pos.x << 8), static_cast<uint16_t>(pos.y << 8), 0};
  }
  return sent;
}

int computer_count_free_creatures(Computer& c, const CellPos* pos) {
  int n = 0;
  for_each_in_owner_list(computer_dungeon(c).creature_list, [&](Thing& t) {
    if (creature_fighting(t)) return false;
    // Without a position every creature not in a fight is counted; with one, the creature must
    // also have a path to the middle of that cell, which the + 128 gives.
    if (pos != nullptr) {
      const Coord3d at{static_cast<uint16_t>((pos->x << 8) + 128), static_cast<uint16_t>((pos->y << 8) + 128), 0};
      if (!creature_has_path_to(t, at, 1)) return false;
    }
    ++n;
    return false;
  });
  return n;
}

int computer_count_creatures(Computer& c) {
  int n = 0;
  for_each_in_owner_list(computer_dungeon(c).creature_list, [&](Thing& t) {
    n += countable_creature(c, t);
    return false;
  });
  return n;
}

Thing* computer_best_defender(Computer& c) {
  Thing* best = nullptr;
  int64_t best_score = -1;
  for_each_in_owner_list(computer_dungeon(c).creature_list, [&](Thing& t) {
    if (!countable_creature(c, t)) return false;
    // The fighting score is weighed by the health left in percent: 150 of 300 health and a score
    // of 80 give 50 * 80 / 100 = 40. The lower limit of 1 guards the division against a full
    // health of 0.
    const int64_t score = int64_t{t.health} * 100 / std::max<int32_t>(1, full_health(t)) * fighting_score(t) / 100;
    if (score > best_score) {
      best_score = score;
      best = &t;
    }
    return false;
  });
  return best;
}

namespace {

// How well a creature stands up to a thing: against shots its armour, against effects
// its health, against traps its dexterity, each grown with its experience level as
// health is.
int64_t suitability_against(const Thing& creature, const Thing& foe) {
  const CreatureStats& s = game.creature_stats[creature.model % kCreatureKinds];
  const Person* p = person_of(creature);
  const int level = p ? p->experience_level : 0;
  int64_t value = 0;
  if (foe.thing_class == kThingShot) value = s.armour;
  else if (foe.thing_class == kThingEffect) value = s.health;
  else if (foe.thing_class == kThingTrap) value = s.dexterity;
  // A foe of any other class leaves the value at 0, so then all creatures rank alike. An armour of
  // 40 at level 2 counts as 40 + 28 = 68.
  return value + value * level * 35 / 100;
}

}  // namespace

Thing* computer_best_fighter(Computer& c, CellPos pos, const Thing* foe, bool near) {
  Thing* best = nullptr;
  int64_t best_score = -1;
  bool best_fighting = true;
  for_each_in_owner_list(computer_dungeon(c).creature_list, [&](Thing& t) {
    // State 91 is the one computer_drop_thing puts a creature in, so one that has just been
    // dropped is not picked up again at once.
    if (!thing_is_pickable_by_player(t, me(c)) || creature_state_of(t) == 91) return false;
    // Without a foe the aim is to bring someone to pos, so creatures already within one cell of it
    // are left out.
    if (foe == nullptr && cell_distance(CellPos{t.pos.x >> 8, t.pos.y >> 8}, pos) <= 1) return false;
    const bool fighting = creature_fighting(t);
    // Without a thing to face and without the near flag any creature fit to carry will
    // do: the first one, one not in a fight before one that is.
    const bool ranked = foe != nullptr || near;
    const int64_t score = foe != nullptr ? suitability_against(t, *foe) : ranked ? fighting_score(t) : 0;
    // Being free of a fight counts before any score: a free creature scoring 10 replaces a
    // fighting one scoring 90. The score decides only between two free or two fighting creatures,
    // and on a tie the first one met stays.
    if (best == nullptr || (best_fighting && !fighting) || (fighting == best_fighting && score > best_score)) {
      best = &t;
      best_score = score;
      best_fighting = fighting;
    }
    return false;
  });
  return best;
}

Thing* computer_find_imp_for_job(Computer& c, int x, int y) {
  Thing* nearest_free = nullptr;
  Thing* nearest = nullptr;
  int best_free = INT_MAX, best = INT_MAX;
  for_each_in_owner_list(computer_dungeon(c).imp_list, [&](Thing& t) {
    const int state = creature_state_of(t);
    // State 67 is the unconscious state that computer_drop_thing also refuses, and 91 belongs to
    // an imp that has just been dropped.
    if ((t.flags & kThingInLimbo) || (t.move_flags & kMoveCarriedOff) || state == 67 || state == 91) return false;
    const Person* p = person_of(t);
    if ((p != nullptr && (p->creature_flags & 0x02)) || !thing_is_pickable_by_player(t, me(c))) return false;
    const int dist = std::abs((t.pos.x >> 8) - x) + std::abs((t.pos.y >> 8) - y);
    if (dist < best) {
      best = dist;
      nearest = &t;
    }
    if (creature_state_type_of(t) != 1 && dist < best_free) {
      best_free = dist;
      nearest_free = &t;
    }
    return false;
  });
  // The nearest imp whose state type is not 1 is preferred, even when an imp of type 1 is closer.
  // Null means that no imp could be picked up.
  return nearest_free != nullptr ? nearest_free : nearest;
}

Thing* computer_best_creature(Computer& c, int spell) {
  Thing* best = nullptr;
  int best_score = -1;
  auto consider = [&](Thing& t, bool imp) {
    // Only creatures in a fight are considered. State 67 rules out those of the creature list but
    // not the imps.
    if (!creature_fighting(t) || (!imp && creature_state_of(t) == 67)) return false;
    // With a spell given, a creature on which it still lasts is left out, so that it is not cast
    // twice; 0 asks for the best fighter alone.
    if (spell != 0 && get_spell_duration_left(t, spell) > 0) return false;
    const int score = fighting_score(t);
    if (score > best_score) {
      best_score = score;
      best = &t;
    }
    return false;
  };
  // The creature list is walked first and only a higher score replaces the best, so on a tie a
  // creature comes before an imp.
  for_each_in_owner_list(computer_dungeon(c).creature_list, [&](Thing& t) { return consider(t, false); });
  for_each_in_owner_list(computer_dungeon(c).imp_list, [&](Thing& t) { return consider(t, true); });
  return best;
}

Room* computer_pick_rival_room(Computer&, int player) {
  static const int kFirst[4] = {kRoomTreasure, kRoomResearch, kRoomPrison, kRoomHeart};
  const int start = kFirst[game_random(4)];
  for (int i = 0; i < 17; ++i) {
    // Goes round the kinds 1 to 16, starting from the one drawn: a start of 15 is followed by 16
    // and then 1. The first kind of which the player has a room gives that room, so a missing
    // first choice still leads to a target.
    const int kind = (start - 1 + i) % 16 + 1;
    if (Room* r = first_room_of(player, kind)) return r;
  }
  return nullptr;
}

int count_creatures_at_call_to_arms(Computer& c, bool answering_only) {
  int n = 0;
  for_each_in_owner_list(computer_dungeon(c).creature_list, [&](Thing& t) {
    const int state = creature_state_of(t);
    // State 116 counts in both cases, while 39 is added only when the caller does not ask for
    // those answering alone.
    n += state == 116 || (!answering_only && state == 39);
    return false;
  });
  return n;
}

int count_creatures_in_list(const Dungeon& d) {
  int n = 0;
  // Counts by walking the list, because the dungeon's own count leaves some creatures out. The
  // comma expression returns false, which keeps the walk going.
  for_each_in_owner_list(d.creature_list, [&](Thing&) { return ++n, false; });
  return n;
}

int count_imps_in_list(const Dungeon& d) {
  int n = 0;
  for_each_in_owner_list(d.imp_list, [&](Thing&) { return ++n, false; });
  return n;
}

Thing* find_free_fighter_for_call(Computer& c, bool best) {
  Thing* found = nullptr;
  int best_score = -1;
  for_each_in_owner_list(computer_dungeon(c).creature_list, [&](Thing& t) {
    if ((t.flags & kThingInLimbo) || (t.move_flags & kMoveCarriedOff)) return false;
    const int state = creature_state_of(t);
    if (state == kStateUnconscious || !creature_state_interruptible(state)) return false;
    if (!can_change_creature_state(t, t.state, kStateCalledToArms)) return false;
    const int score = fighting_score(t);
    if (found == nullptr || score > best_score) {
      found = &t;
      best_score = score;
    }
    // Without best the walk stops at the first creature that fits; with it, the whole list is
    // searched for the highest score.
    return !best;
  });
  return found;
}

// Answers 1 when no call is running or no task of this computer stands behind it, 0 while the call
// is in the first tenth of the task's value_112, and -1 after that. With a value of 1000 the
// change comes after 100 turns.
int computer_call_to_arms_state(Computer& c) {
  if (computer_dungeon(c).call_to_arms_start_turn == 0) return 1;
  int walked = 0;
  for (ComputerTask* t = computer_task(c.first_task); t != nullptr && walked < 99; t = computer_task(t->next), ++walked) {
    if (!(t->flags & kTaskInUse) || t->kind != CTT_MAGIC_CALL_TO_ARMS || t->sub_state != 2) continue;
    return now() - t->last_turn <= t->value_112 / 10 ? 0 : -1;
  }
  return 1;
}

bool slab_is_enemy_of(int player, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return false;
  const int owner = slab_owner(slab_at(sx, sy));
  return owner != player && owner != kNeutralPlayer;
}

// Looks over the slabs of a square of cells round (x, y) and notes one place for each other owner
// found there. The answer is a bit mask of those owners, -1 when only the player's own land was
// seen, and 0 when there was nothing to note.
int computer_remember_enemy_places(Computer& c, int x, int y, int size) {
  int seen = 0;
  bool own = false;
  const int half = size / 2;
  // The square is turned into whole slabs: size 9 round cell 31 covers cells 27 to 35, which are
  // slabs 9 to 11.
  for (int sy = (y - half) / 3; sy <= (y + half) / 3; ++sy)
    for (int sx = (x - half) / 3; sx <= (x + half) / 3; ++sx) {
      if (!slab_on_map(sx, sy)) continue;
      const SlabMap& s = slab_at(sx, sy);
      const int owner = slab_owner(s);
      if (owner == me(c)) {
        own = true;
        continue;
      }
      // The mask also limits each owner to one place per call, so a wide enemy area does not push
      // out all the places remembered before.
      if (owner > kNeutralPlayer || (seen & (1 << owner))) continue;
      if (owner == kNeutralPlayer && (slab_solid(s.slab) || s.slab == kSlabWater)) continue;
      seen |= 1 << owner;
      ComputerOpponent& o = owner == kNeutralPlayer ? c.neutral : c.opponents[owner];
      // The places form a ring: once it is full, the newest place overwrites the oldest.
      o.places[o.next_place % kOpponentPlaces] =
          Coord3d{static_cast<uint16_t>((sx * 3 + 1) << 8), static_cast<uint16_t>((sy * 3 + 1) << 8), 0};
      o.next_place = static_cast<uint16_t>((o.next_place + 1) % kOpponentPlaces);
      o.last_seen_turn = now();
    }
  return seen == 0 && own ? -1 : seen;
}

bool computer_remember_defence_place(Computer& c, CellPos pos) {
  for (Coord3d& place : c.defence_places)
    if (place.x == 0 && place.y == 0) {
      place = Coord3d{static_cast<uint16_t>(pos.x << 8), static_cast<uint16_t>(pos.y << 8), 0};
      return true;
    }
  return false;
}

void computer_rank_attack_targets(Computer& c, AttackTarget out[5]) {
  const Dungeon& d = computer_dungeon(c);
  const CellPos heart{d.heart_position[0] >> 8, d.heart_position[1] >> 8};
  for (int p = 0; p < kPlayerCount; ++p) {
    // The computer's own entry stays in the list with player -1 and is sorted like the rest, so a
    // caller must skip it wherever it lands.
    out[p] = AttackTarget{p == me(c) ? -1 : p, c.opponents[p].hate, -1};
    if (p == me(c)) continue;
    int best = INT_MAX;
    for (int i = 0; i < kOpponentPlaces; ++i) {
      const Coord3d& place = c.opponents[p].places[i];
      // (0, 0) is a slot never filled. An opponent with no remembered place keeps place -1,
      // however much it is hated.
      if (place.x == 0 && place.y == 0) continue;
      const int dist = cell_distance(heart, CellPos{place.x >> 8, place.y >> 8});
      if (dist < best) {
        best = dist;
        out[p].place = i;
      }
    }
  }
  // The stable sort keeps opponents hated equally in player order, which makes the ranking the
  // same for the same data.
  std::stable_sort(out, out + 5, [](const AttackTarget& a, const AttackTarget& b) { return a.hate > b.hate; });
}

bool computer_start_attack(Computer& c, ComputerProcess& p, CellPos target, int target_player) {
  // The attack tunnel starts from the player's own room nearest to the target, so without any room
  // there is no attack and no task is made.
  Room* room = computer_find_room_nearest(c, target);
  if (room == nullptr) return false;
  ComputerTask* t = create_task(c, false);
  if (t == nullptr) return false;
  t->kind = CTT_DIG_TO_ATTACK;
  t->flags |= kTaskFirstStep;
  start_route(t->route, CellPos{room->centre_x / 3 * 3, room->centre_y / 3 * 3}, CellPos{target.x / 3 * 3, target.y / 3 * 3});
  // The slot is stored one higher, so the first process is held as 1 and not as 0; a reader has to
  // take 1 off again.
  t->process_slot = static_cast<uint16_t>(process_slot(c, p) + 1);
  t->value_134 = target_player;
  return true;
}

// ---- the hand

bool computer_drop_allowed(Computer& c, CellPos& pos) {
  static const int kOffsets[9][2] = {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  // The same nine offsets are used twice, first in steps of a slab and then of a cell, which
  // covers the 9 by 9 cells round pos. The cell itself is tried first and then those next to it.
  // pos changes only when a cell is found.
  for (const auto& big : kOffsets)
    for (const auto& small : kOffsets) {
      const CellPos cell{pos.x + 3 * big[0] + small[0], pos.y + 3 * big[1] + small[1]};
      if (!cell_inside_border(cell)) continue;
      if (can_drop_thing_at_cell(cell.x, cell.y, me(c), false)) {
        pos = cell;
        return true;
      }
    }
  return false;
}

int computer_pick_up_thing(Computer& c, Thing& thing, CellPos pos) {
  char text[80];
  if (thing.thing_class != kThingCreature && !(thing.thing_class == kThingObject && object_is_pickable_by_player(thing, me(c)))) {
    std::snprintf(text, sizeof text, "COMPUTER INVALID THING FOR HAND C%d M%d", thing.thing_class, thing.model);
    report_error(kModule, __LINE__, text);
    return 0;
  }
  if (!thing_is_pickable_by_player(thing, me(c))) {
    std::snprintf(text, sizeof text, "COMPUTER TRIES TO PICK UP INVALID CREATURE M%d", thing.model);
    report_error(kModule, __LINE__, text);
    return 0;
  }
  // The hand holds one thing, so nothing is taken while held_thing is set, nor is a thing that is
  // already off the map or being carried.
  if ((thing.flags & kThingInLimbo) || (thing.move_flags & kMoveCarriedOff) || c.held_thing != 0) return 0;
  // The place to drop is checked before the thing is lifted, so that the hand does not end up with
  // something it cannot put down there. pos is a copy, so the drop has to look for its cell again.
  if (!computer_drop_allowed(c, pos) || !creature_can_be_dropped_at(thing, pos.x, pos.y, me(c))) return 0;
  if (thing.thing_class == kThingCreature) {
    // What the creature was doing is ended while it is still on the map; only then is it taken
    // off.
    clear_creature_instance(thing);
    external_set_creature_state(thing, 38);
  }
  // Held in limbo, whatever it is: a thing only carried off would go on being updated,
  // and one that walks relinks itself into the map while the hand still holds it.
  remove_creature_from_map(thing);
  c.held_thing = thing.index;
  --c.actions_left;
  return 1;
}

int computer_drop_thing(Computer& c, Thing& thing, CellPos pos) {
  if (thing.thing_class == kThingCreature && creature_state_of(thing) == 67) {
    report_error(kModule, __LINE__, "Thing Held By computer is unconsious");
    return 0;
  }
  if (!computer_drop_allowed(c, pos)) return 0;
  // This is checked for the cell that computer_drop_allowed settled on, which may differ from the
  // one asked for. On any failure the thing stays in the hand and no action is spent.
  if (thing.thing_class == kThingCreature && !creature_can_be_dropped_at(thing, pos.x, pos.y, me(c))) return 0;
  Coord3d at{static_cast<uint16_t>((pos.x << 8) + 128), static_cast<uint16_t>((pos.y << 8) + 128), 0};
  const int64_t floor = get_thing_height_at(thing, at);
  const int64_t ceiling = get_ceiling_height_above_thing_at(thing, at);
  // The thing must fit between floor and ceiling with room to spare, otherwise the drop is
  // refused.
  if (floor + thing.solid_height >= ceiling) return 0;
  // It is let go up to 768 above the floor, or lower where the ceiling leaves less. With floor
  // 256, ceiling 1280 and height 200 the gap is 824, so it starts at 256 + 768 = 1024.
  at.z = static_cast<uint16_t>(floor + std::min<int64_t>(ceiling - floor - thing.solid_height, 768));
  // The position is set first, because returning the thing to the map links it in at the place it
  // holds then.
  thing.pos = at;
  return_creature_to_map(thing);
  if (thing.thing_class == kThingCreature) cleanup_and_set_creature_state(thing, 91);
  c.held_thing = 0;
  --c.actions_left;
  return 1;
}

// ---- creature and room choice

namespace {

struct WorkRoomWeight {
  int kind;
  int weight;
};
constexpr WorkRoomWeight kWorkRooms[] = {{kRoomTraining, 40}, {kRoomResearch, 35}, {kRoomWorkshop, 32}, {kRoomScavenger, 20}};

bool work_kind_usable(Computer& c, const Thing& creature, int kind) {
  const Dungeon& d = computer_dungeon(c);
  const CreatureStats& s = game.creature_stats[creature.model % kCreatureKinds];
  // The job flag of a room kind is matched against the jobs the creature refuses, so it is not
  // carried to work it will not do.
  if (s.refused_jobs & room_kind_job_flag(kind)) return false;
  if (kind == kRoomResearch && d.current_research < 0) return false;
  // Training costs gold, so it is left out unless the gold is more than twice the wage bill: a
  // bill of 1000 needs at least 2001.
  if (kind == kRoomTraining && int64_t{d.wage_bill} * 2 >= d.total_gold) return false;
  if (kind == kRoomWorkshop) {
    bool wanted = false;
    // The workshop is worth staffing only while some trap of kinds 1 to 6 can be built and has no
    // crate in stock.
    for (int t = 1; t <= 6; ++t) wanted |= d.trap_buildable[t] && d.trap_crates[t] == 0;
    if (!wanted) return false;
  }
  return true;
}

Room* choose_best_work_room(Computer& c, const Thing& creature) {
  Room* best_room = nullptr;
  int64_t best_score = 0;
  for (const WorkRoomWeight& w : kWorkRooms) {
    if (!work_kind_usable(c, creature, w.kind)) continue;
    int64_t total = 0;
    Room* roomiest = nullptr;
    int guard = 0;
    for (Room* r = first_room_of(me(c), w.kind); r != nullptr && guard < kRoomSlots; r = next_room_of(*r), ++guard) {
      const int free_capacity = r->total_capacity - r->used_capacity;
      total += std::max(0, free_capacity);
      if (free_capacity > 0 && (roomiest == nullptr || free_capacity > roomiest->total_capacity - roomiest->used_capacity))
        roomiest = r;
    }
    if (total <= 0 || roomiest == nullptr) continue;
    // Free space is added up over all rooms of a kind and then weighted: 5 free places in training
    // score 5 * 40 = 200 and lose to 6 in research, 6 * 35 = 210. A tie goes to the kind earlier
    // in the table.
    if (total * w.weight > best_score) {
      best_score = total * w.weight;
      best_room = roomiest;
    }
  }
  return best_room;
}

bool has_room(Computer& c, int kind) { return first_room_of(me(c), kind) != nullptr; }

// The kind of room the creature needs, 0 when it is passed over.
int needed_room_kind(Computer& c, const Thing& t) {
  // The needs are checked in order of urgency: leaving or great anger, annoyance, wounds, hunger,
  // pay and last work. A creature already seeing to a need gives 0 and is left alone, while a need
  // whose room is missing falls through to the next one.
  const int state = creature_state_of(t);
  const CreatureStats& s = game.creature_stats[t.model % kCreatureKinds];
  const Person* p = person_of(t);
  if (p == nullptr) return 0;
  if ((creature_state_type_of(t) == 10 || creature_is_very_annoyed(t)) && has_room(c, kRoomEntrance)) return kRoomEntrance;
  if (creature_is_annoyed(t)) {
    if (state == 82 || state == 83) return 0;
    if (has_room(c, kRoomTemple)) return kRoomTemple;
  }
  // The threshold is in 256ths of full health: with 300 at full and a threshold of 64, the
  // creature wants its lair below 75.
  const int64_t heal_at = int64_t{full_health(t)} * s.heal_threshold / 256;
  const bool resting = state_in(state, {26, 25, 89, 21, 22, 20, 80, 126});
  // A creature in a fight is taken out of it only when badly hurt, and then only to a lair;
  // hunger, pay and work have to wait.
  if (creature_fighting(t)) return t.health < heal_at && !resting && has_room(c, kRoomLair) ? kRoomLair : 0;
  if (t.health < heal_at) {
    if (resting) return 0;
    if (has_room(c, kRoomLair)) return kRoomLair;
  }
  if (s.hunger_rate != 0 && s.hunger_rate < p->hunger_counter) {
    if (state == 18 || state == 19 || t.state == 106) return 0;
    if (has_room(c, kRoomHatchery)) return kRoomHatchery;
  }
  if (p->owed_pay != 0) {
    if (t.state == 75 || state == 76) return 0;
    if (has_room(c, kRoomTreasure)) return kRoomTreasure;
  }
  // Work is given only to creatures of state type 0, so one busy with something else is not pulled
  // away for it.
  if (creature_state_type_of(t) != 0) return 0;
  // The roomiest work room only names the kind; the creature goes to the nearest of it.
  const Room* work_room = choose_best_work_room(c, t);
  return work_room != nullptr ? work_room->kind : 0;
}

}  // namespace

Thing* computer_choose_creature_and_room(Computer& c, Room*& room) {
  const Dungeon& d = computer_dungeon(c);
  room = nullptr;
  std::vector<Thing*> order;
  for_each_in_owner_list(d.creature_list, [&](Thing& t) {
    order.push_back(&t);
    return false;
  });
  // The walk starts at a random creature of the list: its length, not the dungeon's
  // count, which leaves some creatures out.
  if (order.empty()) return nullptr;
  // Starting at a random creature spreads the carries over the list; a fixed start would let the
  // first needy creatures use up every turn.
  const int skip = static_cast<int>(game_random(static_cast<uint32_t>(order.size())));
  for (size_t i = 0; i < order.size(); ++i) {
    Thing& t = *order[(skip + i) % order.size()];
    if (!thing_is_pickable_by_player(t, me(c)) || creature_state_of(t) == 91) continue;
    const int kind = needed_room_kind(c, t);
    if (kind == 0) continue;
    // The first creature with a need decides this turn's carry: when no room of its kind
    // will do, nobody is carried.
    const CellPos at{t.pos.x >> 8, t.pos.y >> 8};
    int best = INT_MAX, guard = 0;
    for (Room* r = first_room_of(me(c), kind); r != nullptr && guard < kRoomSlots; r = next_room_of(*r), ++guard) {
      // A treasure room must hold enough for this creature's wage, or the trip would not get it
      // paid.
      if (kind == kRoomTreasure && room_stored_total(*r) < creature_wage(t, d)) continue;
      const int dist = cell_distance(at, CellPos{r->centre_x, r->centre_y});
      if (dist < best) {
        best = dist;
        room = r;
      }
    }
    return room != nullptr ? &t : nullptr;
  }
  return nullptr;
}

// ---- slab steps for the creatures' combat

int count_slab_steps_to_target(const Thing& creature, const Coord3d& target, int limit) {
  // Walks slab by slab toward the target without moving the creature. The answer is the steps
  // taken plus one, so standing on the target slab already gives 1; 0 means that the limit ran
  // out, and -1 that the walk is shut in on all sides.
  int sx = (creature.pos.x >> 8) / 3, sy = (creature.pos.y >> 8) / 3;
  const int tx = (target.x >> 8) / 3, ty = (target.y >> 8) / 3;
  const int owner = creature.owner;
  auto blocked = [&](int x, int y) {
    if (!slab_on_map(x, y)) return true;
    const SlabMap& s = slab_at(x, y);
    // The target slab itself is not an obstacle, even when it is solid or a foreign room, so that
    // a creature can be led up to something inside it.
    if (x == tx && y == ty) return false;
    // Lava is no floor, but only a creature that would walk into it and burn is stopped there.
    if (s.slab == kSlabLava) {
      const CreatureStats& stats = game.creature_stats[creature.model % kCreatureKinds];
      return !stats.flies && stats.lava_damage != 0;
    }
    if (slab_solid(s.slab)) return true;
    const int o = slab_owner(s);
    // A door lets only its owner's creatures through, and the next line closes rooms of other
    // players while neutral ones stay open.
    if (door_slab(s.slab)) return o != owner;
    return o != owner && o != kNeutralPlayer && slab_kind_attributes(s.slab).category == kSlabCategoryRoom;
  };
  int heading = 0, side = 0;
  for (int steps = 0; steps <= limit; ++steps) {
    if (sx == tx && sy == ty) return steps + 1;
    // Goes along the axis with the longer way left; when both are equal it takes north or south.
    const int want = std::abs(tx - sx) > std::abs(ty - sy) ? (tx > sx ? 1 : 3) : (ty > sy ? 2 : 0);
    int dir = -1;
    if (!blocked(sx + kSteps[want][0], sy + kSteps[want][1])) {
      dir = want;
      // As soon as the straight way is free the wall walk is forgotten, so the next obstacle
      // starts a new one.
      side = 0;
    } else {
      if (side == 0) side = 1;
      for (int i = 0; i < 4 && dir < 0; ++i) {
        // Tries left, ahead, right and back from the present heading, the order find_wall_step
        // uses for side 1. Only the left side is followed here, so the result can be longer than
        // the shortest way round.
        const int d = ((heading - side + i * side) % 4 + 8) % 4;
        if (!blocked(sx + kSteps[d][0], sy + kSteps[d][1])) dir = d;
      }
      if (dir < 0) return -1;
    }
    heading = dir;
    sx += kSteps[dir][0];
    sy += kSteps[dir][1];
  }
  return 0;
}
