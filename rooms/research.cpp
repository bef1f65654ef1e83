/*
 * Turns the work of creatures in research rooms into points for their owner and spends those
 * points on a list of powers and rooms. Creatures enter through creature_start_research, and each
 * working turn in creature_researching adds to the dungeon's research_progress. Separately,
 * process_player_research compares that progress with the cost of the current entry, grants it and
 * picks the next open one. The two sides meet only in the Dungeon record, where a current_research
 * of -1 means nothing is chosen. An entry must therefore be chosen at player level before any
 * creature can start work.
 */
#include "core/local_player.h"
#include "rooms/research.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/player.h"
#include "creatures/Anger.h"
#include "creatures/combat_choice.h"
#include "creatures/creature_states.h"
#include "creatures/effects.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "creatures/turning_and_sight.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"
#include "rooms/ROOM.h"
#include "rooms/creature_work_values.h"
#include "rooms/room_work_fields.h"
#include "rooms/room_utilities.h"
#include "rooms/room_workers.h"
#include "rooms/room_kind_values.h"
#include "rooms/room_walk.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"

namespace {

constexpr const char* kModule = "Research";
constexpr int kPowerGrantedEvent = 7;
constexpr int kRoomGrantedEvent = 5;
constexpr int kResearchSparkle = 53;
constexpr int kCheerWindow = 50;
constexpr int kCheerState = 127;
constexpr int kResearchJob = 4;  // a kind's main job when research is what it lives for
constexpr int kDisturbAngerReason = 4;

// Spell book object model per power kind; 0 for none (POSSESS has no book).
constexpr uint16_t kSpellBookModel[20] = {0,  11, 12, 13, 14, 15, 16, 17, 18, 19,
                                          20, 21, 22, 23, 45, 46, 47, 48, 0,  134};

// Item numbers start at 1 and later index the dungeon's per-item arrays, so this test has to come
// before any such lookup. The upper limit of 19 for powers is also the last index of the book
// table.
bool item_in_range(int kind, int item) {
  switch (kind) {
    case kResearchPower: return item >= 1 && item <= 19;
    case kResearchRoom: return item >= 1 && item <= 16;
    case kResearchCreature: return item >= 1 && item <= 31;
    default: return false;
  }
}

// An entry takes six bytes: kind, item, then the cost with its lowest byte first. A cost of 1000
// is stored as 232, 3, 0, 0. The index is not checked here, so the caller must have made sure
// there is space. research_entry reads the same layout.
void write_entry(Dungeon& d, int n, const ResearchItem& e) {
  uint8_t* p = d.research_list + 6 * n;
  p[0] = e.kind;
  p[1] = e.item;
  for (int b = 0; b < 4; ++b) p[2 + b] = uint8_t(uint32_t(e.cost) >> (8 * b));
}

RoomWork fresh_cycle() {
  RoomWork w;
  w.phase = 3;
  return w;
}


// The first open entry of kind 1 or 2 from index `from`, or -1.
int next_open_entry(const Dungeon& d, int from) {
  // List order is research order. The limit is tested as well as the count, so a count that is too
  // large can't lead past the array. Kinds other than powers and rooms are reported and stepped
  // over.
  for (int n = from; n < d.research_count && n < kResearchItemsPerPlayer; ++n) {
    const ResearchItem e = research_entry(d, n);
    if (e.kind != kResearchPower && e.kind != kResearchRoom) {
      report_error(kModule, __LINE__, "Illegal research type in getting next research item");
      continue;
    }
    if (research_item_allowed(e, d)) return n;
  }
  return -1;
}

// The current entry, checked against the list (a loaded value may point past it).
bool current_entry(Dungeon& d, ResearchItem& out) {
  // An index outside the list is reported once and reset to -1, which makes the callers choose
  // afresh. When the result is false, `out` has not been written.
  if (d.current_research < 0) return false;
  if (d.current_research >= d.research_count || d.current_research >= kResearchItemsPerPlayer) {
    report_error(kModule, __LINE__, "Current research outside the research list");
    d.current_research = -1;
    return false;
  }
  out = research_entry(d, d.current_research);
  return true;
}

// Costs are scaled by 256 to match the fixed-point values from work_points. The product needs 64
// bits: a cost of 10,000,000 gives 2,560,000,000, which is more than an int32_t can hold.
int64_t cost_points(const ResearchItem& e) { return int64_t(e.cost) * 256; }

// Adding 128 lands in the middle of the cell, so centre cell 10 becomes 2688. Height stays 0, and
// grant_power works it out once the final spot is known.
Coord3d room_centre(const Room& room) {
  return Coord3d{uint16_t(room.centre_x * 256 + 128), uint16_t(room.centre_y * 256 + 128), 0};
}

// Places the power's book in a research room; false leaves the item due.
bool grant_power(int player, Dungeon& d, int power) {
  if (!d.power_allowed[power]) return true;
  // Storage is tested before a book is created, so a player with full rooms can be retried on
  // later calls without objects being made and deleted.
  if (find_room_with_spare_storage(player, kResearchRoomKind) == nullptr) return false;
  const Coord3d at = room_centre(*find_room_with_spare_storage(player, kResearchRoomKind));
  // The book starts at a room centre because the searches for a room and a spot below both take an
  // existing thing. If either fails, the book is deleted again.
  Thing* book = kSpellBookModel[power] ? create_object(at, kSpellBookModel[power], uint16_t(player), -1) : nullptr;
  if (book == nullptr) {
    report_error(kModule, __LINE__, "Could not create spell book");
    return false;
  }
  Room* room = find_random_room_with_capacity(*book, player, kResearchRoomKind, 0);
  Coord3d spot{};
  if (room == nullptr || !find_random_point_in_room_for_thing(*book, room, &spot)) {
    report_error(kModule, __LINE__, "Could not find a place for the spell book");
    delete_thing(*book);
    return false;
  }
  spot.z = uint16_t(get_thing_height_at(*book, spot));
  move_thing_in_map(*book, spot);
  player_add_spell(power, player);
  // The room's used capacity and its stored total both count the book and have to rise together.
  room->used_capacity = uint16_t(room->used_capacity + 1);
  set_room_stored_total(*room, room_stored_total(*room) + 1);
  create_event(book->pos.x, book->pos.y, kPowerGrantedEvent, player, power);
  create_effect(book->pos, kResearchSparkle, uint16_t(player));
  if (is_local(player)) play_announcer_message(43, 0, 1);
  // A non-zero count closes the entry for research_item_allowed, so the same power isn't chosen
  // again.
  d.power_count[power] = 1;
  return true;
}

// A room needs no storage space, so this grant can't be held up as a power's can. A research room
// with spare storage matters only for the sparkle.
void grant_room(int player, Dungeon& d, int kind) {
  if (!d.room_researchable[kind]) return;
  create_event(0, 0, kRoomGrantedEvent, player, kind);
  d.room_available[kind] = 1;
  if (is_local(player)) play_announcer_message(42, 0, 1);
  if (Room* room = find_room_with_spare_storage(player, kResearchRoomKind))
    create_effect(room_centre(*room), kResearchSparkle, uint16_t(player));
}

// Grants the entry; false when a power found no room for its book.
bool grant_entry(int player, Dungeon& d, const ResearchItem& e) {
  switch (e.kind) {
    case kResearchPower: return grant_power(player, d, e.item);
    case kResearchRoom: grant_room(player, d, e.item); return true;
    case kResearchCreature:
      if (d.creature_allowed[e.item]) d.creature_available[e.item] = 1;
      return true;
    default: report_error(kModule, __LINE__, "Illegal research type in process player research"); return true;
  }
}

// Returns the room only when the creature stands in the very room it was assigned to, and that
// room still has the right kind and owner. A captured room or a creature carried elsewhere gives
// null.
Room* own_work_room(const Thing& creature, int kind) {
  const Person* person = person_of(creature);
  Room* room = person ? room_get(person->work_room) : nullptr;
  Room* here = room_at_thing_position(creature);
  if (room == nullptr || here != room || room->kind != kind || room->owner != creature.owner) return nullptr;
  return room;
}

// Each experience level adds 35 percent of the skill, rounded down: skill 10 at level 2 gives 10 +
// 7 = 17, or 4352 after scaling by 256. An efficiency of 256 keeps the full value and 128 halves
// it. With skill 1 at level 2 the bonus rounds to 0.
int32_t work_points(const Thing& creature, int skill, const Room& room) {
  const Person* person = person_of(creature);
  const int level = person ? person->experience_level : 0;
  const int32_t points = scale_creature_value(creature, (skill + skill * level * 35 / 100) * 256);
  return int32_t(int64_t(points) * room.efficiency / 256);
}

void leave_and_restart(Thing& creature) {
  remove_creature_from_room(creature);
  initialise_creature_state(creature);
}

void note_nothing_to_research(const Thing& creature) {
  if (is_local(creature.owner)) play_announcer_message(46, 500, 1);
}

// The idle look-around of a researcher: new facings in phase 3, turning in phase 4,
// a walk to another point of the room at 128 counts.
void research_cycle(Thing& creature, Room& room) {
  Person* person = person_of(creature);
  if (person == nullptr || person->current_instance != 0) return;
  RoomWork w = room_work(*person);
  if (++w.counter < 128) {
    if (w.phase == 3 && w.counter % 16 == 0) {
      // The new facing lies within a quarter turn either side of the heading, on a circle of 2048.
      // Heading 100 with a roll of 0 gives -412, which the mask wraps to 1636.
      w.facing = uint16_t((game_random(0) & 1023) + creature.heading - 512) & 2047;
      w.phase = 4;
    } else if (w.phase == 4 && creature_turn_to_angle(creature, w.facing) < 56) {
      w.phase = 3;
    }
    set_room_work(*person, w);
    return;
  }
  if (setup_move_into_room(creature, room, 0)) {
    // The walk ends back at research: without a pending state it would end in no state at all.
    creature.pending_state = 31;
    set_room_work(*person, fresh_cycle());
    // The effect left behind shows experience: 54 up to level 2, 55 for levels 3 to 5, and 56
    // above that.
    const int level = person->experience_level;
    create_effect(creature.pos, uint16_t(level <= 2 ? 54 : level <= 5 ? 55 : 56), uint16_t(creature.owner));
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "I CANNOT MOVE IN RESEARCH ROOM C%d, M%d", creature.thing_class, creature.model);
  report_error(kModule, __LINE__, text);
  initialise_creature_state(creature);
}

}  // namespace

// The cost is rebuilt byte by byte, so neither alignment nor the machine's byte order matters. An
// index outside the list yields an entry with item 0, which item_in_range refuses for each kind.
ResearchItem research_entry(const Dungeon& d, int n) {
  if (n < 0 || n >= kResearchItemsPerPlayer) return ResearchItem{0, 0, 0};
  const uint8_t* p = d.research_list + 6 * n;
  const uint32_t cost = uint32_t(p[2]) | uint32_t(p[3]) << 8 | uint32_t(p[4]) << 16 | uint32_t(p[5]) << 24;
  return ResearchItem{p[0], p[1], int32_t(cost)};
}

// Appends to the end of the list and returns 0 if nothing was added. Duplicates are accepted; once
// the item is owned, the second entry is skipped as no longer open.
int add_research_item(int player, int kind, int item, int32_t cost) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return 0;
  if (!item_in_range(kind, item)) {
    report_error(kModule, __LINE__, "Illegal research item");
    return 0;
  }
  if (d->research_count >= kResearchItemsPerPlayer) {
    char text[48];
    std::snprintf(text, sizeof text, "TOO MUCH RESEARCH FOR PLAYER %d", player);
    report_error(kModule, __LINE__, text);
    return 0;
  }
  write_entry(*d, d->research_count, ResearchItem{uint8_t(kind), uint8_t(item), cost});
  d->research_count = uint8_t(d->research_count + 1);
  return 1;
}

// Results for single players are ignored, so one full list doesn't keep the item from the others.
int add_research_item_to_all(int kind, int item, int32_t cost) {
  for (int p = 0; p < kPlayerCount; ++p) add_research_item(p, kind, item, cost);
  return 1;
}

// Only the count is reset. Progress and current_research stay, and current_entry drops the old
// index when it is next read and lies beyond the shorter list.
void clear_research(int player) {
  if (Dungeon* d = dungeon_get(player)) {
    d->research_count = 0;
    d->research_cleared = 1;
  }
}

int get_next_research_item(const Dungeon& dungeon) { return next_open_entry(dungeon, 0); }

// An entry is open while the player is permitted the item and doesn't have it yet. The answer
// comes from the dungeon's present state and not from a mark on the entry, so an item that is lost
// becomes open again.
bool research_item_allowed(const ResearchItem& e, const Dungeon& d) {
  if (!item_in_range(e.kind, e.item)) {
    report_error(kModule, __LINE__, "Illegal research type in process player research");
    return false;
  }
  switch (e.kind) {
    case kResearchPower: return d.power_allowed[e.item] && d.power_count[e.item] == 0;
    case kResearchRoom: return d.room_researchable[e.item] && d.room_available[e.item] == 0;
    default: return d.creature_allowed[e.item] && d.creature_available[e.item] == 0;
  }
}

void process_player_research(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || d->room_count_of_kind[kResearchRoomKind] == 0) return;
  ResearchItem e{};
  // With nothing chosen, this call only picks an entry, and a grant has to wait for the next one.
  if (!current_entry(*d, e)) {
    d->current_research = get_next_research_item(*d);
    return;
  }
  if (!research_item_allowed(e, *d)) {
    d->current_research = get_next_research_item(*d);
    if (!current_entry(*d, e)) return;
  }
  if (int64_t(d->research_progress) < cost_points(e)) return;
  // A refused grant leaves both progress and entry untouched, so the book is tried again on the
  // next call while work goes on adding points.
  if (!grant_entry(player, *d, e)) return;
  // Surplus carries over: a cost of 10 needs 2560 points, so 3000 points leave 440 for the next
  // entry.
  d->research_progress = int32_t(int64_t(d->research_progress) - cost_points(e));
  d->last_research_turn = int32_t(game.game_turn);
  d->current_research = get_next_research_item(*d);
  d->research_completed += 1;
}

// Grants nothing itself. It raises progress to the exact cost, and the next
// process_player_research hands the item over through the usual checks.
void complete_current_research(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return;
  ResearchItem e{};
  if (!current_entry(*d, e) || !research_item_allowed(e, *d)) {
    d->current_research = get_next_research_item(*d);
    if (!current_entry(*d, e)) return;
  }
  d->research_progress = int32_t(cost_points(e));
}

int64_t get_research_cost(int player) {
  Dungeon* d = dungeon_get(player);
  ResearchItem e{};
  return d != nullptr && current_entry(*d, e) ? cost_points(e) : 0;
}

// Both outputs are written in either case, as 0 when no entry is current. The cost is capped at
// the largest int32_t because the scaled value may exceed it.
bool research_under_way(int player, int32_t* progress, int32_t* cost) {
  const Dungeon* d = dungeon_get(player);
  const int64_t points = get_research_cost(player);
  *progress = d && points > 0 ? d->research_progress : 0;
  *cost = int32_t(std::min<int64_t>(points, INT32_MAX));
  return *cost != 0;
}

bool creature_can_research(const Thing& creature) {
  if (creature.owner == game.player_numbers.neutral_player_number) return false;
  const Dungeon* d = dungeon_get(creature.owner);
  return d != nullptr && creature_research_skill(creature.model) != 0 && d->current_research >= 0;
}

namespace {

// A researcher of the kind that lives for research, on its turn, casts a spell at the
// first other creature of the room in its sight and sends it out of the room; with none
// in sight it walks toward the nearest one.
void disturb_other_researchers(Thing& creature, Room& room) {
  Person* person = person_of(creature);
  // The interval is tested for being positive before it is used as a divisor, and the order of the
  // conditions relies on that. Adding the creature's index keeps researchers of one kind from
  // acting on the same turn.
  const int interval = kind_disturb_interval(creature.model);
  if (person == nullptr || kind_values(creature.model).main_job != kResearchJob || interval <= 0 || person->current_instance != 0 ||
      (game.game_turn + creature.index) % uint32_t(interval) != 0)
    return;
  const int spell = choose_priority_ranged_attack(creature);
  if (spell <= 0) return;
  Thing* nearest = nullptr;
  int32_t nearest_distance = 0;
  Thing* seen = nullptr;
  for_each_room_slab(room, [&](uint32_t slab) {
    // A slab is three cells by three, and c counts through them row by row: c = 5 is column 2, row
    // 1. The search ends at the first creature in sight, while those out of sight only compete for
    // nearest.
    for (int c = 0; c < 9 && seen == nullptr; ++c)
      for_each_thing_on_cell(3 * slab_number_x(slab) + c % 3, 3 * slab_number_y(slab) + c / 3, [&](Thing& other) {
        if (other.thing_class != kThingCreature || &other == &creature || person_of(other) == nullptr) return true;
        const int32_t distance = get_combat_distance(creature, other);
        if (creature_can_see_within_range(creature, other, distance)) {
          seen = &other;
          return false;
        }
        if (nearest == nullptr || distance < nearest_distance) nearest = &other, nearest_distance = distance;
        return true;
      });
    return seen == nullptr;
  });
  if (seen != nullptr) {
    set_creature_instance(creature, spell, seen->index, nullptr);
    external_set_creature_state(*seen, kStateLeaveRoom);
    Person& out = *person_of(*seen);  // the leave-room state reads the room from the low half
    // Only the low 16 bits are replaced by the room index; the upper half keeps its value.
    out.state_sound_turn = (out.state_sound_turn & 0xFFFF0000u) | room.index;
    // The anger is booked to the creature that cast the spell, not to the one sent away.
    add_creature_anger(creature, kind_disturb_anger(creature.model), kDisturbAngerReason);
  } else if (nearest != nullptr &&
             setup_person_move_to_cell(creature, nearest->pos.x >> 8, nearest->pos.y >> 8, 0)) {
    creature.pending_state = 31;
    set_room_work(*person, fresh_cycle());
  }
}

}  // namespace

// Returns 1 on failure as well as success, so a caller must look at the creature's state to learn
// whether it is still researching.
int creature_research_step(Thing& creature) {
  Dungeon* d = dungeon_get(creature.owner);
  Room* room = own_work_room(creature, kResearchRoomKind);
  const int skill = creature_research_skill(creature.model);
  if (d == nullptr || room == nullptr || skill == 0 || d->current_research < 0 ||
      creature.owner == game.player_numbers.neutral_player_number) {
    initialise_creature_state(creature);
    return 1;
  }
  const int32_t gained = work_points(creature, skill, *room);
  // The sums are made unsigned because overflow of a signed total would be undefined behaviour.
  // Points are credited before the disturbance, which may send the creature walking.
  d->research_points_total = int32_t(uint32_t(d->research_points_total) + uint32_t(gained));
  d->research_progress = int32_t(uint32_t(d->research_progress) + uint32_t(gained));
  disturb_other_researchers(creature, *room);
  return 1;
}

int creature_start_research(Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr) return 0;
  set_room_work(*person, RoomWork{});
  Room* room = room_at_thing_position(creature);
  const bool own_room = room != nullptr && room->kind == kResearchRoomKind && room->owner == creature.owner;
  // Adding the creature comes last in the condition because it changes the room; the earlier tests
  // must have passed by then. If the walk can't be set up afterwards, the creature is taken out
  // again so its place isn't left occupied.
  if (creature_can_research(creature) && own_room && add_creature_to_room(creature, *room)) {
    // own_work_room compares this index with the room underfoot on each later turn.
    person->work_room = room->index;
    if (setup_move_into_room(creature, *room, 0)) {
      creature.pending_state = 31;
      set_room_work(*person, fresh_cycle());
      return 1;
    }
    char text[64];
    std::snprintf(text, sizeof text, "CANNOT MOVE IN RESEARCH ROOM C%d, M%d", creature.thing_class, creature.model);
    report_error(kModule, __LINE__, text);
    remove_creature_from_room(creature);
  } else if (const Dungeon* d = dungeon_get(creature.owner); d != nullptr && d->current_research < 0) {
    note_nothing_to_research(creature);
  }
  initialise_creature_state(creature);
  return 1;
}

int creature_researching(Thing& creature) {
  Room* room = own_work_room(creature, kResearchRoomKind);
  const Dungeon* d = dungeon_get(creature.owner);
  if (room == nullptr || d == nullptr) {
    leave_and_restart(creature);
    return 1;
  }
  if (d->current_research < 0) {
    note_nothing_to_research(creature);
    leave_and_restart(creature);
    return 1;
  }
  if (room->total_capacity < room->used_capacity) {
    if (is_local(creature.owner)) play_announcer_message(25, 0, 1);
    leave_and_restart(creature);
    return 1;
  }
  creature_research_step(creature);
  // The step may have restarted the creature or sent it toward a colleague. Cheering or the idle
  // cycle would then overwrite that new state.
  if (creature.state != 31) return 1;
  const uint32_t since = game.game_turn - uint32_t(d->last_research_turn);
  // For 50 turns after a grant each researcher gets a chance to cheer on one turn in four,
  // staggered by index. The completed count keeps the start of a game, before any grant, from
  // looking like a recent success.
  if (d->research_completed > 0 && since < kCheerWindow && ((game.game_turn + creature.index) & 3) == 0) {
    if (Person* person = person_of(creature)) person->state_timer = kCheerWindow;
    external_set_creature_state(creature, kCheerState);
    return 1;
  }
  research_cycle(creature, *room);
  return 1;
}
