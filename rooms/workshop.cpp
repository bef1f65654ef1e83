/*
 * Turns the work of creatures in a workshop into crates of traps and doors. Workers in state 45
 * add points to their dungeon's progress; process_manufacture compares that progress with the
 * chosen item's requirement, has the crate made and then chooses again. Two sets of books must
 * agree: the dungeon's crate count per kind, and each room's used capacity and stored total.
 * Making or taking a crate object changes the room's books, while separate functions change the
 * dungeon's, so a caller has to do both. The rest moves a worker through a cycle of finding a
 * machine, standing beside it and striking.
 */
#include "core/local_player.h"
#include "rooms/workshop.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/effects.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "creatures/turning_and_sight.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/model_tables.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/creature_work_values.h"
#include "rooms/room_work_fields.h"
#include "rooms/room_utilities.h"
#include "rooms/room_workers.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"

namespace {

constexpr const char* kModule = "Workshop";
constexpr int kTrapClass = 8, kDoorClass = 9;
constexpr int kTrapKindCount = 7, kDoorKindCount = 5;
// Indexed by kind; slot 0 holds 0, which crate_model_of's callers read as no crate.
constexpr uint16_t kTrapCrateModels[kTrapKindCount] = {0, 94, 95, 96, 97, 98, 99};
constexpr uint16_t kDoorCrateModels[kDoorKindCount] = {0, 106, 107, 108, 109};
constexpr uint16_t kMachineModels[2] = {26, 114};
constexpr int kCrateMadeEffect = 56;
constexpr int kCrateSample = 89;
constexpr int kTrapKnownEvent = 8, kDoorKnownEvent = 9;
constexpr int kCheerInstance = 34, kBlowInstance = 1;
// Both count calls of the work cycle: one is the wait before looking for a machine, the other the
// length of a spell of work.
constexpr int kSpotCountdown = 50, kWorkCountdown = 75;

constexpr WorkshopItem kWorkshopRows[kWorkshopItems] = {
    {16, 0, 0, 0, 201},     {16, 1, 130, 152, 578}, {16, 2, 132, 154, 579}, {16, 3, 134, 156, 580},
    {16, 4, 136, 158, 581}, {16, 5, 138, 160, 582}, {16, 6, 140, 162, 583}, {18, 1, 144, 166, 590},
    {18, 2, 146, 168, 591}, {18, 3, 148, 170, 592}, {18, 4, 150, 172, 593},
};


// values[0] of a settings row is the manufacture level a kind needs; values[1], read by
// get_manufacture_points, is its cost.
int32_t manufacture_level_of(int thing_class, int kind) {
  if (thing_class == kTrapClass && kind > 0 && kind < kTrapKindCount) return game.settings.traps[kind].values[0];
  if (thing_class == kDoorClass && kind > 0 && kind < kDoorKindCount) return game.settings.doors[kind].values[0];
  return 0;
}

// The dungeon's crate and known bytes of a kind; none outside the tables.
uint8_t* crates_of(Dungeon& d, int thing_class, int kind) {
  if (thing_class == kTrapClass && kind > 0 && kind < kTrapKindCount) return &d.trap_crates[kind];
  if (thing_class == kDoorClass && kind > 0 && kind < kDoorKindCount) return &d.door_crates[kind];
  return nullptr;
}
// The bounds match those of crates_of, so a kind that has a crate byte also has a known byte.
// finish_item and add_crate_to_dungeon rely on this when they use the result without a null check.
uint8_t* known_of(Dungeon& d, int thing_class, int kind) {
  if (thing_class == kTrapClass && kind > 0 && kind < kTrapKindCount) return &d.trap_known[kind];
  if (thing_class == kDoorClass && kind > 0 && kind < kDoorKindCount) return &d.door_known[kind];
  return nullptr;
}

// Each step needs more slabs than a square of side 3, 4, 5 or 6 holds: 9 slabs give level 0, 10
// give 1, 17 give 2 and 37 give 4.
int manufacture_level_for_slabs(int slabs) {
  if (slabs < 10) return 0;
  if (slabs < 17) return 1;
  if (slabs < 26) return 2;
  if (slabs < 37) return 3;
  return 4;
}

// A thing_class of 0 means that nothing has been offered yet.
struct Candidate {
  int thing_class = 0;
  int kind = 0;
  int crates = 0;
  int32_t level = 0;
};

// The kind with the fewest crates wins, then the lowest level: 1 crate at level 4 beats 2 crates
// at level 1. The comparisons are strict, so on a full tie the earlier offer stays.
void consider(Candidate& best, const Candidate& c) {
  if (best.thing_class == 0 || c.crates < best.crates || (c.crates == best.crates && c.level < best.level)) best = c;
}

// A finished item: the crate is placed and counted, the progress paid. False when it
// stays due: the item then stays chosen, its points kept, until it can be made.
bool finish_item(int player, Dungeon& d, int32_t points) {
  const int thing_class = d.manufacture_class, kind = d.manufacture_kind;
  uint8_t* crates = crates_of(d, thing_class, kind);
  if (crates == nullptr) return false;
  // The cap is checked first, so that no crate is made that could not be counted.
  if (*crates > kMaxCratesOfKind - 1) {
    report_error(kModule, __LINE__, "Too many crates of this kind");
    return false;
  }
  // This must run before the known byte is set below, because it raises the event for a new kind
  // only while that byte is still 0.
  if (!create_manufactured_crate(player, thing_class, kind)) {
    report_error(kModule, __LINE__, "COULD NOT CREATE MANUFACTURED ITEM");
    return false;
  }
  *crates = uint8_t(*crates + 1);
  if (thing_class == kDoorClass) {
    d.doors_made += 1;
  } else {
    d.traps_made += 1;
  }
  if (is_local(player)) play_announcer_message(thing_class == kDoorClass ? 44 : 45, 0, 1);
  *known_of(d, thing_class, kind) = 1;
  // Only the cost is taken off, so surplus work counts towards the next item: a cost of 100 points
  // is 25600, and progress of 26000 leaves 400.
  d.manufacture_progress = int32_t(int64_t(d.manufacture_progress) - int64_t(points) * 256);
  // The workers' cheering is timed from this turn and also needs items_made above 0.
  d.last_manufacture_turn = int32_t(game.game_turn);
  d.items_made += 1;
  return true;
}

// A cell number holds x in its low byte and y in its high byte, and a cell is 256 units wide. Cell
// 0x0A05 is x 5, y 10, so its centre is 1408, 2688.
Coord3d cell_number_centre(int cell) {
  return Coord3d{uint16_t((cell & 0xFF) * 256 + 128), uint16_t((cell >> 8) * 256 + 128), 0};
}

bool own_workshop_slab(int sx, int sy, int owner) {
  // The map test comes first because the slab number computed next is only meaningful for
  // coordinates on the map.
  if (!slab_on_map(sx, sy)) return false;
  const Room* room = room_of_slab(uint32_t(sy * kSlabsPerSide + sx));
  return room != nullptr && room->kind == kWorkshopRoomKind && room->owner == owner;
}

// Looks for either machine model on the nine cells of the slab; a machine of another owner doesn't
// count.
Thing* machine_on_slab(int sx, int sy, int owner) {
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx)
      for (uint16_t model : kMachineModels) {
        Thing* t = find_thing_on_cell(kThingObject, int16_t(model), uint16_t(3 * sx + dx), uint16_t(3 * sy + dy));
        if (t != nullptr && t->owner == owner) return t;
      }
  return nullptr;
}

bool other_worker_on_cell(const Thing& creature, int cell) {
  const MapElement& m = map_element_at(uint32_t(cell & 0xFF), uint32_t(cell >> 8));
  // The guard ends the walk after kThingSlots links, so a damaged chain can't loop forever.
  for (uint32_t i = map_first_thing(m), guard = 0; i != 0 && guard < kThingSlots; ++guard) {
    const Thing* t = thing_get(i);
    if (t == nullptr) break;
    if (t != &creature && t->thing_class == kThingCreature && t->state == 45) return true;
    i = t->mapwho_next;
  }
  return false;
}

// Declared ahead because the steps of the cycle fall back on it when they fail, and it is defined
// after them.
void pick_workshop_spot(Thing& creature, RoomWork& w, bool reset);

// Substate 1 with a machine found: walk to the machine's cell; there, substate 2.
void cycle_walk_to_machine(Thing& creature, RoomWork& w) {
  // A result of 0 means still walking, a negative one that the walk failed, and a positive one
  // that the creature is there.
  const int arrived = creature_move_to(creature, cell_number_centre(w.machine_cell), get_creature_speed(creature), 0, 0);
  if (arrived == 0) return;
  if (arrived < 0) {
    // Without a reset the countdown set when the machine was found is kept, so the creature waits
    // it out before searching again.
    pick_workshop_spot(creature, w, false);
    return;
  }
  w.substate = 2;
}

// Substate 1: wait, then look for a machine from a random slab of the room and walk to it.
void cycle_seek_machine(Thing& creature, Room& room, RoomWork& w) {
  // A machine cell of 0 stands for none found yet; otherwise the search is over and only the walk
  // remains.
  if (w.machine_cell != 0) {
    cycle_walk_to_machine(creature, w);
    return;
  }
  if (w.countdown > 0) {
    --w.countdown;
    return;
  }
  // Keeps the random range at 1 or more even for a room with no slabs counted.
  const int slabs = room.slab_count > 0 ? room.slab_count : 1;
  int n = int(game_random(uint32_t(slabs)));
  uint32_t slab = room.first_slab;
  // Slabs of a room form a chain through next_slab, ended by 0. Stepping a random number of links
  // along it makes workers start their search at different slabs.
  while (n-- > 0 && slab_at(slab % kSlabsPerSide, slab / kSlabsPerSide).next_slab != 0)
    slab = slab_at(slab % kSlabsPerSide, slab / kSlabsPerSide).next_slab;
  for (int k = 0; k < room.slab_count; ++k) {
    if (Thing* machine = machine_on_slab(int(slab % kSlabsPerSide), int(slab / kSlabsPerSide), creature.owner)) {
      // Packs the machine's cell as y * 256 + x, the form cell_number_centre unpacks.
      w.machine_cell = uint16_t((machine->pos.y >> 8) * 256 + (machine->pos.x >> 8));
      w.countdown = kSpotCountdown;
      cycle_walk_to_machine(creature, w);
      return;
    }
    const uint16_t next = slab_at(slab % kSlabsPerSide, slab / kSlabsPerSide).next_slab;
    // Wraps to the first slab at the end of the chain, so a search begun in the middle also covers
    // the slabs before it.
    slab = next != 0 ? uint32_t(next) : uint32_t(room.first_slab);
  }
  // The countdown is already 0 here, so the next search follows without another wait.
  pick_workshop_spot(creature, w, false);
}

// Substate 2: a free workshop slab beside the machine to stand on.
void cycle_choose_place(Thing& creature, Room& room, RoomWork& w) {
  static constexpr int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const int msx = map_to_slab[w.machine_cell & 0xFF], msy = map_to_slab[w.machine_cell >> 8];
  for (const auto& side : kSides) {
    const int sx = msx + side[0], sy = msy + side[1];
    // The middle cell of the neighbouring slab, at three cells to a slab: slab 4, 5 gives x 13, y
    // 16, which is cell 4109.
    const int cell = (3 * sy + 1) * 256 + 3 * sx + 1;
    // A slab that holds a machine itself is no place to stand. The cell number is used only after
    // the slab has passed the map test.
    if (!own_workshop_slab(sx, sy, creature.owner) || machine_on_slab(sx, sy, creature.owner)) continue;
    if (other_worker_on_cell(creature, cell)) continue;
    w.spot_cell = uint16_t(cell);
    w.substate = 3;
    return;
  }
  pick_workshop_spot(creature, w, false);
}

void cycle_walk_to_place(Thing& creature, Room& room, RoomWork& w) {
  const int arrived = creature_move_to(creature, cell_number_centre(w.spot_cell), get_creature_speed(creature), 0, 0);
  if (arrived == 0) return;
  // Places aren't reserved during the walk, so another worker may have settled there since it was
  // chosen; the test is made again on arrival.
  if (arrived < 0 || other_worker_on_cell(creature, w.spot_cell)) {
    pick_workshop_spot(creature, w, false);
    return;
  }
  w.substate = 4;
}

void cycle_face_machine(Thing& creature, RoomWork& w) {
  // The creature keeps turning over repeated calls, and the spell of work starts once the returned
  // value is under 56.
  if (creature_turn_to_pos(creature, cell_number_centre(w.machine_cell)) < 56) {
    w.substate = 5;
    w.countdown = kWorkCountdown;
  }
}

void cycle_work(Thing& creature, Room& room, RoomWork& w) {
  if (w.countdown > 0) --w.countdown;
  // From 75 the countdown drops to 74 on the first call, so blows fall due at 72, 64 and so on
  // down to 0, ten in all. One is skipped if an instance is still running.
  if (w.countdown % 8 == 0 && !creature_is_using_instance(creature))
    set_creature_instance(creature, kBlowInstance, 0, nullptr);
  if (w.countdown == 0) pick_workshop_spot(creature, w, false);
}

void creature_workshop_work_cycle(Thing& creature, Room& room) {
  Person* person = person_of(creature);
  if (person == nullptr) return;
  const Dungeon* d = dungeon_get(creature.owner);
  // For 50 turns after an item is made the workers may cheer. Adding the creature's index to the
  // turn spreads them out, so each gets its chance on one turn in four.
  if (d != nullptr && d->items_made > 0 && game.game_turn - uint32_t(d->last_manufacture_turn) < 50 &&
      ((game.game_turn + creature.index) & 3) == 0 && !creature_is_using_instance(creature)) {
    set_creature_instance(creature, kCheerInstance, 0, nullptr);
    return;
  }
  // The steps change this local copy, and nothing is kept until set_room_work writes it back at
  // the end. A cheer returns earlier and so leaves the cycle where it was.
  RoomWork w = room_work(*person);
  switch (w.substate) {
    case 1: cycle_seek_machine(creature, room, w); break;
    case 2: cycle_choose_place(creature, room, w); break;
    case 3: cycle_walk_to_place(creature, room, w); break;
    case 4: cycle_face_machine(creature, w); break;
    case 5: cycle_work(creature, room, w); break;
    // A substate outside 1 to 5, such as that of a record not yet set up, starts the cycle afresh
    // with a full wait.
    default: pick_workshop_spot(creature, w, true); break;
  }
  set_room_work(*person, w);
}

// Starts the cycle again at substate 1 and sends the creature to another part of the workshop. It
// tries the eight directions from a random one and takes the first with at least two free cells in
// a row. If there is none, the creature stays where it is and the cycle goes on from there.
void pick_workshop_spot(Thing& creature, RoomWork& w, bool reset) {
  if (reset) w.countdown = kSpotCountdown;
  w.substate = 1;
  w.machine_cell = 0;
  const int start = int(game_random(8));
  const int cx = creature.pos.x >> 8, cy = creature.pos.y >> 8;
  for (int k = 0; k < 9; ++k) {
    const int dir = (start + k) & 7;
    // Turns the direction into a step of -1, 0 or 1 on each axis; values within 1000 of zero count
    // as zero. Y grows downwards, so a positive cosine gives -1.
    const int dx = angle_sin(dir * 256) > 1000 ? 1 : angle_sin(dir * 256) < -1000 ? -1 : 0;
    const int dy = angle_cos(dir * 256) > 1000 ? -1 : angle_cos(dir * 256) < -1000 ? 1 : 0;
    int x = cx, y = cy, walked = 0;
    while (walked < 8) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx > 254 || ny > 254) break;
      const MapElement& m = map_element_at(uint32_t(nx), uint32_t(ny));
      // The walk stops at the first cell that is solid, outside a room or not in the owner's
      // workshop, so x and y hold the last good cell, at most eight away.
      if (!(m.flags & kCellRoom) || (m.flags & kCellSolid)) break;
      if (!own_workshop_slab(map_to_slab[nx], map_to_slab[ny], creature.owner)) break;
      x = nx, y = ny, ++walked;
    }
    if (walked <= 1) continue;
    if (!setup_person_move_to_cell(creature, x, y, 0)) {
      char text[48];
      std::snprintf(text, sizeof text, "Illegal setup to X%d Y%d", x, y);
      report_error(kModule, __LINE__, text);
      // A creature that can't be sent off is given a fresh state, which takes it out of workshop
      // work.
      initialise_creature_state(creature);
      return;
    }
    // The walk ends back at work: without a pending state it would end in no state at all.
    creature.pending_state = kStateManufacture;
    return;
  }
}

Room* own_workshop_here(const Thing& creature) {
  Room* room = room_at_thing_position(creature);
  return room != nullptr && room->kind == kWorkshopRoomKind && room->owner == creature.owner ? room : nullptr;
}

}  // namespace

// Numbers out of range give row 0, the empty item, so the reference is valid for any n.
const WorkshopItem& workshop_item(int n) { return kWorkshopRows[n >= 0 && n < kWorkshopItems ? n : 0]; }

int crate_model_of(int thing_class, int kind) {
  if (thing_class == kTrapClass && kind > 0 && kind < kTrapKindCount) return kTrapCrateModels[kind];
  if (thing_class == kDoorClass && kind > 0 && kind < kDoorKindCount) return kDoorCrateModels[kind];
  return 0;
}

// The cost is in whole points, while progress is kept in 256ths, so callers multiply by 256 before
// comparing.
int32_t get_manufacture_points(int thing_class, int kind) {
  if (thing_class == kTrapClass && kind >= 0 && kind < kTrapKindCount) return game.settings.traps[kind].values[1];
  if (thing_class == kDoorClass && kind >= 0 && kind < kDoorKindCount) return game.settings.doors[kind].values[1];
  report_error(kModule, __LINE__, "INVALID TYPE");
  return 0;
}

int choose_next_manufacture(Dungeon& d) {
  // The player number comes from the dungeon's position in game.dungeons, so the argument must be
  // an element of that array, not a copy.
  const int player = int(&d - game.dungeons);
  d.manufacture_level = manufacture_level_for_slabs(sum_player_room_values_of_kind(player, kWorkshopRoomKind));
  Candidate best;
  auto offer = [&](int thing_class, int kind, uint8_t buildable, uint8_t crates) {
    const int32_t level = manufacture_level_of(thing_class, kind);
    // Kinds at the cap are left out here, which matches the cap finish_item checks.
    if (!buildable || level > d.manufacture_level || crates >= kMaxCratesOfKind) return;
    consider(best, Candidate{thing_class, kind, crates, level});
  };
  // Doors are offered before traps and low kinds before high ones, which decides full ties.
  for (int kind = 1; kind < kDoorKindCount; ++kind) offer(kDoorClass, kind, d.door_buildable[kind], d.door_crates[kind]);
  for (int kind = 1; kind < kTrapKindCount; ++kind) offer(kTrapClass, kind, d.trap_buildable[kind], d.trap_crates[kind]);
  // With nothing to offer, the earlier choice is left untouched.
  if (best.thing_class == 0) return 0;
  d.manufacture_class = uint8_t(best.thing_class);
  d.manufacture_kind = uint8_t(best.kind);
  return 1;
}

void process_manufacture(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || d->room_count_of_kind[kWorkshopRoomKind] == 0) return;
  if (d->manufacture_class != 0) {
    const int32_t points = get_manufacture_points(d->manufacture_class, d->manufacture_kind);
    // Widened to 64 bits because the cost times 256 might not fit in 32.
    if (int64_t(d->manufacture_progress) >= int64_t(points) * 256) {
      // With every workshop full the item is dropped; the next turn chooses again.
      if (find_room_with_spare_storage(player, kWorkshopRoomKind) == nullptr) {
        d->manufacture_class = 0;
        return;
      }
      // Returning here skips the new choice below, so an item that couldn't be made stays chosen
      // with its points.
      if (!finish_item(player, *d, points)) return;
    }
  }
  // Runs on calls where nothing was finished too, so the choice can change while work goes on.
  // Progress belongs to the dungeon and not to a kind, so it carries over.
  choose_next_manufacture(*d);
}

// Lifts the progress to the chosen item's full cost if it is lower, so that the next
// process_manufacture finds the item due. Higher progress is left alone.
void clamp_manufacture_progress(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || d->manufacture_class == 0) return;
  const int64_t due = int64_t(get_manufacture_points(d->manufacture_class, d->manufacture_kind)) * 256;
  if (d->manufacture_progress < due) d->manufacture_progress = int32_t(due);
}

// Makes the crate object and enters it in a room's books; the dungeon's crate count is left to the
// caller. Returns 0 with no crate left behind if any step fails.
int create_manufactured_crate(int player, int thing_class, int kind) {
  Dungeon* d = dungeon_get(player);
  const int model = crate_model_of(thing_class, kind);
  if (d == nullptr || model == 0) {
    report_error(kModule, __LINE__, "INVALID TYPE");
    return 0;
  }
  // This room only gives a place to create the object. The room that keeps the crate is picked
  // below, since that search needs the crate itself.
  Room* first = find_room_with_spare_storage(player, kWorkshopRoomKind);
  const Coord3d start = first ? Coord3d{uint16_t(first->centre_x * 256 + 128), uint16_t(first->centre_y * 256 + 128), 0}
                              : Coord3d{};
  Thing* crate = create_object(start, uint16_t(model), uint16_t(player), -1);
  if (crate == nullptr) {
    report_error(kModule, __LINE__, "Could not create the crate");
    return 0;
  }
  Room* room = find_random_room_with_capacity(*crate, player, kWorkshopRoomKind, 0);
  Coord3d spot{};
  if (room == nullptr || !find_random_point_in_room_for_thing(*crate, room, &spot)) {
    report_error(kModule, __LINE__, "No workshop with room for the crate");
    // Without this the crate would stay on the map, counted neither by a room nor by the dungeon.
    delete_thing(*crate);
    return 0;
  }
  // The height depends on x and y, so it is read once the spot is known and before the move.
  spot.z = uint16_t(get_thing_height_at(*crate, spot));
  move_thing_in_map(*crate, spot);
  room->used_capacity = uint16_t(room->used_capacity + 1);
  set_room_stored_total(*room, room_stored_total(*room) + 1);
  // Only the first crate of a kind raises the event.
  if (*known_of(*d, thing_class, kind) == 0)
    create_event(crate->pos.x, crate->pos.y, thing_class == kDoorClass ? kDoorKnownEvent : kTrapKnownEvent, player, kind);
  create_effect(spot, kCrateMadeEffect, uint16_t(player));
  thing_play_sample(*crate, kCrateSample, 100, 0, 3, 0, 2, 256);
  return 1;
}

int add_workshop_item(Room& room) {
  if (room.used_capacity >= room.total_capacity) return 0;
  room.used_capacity = uint16_t(room.used_capacity + 1);
  set_room_stored_total(room, room_stored_total(room) + 1);
  return 1;
}

int remove_workshop_item(Room& room) {
  // Both counters are tested before either changes, so neither falls below zero and they stay in
  // step.
  if (room.used_capacity == 0 || room_stored_total(room) <= 0) {
    report_error(kModule, __LINE__, "INVALID WORKSHOP CONTENT");
    return 0;
  }
  room.used_capacity = uint16_t(room.used_capacity - 1);
  set_room_stored_total(room, room_stored_total(room) - 1);
  return 1;
}

// Removes one crate object and its entry in the room; the dungeon's count is lowered separately by
// remove_crate_from_dungeon. Returns 0 when no crate of the model can be taken.
int take_crate_from_workshop(int player, int crate_model) {
  const ThingList* list = thing_list_get(kListObjects);
  Thing* crate = nullptr;
  // A crate in a hand is passed over, and so is one an imp drags: deleting it would leave
  // the imp dragging a freed thing.
  for (int32_t i = list ? list->head : 0, guard = 0; i != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(uint32_t(i));
    if (t == nullptr) break;
    if (t->model == crate_model && t->owner == player && !(t->flags & kThingInLimbo) && !(t->move_flags & kMoveBeingDragged)) {
      crate = t;
      break;
    }
    i = t->class_next;
  }
  if (crate == nullptr) return 0;
  // The room is found from the crate's position, so this has to precede the deletion.
  Room* room = room_at_thing_position(*crate);
  if (room != nullptr && room->kind == kWorkshopRoomKind) {
    remove_workshop_item(*room);
  } else {
    // A crate lying elsewhere is still used up, but no room's books change.
    report_error(kModule, __LINE__, "CRATE NOT IN A WORKSHOP - ok");
  }
  // The range test protects the colour table, which is indexed by player. The effect comes before
  // the deletion because it needs the crate's position.
  if (player >= 0 && player < 4) create_effect(crate->pos, uint16_t(kOwnerColourEffect[player]), uint16_t(player));
  delete_thing(*crate);
  return 1;
}

// Changes the dungeon's books only; no crate object is made and no room is charged.
int add_crate_to_dungeon(int player, int thing_class, int kind) {
  Dungeon* d = dungeon_get(player);
  uint8_t* crates = d ? crates_of(*d, thing_class, kind) : nullptr;
  if (crates == nullptr) {
    report_error(kModule, __LINE__, "ILLEGAL ITEM CLASS");
    return 0;
  }
  *crates = uint8_t(*crates + 1);
  *known_of(*d, thing_class, kind) = 1;
  return 1;
}

// The known byte stays set when the stock falls to 0, so a kind remains available on the panel
// after its last crate is gone.
bool trap_model_available(int player, int kind, bool door) {
  Dungeon* d = dungeon_get(player);
  const uint8_t* known = d ? known_of(*d, door ? kDoorClass : kTrapClass, kind) : nullptr;
  return known != nullptr && *known != 0;
}

int32_t trap_model_stock(int player, int kind, bool door) {
  Dungeon* d = dungeon_get(player);
  const uint8_t* crates = d ? crates_of(*d, door ? kDoorClass : kTrapClass, kind) : nullptr;
  return crates ? *crates : 0;
}

bool manufacture_under_way(int player, int32_t* progress, int32_t* cost) {
  *progress = 0;
  *cost = 0;
  Dungeon* d = dungeon_get(player);
  // A class of 0 has no crate byte, so this one test covers both nothing chosen and a kind outside
  // the tables.
  if (d == nullptr || crates_of(*d, d->manufacture_class, d->manufacture_kind) == nullptr) return false;
  *progress = d->manufacture_progress;
  // Computed in 64 bits and then capped: 10,000,000 points would be 2,560,000,000, more than an
  // int32_t holds.
  const int64_t points = int64_t(get_manufacture_points(d->manufacture_class, d->manufacture_kind)) * 256;
  *cost = int32_t(std::min<int64_t>(points, INT32_MAX));
  return *cost != 0;
}

int remove_crate_from_dungeon(int player, int thing_class, int kind) {
  Dungeon* d = dungeon_get(player);
  uint8_t* crates = d ? crates_of(*d, thing_class, kind) : nullptr;
  if (crates == nullptr) {
    report_error(kModule, __LINE__, thing_class == kDoorClass ? "INVALID DOOR" : "INVALID ITEM CLASS");
    return 0;
  }
  if (*crates == 0) {
    // An empty stock is reported as an error for doors, while for traps it is just a quiet 0.
    if (thing_class == kDoorClass) report_error(kModule, __LINE__, "INVALID DOOR");
    return 0;
  }
  *crates = uint8_t(*crates - 1);
  if (thing_class == kDoorClass) d->doors_placed += 1;
  return 1;
}

int creature_start_manufacturing(Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr) return 0;
  // Cleared before any test, so that substates from earlier room work can't leak into this one.
  set_room_work(*person, RoomWork{});
  Room* room = own_workshop_here(creature);
  // The capacity test stands before add_creature_to_room, so a full workshop never takes the
  // creature on.
  if (room != nullptr && room->used_capacity < room->total_capacity && add_creature_to_room(creature, *room)) {
    person->work_room = room->index;
    // State 45 is entered before the spot is picked, because picking may set up a walk that has
    // work as its pending state.
    internal_set_creature_state(creature, 45);
    RoomWork w;
    pick_workshop_spot(creature, w, true);
    set_room_work(*person, w);
    return 1;
  }
  initialise_creature_state(creature);
  // Returns 1 although no work was started, as the creature has been given another state; 0 is
  // kept for a creature without a person record.
  return 1;
}

int creature_manufacturing(Thing& creature) {
  const Person* person = person_of(creature);
  Room* room = own_workshop_here(creature);
  Dungeon* d = dungeon_get(creature.owner);
  // Checked on each call, since the room may have changed hands or the creature may stand in a
  // different workshop from the one it joined.
  if (person == nullptr || room == nullptr || d == nullptr || person->work_room != room->index) {
    remove_creature_from_room(creature);
    initialise_creature_state(creature);
    return 1;
  }
  // Exactly full is still fine; work stops only when the room holds more than its capacity.
  if (room->total_capacity < room->used_capacity) {
    if (is_local(creature.owner)) play_announcer_message(29, 0, 1);
    remove_creature_from_room(creature);
    initialise_creature_state(creature);
    return 1;
  }
  if (d->manufacture_class != 0) {
    const int skill = creature_manufacture_skill(creature.model);
    const int level = person->experience_level;
    // Each experience level adds 35% of the skill, rounded down, in 256ths of a point. Skill 4 at
    // level 5 gives 4 + 700 / 100 = 11, passed on as 2816.
    const int32_t points = scale_creature_value(creature, (skill + skill * level * 35 / 100) * 256);
    // An efficiency of 256 keeps all the points: 2816 at efficiency 128 yields 1408.
    const int32_t gained = int32_t(int64_t(points) * room->efficiency / 256);
    // Added as unsigned because overflow of a signed sum would be undefined.
    d->manufacture_points_total = int32_t(uint32_t(d->manufacture_points_total) + uint32_t(gained));
    d->manufacture_progress = int32_t(uint32_t(d->manufacture_progress) + uint32_t(gained));
  }
  // Runs even with nothing chosen, so workers keep moving but earn no points.
  creature_workshop_work_cycle(creature, *room);
  return 1;
}
