// Creatures in rooms: job set-up, points in rooms, the room's creature list.
#include "rooms/room_workers.h"
#include "core/local_player.h"
#include "rooms/creature_work_values.h"

#include <cstdio>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/player.h"
#include "creatures/Anger.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "core/records/creature_stats.h"
#include "creatures/damage_and_death.h"
#include "creatures/Evil.h"
#include "creatures/moodneed.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "creatures/selection_and_discovery.h"
#include "kernel/objects.h"
#include "rooms/ROOM.h"
#include "rooms/lairs.h"
#include "rooms/room_walk.h"
#include "rooms/research.h"
#include "rooms/temple.h"
#include "rooms/training.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "world/collide.h"

namespace {

// Sends creatures to work in rooms and keeps the count and linked list of those inside.
// setup_creature_job_in_room checks refusal, ownership, ability and space, routes the creature to
// a cell and stores the room with a pending state; room_work_state_move_check enters that state
// once the creature stands in the room. Space is tested at set-up but taken by
// add_creature_to_room. used_capacity, the list links and kPersonInRoomList describe the same
// membership and must change together. The point searches walk a room's slabs, nine cells to a
// slab, and write their out parameter on success.
constexpr const char* kModule = "ROOM";
constexpr int kDiggerKind = 23;
constexpr int kRefuseJobAngerReason = 4;
constexpr uint16_t kRefusalCountdown = 50;

// A report naming room kinds in its text.
void report_room_kinds(int line, const char* format, int a, int b) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  report_error(kModule, line, text);
}

// ---- cells of a room ----

uint32_t cell_half_size(const Thing& thing) { return thing_footprint_width(thing) / 2; }

// The cell's centre at the height the thing would stand at, when it fits there.
bool place_at_cell(const Thing& thing, int cx, int cy, Coord3d* point) {
  // A cell spans 256 units, so adding 128 gives its middle: cell 10 becomes 2688. The height is
  // found first because the collision test needs the finished position, and the caller's point
  // stays untouched when the thing does not fit.
  Coord3d pos{static_cast<uint16_t>(cx * 256 + 128), static_cast<uint16_t>(cy * 256 + 128), 0};
  const uint32_t half = cell_half_size(thing);
  pos.z = static_cast<uint16_t>(get_thing_height_at_radius(thing, pos, half));
  if (thing_collides_with_map_at_radius(thing, pos, half)) return false;
  *point = pos;
  return true;
}

bool cell_is_solid(int cx, int cy) {
  return map_element_at(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)).flags & kCellSolid;
}
int nav_height(int cx, int cy) { return get_navigation_byte(cx, cy) & 0x0F; }
bool object_on_cell(int cx, int cy) {
  return find_thing_on_cell(kThingObject, -1, static_cast<uint16_t>(cx), static_cast<uint16_t>(cy)) !=
         nullptr;
}

// Only the low four bits of the navigation byte count as height here, and a creature accepts up to
// 3. The search that avoids a slab makes its own test and accepts 4.
bool cell_for_creature(int cx, int cy) { return !cell_is_solid(cx, cy) && nav_height(cx, cy) <= 3; }

// Cells whose column stands at floor level 1.
bool cell_is_open_floor(int cx, int cy) {
  return get_floor_height(Coord3d{static_cast<uint16_t>(cx * 256 + 128),
                                  static_cast<uint16_t>(cy * 256 + 128), 0}) == 256;
}

// The slab of the room's list at position n (wrapping), or 0.
uint32_t nth_room_slab(const Room& room, int n) {
  // n falls by one per slab visited, and the walk stops at the slab where it was 0. If the list
  // ends sooner the result stays 0, which random_room_walk takes as nothing to search.
  uint32_t found = 0;
  for_each_room_slab(room, [&](uint32_t slab) {
    if (n-- == 0) found = slab;
    return found == 0;
  });
  return found;
}

// Going back to first_slab when the link is 0 or out of range lets a walk that began in the middle
// of the list still reach the slabs before its start.
uint32_t next_room_slab(const Room& room, uint32_t slab) {
  const uint32_t next = game.slab_map[slab].next_slab;
  return next != 0 && next < kSlabCount ? next : room.first_slab;
}

// Walks at most slab_count slabs from a random one, each from a random cell, and
// takes the first cell for which `ok` holds and the thing fits.
template <typename CellOk>
bool random_room_walk(const Thing& thing, const Room& room, uint32_t skip_slab, Coord3d* point,
                      CellOk ok) {
  // slab_count bounds the walk, since next_room_slab wraps and would otherwise go round for ever.
  const int count = room.slab_count;
  uint32_t slab = nth_room_slab(room, static_cast<int>(game_random(static_cast<uint32_t>(count))));
  for (int n = 0; n < count && slab != 0; ++n, slab = next_room_slab(room, slab)) {
    // Passing 0 as skip_slab skips nothing, because the loop ends before it could reach slab 0. A
    // skipped slab still uses up one of the count steps.
    if (slab == skip_slab) continue;
    const int start = static_cast<int>(game_random(9));
    for (int i = 0; i < 9; ++i) {
      const int c = (start + i) % 9;
      // c numbers the cells of a slab row by row. For the slab at x 10, y 4, c = 5 gives column 2
      // and row 1, so the cell is 32, 13.
      const int cx = slab_number_x(slab) * 3 + c % 3;
      const int cy = slab_number_y(slab) * 3 + c / 3;
      if (ok(cx, cy) && place_at_cell(thing, cx, cy, point)) return true;
    }
  }
  return false;
}

// True means the room is empty of slabs and the caller must stop. The callers ask this before
// random_room_walk, so that no random number is drawn from a range of zero.
bool report_no_slabs(const Room& room) {
  if (room.slab_count != 0) return false;
  report_error(kModule, __LINE__, "Number of slabs for room is zero");
  report_error(kModule, __LINE__,
               (room.flags & kRoomInUse) ? "Room used structure is set" : "Room used structure is ZERO");
  return true;
}

// ---- creature list ----

void link_creature(Thing& creature, Person& person, Room& room) {
  // The newcomer goes in at the head. The old head must get its back link before first_creature is
  // overwritten, as that field is the only way to find it.
  person.room_next = room.first_creature;
  person.room_prev = 0;
  if (Thing* old = room_list_creature(room.first_creature)) person_of(*old)->room_prev = creature.index;
  room.first_creature = creature.index;
}

// A creature with no predecessor is taken to be the head, so first_creature moves on to its
// successor. Both own links are cleared at the end, after the neighbours have been joined through
// them.
void unlink_creature(Person& person, Room& room) {
  Thing* prev = room_list_creature(person.room_prev);
  Thing* next = room_list_creature(person.room_next);
  if (prev) person_of(*prev)->room_next = person.room_next;
  else if (room.first_creature != 0) room.first_creature = person.room_next;
  if (next) person_of(*next)->room_prev = person.room_prev;
  person.room_next = 0;
  person.room_prev = 0;
}

// A count already at 0 is reported and left alone, since taking one off would wrap it to 65535.
// The creature is unlinked in either case. The room left is kept in previous_work_room before
// work_room is cleared.
int remove_from(Thing& creature, Person& person, Room& room) {
  if (room.used_capacity == 0)
    report_room_kinds(__LINE__, "Attempt to remove a creature from room type %d with too little used space",
                      room.kind, 0);
  else
    room.used_capacity = static_cast<uint16_t>(room.used_capacity - 1);
  unlink_creature(person, room);
  (void)creature;
  person.previous_work_room = person.work_room;
  person.work_room = 0;
  person.person_state_flags &= static_cast<uint8_t>(~kPersonInRoomList);
  return 1;
}

// ---- job set-up ----

enum class Who : uint8_t { Nobody, OwnDigger, Own, OwnNotDigger, AnyButOwnDigger };
// Centre uses the room's stored centre cell without testing it here, Random draws a cell, and
// First takes the earliest suitable cell in slab order, so it gives the same cell until the room
// or map changes.
enum class Target : uint8_t { Centre, Random, First };
using JobTest = bool (*)(const Thing& creature, const Room& room);

// One row holds the rules for sending a creature to one kind of room. The treasure kind has two
// rows, so a lookup by kind alone is not enough; job_row_for also looks at the creature.
struct RoomJobRow {
  int kind;
  Who who;
  // Null means no further test beyond ownership and space.
  JobTest test;
  bool needs_space;
  Target target;
  // The state the creature enters on arrival, not the one it is in while walking.
  int pending_state;
  // 0 means a full room turns the creature away silently.
  int full_message;
  int interval_assist_on;
  int interval_assist_off;
  // When true, the message is for the room's owner instead of the creature's. These can differ in
  // the torture row, which admits creatures of other players.
  bool message_to_room_owner;
};

bool holds_gold(const Thing& creature, const Room&) { return thing_gold(creature) > 0; }
bool room_has_pay(const Thing&, const Room& room) { return room.used_capacity > 0; }
bool can_research(const Thing& c, const Room&) { return creature_can_research(c) != 0; }
bool can_train(const Thing& c, const Room&) { return creature_can_train(c) != 0; }
bool can_manufacture(const Thing& c, const Room&) {
  return creature_stats_of(c.model).may_manufacture > 0;
}
bool can_scavenge(const Thing& c, const Room&) { return creature_stats_of(c.model).may_scavenge > 0; }

// Treasure rows are chosen by whether the creature digs; lairs are set up apart.
constexpr RoomJobRow kJobRows[] = {
    {kRoomEntrance, Who::OwnNotDigger, nullptr, false, Target::Centre, 90, 0, 0, 0, false},
    {kRoomTreasure, Who::OwnDigger, holds_gold, false, Target::Random, 7, 0, 0, 0, false},
    {kRoomTreasure, Who::OwnNotDigger, room_has_pay, false, Target::Random, 76, 0, 0, 0, false},
    {kRoomResearch, Who::Own, can_research, true, Target::First, 30, 25, 0, 500, true},
    {kRoomPrison, Who::AnyButOwnDigger, nullptr, false, Target::Random, 40, 0, 0, 0, false},
    {kRoomTorture, Who::AnyButOwnDigger, nullptr, true, Target::Random, 42, 27, 0, 500, true},
    {kRoomTraining, Who::Own, can_train, true, Target::First, 32, 28, 500, 0, false},
    {kRoomWorkshop, Who::OwnNotDigger, can_manufacture, true, Target::First, 44, 29, 500, 0, false},
    {kRoomScavenger, Who::OwnNotDigger, can_scavenge, true, Target::First, 46, 30, 0, 0, false},
    {kRoomTemple, Who::OwnNotDigger, nullptr, true, Target::First, 82, 31, 500, 0, false},
    {kRoomBarracks, Who::OwnNotDigger, nullptr, true, Target::First, 64, 33, 500, 0, false},
    {kRoomHatchery, Who::OwnNotDigger, nullptr, false, Target::First, 19, 0, 0, 0, false},
    {kRoomGuardPost, Who::OwnNotDigger, nullptr, true, Target::First, 104, 0, 0, 0, false},
};

bool who_may_go(Who who, const Thing& creature, const Room& room) {
  const bool own = creature.owner == room.owner;
  const bool digger = creature.model == kDiggerKind;
  switch (who) {
    case Who::OwnDigger: return own && digger;
    case Who::Own: return own;
    case Who::OwnNotDigger: return own && !digger;
    case Who::AnyButOwnDigger: return !(own && digger);
    case Who::Nobody: break;
  }
  return false;
}

// For treasure rooms the row is skipped when exactly one of "row is for diggers" and "creature is
// a digger" holds. Model 23 thus gets the row with pending state 7 and other models the one with
// 76. Ownership is not settled here, so who_may_go must still be asked.
const RoomJobRow* job_row_for(const Thing& creature, const Room& room) {
  for (const RoomJobRow& row : kJobRows) {
    if (row.kind != room.kind) continue;
    if (row.kind == kRoomTreasure && (row.who == Who::OwnDigger) != (creature.model == kDiggerKind))
      continue;
    return &row;
  }
  return nullptr;
}

bool local_assistant_on() {
  const Dungeon* dungeon = dungeon_get(local_player_number);
  return dungeon && (dungeon->dungeon_flags & 1);
}

// Plays only if the player concerned is the local one. For a full training room that is the
// creature's owner, who gets message 28 with an interval of 500 when the assistant flag is on and
// 0 when it is off.
void room_full_message(const RoomJobRow& row, const Thing& creature, const Room& room) {
  if (row.full_message == 0) return;
  const int hearer = row.message_to_room_owner ? room.owner : creature.owner;
  if (hearer != local_player_number) return;
  play_announcer_message(row.full_message,
                         local_assistant_on() ? row.interval_assist_on : row.interval_assist_off, 1);
}

// Called after can_research has failed, which alone does not say why. The message plays only if
// the creature has research skill and its owner's current_research is negative, so a creature with
// no skill stays silent.
void nothing_to_research_message(const Thing& creature, const Room& room) {
  const Dungeon* owner = dungeon_get(creature.owner);
  if (creature.owner == neutral_player() || creature_research_skill(creature.model) <= 0 || !owner ||
      owner->current_research >= 0 || room.owner != local_player_number)
    return;
  play_announcer_message(46, 500, 1);
}

// False covers both a room with no suitable cell and a cell that the creature cannot be set
// walking to; callers treat the two alike.
bool route_to_target(Thing& creature, Room& room, Target target) {
  Coord3d point{};
  switch (target) {
    case Target::Centre: return setup_person_move_to_cell(creature, room.centre_x, room.centre_y, 0) != 0;
    case Target::Random:
      if (!find_random_point_in_room_for_creature(creature, &room, &point)) return false;
      break;
    case Target::First:
      if (!find_first_point_in_room_for_creature(creature, room, &point)) return false;
      break;
  }
  return setup_person_move_to_coord(creature, point, 0) != 0;
}

// Call this after the route is set. target_room is what room_work_state_move_check compares on
// arrival, so a job that relies on that check must store the room.
void set_job(Thing& creature, Person& person, const Room& room, int pending, bool store_room) {
  creature.pending_state = static_cast<uint8_t>(pending);
  if (store_room) person.target_room = room.index;
}

// The slap haste is cleared and the base speed renewed before the sleep test, so both changes stay
// even when the job is then turned down.
int setup_lair_job(Thing& creature, Person& person, Room& room) {
  person.slap_haste_turns = 0;
  person.base_speed = static_cast<uint16_t>(get_creature_speed(creature));
  if (!creature_can_go_to_sleep(creature)) return 0;
  // A creature whose lair is already in this room heads for that lair and target_room is left as
  // it was. If that move cannot be set up, it falls through and is sent to the first suitable cell
  // as a newcomer.
  if (person.lair_room == room.index && setup_move_to_lair(creature)) {
    set_job(creature, person, room, kStateGoToLairToSleep, false);
    return 1;
  }
  if (!route_to_target(creature, room, Target::First)) return 0;
  set_job(creature, person, room, kStateArriveAtNewLair, true);
  return 1;
}

// This is more than a query: a refusal adds anger and tries to change the creature's state. It
// returns true even if the state change fails, so the job is off either way. A room kind without a
// job flag cannot be refused.
bool refuses_job(Thing& creature, const Room& room) {
  const int flag = room_kind_job_flag(room.kind);
  const CreatureStats& stats = creature_stats_of(creature.model);
  if (flag == 0 || !(stats.refused_jobs & flag)) return false;
  add_creature_anger(creature, static_cast<int16_t>(stats.field105), kRefuseJobAngerReason);
  // The refusal lasts as long as the state's own countdown, which it reads from state_timer.
  if (external_set_creature_state(creature, kStateRefuseJob))
    if (Person* person = person_of(creature)) person->state_timer = kRefusalCountdown;
  return true;
}

}  // namespace

// ---- points ----

int find_first_point_in_room_for_creature(const Thing& thing, const Room& room, Coord3d* point) {
  bool found = false;
  for_each_room_slab(room, [&](uint32_t slab) {
    for (int c = 0; c < 9 && !found; ++c) {
      const int cx = slab_number_x(slab) * 3 + c % 3;
      const int cy = slab_number_y(slab) * 3 + c / 3;
      found = cell_for_creature(cx, cy) && place_at_cell(thing, cx, cy, point);
    }
    // Returning false ends the slab walk. Together with the test in the cell loop it keeps the
    // first hit from being overwritten by a later cell.
    return !found;
  });
  if (!found) report_error(kModule, __LINE__, "Could not find valid FIRST point in room for creature");
  return found;
}

// A null room is allowed and ends in the report and 0. The order of the two tests matters, as the
// walk expects a room with at least one slab.
int find_random_point_in_room_for_creature(const Thing& thing, const Room* room, Coord3d* point) {
  if (room && report_no_slabs(*room)) return 0;
  if (room && random_room_walk(thing, *room, 0, point, cell_for_creature)) return 1;
  report_error(kModule, __LINE__, "Could not find valid RANDOM point in room for creature");
  return 0;
}

int find_random_point_in_room_for_thing(const Thing& thing, const Room* room, Coord3d* point) {
  if (room && report_no_slabs(*room)) return 0;
  // Stricter than the test for creatures: the column must stand exactly one cell high, 256 units,
  // and hold no object, so things are not stacked on one cell.
  auto ok = [](int cx, int cy) { return cell_is_open_floor(cx, cy) && !object_on_cell(cx, cy); };
  if (room && random_room_walk(thing, *room, 0, point, ok)) return 1;
  report_error(kModule, __LINE__, "Could not find valid RANDOM point in room for thing");
  return 0;
}

int find_random_point_in_room_avoiding_slab(const Thing& thing, const Room& room, Coord3d* point,
                                            uint32_t slab) {
  // With a single slab there is nothing left once one is avoided, so this ends quietly. The report
  // further down is for rooms that had other slabs but no usable cell.
  if (room.slab_count <= 1) return 0;
  auto ok = [](int cx, int cy) {
    return !cell_is_solid(cx, cy) && nav_height(cx, cy) <= 4 && !object_on_cell(cx, cy);
  };
  if (random_room_walk(thing, room, slab, point, ok)) return 1;
  report_error(kModule, __LINE__, "Could not find valid RANDOM point in room for thing");
  return 0;
}

int find_point_in_another_room_of_kind(const Thing& thing, const Room& room, Coord3d* point) {
  auto qualifies = [&](const Room& r) {
    // The given room is left out by address, so the caller must pass the room record itself and
    // not a copy. Rooms whose stored total has reached capacity are left out too.
    return &r != &room && room_stored_total(r) < static_cast<int32_t>(r.total_capacity);
  };
  int count = 0;
  for_each_room_of_kind(room.owner, room.kind, [&](Room& r) { return count += qualifies(r), true; });
  if (count == 0) return 0;
  const int start = static_cast<int>(game_random(static_cast<uint32_t>(count)));
  bool found = false;
  // Two passes make a circle from the random start. With three qualifying rooms and start 1, the
  // first pass tries rooms 1 and 2 and the second tries room 0, so each gets its turn before the
  // search fails.
  for (int pass = 0; pass < 2 && !found; ++pass) {
    int seen = 0;
    for_each_room_of_kind(room.owner, room.kind, [&](Room& r) {
      if (!qualifies(r)) return true;
      const bool in_pass = pass == 0 ? seen >= start : seen < start;
      ++seen;
      found = in_pass && find_random_point_in_room_for_thing(thing, &r, point);
      return !found;
    });
  }
  return found;
}

int find_work_point_in_room(const Thing& creature, const Room& room, Coord3d* point) {
  // The steps lead to the slabs at y - 1, x + 1, y + 1 and x - 1, in that order; the random first
  // entry only turns the starting point.
  static constexpr int kStep[4] = {-kSlabsPerSide, 1, kSlabsPerSide, -1};
  // Shifting by 8 turns a position into a cell and dividing by 3 turns that into a slab. A
  // creature at x 8064, y 3456 is on cell 31, 13 and so on slab 10, 4.
  const int own = (creature.pos.y >> 8) / 3 * kSlabsPerSide + (creature.pos.x >> 8) / 3;
  const int first = static_cast<int>(game_random(4));
  const int start_cell = static_cast<int>(game_random(9));
  const bool avoids = creature_stats_of(creature.model).avoids_hazards != 0;
  int result = -1;  // -1 go on, 0 stop without a point, 1 found
  auto try_slab = [&](int slab) {
    // The range test must come before the map is indexed. Comparing the slab's room keeps the
    // creature from being led out of its own room.
    if (slab <= 0 || slab >= kSlabCount || game.slab_map[slab].room != room.index) return;
    for (int i = 0; i < 9 && result < 0; ++i) {
      const int c = (start_cell + i) % 9;
      const int cx = slab % kSlabsPerSide * 3 + c % 3;
      const int cy = slab / kSlabsPerSide * 3 + c / 3;
      if (cell_is_solid(cx, cy) || (avoids && cell_has_hazard_floor(cx, cy))) continue;
      // The first cell that is neither solid nor a hazard the creature avoids settles the search.
      // If the creature does not fit there, the result is 0 and no further cell or slab is tried.
      result = place_at_cell(creature, cx, cy, point) ? 1 : 0;
    }
  };
  for (int i = 0; i < 4 && result < 0; ++i) try_slab(own + kStep[(first + i) % 4]);
  // The slab underfoot is a last resort, used when no neighbour offered a candidate cell, so a
  // working creature tends to move about the room.
  if (result < 0) try_slab(own);
  return result == 1;
}

// ---- moving into rooms ----

int setup_move_into_room(Thing& creature, Room& room, int nav_flag) {
  const uint8_t flags = static_cast<uint8_t>(nav_flag);
  // If the centre of an entrance cannot be reached, control drops to the random point below, so
  // the entrance gets a second chance.
  if (room.kind == kRoomEntrance && setup_person_move_to_cell(creature, room.centre_x, room.centre_y, flags))
    return 1;
  Coord3d point{};
  if (!find_random_point_in_room_for_creature(creature, &room, &point)) return 0;
  return setup_person_move_to_coord(creature, point, flags) != 0;
}

int setup_move_to_first_point_in_room(Thing& creature, Room& room, int nav_flag) {
  Coord3d point{};
  if (!find_first_point_in_room_for_creature(creature, room, &point)) return 0;
  return setup_person_move_to_coord(creature, point, static_cast<uint8_t>(nav_flag)) != 0;
}

// The answer rests on one cell, the first suitable one. A room whose first cell is cut off counts
// as out of reach even if another cell could be walked to.
int creature_can_reach_room(Thing& creature, const Room& room, int nav_flag) {
  Coord3d point{};
  if (!find_first_point_in_room_for_creature(creature, room, &point)) return 0;
  return init_creature_route_to(creature, point, nav_flag) != 0;
}

int setup_move_to_room_work_point(Thing& creature, const Room& room) {
  Coord3d point{};
  if (!find_work_point_in_room(creature, room, &point)) return 0;
  return setup_person_move_to_coord(creature, point, 0) != 0;
}

// Other rooms need one unit per creature, a lair the creature's lair_size. With 5 of 6 used, a
// size of 2 gives 7 and is turned down. Nothing is reserved here.
int room_has_space_for_creature(const Room& room, const Thing& creature) {
  const int need = room.kind == kRoomLair ? creature_stats_of(creature.model).lair_size : 1;
  return room.used_capacity + need <= room.total_capacity;
}

int setup_creature_job_in_room(Thing& creature, Room* room) {
  Person* person = person_of(creature);
  if (!room || !person || !(room->flags & kRoomInUse)) return 0;
  // Refusal comes ahead of the ownership, ability and space tests, so a creature can be angered by
  // a room that would not have taken it anyway.
  if (refuses_job(creature, *room)) return 0;
  if (room->kind == kRoomLair)
    return creature.owner == room->owner && creature.model != kDiggerKind
               ? setup_lair_job(creature, *person, *room)
               : 0;
  const RoomJobRow* row = job_row_for(creature, *room);
  if (!row || !who_may_go(row->who, creature, *room)) return 0;
  if (row->test && !row->test(creature, *room)) {
    if (row->kind == kRoomResearch) nothing_to_research_message(creature, *room);
    return 0;
  }
  // Several creatures may pass this test for the same last place while they are still walking. The
  // place goes to whichever is added to the room first.
  if (row->needs_space && !room_has_space_for_creature(*room, creature)) {
    room_full_message(*row, creature, *room);
    return 0;
  }
  // The changes to the person below wait until a route exists, so a failed move leaves no captive
  // flag or training mode behind.
  if (!route_to_target(creature, *room, row->target)) return 0;
  int pending = row->pending_state;
  // A creature whose model has job 64 enters its own player's torture room under a different state
  // from the one in the table.
  if (row->kind == kRoomTorture && creature.owner == room->owner && creature_model_has_job(creature, 64))
    pending = kStateArriveAtTortureOwn;
  if (row->kind == kRoomPrison || row->kind == kRoomTorture) person->person_state_flags |= kPersonCaptive;
  if (row->kind == kRoomTraining && creature.model == kDiggerKind) person->training_mode = 4;
  if (row->kind == kRoomTemple) creature_remove_temple_spells(creature);
  set_job(creature, *person, *room, pending, true);
  return 1;
}

// ---- the room's creature list ----

int add_creature_to_room(Thing& creature, Room& room) {
  Person* person = person_of(creature);
  if (!person) return 0;
  // Membership elsewhere is ended first, because the links in the person record can serve only one
  // list at a time.
  if (Room* old = room_get(person->work_room)) {
    report_room_kinds(__LINE__, "Attempt to add creature to room type %d when he is a member of type %d",
                      room.kind, old->kind);
    remove_creature_from_room(creature);
  }
  // After a normal removal the flag is clear. It is still set here when work_room led to no room,
  // and linking such a creature could damage a list it is still part of.
  if (person->person_state_flags & kPersonInRoomList) {
    report_error(kModule, __LINE__, "Creature is still flagged as in a room");
    return 0;
  }
  // A full room leaves the creature outside every list, even if it was just taken out of its old
  // room above.
  if (room.used_capacity + 1 > room.total_capacity) return 0;
  room.used_capacity = static_cast<uint16_t>(room.used_capacity + 1);
  person->work_room = room.index;
  link_creature(creature, *person, room);
  person->person_state_flags |= kPersonInRoomList;
  return 1;
}

// Finds the room through the creature's own work_room. Without the list flag nothing happens, so a
// second call does no harm to the count.
int remove_creature_from_room(Thing& creature) {
  Person* person = person_of(creature);
  if (!person || !(person->person_state_flags & kPersonInRoomList)) return 0;
  Room* room = room_get(person->work_room);
  if (!room) {
    // A pending or damaged work room: the creature leaves without a list to leave.
    person->person_state_flags &= static_cast<uint8_t>(~kPersonInRoomList);
    person->work_room = 0;
    // The creature's own links are cleared without joining its neighbours, and no room's
    // used_capacity changes. Whoever rebuilds the lists must do the counting.
    person->room_next = person->room_prev = 0;
    return 0;
  }
  return remove_from(creature, *person, *room);
}

// For callers that know the room, even when work_room does not lead to one. The room must be the
// one whose list holds the creature, because its count and possibly its head are changed.
int remove_creature_from_given_room(Thing& creature, Room& room) {
  Person* person = person_of(creature);
  if (!person || !(person->person_state_flags & kPersonInRoomList)) return 0;
  return remove_from(creature, *person, room);
}

// Adds to used_capacity instead of replacing it, so the caller must clear it first. With three
// creatures listed, 0 becomes 3, and a second call would make it 6.
void count_workers_in_room(Room& room) {
  int n = 0;
  Thing* t = room_list_creature(room.first_creature);
  // The limit ends the walk on a list that loops back on itself. A creature left over after it is
  // the sign of such a loop, and the capped number is still added.
  for (; t && n < kMaxCreatureWalk; ++n) t = room_list_creature(person_of(*t)->room_next);
  if (t) report_error(kModule, __LINE__, "Infinite loop in count_workers_in_room");
  room.used_capacity = static_cast<uint16_t>(room.used_capacity + n);
}

// ---- states ----

int room_work_state_move_check(Thing& creature) {
  // Returns 1 only when the pending state was entered. Standing in a different room, even one of
  // the same kind, does not count as arrival, and a target_room of 0 means there is no room to
  // arrive at.
  Person* person = person_of(creature);
  if (!person || person->target_room == 0) return 0;
  const Room* here = room_at_thing_position(creature);
  if (!here || here->index != person->target_room) return 0;
  internal_set_creature_state(creature, creature.pending_state);
  return 1;
}

int idle_state(Thing&) { return 1; }
