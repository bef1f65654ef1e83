#include "kernel/structure_check.h"

#include <bitset>
#include <type_traits>

#include "core/STRUCTS.h"
#include "core/local_player.h"
#include "creatures/creature_states.h"
#include "render/camera.h"
#include "rooms/ROOM.h"
#include "rooms/room_utilities.h"
#include "world/MAPWHO.h"

namespace {

int indices_valid() {
  const FreeThings& free = game.free_things;
  if (free.used > kMaxThingsInUse) return 0;
  for (int k = free.used; k < kMaxThingsInUse; ++k) {
    if (free.entries[k] == 0 || free.entries[k] >= kThingSlots) return 0;
  }
  for (int l = 0; l < kThingListCount; ++l) {
    const int32_t limit = l >= kListStaticLights ? kLightSlots : kThingSlots;
    if (game.thing_lists[l].head < 0 || game.thing_lists[l].head >= limit) return 0;
  }
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse)) continue;
    if (t.index != i || t.class_next >= kThingSlots || t.class_prev >= kThingSlots ||
        t.mapwho_next >= kThingSlots || t.mapwho_prev >= kThingSlots || t.person >= kPersonSlots ||
        t.light >= kLightSlots)
      return 0;
  }
  for (const Player& p : game.players) {
    if (p.packet_slot >= kPacketSlots || p.current_camera >= 4 || p.controlled_thing >= kThingSlots) return 0;
    if (!saved_zoom_in_range(p.saved_zoom)) return 0;
    for (const Camera& camera : p.cameras)
      if (!camera_in_range(camera)) return 0;
  }
  for (int r = 1; r < kRoomSlots; ++r) {
    const Room& room = game.rooms[r];
    if (room.next_of_kind >= kRoomSlots || room.prev_of_kind >= kRoomSlots) return 0;
  }
  for (const Dungeon& d : game.dungeons) {
    for (int k = 0; k < kRoomKinds; ++k)
      if (d.first_room_of_kind[k] >= kRoomSlots) return 0;
    if (d.creature_list >= kThingSlots || d.imp_list >= kThingSlots || d.heart_thing >= kThingSlots) return 0;
  }
  return room_indices_valid();
}

// ---- the linked lists ----
//
// Every list the structure links is walked once from its head. A walk fails on a link
// out of range, on a member that does not belong to the list (not in use, of another
// class, owner, kind or cell, or without the flag that says it is listed), on a back
// link that does not name the member before, and on a member met a second time: in
// this list (a loop) or in another list of the same family (two lists crossing). After
// a family's walks, every record whose flag says it is in one of its lists must have
// been met, and each list's length must be its count.

// The members met by the walks of one family of lists.
template <size_t kSlots>
struct Met {
  std::bitset<kSlots> seen;
  int total = 0;
  // False when the index was met before.
  bool first_time(uint32_t index) {
    if (seen.test(index)) return false;
    seen.set(index);
    ++total;
    return true;
  }
};

// For a list linked forward only.
struct NoBackLink {};

// Walks one list from its head: `next` and `prev` read a member's links, `belongs`
// judges it. Gives the number of members, or -1 when the list is broken.
template <size_t kSlots, typename Next, typename Prev, typename Belongs>
int walk_list(uint32_t head, Met<kSlots>& met, Next next, Prev prev, Belongs belongs) {
  uint32_t before = 0;
  int length = 0;
  for (uint32_t at = head; at != 0; at = next(at)) {
    if (at >= kSlots || !belongs(at) || !met.first_time(at)) return -1;
    if constexpr (!std::is_same_v<Prev, NoBackLink>) {
      if (prev(at) != before) return -1;
    }
    before = at;
    ++length;
  }
  return length;
}

bool thing_listed(uint32_t i, uint8_t flag) {
  const Thing& t = game.things[i];
  return (t.flags & kThingInUse) && (t.flags & flag);
}

int count_things_flagged(uint8_t flag) {
  int n = 0;
  for (uint32_t i = 1; i < kThingSlots; ++i) n += thing_listed(i, flag);
  return n;
}

// The class lists: things of the list's class, as many as its count.
bool class_lists_valid() {
  Met<kThingSlots> met;
  for (int l = 0; l < kListStaticLights; ++l) {
    const ThingList& list = game.thing_lists[l];
    const int length = walk_list(
        uint32_t(list.head), met, [](uint32_t i) { return uint32_t(game.things[i].class_next); },
        [](uint32_t i) { return uint32_t(game.things[i].class_prev); },
        [&](uint32_t i) {
          return thing_listed(i, kThingInClassList) && thing_class_list(game.things[i].thing_class) == l;
        });
    if (length < 0 || length != list.count) return false;
  }
  return met.total == count_things_flagged(kThingInClassList);
}

// The renderer's two light lists, linked forward only.
bool light_lists_valid() {
  Met<kLightSlots> met;
  for (int l = kListStaticLights; l <= kListDynamicLights; ++l) {
    const ThingList& list = game.thing_lists[l];
    const bool dynamic = l == kListDynamicLights;
    const int length = walk_list(
            uint32_t(list.head), met, [](uint32_t i) { return uint32_t(game.lights[i].next); }, NoBackLink{},
            [&](uint32_t i) {
              const Light& light = game.lights[i];
              return (light.flags & kLightAllocated) && (light.list_flicker & 1) &&
                     ((light.flags & kLightDynamic) != 0) == dynamic;
            });
    if (length < 0 || length != list.count) return false;
  }
  int listed = 0;
  for (const Light& light : game.lights) listed += (light.flags & kLightAllocated) && (light.list_flicker & 1);
  return met.total == listed;
}

// The map cells' lists: each thing on the list of the cell its position lies in.
bool cell_lists_valid() {
  Met<kThingSlots> met;
  for (uint32_t cell = 0; cell < 65536; ++cell) {
    const uint32_t head = map_first_thing(game.map[cell]);
    if (head == 0) continue;
    if (walk_list(
            head, met, [](uint32_t i) { return uint32_t(game.things[i].mapwho_next); },
            [](uint32_t i) { return uint32_t(game.things[i].mapwho_prev); },
            [&](uint32_t i) {
              const Thing& t = game.things[i];
              return thing_listed(i, kThingInMap) && &map_element_of(t.pos) == &game.map[cell];
            }) < 0)
      return false;
  }
  return met.total == count_things_flagged(kThingInMap);
}

// A creature thing with a control record in use.
const Person* listed_person(uint32_t i) {
  const Thing& t = game.things[i];
  if (!(t.flags & kThingInUse) || t.thing_class != kThingCreature) return nullptr;
  const Person* p = person_get(t.person);
  return p != nullptr && (p->person_state_flags & kPersonInUse) ? p : nullptr;
}

uint32_t owner_next(uint32_t i) {
  const Person* p = listed_person(i);
  return p ? p->owner_list_next : 0;
}
uint32_t owner_prev(uint32_t i) {
  const Person* p = listed_person(i);
  return p ? p->owner_list_prev : 0;
}

// One owner list: creatures whose owner and kind send them to the list of this head.
// Counts its members as the owner's counts do: all of them, and those not made for
// direct control.
bool walk_owner_list(uint16_t head, Met<kThingSlots>& met, int& all, int& counted) {
  all = counted = 0;
  return walk_list(uint32_t(head), met, owner_next, owner_prev, [&](uint32_t i) {
           const Thing& t = game.things[i];
           const Person* p = listed_person(i);
           if (p == nullptr || !(t.flags & kThingInOwnerList) || creature_owner_list_head(t.owner, t.model) != head)
             return false;
           if (t.model < kCreatureKinds) {
             ++all;
             counted += !(p->possession_flags & 0x02);
           }
           return true;
         }) >= 0;
}

bool owner_lists_valid() {
  Met<kThingSlots> met;
  int all = 0, counted = 0;
  for (const Dungeon& d : game.dungeons) {
    if (!walk_owner_list(d.imp_list, met, all, counted) || uint8_t(all) != d.imp_count) return false;
    if (!walk_owner_list(d.creature_list, met, all, counted) || uint8_t(counted) != d.creature_count) return false;
  }
  if (!walk_owner_list(game.player_numbers.neutral_creature_list, met, all, counted)) return false;
  int listed = 0;
  for (uint32_t i = 1; i < kThingSlots; ++i) listed += thing_listed(i, kThingInOwnerList) && game.things[i].thing_class == kThingCreature;
  return met.total == listed;
}

// A group: its leader names itself, every member names the leader and has its owner.
bool group_lists_valid() {
  Met<kThingSlots> met;
  for (uint32_t leader = 1; leader < kThingSlots; ++leader) {
    const Person* lp = listed_person(leader);
    if (lp == nullptr || uint32_t(group_leader_index(*lp)) != leader) continue;
    const int8_t owner = game.things[leader].owner;
    if (walk_list(
            leader, met, [](uint32_t i) { return uint32_t(listed_person(i)->group_next); },
            [](uint32_t i) { return uint32_t(listed_person(i)->group_prev); },
            [&](uint32_t i) {
              const Person* p = listed_person(i);
              return p != nullptr && uint32_t(group_leader_index(*p)) == leader && game.things[i].owner == owner;
            }) < 0)
      return false;
  }
  int grouped = 0;
  for (uint32_t i = 1; i < kThingSlots; ++i) {
    const Person* p = listed_person(i);
    grouped += p != nullptr && group_leader_index(*p) != 0;
  }
  return met.total == grouped;
}

// The battles: members in the order first to last, as many as the row counts.
bool battle_lists_valid() {
  Met<kThingSlots> met;
  for (int row = 1; row < kBattleSlots; ++row) {
    const Battle& b = game.battles[row];
    if (b.member_count == 0) continue;
    uint32_t last = 0;
    const int length = walk_list(
        uint32_t(b.first), met, [](uint32_t i) { return uint32_t(listed_person(i)->battle_next); },
        [](uint32_t i) { return uint32_t(listed_person(i)->battle_prev); },
        [&](uint32_t i) {
          const Person* p = listed_person(i);
          last = i;
          return p != nullptr && p->battle_index == row;
        });
    if (length < 0 || uint32_t(length) != b.member_count || last != b.last) return false;
  }
  int fighting = 0;
  for (uint32_t i = 1; i < kThingSlots; ++i) {
    const Person* p = listed_person(i);
    fighting += p != nullptr && p->battle_index != 0;
  }
  return met.total == fighting;
}

// The creatures working in each room.
bool worker_lists_valid() {
  Met<kThingSlots> met;
  for (int r = 1; r < kRoomSlots; ++r) {
    const Room& room = game.rooms[r];
    if (!(room.flags & kRoomInUse)) continue;
    if (walk_list(
            uint32_t(room.first_creature), met, [](uint32_t i) { return uint32_t(listed_person(i)->room_next); },
            [](uint32_t i) { return uint32_t(listed_person(i)->room_prev); },
            [&](uint32_t i) {
              const Person* p = listed_person(i);
              return p != nullptr && (p->person_state_flags & kPersonInRoomList) && p->work_room == r;
            }) < 0)
      return false;
  }
  int working = 0;
  for (uint32_t i = 1; i < kThingSlots; ++i) {
    const Person* p = listed_person(i);
    working += p != nullptr && (p->person_state_flags & kPersonInRoomList);
  }
  return met.total == working;
}

bool room_in_use(uint32_t r) { return game.rooms[r].flags & kRoomInUse; }

// Each owner's rooms of a kind, as many as its count; the neutral player keeps none.
bool room_lists_valid() {
  Met<kRoomSlots> met;
  for (int owner = 0; owner < kPlayerCount; ++owner) {
    const Dungeon& d = game.dungeons[owner];
    for (int kind = 0; kind < kDungeonRoomKinds; ++kind) {
      const int length = walk_list(
          uint32_t(d.first_room_of_kind[kind]), met, [](uint32_t r) { return uint32_t(game.rooms[r].next_of_kind); },
          [](uint32_t r) { return uint32_t(game.rooms[r].prev_of_kind); },
          [&](uint32_t r) {
            return room_in_use(r) && game.rooms[r].owner == owner && game.rooms[r].kind == kind;
          });
      if (length < 0 || uint8_t(length) != d.room_count_of_kind[kind]) return false;
    }
  }
  int owned = 0;
  for (uint32_t r = 1; r < kRoomSlots; ++r) owned += room_in_use(r) && !is_neutral_number(game.rooms[r].owner);
  if (met.total != owned) return false;
  // Every entrance, whoever owns it, in one list.
  Met<kRoomSlots> entrances;
  const int length = walk_list(
      uint32_t(game.level_values.entrance_head), entrances,
      [](uint32_t r) { return uint32_t(room_next_entrance(game.rooms[r])); },
      [](uint32_t r) { return uint32_t(room_prev_entrance(game.rooms[r])); },
      [](uint32_t r) { return room_in_use(r) && game.rooms[r].kind == kRoomEntrance; });
  int all = 0;
  for (uint32_t r = 1; r < kRoomSlots; ++r) all += room_in_use(r) && game.rooms[r].kind == kRoomEntrance;
  return length == all && length == game.level_values.entrance_count;
}

// Each room's slabs: slabs of that room, as many as it counts, ending at its last.
bool slab_lists_valid() {
  Met<kSlabCount> met;
  for (int r = 1; r < kRoomSlots; ++r) {
    const Room& room = game.rooms[r];
    if (!(room.flags & kRoomInUse)) continue;
    uint32_t last = 0;
    const int length = walk_list(
        uint32_t(room.first_slab), met, [](uint32_t s) { return uint32_t(game.slab_map[s].next_slab); }, NoBackLink{},
        [&](uint32_t s) {
          last = s;
          return game.slab_map[s].room == r;
        });
    if (length < 0 || length != room.slab_count || last != room.last_slab) return false;
  }
  return true;
}

}  // namespace

const char* game_structure_fault() {
  struct Family {
    bool (*whole)();
    const char* name;
  };
  static constexpr Family kFamilies[] = {
      {[] { return indices_valid() != 0; }, "an index out of range"},
      {class_lists_valid, "the class lists"},
      {light_lists_valid, "the light lists"},
      {cell_lists_valid, "the map cell lists"},
      {owner_lists_valid, "the owner lists"},
      {group_lists_valid, "the group lists"},
      {battle_lists_valid, "the battle lists"},
      {worker_lists_valid, "the room worker lists"},
      {room_lists_valid, "the room kind and entrance lists"},
      {slab_lists_valid, "the room slab lists"},
  };
  for (const Family& f : kFamilies)
    if (!f.whole()) return f.name;
  return nullptr;
}

int game_structure_indices_valid() { return game_structure_fault() == nullptr ? 1 : 0; }
