// Arrivals at entrances, leaving through them, and neutral creatures joining.
#include "rooms/entrances.h"

#include "creatures/Anger.h"
#include "creatures/creature_states.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/player.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "core/records/dungeon_record.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_kind_values.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MOVE.h"

namespace {

constexpr const char* kModule = "ENTRANCE";
// The per-kind counters start at 4511 and lie four bytes apart, so kind 31 sits at 4511 + 4 * 31 =
// 4635 and the next free offset is 4639, where kStatLastKind begins. Masking the kind with 31
// keeps the sum inside that stretch.
constexpr int kStatArrived = 4507, kStatArrivedOfKind = 4511, kStatLastKind = 4639;
constexpr int kArrivalSample = 76;

bool neutral(int player) { return player == game.player_numbers.neutral_player_number; }

Thing* heart_of(int player) {
  const Dungeon* d = dungeon_get(player);
  return d ? thing_get(d->heart_thing) : nullptr;
}

// Both forms pass never_imprison; vanish adds no_remains. The -1 is handed straight back by the
// leaving states, which do not touch the creature after this call.
int leave_game(Thing& creature, int vanish) {
  kill_creature(creature, nullptr, -1, (vanish ? KillFlags::no_remains : KillFlags::none) | KillFlags::never_imprison);
  return -1;
}

// Must run before leave_game, because it reads the leaver's owner and may pass through the leaver
// on that owner's creature list. The departure counter stops at 65535 instead of wrapping, and the
// walk is bounded so that a looping list still ends.
void anger_those_who_stay(Thing& leaver) {
  Dungeon* d = dungeon_get(leaver.owner);
  if (d == nullptr) return;
  if (d->creatures_left < 0xFFFF) ++d->creatures_left;
  Thing* t = thing_get(d->creature_list);
  for (int n = 0; t != nullptr && n < kMaxCreatureWalk; ++n) {
    const Person* p = person_of(*t);
    if (p == nullptr) break;
    // Read before the anger is added, so the walk does not depend on this creature's link
    // afterwards.
    Thing* next = thing_get(p->owner_list_next);
    if (t != &leaver) add_creature_anger(*t, kind_departure_anger(t->model), 4);
    t = next;
  }
}

}  // namespace

void announce_first_arrival(Thing& creature, int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || neutral(player)) return;
  const int kind = creature.model & 31;
  // The limit is 1 and not 0, which leaves room for the newcomer itself in the count. The
  // came_before mark then keeps the event from being raised again for that kind, even after its
  // creatures are gone.
  if (d->creatures_of_kind[kind] > 1 || d->came_before_of_kind[kind] != 0) return;
  create_event(creature.pos.x, creature.pos.y, 6, player, creature.index);
  d->came_before_of_kind[kind] = 1;
}

// The creature is made at the room's centre first because the search for a standing place needs
// the creature itself. If no place is found it is deleted again and null is returned, so
// statistics and the room's arrival count change only for a creature that stands on the map.
Thing* create_creature_at_entrance(Room& entrance, int kind) {
  const int p = entrance.owner;
  Thing* creature = create_creature(cell_centre(entrance.centre_x, entrance.centre_y), kind, p);
  if (creature == nullptr) {
    room_kind_report(kModule, __LINE__, "Cannot create a creature for entrance");
    return nullptr;
  }
  Coord3d point{};
  if (!find_random_point_in_room_for_creature(*creature, &entrance, &point)) {
    room_kind_report(kModule, __LINE__, "Cannot find a valid place in entrance to create a creature");
    delete_thing(*creature);
    return nullptr;
  }
  move_thing_in_map(*creature, point);
  // The announcement waits until the arrival stands: a failed placement announces nothing.
  announce_first_arrival(*creature, p);
  if (!neutral(p)) {
    add_dungeon_statistic(p, kStatArrived, 1);
    add_dungeon_statistic(p, kStatArrivedOfKind + 4 * (kind & 31), 1);
    set_dungeon_statistic(p, kStatLastKind, kind);
  }
  set_room_arrivals(entrance, uint16_t(room_arrivals(entrance) + 1));
  // Map positions hold 256 units to a cell, so the shift by 8 gives the heart's cell. With no
  // heart, or no way to it, the creature starts in its initial state instead of walking there.
  if (const Thing* heart = heart_of(p); heart != nullptr && setup_person_move_to_cell(*creature, heart->pos.x >> 8, heart->pos.y >> 8, 0))
    creature->pending_state = kStateEnterThroughEntrance;
  else
    initialise_creature_state(*creature);
  return creature;
}

// Players are tried in rising number and the first one in range wins, even if a later player's
// heart is nearer. The owner changes before the state is initialised, so the new state starts
// under the new owner.
int neutral_joins_player_check(Thing& creature) {
  const int neutral_number = game.player_numbers.neutral_player_number;
  for (int player = 0; player < neutral_number && player < 5; ++player) {
    const Player* pl = player_get(player);
    const Thing* heart = heart_of(player);
    if (pl == nullptr || !(pl->flags & kPlayerInUse) || pl->kind != 1 || heart == nullptr) continue;
    // 1536 units are six cells; a distance of exactly 1536 still joins.
    if (chebyshev(heart->pos, creature.pos) > 1536) continue;
    change_creature_owner(creature, player);
    announce_first_arrival(creature, player);
    initialise_creature_state(creature);
    return 1;
  }
  return 0;
}

int leave_dungeon_state(Thing& creature) {
  Room* entrance = find_nearest_room_of_kind(creature, creature.owner, kRoomEntrance, 0);
  if (entrance == nullptr || !setup_move_into_room(creature, *entrance, 0)) return to_default_state(creature);
  // Spoken only after the walk has been set up, so a creature that cannot reach an entrance gives
  // no message and falls back to its default state.
  if (player_is_local(creature.owner)) play_announcer_message(6, 500, 1);
  creature.pending_state = kStateLeaveThroughEntrance;
  return 1;
}

int leave_at_entrance_state(Thing& creature) {
  if (own_room_here(creature, kRoomEntrance) == nullptr) {
    internal_set_creature_state(creature, kStateGoToEntranceToLeave);
    return 1;
  }
  // The others are angered while the leaver still exists; leave_game then ends it.
  if (!neutral(creature.owner)) anger_those_who_stay(creature);
  return leave_game(creature, 1);
}

// Already on an entrance, the creature vanishes at once. Otherwise it is sent to the nearest one
// with its held flag set, and if that fails it leaves where it stands, this time without the
// no_remains flag.
int leave_through_entrance_state(Thing& creature) {
  if (room_here_of_kind(creature, kRoomEntrance) != nullptr) return leave_game(creature, 1);
  Room* entrance = find_nearest_room_of_kind(creature, creature.owner, kRoomEntrance, 0);
  if (entrance != nullptr && setup_move_into_room(creature, *entrance, 0)) {
    creature.pending_state = kStateLeaveDefeatedDungeon;
    set_held_flag(creature, true);
    return 1;
  }
  return leave_game(creature, 0);
}

int dismiss_at_entrance_state(Thing& creature) {
  if (room_here_of_kind(creature, kRoomEntrance) == nullptr) return to_default_state(creature);
  // The creature vanishes this turn; its farewell plays from an effect left in its place.
  play_creature_sound_at_effect(creature, 4, 2);
  return leave_game(creature, 1);
}

// An effect number of 0 means the owner has none to show. The idle state is entered directly only
// when the change is permitted; otherwise the default state is chosen for it.
int arrived_at_heart_state(Thing& creature) {
  if (const int effect = owner_lair_effect(creature.owner)) create_effect(creature.pos, uint16_t(effect), uint16_t(creature.owner));
  thing_play_sample(creature, kArrivalSample, 100, 0, 3, 0, 2, 256);
  if (can_change_creature_state(creature, creature.state, kStateCreatureIdle)) {
    internal_set_creature_state(creature, kStateCreatureIdle);
    return 1;
  }
  return to_default_state(creature);
}
