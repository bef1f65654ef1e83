// Creature groups: chains through group_next and group_prev, every member's
// group_leader naming the first creature.
#include "creatures/group.h"

#include "creatures/creature_states.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "rooms/ROOM.h"
#include "rooms/room_workers.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "group";
constexpr int kWalkLimit = 200;
constexpr uint16_t kCountMask = 0xF000;
constexpr int kEntranceRoom = 1;
constexpr int kLeaveThroughEntrance = 51;

Person* group_person(const Thing& creature) { return person_of(creature); }
Thing* member(uint16_t index) {
  Thing* t = thing_get(index);
  return (t != nullptr && person_of(*t) != nullptr) ? t : nullptr;
}
int leader_of(const Person& p) { return group_leader_index(p); }
void set_leader(Person& p, uint16_t leader) { p.group_leader = uint16_t((p.group_leader & kCountMask) | (leader & kGroupLeaderMask)); }
void clear_leader(Person& p) { p.group_leader = uint16_t(p.group_leader & kCountMask); }
void clear_count(Person& p) { p.group_leader = uint16_t(p.group_leader & kGroupLeaderMask); }

// The last member of the chain that starts at `creature`; none on a broken or endless chain.
Thing* last_member(Thing& creature) {
  Thing* at = &creature;
  for (int steps = 0; steps < kWalkLimit; ++steps) {
    Thing* next = member(group_person(*at)->group_next);
    if (next == nullptr) return at;
    at = next;
  }
  return nullptr;
}

// Gives every member from `from` onward `leader` as leader.
void lead_from(Thing& from, uint16_t leader) {
  Thing* at = &from;
  for (int steps = 0; at != nullptr && steps < kWalkLimit; ++steps) {
    set_leader(*group_person(*at), leader);
    at = member(group_person(*at)->group_next);
  }
}

bool same_owner_pair(const Thing& a, const Thing& b) {
  return &a != &b && a.owner == b.owner && group_person(a) && group_person(b);
}

template <typename Visit>
void walk_from_leader(const Thing& creature, Visit visit) {
  Thing* at = get_group_leader(creature);
  for (int steps = 0; at != nullptr && steps < kWalkLimit; ++steps) {
    visit(*at);
    at = member(group_person(*at)->group_next);
  }
}

// A place of the formation before it is known to lie on the map: a place behind a leader
// near the map's edge lies off it, and cut to a map position it would come round on the
// far side.
struct FormationPoint {
  int64_t x, y;
};

// One map cell in a direction, as a whole step the places are counted in.
FormationPoint cell_step(int32_t angle) {
  return {int64_t(angle_sin(angle)) * 256 / 65536, -(int64_t(angle_cos(angle)) * 256 / 65536)};
}

// Whether the leader could stand at the point: inside the map's inner slabs (1..84) and
// clear.
bool formation_point_free(const Thing& leader, FormationPoint at, Coord3d& point) {
  if (at.x < 768 || at.y < 768 || at.x >= 85 * 768 || at.y >= 85 * 768) return false;
  point = Coord3d{uint16_t(at.x), uint16_t(at.y), 0};
  point.z = uint16_t(get_floor_height(point));
  return !thing_collides_with_map_at(leader, point);
}

void lay_out_formation(Thing& leader, Person& p, int members) {
  for (uint8_t& b : p.formation_places) b = 0;
  const int wanted = members < kFormationPlaces ? members : kFormationPlaces;
  int filled = 0;
  const FormationPoint back = cell_step(leader.heading + 1024), side = cell_step(leader.heading - 512);
  auto try_point = [&](int k, int l) {
    if (filled >= wanted) return;
    const FormationPoint at{leader.pos.x + k * back.x + l * side.x, leader.pos.y + k * back.y + l * side.y};
    Coord3d point{};
    if (!formation_point_free(leader, at, point)) return;
    uint8_t* place = p.formation_places + 3 * filled++;
    place[0] = uint8_t(point.x >> 8);  // map cell: x low byte, y high byte
    place[1] = uint8_t(point.y >> 8);
    place[2] = 0x02;
  };
  for (int k = 2; k <= 2 * members; k += 2)
    for (int l : {-2, 0, 2}) try_point(k, l);
  for (int k = 1; k <= 2 * members; k += 2)
    for (int l : {-1, 1}) try_point(k, l);
}

// Whether the creature was sent out: false when it has no entrance to leave by.
bool send_out(Thing& creature) {
  Room* room = find_nearest_room_of_kind(creature, creature.owner, kEntranceRoom, 0);
  if (room == nullptr) {
    initialise_creature_state(creature);
    return false;
  }
  internal_set_creature_state(creature, kLeaveThroughEntrance);
  // The walk replaces the state: without leaving as its pending state the member would
  // arrive in the entrance with nothing to do (state 0) instead of leaving.
  if (setup_move_into_room(creature, *room, 0)) creature.pending_state = kLeaveThroughEntrance;
  if (creature.owner == local_player_number) play_announcer_message(6, 500, 1);
  return true;
}

}  // namespace

int add_creature_to_group(Thing& creature, Thing& other) {
  if (!same_owner_pair(creature, other)) return 0;
  Person& m = *group_person(creature);
  if (leader_of(m) != 0) remove_creature_from_group(creature);
  Person& o = *group_person(other);
  if (leader_of(o) != 0) {
    Thing* last = last_member(other);
    if (last == nullptr) return 0;
    Person& l = *group_person(*last);
    m.group_prev = last->index;
    l.group_next = creature.index;
    m.group_leader = uint16_t(leader_of(l));
  } else {
    m.group_prev = other.index;
    o.group_next = creature.index;
    m.group_leader = other.index;
    set_leader(o, other.index);
  }
  m.group_next = 0;
  creature.flags |= kThingFollower;
  return 1;
}

int add_creature_to_group_as_leader(Thing& creature, Thing& other) {
  if (!same_owner_pair(creature, other)) return 0;
  Person& m = *group_person(creature);
  if (leader_of(m) != 0) remove_creature_from_group(creature);
  const int old = leader_of(*group_person(other));
  Thing* old_leader = old != 0 ? member(uint16_t(old)) : &other;
  if (old_leader == nullptr || old_leader == &creature) return 0;
  Person& l = *group_person(*old_leader);
  m.group_prev = 0;
  m.group_next = old_leader->index;
  m.group_leader = creature.index;
  l.group_prev = creature.index;
  old_leader->flags |= kThingFollower;
  creature.flags &= uint8_t(~kThingFollower);
  lead_from(*old_leader, creature.index);
  clear_count(l);
  return 1;
}

int remove_creature_from_group(Thing& creature) {
  Person* mp = group_person(creature);
  if (mp == nullptr) return 1;
  Person& m = *mp;
  if (leader_of(m) == creature.index) {
    Thing* next = member(m.group_next);
    if (next != nullptr) {
      Person& n = *group_person(*next);
      n.group_prev = 0;
      m.group_next = 0;
      m.group_prev = 0;
      clear_leader(m);
      if (member(n.group_next) == nullptr) {
        clear_leader(n);
      } else {
        lead_from(*next, next->index);
        clear_count(n);
        update_group_formation(*next);
      }
    }
  } else {
    Thing* prev = member(m.group_prev);
    Thing* next = member(m.group_next);
    if (prev != nullptr) group_person(*prev)->group_next = m.group_next;
    if (next != nullptr) group_person(*next)->group_prev = m.group_prev;
    m.group_next = 0;
    m.group_prev = 0;
    clear_leader(m);
    if (prev != nullptr) {
      Person& p = *group_person(*prev);
      if (p.group_prev == 0 && p.group_next == 0) clear_leader(p);
    }
  }
  creature.flags &= uint8_t(~kThingFollower);
  return 1;
}

int regroup_creature(Thing& creature) {
  Person* m = group_person(creature);
  if (m == nullptr || leader_of(*m) == 0 || leader_of(*m) == creature.index) return 0;
  Thing* leader = member(uint16_t(leader_of(*m)));
  remove_creature_from_group(creature);
  if (leader == nullptr) return 0;
  return add_creature_to_group_as_leader(creature, *leader);
}

Thing* get_group_leader(const Thing& creature) {
  const Person* p = group_person(creature);
  return p ? member(uint16_t(leader_of(*p))) : nullptr;
}

int get_group_max_level(const Thing& creature) {
  int level = 0;
  walk_from_leader(creature, [&](Thing& t) {
    if (group_person(t)->experience_level > level) level = group_person(t)->experience_level;
  });
  return level;
}

int creature_is_group_leader(const Thing& creature) {
  const Person* p = group_person(creature);
  return (p != nullptr && leader_of(*p) == creature.index) ? 1 : 0;
}

int count_group_members(const Thing& creature) {
  int count = 0;
  walk_from_leader(creature, [&](Thing&) { ++count; });
  return count == 0 ? 1 : count;
}

void update_group_formation(Thing& leader) {
  Person* p = group_person(leader);
  if (p == nullptr) return;
  const int members = count_group_members(leader);
  const int stored = p->group_leader >> 12;
  if (members == stored && game.game_turn % 32 != 0) {
    for (int i = 0; i < kFormationPlaces; ++i) p->formation_places[3 * i + 2] &= uint8_t(~0x01);
    return;
  }
  p->group_leader = uint16_t((p->group_leader & kGroupLeaderMask) | ((members > 15 ? 15 : members) << 12));
  lay_out_formation(leader, *p, members);
}

int disband_group(Thing& creature) {
  Person* p = group_person(creature);
  if (p == nullptr || leader_of(*p) == 0) return 1;
  Thing* at = last_member(creature);
  for (int steps = 0; at != nullptr; ++steps) {
    if (steps > kWalkLimit) {
      report_error(kModule, __LINE__, "INFINATE LOOP IN DISPAND GROUP");
      return 0;
    }
    Thing* prev = member(group_person(*at)->group_prev);
    if (prev == nullptr) break;
    remove_creature_from_group(*at);
    at = prev;
  }
  return 1;
}

int group_leave_dungeon(Thing& creature) {
  Person* p = group_person(creature);
  if (p == nullptr || leader_of(*p) == 0) {
    initialise_creature_state(creature);
    return 0;
  }
  Thing* at = last_member(creature);
  for (int steps = 0; at != nullptr; ++steps) {
    Thing* prev = member(group_person(*at)->group_prev);
    if (prev == nullptr) break;
    if (steps > kWalkLimit) {
      report_error(kModule, __LINE__, "INFINATE LOOP IN DISPAND GROUP");
      return 0;
    }
    send_out(*at);
    at = prev;
  }
  return send_out(creature) ? 1 : 0;
}
