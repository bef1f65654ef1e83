// The graveyard's accounting of corpses and its vampires.
#include "rooms/graveyard.h"

#include "creatures/effects.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/ROOM.h"
#include "core/records/dungeon_record.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_kind_values.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "GRAVEYARD";
constexpr int kStatDecomposed = 4787, kStatVampires = 4791;
constexpr int kMaxRemembered = 10;

bool flagged(const Thing& corpse) { return thing_data_u8(corpse, kCorpseInGraveyardAt) != 0; }
void start_decay(Thing& corpse) {
  set_thing_data_u8(corpse, kCorpseInGraveyardAt, 1);
  corpse.health = int16_t(game_rules::graveyard_decay_time());
}

// What must outlive a corpse that is deleted from a bad place, so that an equal one can be made
// elsewhere.
struct Remembered {
  uint8_t kind;
  uint8_t data;
};

// A queue shared by both passes: count is where the next corpse is stored, next is the first one
// not yet placed again.
struct Recount {
  Remembered corpses[kMaxRemembered];
  int count = 0;
  int next = 0;
  bool pending() const { return next < count; }
};

bool open_floor(int cx, int cy) {
  return !cell_has_solid_column(cx, cy) && get_floor_height(cell_centre(cx, cy)) == 256;
}

// The corpse is deleted even when the queue is full, so an eleventh one is reported and not made
// again.
void remember_and_delete(Thing& corpse, Recount& r) {
  if (r.count < kMaxRemembered) r.corpses[r.count++] = {corpse.model, thing_data_u8(corpse, kCorpseDataAt)};
  else room_kind_report(kModule, __LINE__, "BLOODY HELL >10 BODIES TO REPOSITION!!!");
  delete_thing(corpse);
}

// The second pass only places the corpses still remembered: the corpses it finds on
// the floor were counted by the first, and counting them again would fill the room
// with corpses it does not hold.
void count_cell(Room& room, int cx, int cy, Recount& r, bool second_pass) {
  const bool floor = open_floor(cx, cy);
  bool counted = false;
  for_each_thing_on_cell(cx, cy, [&](Thing& t) {
    if (t.thing_class != kThingDeadCreature || !flagged(t)) return true;
    // The order matters: a corpse in a wall is queued before capacity is considered, and only a
    // corpse lying properly is counted or, beyond the capacity, deleted. The counted mark also
    // keeps a queued corpse from being laid on top of it below.
    if (!floor || thing_collides_with_map_at(t, t.pos)) remember_and_delete(t, r);
    else if (second_pass) counted = true;
    else if (room.used_capacity < room.total_capacity) {
      ++room.used_capacity;
      counted = true;
    } else delete_thing(t);
    return true;
  });
  // At most one corpse is placed per cell. This can already happen in the first pass, on cells
  // visited after the one where the corpse was picked up.
  if (!floor || counted || !r.pending() || room.used_capacity >= room.total_capacity) return;
  const Remembered& c = r.corpses[r.next++];
  // The creation argument is held to 9, but the full byte is written back afterwards: a stored 12
  // creates with 9 and still keeps 12. Decay starts afresh.
  Thing* corpse = create_dead_creature(cell_centre(cx, cy), c.kind, 2, room.owner, c.data > 9 ? 9 : c.data);
  if (corpse == nullptr) return;
  set_thing_data_u8(*corpse, kCorpseDataAt, c.data);
  start_decay(*corpse);
  ++room.used_capacity;
}

}  // namespace

// Both refusals come before any change, so the used capacity and the corpse's flag move together.
// Adding a flagged corpse again would count it twice.
void add_body_to_graveyard(Thing& corpse, Room& graveyard) {
  if (graveyard.used_capacity >= graveyard.total_capacity) {
    room_kind_report(kModule, __LINE__, "Graveyard has no space for another corpse");
    return;
  }
  if (flagged(corpse)) {
    room_kind_report(kModule, __LINE__, "Creature already decomposing in graveyard");
    return;
  }
  ++graveyard.used_capacity;
  start_decay(corpse);
}

// The reverse of add_body_to_graveyard: the count falls and the flag is cleared together, then the
// body is credited towards a vampire.
void remove_body_from_graveyard(Thing& corpse) {
  Room* graveyard = room_here_of_kind(corpse, kRoomGraveyard);
  if (graveyard == nullptr) return;
  if (graveyard->used_capacity == 0) {
    room_kind_report(kModule, __LINE__, "Graveyard had no capacity to remove body from");
    return;
  }
  if (!flagged(corpse)) {
    room_kind_report(kModule, __LINE__, "Thing was not in graveyard to be removed");
    return;
  }
  --graveyard->used_capacity;
  set_thing_data_u8(corpse, kCorpseInGraveyardAt, 0);
  add_dungeon_statistic(graveyard->owner, kStatDecomposed, 1);
  Dungeon* d = dungeon_get(graveyard->owner);
  if (d == nullptr) return;
  if (d->vampire_counter < 255) ++d->vampire_counter;
  const int per_vampire = game_rules::corpses_per_vampire();
  // The test is strictly greater: with 10 corpses per vampire the eleventh body raises the first
  // one and leaves 1 in the counter, so ten more bodies raise the next. The counter is lowered
  // before the attempt, so a failed creation uses up its bodies too.
  if (d->vampire_counter > per_vampire) {
    d->vampire_counter = uint8_t(d->vampire_counter - per_vampire);
    create_graveyard_vampire(*graveyard);
  }
}

// Statistic, effect and message follow only when the vampire has a place to stand. Without one it
// is deleted again and 0 is returned.
int create_graveyard_vampire(Room& graveyard) {
  Thing* vampire = create_creature(cell_centre(graveyard.centre_x, graveyard.centre_y), kVampireKind, graveyard.owner);
  if (vampire == nullptr) {
    room_kind_report(kModule, __LINE__, "COULD NOT CREATE CREATURE");
    return 0;
  }
  Coord3d point{};
  if (!find_random_point_in_room_for_creature(*vampire, &graveyard, &point)) {
    room_kind_report(kModule, __LINE__, "COULD NOT FIND VALID POSITION IN ROOM");
    delete_thing(*vampire);
    return 0;
  }
  move_thing_in_map(*vampire, point);
  add_dungeon_statistic(graveyard.owner, kStatVampires, 1);
  create_effect(point, 3, uint16_t(graveyard.owner));
  if (player_is_local(graveyard.owner)) play_announcer_message(58, 0, 1);
  return 1;
}

// Rebuilds the used capacity from the corpses on the floor. The second pass runs only if corpses
// are still queued and space is left; it gives cells visited before a corpse was picked up their
// chance to take it. Each slab is 3 by 3 cells, so cell 5 lies at x + 2, y + 1.
void count_graveyard_bodies(Room& graveyard) {
  graveyard.used_capacity = 0;
  Recount r;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && (!r.pending() || graveyard.used_capacity >= graveyard.total_capacity)) break;
    for_each_room_slab(graveyard, [&](uint32_t slab) {
      for (int cell = 0; cell < 9; ++cell)
        count_cell(graveyard, slab_number_x(slab) * 3 + cell % 3, slab_number_y(slab) * 3 + cell / 3, r, pass == 1);
      return true;
    });
  }
}
