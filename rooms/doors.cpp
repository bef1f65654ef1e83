/*
 * Moves doors through closed, opening, open and closing, and answers whether and where a door
 * stops a creature. The per-turn update destroys a door that has lost its walls or its health;
 * otherwise friends near the door drive its state, and the doorway is redrawn when the opening
 * reaches another step. A locked door sees no friends and lets nobody pass, and its lock is
 * matched by a keyhole object on the door's cell, which unlocking and destruction look up there.
 * The box queries read the door flag of map cells rather than the door things.
 */
#include "core/map_coords.h"
#include "rooms/doors.h"

#include <algorithm>
#include <cstdlib>

#include "core/player.h"
#include "creatures/effects.h"
#include "core/records/person.h"
#include "creatures/possession_and_hand.h"
#include "creatures/selection_and_discovery.h"
#include "core/GameStructure.h"
#include "gui/minimap.h"
#include "kernel/INITS.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "core/model_tables.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/DUNGEON.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "world/ceiling.h"
#include "world/creature_places.h"

namespace {

constexpr const char* kModule = "DOORS";
constexpr int kKeyholeModel = 44;
constexpr int kDoorDestroyEffect = 49;
constexpr int kDoorOpenSample = 91;
constexpr int kDoorCloseSample = 92;
constexpr int kCloseDelay = 10;
constexpr int kFriendSearchSteps = 32;

// Open speed per kind (rows kind × 2 + orientation share one value per kind).
constexpr int16_t kOpenSpeed[kDoorKinds] = {0, 256, 256, 256, 256};

// Wall mask (north bit 3, east 2, south 1, west 0) to orientation; 255 no doorway.
constexpr uint8_t kOrientationOfMask[16] = {255, 255, 255, 255, 255, 0,   255, 0,
                                            255, 255, 1,   1,   255, 0,   1,   255};

// Slabs off the map count as wall, so the map border can serve as one side of a doorway.
bool slab_counts_as_wall(int sx, int sy) {
  if (!slab_on_map(sx, sy)) return true;
  const uint32_t kind = slab_at(uint32_t(sx), uint32_t(sy)).slab;
  if (slab_kind_attributes(kind).category == kSlabCategoryWall) return true;
  return kind <= 3 || kind == 52;
}

// Walls east and west alone give 4 + 1 = 5, orientation 0; north and south alone give 8 + 2 = 10,
// orientation 1. A third wall keeps the orientation of the facing pair, while four walls give 15,
// no doorway.
int doorway_mask(int sx, int sy) {
  return (slab_counts_as_wall(sx, sy - 1) ? 8 : 0) | (slab_counts_as_wall(sx + 1, sy) ? 4 : 0) |
         (slab_counts_as_wall(sx, sy + 1) ? 2 : 0) | (slab_counts_as_wall(sx - 1, sy) ? 1 : 0);
}

int cell_x_of(const Thing& t) { return t.pos.x >> 8; }
int cell_y_of(const Thing& t) { return t.pos.y >> 8; }

void set_door_close_countdown(Thing& door, uint8_t turns) { set_thing_data_u8(door, kDoorCloseCountdownByte, turns); }
void set_door_opening(Thing& door, int16_t opening) { set_thing_data_u16(door, kDoorOpeningByte, uint16_t(opening)); }

void play_door_sample(Thing& door, int sample) { thing_play_sample(door, sample, 100, 0, 3, 0, 2, 256); }

// The opening of 0..768 becomes a step of 0 to 3, so a redraw is needed only when that step
// changes.
void redraw_doorway(Thing& door) {
  const uint8_t slab_kind = door_slab_kind(door.model, door_orientation(door));
  place_animating_slab_type_on_map(slab_kind, door_opening(door) / 256, cell_x_of(door), cell_y_of(door), door.owner);
}

// The 3 × 3 cells around the door: navigation and mini-map, after a lock changed.
void refresh_door_area(Thing& door) {
  // A lock changes who can pass, so routes are flagged as changed along with the refresh of the
  // local maps.
  game.level_values.routes_changed = 1;
  const int x = cell_x_of(door), y = cell_y_of(door);
  update_navigation_map_area(x - 1, y - 1, x + 1, y + 1);
  panmap_update_area(x - 1, y - 1, 3, 3);
}

bool creature_is_friend_of(const Thing& t, int owner) {
  if (t.thing_class != kThingCreature) return false;
  return t.owner == owner || players_are_mutual_allies(t.owner, owner);
}

// How far the friend search's spiral steps reach from the door's cell on either axis.
int friend_search_reach() {
  // Taken from the step table itself, so the box in door_has_friend_nearby covers every searched
  // cell. Steps of (-2, 1) and (0, 3) would give 3.
  int reach = 0;
  for (int i = 0; i < kFriendSearchSteps; ++i)
    reach = std::max({reach, std::abs(int(spiral_offsets[i].dx)), std::abs(int(spiral_offsets[i].dy))});
  return reach;
}

bool cell_has_friend(int x, int y, int owner) {
  const MapElement& cell = map_element_at(uint32_t(x), uint32_t(y));
  if (cell.flags & kCellSolid) return false;
  // The guard ends the walk after as many steps as there are thing slots, even if the cell's list
  // loops.
  for (uint32_t i = map_first_thing(cell), guard = 0; i != 0 && guard < kThingSlots; ++guard) {
    const Thing* t = thing_get(i);
    if (t == nullptr) break;
    if (creature_is_friend_of(*t, owner)) return true;
    i = t->mapwho_next;
  }
  return false;
}

void start_opening(Thing& door) {
  door.state = kDoorOpening;
  play_door_sample(door, kDoorOpenSample);
}

void update_open_door(Thing& door) {
  // A locked door also finds no friend below, so its countdown stays at 0 and does not start a
  // closing.
  if (door_locked(door)) set_door_close_countdown(door, 0);
  if (door_has_friend_nearby(door)) {
    set_door_close_countdown(door, kCloseDelay);
  } else if (door_close_countdown(door) != 0) {
    // Each turn with a friend near puts the countdown back to 10. Once the last friend has gone it
    // falls 9, 8 and so on, and the door starts closing on the tenth turn.
    const uint8_t left = uint8_t(door_close_countdown(door) - 1);
    set_door_close_countdown(door, left);
    if (left == 0) {
      door.state = kDoorClosing;
      play_door_sample(door, kDoorCloseSample);
    }
  }
}

// At speed 256 the opening goes 256, 512, 768, so a door is fully open three updates after it
// started. The countdown is set here so that the door stays open a while even if the friend has
// already gone.
void update_opening_door(Thing& door) {
  const int speed = door_open_speed(door.model, door_orientation(door));
  const int opening = door_opening(door) + speed;
  if (opening >= kDoorFullyOpen) {
    set_door_opening(door, kDoorFullyOpen);
    door.state = kDoorOpen;
    set_door_close_countdown(door, kCloseDelay);
  } else {
    set_door_opening(door, int16_t(opening));
  }
}

void update_closing_door(Thing& door) {
  if (door_has_friend_nearby(door)) {
    // The opening is kept, so a door caught at 512 while closing needs one more update to stand
    // fully open.
    start_opening(door);
    return;
  }
  const int speed = door_open_speed(door.model, door_orientation(door));
  const int opening = door_opening(door);
  // Stepping down only while more than one step is left keeps the opening from going below 0: 256
  // at speed 256 goes straight to 0 and closed.
  if (opening > speed) {
    set_door_opening(door, int16_t(opening - speed));
  } else {
    set_door_opening(door, 0);
    door.state = kDoorClosed;
  }
}

// The door keeps no link to its keyhole; sharing its cell is what ties them together.
Thing* keyhole_on_cell(const Thing& door) {
  return find_thing_on_cell(kThingObject, kKeyholeModel, uint16_t(cell_x_of(door)), uint16_t(cell_y_of(door)));
}

void create_door_rubble(const Thing& door) {
  const int x = cell_x_of(door), y = cell_y_of(door);
  ceiling_update_area(x - 1, y - 1, x + 2, y + 2);
  const int height = 4;
  create_door_rubble_effect_column(x, y, height, door.owner);
  // The two cells beside it across the doorway: orientation 0 has walls east and west.
  if (door_orientation(door) == 0) {
    create_door_rubble_effect_column(x - 1, y, height, door.owner);
    create_door_rubble_effect_column(x + 1, y, height, door.owner);
  } else {
    create_door_rubble_effect_column(x, y - 1, height, door.owner);
    create_door_rubble_effect_column(x, y + 1, height, door.owner);
  }
}

void reveal_around_viewers(const Coord3d& at) {
  for (int p = 0; p < kPlayerCount; ++p) {
    Player* player = player_get(p);
    if (player == nullptr || !(player->flags & kPlayerInUse)) continue;
    Thing* viewer = thing_get(player->controlled_thing);
    if (viewer == nullptr || !(viewer->flags & kThingInUse)) continue;
    // The view range counts slabs of three cells, 768 coordinate units: a range of 5 reaches 3840.
    // The larger of the two axis distances is compared, so the area is a square.
    const int64_t range = int64_t(view_range_for_thing(*viewer)) * 768;
    const int64_t dx = int64_t(viewer->pos.x) - at.x, dy = int64_t(viewer->pos.y) - at.y;
    if (std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy) > range) continue;
    // The area is revealed again around the viewer's own cell, not the door's, as the fallen door
    // may have opened its view.
    reveal_area_at_slab(*viewer, viewer->pos.x >> 8, viewer->pos.y >> 8);
  }
}

// The first door cell on the leading edge of the box along one axis, or -1.
int32_t door_cell_on_edge(const Thing& creature, const Coord3d& pos, int axis) {
  const int32_t half = int32_t(thing_footprint_width(creature)) / 2;
  const int32_t dx = int32_t(pos.x) - int32_t(creature.pos.x);
  const int32_t dy = int32_t(pos.y) - int32_t(creature.pos.y);
  if (axis == 1) {
    const int32_t ex = cell_of_coord(int32_t(pos.x) + (dx > 0 ? half : -half));
    for (int32_t y = cell_of_coord(int32_t(pos.y) - half); y <= cell_of_coord(int32_t(pos.y) + half); ++y)
      if (map_element_at(uint32_t(ex), uint32_t(y)).flags & kCellDoor) return y * 256 + ex;
  } else {
    const int32_t ey = cell_of_coord(int32_t(pos.y) + (dy > 0 ? half : -half));
    for (int32_t x = cell_of_coord(int32_t(pos.x) - half); x <= cell_of_coord(int32_t(pos.x) + half); ++x)
      if (map_element_at(uint32_t(x), uint32_t(ey)).flags & kCellDoor) return ey * 256 + x;
  }
  return -1;
}

// The x edge is searched first, and the y edge only when x gave no door, so one cell is reported
// even if both edges touch doors.
int32_t door_cell_on_edges(const Thing& creature, const Coord3d& pos, int axes) {
  int32_t cell = -1;
  if (axes & 1) cell = door_cell_on_edge(creature, pos, 1);
  if (cell < 0 && (axes & 2)) cell = door_cell_on_edge(creature, pos, 2);
  return cell;
}

// The door last zoomed to per kind: local menu state, not game state.
uint16_t last_zoomed_door[kDoorKinds];

}  // namespace

bool players_are_mutual_allies(int a, int b) {
  const Player* pa = player_get(a);
  const Player* pb = player_get(b);
  // This comes before the test for equal numbers, so a number without a player record is not even
  // its own ally.
  if (pa == nullptr || pb == nullptr) return false;
  if (a == b) return true;
  // One side's alliance bit is not enough: if 1 names 2 but 2 does not name 1, they are not
  // allies.
  return (pa->alliances & (1u << b)) && (pb->alliances & (1u << a));
}

int16_t door_open_speed(int kind, int orientation) {
  if (kind < 0 || kind >= kDoorKinds || orientation < 0 || orientation > 1) return 0;
  return kOpenSpeed[kind];
}

bool door_slab_between_walls(const Thing& door) {
  const int sx = map_to_slab[cell_x_of(door)], sy = map_to_slab[cell_y_of(door)];
  return kOrientationOfMask[doorway_mask(sx, sy)] != 255;
}

bool door_has_friend_nearby(const Thing& door) {
  if (door_locked(door)) return false;
  const int cx = cell_x_of(door), cy = cell_y_of(door);
  // Most closed doors have no friend anywhere near. The searched cells lie in a box round
  // the door, and a creature in a cell's list stands in that cell (a move to another cell
  // relinks it) and is filed in that cell's block: when no friend filed in the box's blocks
  // (or off the map) stands in the box, no searched cell holds one.
  static const int reach = friend_search_reach();
  // The same clamp to 0..254 as in the search loop, so a step pushed off the map lands on an edge
  // cell that is still in the box. With a reach of 3, a door at cell 253 gives 250..254.
  const int x0 = std::clamp(cx - reach, 0, 254), x1 = std::clamp(cx + reach, 0, 254);
  const int y0 = std::clamp(cy - reach, 0, 254), y1 = std::clamp(cy + reach, 0, 254);
  auto friend_in_box = [&](const Thing& t) {
    const int x = t.pos.x >> 8, y = t.pos.y >> 8;
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && creature_is_friend_of(t, door.owner);
  };
  if (!visit_creatures_in_box(x0 * 256, y0 * 256, x1 * 256 + 255, y1 * 256 + 255, friend_in_box)) return false;
  // The box test only rules doors out. A friend in the box may stand on a cell that no step
  // visits, so the steps decide.
  for (int i = 0; i < kFriendSearchSteps; ++i) {
    const int x = std::clamp(cx + spiral_offsets[i].dx, 0, 254);
    const int y = std::clamp(cy + spiral_offsets[i].dy, 0, 254);
    if (cell_has_friend(x, y, door.owner)) return true;
  }
  return false;
}

// On a return of 0 the door thing has been deleted and the caller must not use it again.
int update_door(Thing& door) {
  if (!door_slab_between_walls(door) || door.health < 0) {
    door.health = -1;
    destroy_door(door);
    return 0;
  }
  // Kept from before the state step, to tell afterwards whether the opening moved to another step
  // of 256.
  const int height_before = door_opening(door) / 256;
  switch (door.state) {
    case kDoorOpen: update_open_door(door); break;
    case kDoorClosed:
      if (door_has_friend_nearby(door)) start_opening(door);
      break;
    case kDoorOpening: update_opening_door(door); break;
    case kDoorClosing: update_closing_door(door); break;
    default: break;
  }
  if (door_opening(door) / 256 != height_before) redraw_doorway(door);
  return 1;
}

void lock_door(Thing& door) {
  // Locking shuts the door at once, without the closing steps or their sound. The opening must be
  // 0 before the redraw, which draws from it.
  door.state = kDoorClosed;
  set_door_opening(door, 0);
  set_door_locked(door, 1);
  redraw_doorway(door);
  refresh_door_area(door);
  Coord3d at = door.pos;
  // Centres the keyhole in the door's own cell, where keyhole_on_cell looks for it: x 0x2A37
  // becomes 0x2A80.
  at.x = uint16_t((at.x & 0xFF00) | 0x80);
  at.y = uint16_t((at.y & 0xFF00) | 0x80);
  at.z = uint16_t(4 << 8);
  if (create_object(at, kKeyholeModel, uint16_t(door.owner), kNoParent) == nullptr)
    report_error(kModule, __LINE__, "Cannot create a keyhole");
}

// The door stays closed here; its next update opens it if a friend is near.
void unlock_door(Thing& door) {
  set_door_locked(door, 0);
  refresh_door_area(door);
  if (Thing* keyhole = keyhole_on_cell(door)) {
    delete_thing(*keyhole);
  } else {
    report_error(kModule, __LINE__, "Cannot remove keyhole");
  }
}

// Everything that reads the door, its keyhole's cell, its orientation for the rubble, its owner,
// comes before delete_thing; its position and cell are copied for the steps that follow.
int destroy_door(Thing& door) {
  if (Thing* keyhole = keyhole_on_cell(door)) delete_thing(*keyhole);
  create_door_rubble(door);
  const Coord3d at = door.pos;
  if (Thing* effect = create_effect(at, kDoorDestroyEffect, uint16_t(door.owner)))
    thing_play_sample(*effect, 72 + int(display_random(3)), 100, 0, 3, 0, 3, 256);
  // The neutral player's doors change no dungeon totals.
  if (door.owner != game.player_numbers.neutral_player_number) {
    if (Dungeon* dungeon = dungeon_get(door.owner)) {
      dungeon->door_count = uint16_t(dungeon->door_count - 1);
      dungeon->doors_destroyed += 1;
    }
  }
  const int x = cell_x_of(door), y = cell_y_of(door);
  delete_thing(door);
  const int slab_owner_now = slab_owner(slab_at_cell(uint32_t(x), uint32_t(y)));
  // Slab kind 11 is the kind that get_door_orientation accepts, so the spot can take a door again
  // if its walls still stand. The slab keeps its owner.
  place_slab_type_on_map(11, x, y, slab_owner_now, 0);
  update_rooms_around_slab(map_to_slab[x], map_to_slab[y]);
  // Comes last, so that the views are worked out with the door gone and the slab replaced.
  reveal_around_viewers(at);
  return 1;
}

Thing* find_door_on_slab(int x, int y) {
  if (x < 0 || y < 0 || x > 255 || y > 255) return nullptr;
  const int cx = 3 * map_to_slab[x] + 1, cy = 3 * map_to_slab[y] + 1;
  if (cx > 255 || cy > 255) return nullptr;  // cell 255 lies in no whole slab
  return find_thing_on_cell(kThingDoor, -1, uint16_t(cx), uint16_t(cy));
}

int door_passable_by(const Thing& door, const Thing& thing) {
  if (door_locked(door) != 0 || thing.thing_class != kThingCreature) return 0;
  // Equal owners pass on the first test, without any player record being looked up.
  return thing.owner == door.owner || players_are_mutual_allies(thing.owner, door.owner) ? 1 : 0;
}

int creature_touches_door(const Thing& creature, const Coord3d& pos, int axes) {
  return door_cell_on_edges(creature, pos, axes) >= 0 ? 1 : 0;
}

int creature_blocked_by_door(Thing& creature, const Coord3d& pos, int axes) {
  const int32_t cell = door_cell_on_edges(creature, pos, axes);
  if (cell < 0) return 0;
  // The largest cell number, 255 × 256 + 255 = 65535, still fits the 16-bit field; the returned
  // number is one higher so that 0 can mean no door.
  if (Person* person = person_of(creature)) person->blocking_door_cell = uint16_t(cell);
  return cell + 1;
}

int get_door_orientation(int map_x, int map_y, int player) {
  if (map_x < 0 || map_y < 0 || map_x > 255 || map_y > 255) return 255;
  const int sx = map_to_slab[map_x], sy = map_to_slab[map_y];
  if (!slab_on_map(sx, sy)) return 255;
  const SlabMap& slab = slab_at(uint32_t(sx), uint32_t(sy));
  // The slab must already be of kind 11 and belong to the player; the walls around it then choose
  // the orientation.
  if (slab.slab != 11 || slab_owner(slab) != player) return 255;
  return kOrientationOfMask[doorway_mask(sx, sy)];
}

bool player_has_door_of_model(int kind, int player) {
  const ThingList* list = thing_list_get(kListDoors);
  for (int32_t i = list ? list->head : 0, guard = 0; i != 0 && guard < kThingSlots; ++guard) {
    const Thing* t = thing_get(uint32_t(i));
    if (t == nullptr) break;
    if (t->model == kind && t->owner == player) return true;
    i = t->class_next;
  }
  return false;
}

void zoom_to_next_door_of_model(int kind, int player) {
  if (kind <= 0 || kind >= kDoorKinds) return;
  const ThingList* list = thing_list_get(kListDoors);
  const Thing* last = thing_get(last_zoomed_door[kind]);
  // The remembered index may by now belong to another thing or to none, so the search resumes from
  // it only if it is still a door in use.
  const bool resume = last != nullptr && last->thing_class == kThingDoor && (last->flags & kThingInUse);
  int32_t start = resume ? last->class_next : (list ? list->head : 0);
  const Thing* found = nullptr;
  // The first pass runs from after the last door shown to the end of the list, the second from the
  // head. With doors A and B, after B the first pass finds nothing and the second gives A; a
  // single door is found again each time.
  for (int pass = 0; pass < 2 && found == nullptr; ++pass) {
    for (int32_t i = start, guard = 0; i != 0 && guard < kThingSlots; ++guard) {
      const Thing* t = thing_get(uint32_t(i));
      if (t == nullptr) break;
      if (t->model == kind && t->owner == player) {
        found = t;
        break;
      }
      i = t->class_next;
    }
    start = list ? list->head : 0;
  }
  if (found == nullptr) return;
  last_zoomed_door[kind] = found->index;
  Player* local = player_get(local_player_number);
  // The zoom goes out as a packet action of the local player, so the view is not moved here.
  if (Packet* packet = local ? player_packet(*local) : nullptr)
    set_packet_action(*packet, PCKT_ZOOM_TO_DOOR, found->index, 0);
}
