// Barracks, parties and guard posts.
#include "rooms/barracks.h"

#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/group.h"
#include "creatures/turning_and_sight.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "rooms/ROOM.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_kind_fields.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "world/MOVE.h"

namespace {

constexpr const char* kModule = "BARRACKS";
constexpr uint8_t kLeaveGroup = 0x10;

// Gives null for a thing without creature data or when the leader index leads to no thing, so
// callers test the result. The leader can be the creature itself, which party_follow_state checks
// for.
Thing* leader_of(const Thing& creature) {
  const Person* p = person_of(creature);
  return p ? thing_get(uint32_t(group_leader_index(*p))) : nullptr;
}

// The leader's first valid formation place not taken this turn, flagged taken.
bool take_formation_place(Thing& leader, Coord3d* place) {
  Person* lp = person_of(leader);
  if (lp == nullptr) return false;
  for (int i = 0; i < kFormationPlaces; ++i) {
    // A place is three bytes: cell x, cell y and flags, where 2 means valid and 1 taken. Flags of
    // 2 become 3 here, so the next follower that asks passes on to a later place.
    uint8_t* slot = lp->formation_places + 3 * i;
    if ((slot[2] & 0x02) && !(slot[2] & 0x01)) {
      slot[2] |= 0x01;
      *place = cell_centre(slot[0], slot[1]);
      return true;
    }
  }
  return false;
}

// Distances are in coordinate units, 256 to a cell. Within one cell the follower matches its
// leader, up to six cells it goes a quarter faster, and beyond that it moves at 256. A raised
// speed of 205 or more also becomes 256: a leader speed of 100 gives 125, 163 gives 203, but 164
// gives 256.
int32_t follow_speed(const Thing& leader, int32_t distance) {
  if (distance >= 1537) return 256;
  const int32_t speed = get_creature_speed(leader);
  if (distance < 257) return speed;
  return speed * 5 / 4 < 205 ? speed * 5 / 4 : 256;
}

int leave_room_and_default(Thing& creature) {
  remove_creature_from_room(creature);
  return to_default_state(creature);
}

void next_guard_target(Thing& creature, const Room& room) {
  Person* p = person_of(creature);
  if (p == nullptr) return;
  Coord3d target{};
  // With no work point to be had, the creature's own position serves, so the stored target is set
  // in either case.
  if (!find_work_point_in_room(creature, room, &target)) target = creature.pos;
  set_room_kind_target(*p, kWalkTargetAt, target);
}

}  // namespace

int barracks_gather_party(Thing& creature) {
  if (creature.thing_class != kThingCreature || person_of(creature) == nullptr) {
    room_kind_report(kModule, __LINE__, "INVALID BARRACK PARTY CLASS");
    return 0;
  }
  Room* room = own_room_here(creature, kRoomBarracks);
  if (room == nullptr) return 0;
  Thing* first = nullptr;
  // The visitor returns false to stop the walk at the first creature other than the caller.
  for_each_room_creature(*room, [&](Thing& t) {
    if (&t != &creature) {
      first = &t;
      return false;
    }
    return true;
  });
  if (first == nullptr) return 0;
  // The group has to exist before the rest can join it. With B, C and D resting here, B founds it
  // under the new leader, then C and D are added; B is skipped so that it is not added twice.
  add_creature_to_group_as_leader(creature, *first);
  for_each_room_creature(*room, [&](Thing& t) {
    if (&t != &creature && &t != first) add_creature_to_group(t, creature);
    return true;
  });
  return 1;
}

void party_member_update(Thing& creature) {
  Person* p = person_of(creature);
  Thing* leader = leader_of(creature);
  if (p == nullptr) return;
  if (leader == nullptr) {
    to_default_state(creature);
    return;
  }
  const Person* lp = person_of(*leader);
  const int mode = creature_state_follow_mode(get_creature_state_row(*leader));
  if ((leader->flags & kThingControlled) || mode == 1) {
    // The counters are cleared only on entering the state. Clearing them each turn would undo the
    // retry wait and the failure limit in party_follow_state.
    if (creature.state != kStateFollowLeader) {
      cleanup_and_set_creature_state(creature, kStateFollowLeader);
      kFailedMoves.set(*p, 0);
      kLastMoveTurn.set(*p, 0);
    }
    return;
  }
  // The member joins the leader's room work unless it already works in that room or is heading for
  // it; without both tests its job would be set up afresh every turn.
  if (mode == 2 && lp != nullptr && lp->work_room != p->work_room && lp->work_room != p->target_room) {
    cleanup_creature_state(creature);
    setup_creature_job_in_room(creature, room_get(lp->work_room));
  }
}

int party_follow_state(Thing& creature) {
  Person* p = person_of(creature);
  Thing* leader = leader_of(creature);
  if (p == nullptr || leader == nullptr || leader == &creature) return to_default_state(creature);
  // A member that leaves its group ends its turn here; with no leader, its next turn
  // takes it to its default state.
  if (p->creature_flags & kLeaveGroup) {
    remove_creature_from_group(creature);
    return 0;
  }
  Coord3d place{};
  // The place is taken before the retry wait below, so a waiting member still holds its spot for
  // the turn.
  if (!take_formation_place(*leader, &place)) return to_default_state(creature);
  const uint32_t failed = kFailedMoves(*p);
  if (failed > 8) {
    remove_creature_from_group(creature);
    return 0;
  }
  // After a failed move it waits 16 turns: a failure on turn 500 is tried again on turn 516. The
  // ninth failure in a row makes it leave the group.
  if (failed > 0 && game.game_turn - kLastMoveTurn(*p) < 16) return 0;
  const int32_t distance = chebyshev(creature.pos, place);
  if (distance < 1) {
    creature_turn_to_pos(creature, leader->pos);
    kFailedMoves.set(*p, 0);
    return 0;
  }
  kLastMoveTurn.set(*p, game.game_turn);
  const int result = creature_move_to(creature, place, follow_speed(*leader, distance), 0, 0);
  // Only a negative result counts as a failure; any other result clears the run.
  kFailedMoves.set(*p, result < 0 ? failed + 1 : 0);
  return 0;
}

int barracks_enter_state(Thing& creature) {
  clear_target_room(creature);
  Room* room = own_room_here(creature, kRoomBarracks);
  // The state is set only once the room has accepted the creature; otherwise it leaves the room
  // and falls back to its default state.
  if (room != nullptr && add_creature_to_room(creature, *room)) {
    internal_set_creature_state(creature, kStateBarrack);
    return 1;
  }
  return leave_room_and_default(creature);
}

int barracks_state(Thing& creature) {
  Room* room = own_work_room_here(creature, kRoomBarracks);
  if (room == nullptr) return leave_room_and_default(creature);
  if (setup_move_to_room_work_point(creature, *room)) {
    // The pending state brings the creature back here after the walk, to choose its next point.
    creature.pending_state = kStateBarrack;
    return 1;
  }
  return 0;
}

int guard_post_enter_state(Thing& creature) {
  clear_target_room(creature);
  Room* room = own_room_here(creature, kRoomGuardPost);
  if (room != nullptr && add_creature_to_room(creature, *room)) {
    internal_set_creature_state(creature, kStateGuard);
    // guard_post_state reads this target on its first turn, so it must be set on entry.
    next_guard_target(creature, *room);
    return 1;
  }
  return leave_room_and_default(creature);
}

int guard_post_state(Thing& creature) {
  Person* p = person_of(creature);
  Room* room = own_work_room_here(creature, kRoomGuardPost);
  if (p == nullptr || room == nullptr) return leave_room_and_default(creature);
  // Any result but 0 picks a new point, a failed move included, so a guard does not hold on to a
  // point it cannot reach.
  if (creature_move_to(creature, room_kind_target(*p, kWalkTargetAt), get_creature_speed(creature), 0, 0) != 0)
    next_guard_target(creature, *room);
  return 0;
}
