// Lairs: choosing a lair room, making and removing totems, counting them, and the
// creature states of lairs and sulking.
#include "rooms/lairs.h"

#include "creatures/Anger.h"
#include "creatures/combat_choice.h"
#include "creatures/combat_states.h"
#include "creatures/creature_states.h"
#include "creatures/effects.h"
#include "creatures/instances.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/model_tables.h"
#include "kernel/objects.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/graphic_frames.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "core/records/dungeon_record.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_kind_fields.h"
#include "rooms/room_kind_values.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "LAIR";
// Totem object model for each creature kind, indexed by kind. Kinds 1 to 29 map to kind + 56, and
// kind 30 breaks the run with 126. Entry 0 is a filler.
constexpr int kLairModels[31] = {0,  57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
                                 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 126};
constexpr int kIdleState = 17;
constexpr int kLairSample = 158;

int lair_model_of(int kind) { return kind >= 1 && kind <= 30 ? kLairModels[kind] : 0; }
int lair_size_of(const Thing& creature) { return kind_lair_size(creature.model); }
// One byte counter per creature kind, counting that kind's lairs in the room. The mask keeps the
// index inside the 32 counters.
uint8_t& lairs_of_kind(Room& room, int kind) { return room.kind_data[kind & 31]; }

void lair_effect_at(const Coord3d& pos, int owner) {
  // An effect number of 0 means the owner has none, so nothing is created.
  if (const int effect = owner_lair_effect(owner)) create_effect(pos, uint16_t(effect), uint16_t(owner));
}

bool obey_on(int player) {
  const Dungeon* d = dungeon_get(player);
  return d != nullptr && d->obey_start_turn != 0;
}

// Sorts a room by who already lives there. 6: only this kind. 5: this kind with others, none
// hated. 4: others only, none hated. 3: empty. 2: the hated kind without this kind. 1: both this
// kind and the hated one. The order of the tests matters, since each return relies on the earlier
// cases being ruled out.
int lair_class(const Room& room, int kind, int hated) {
  bool own = false, others = false, hated_here = false;
  for (int k = 0; k < 32; ++k) {
    if (room.kind_data[k] == 0) continue;
    if (k == kind) own = true;
    else {
      others = true;
      if (hated != 0 && k == hated) hated_here = true;
    }
  }
  if (own && !others) return 6;
  if (own && !hated_here) return 5;
  if (!own && !others) return 3;
  if (!hated_here) return 4;
  return own ? 1 : 2;
}

// Higher is better: 6, 5, 3, 4, 1, 2.
int class_rank(int lair_class_value) {
  // Indexed by class, which must be 0 to 6. An empty room (class 3) ranks 4 and so beats a room of
  // neutral strangers (class 4), which ranks 3.
  static constexpr int kRank[7] = {0, 2, 1, 4, 3, 5, 6};
  return kRank[lair_class_value];
}

// Only forgets the lair on the creature's side. The totem and the room's counters are left for the
// caller.
void clear_lair_of(Thing* creature) {
  if (creature == nullptr) return;
  if (Person* person = person_of(*creature)) {
    person->lair_room = 0;
    person->lair_totem = 0;
  }
}

// Finds the creature through the index stored in the totem, not through the caller. The totem is
// deleted even if that creature is gone, and last, because its position and data are read first.
void remove_totem(Thing& totem, int owner) {
  lair_effect_at(totem.pos, owner);
  Thing* holder = thing_get(thing_data_u16(totem, kLairCreatureAt));
  if (holder == nullptr || person_of(*holder) == nullptr)
    room_kind_report(kModule, __LINE__, "NO TOTEM OWNER");
  else
    clear_lair_of(holder);
  delete_thing(totem);
}

// Compares whole cells, so the creature may stand anywhere on the totem's cell.
bool stands_on_own_totem_cell(const Thing& creature, const Person& person) {
  const Thing* totem = thing_get(person.lair_totem);
  return totem != nullptr && cell_x(*totem) == cell_x(creature) && cell_y(*totem) == cell_y(creature);
}

}  // namespace

// Picks the best ranked room that has space and can be reached, or null. Distance only breaks
// ties: a far room of rank 5 beats a near one of rank 4. Ranks start at 1, so the first room that
// qualifies always replaces the initial 0.
Room* lair_choose_room(Thing& creature) {
  const int kind = creature.model;
  const int hated = kind_hated_kind(kind);
  Room* best = nullptr;
  int best_rank = 0;
  int32_t best_distance = 0;
  for_each_room_of_kind(creature.owner, kRoomLair, [&](Room& room) {
    if (!room_has_space_for_creature(room, creature) || !creature_can_reach_room(creature, room, 0)) return true;
    const int rank = class_rank(lair_class(room, kind, hated));
    // Room centres are in cells and positions in 1/256 of a cell, hence the factor.
    const int32_t distance = chebyshev(creature.pos, Coord3d{uint16_t(room.centre_x * 256), uint16_t(room.centre_y * 256), 0});
    if (rank > best_rank || (rank == best_rank && distance < best_distance)) {
      best = &room;
      best_rank = rank;
      best_distance = distance;
    }
    return true;
  });
  return best;
}

Thing* cell_lair_totem(int cx, int cy) {
  Thing* found = nullptr;
  for_each_thing_on_cell(cx, cy, [&](Thing& t) {
    if (t.thing_class == kThingObject && object_is_lair(t.model)) {
      found = &t;
      return false;
    }
    return true;
  });
  return found;
}

// Sends the creature to the centre cell of a slab without a totem. The search starts at a random
// slab and tries as many slabs as the room has, wrapping at the end of the chain. With 5 slabs and
// a start of 3 the order is 3, 4, 0, 1, 2.
int move_to_free_lair_slab(Thing& creature, Room& room) {
  const int count = room.slab_count;
  if (count > 0) {
    uint32_t slab = room.first_slab;
    const int start = int(game_random(uint32_t(count)));
    for (int i = 0; i < start && slab != 0; ++i) slab = game.slab_map[slab].next_slab;
    for (int n = 0; n < count; ++n) {
      if (slab == 0 || slab >= uint32_t(kSlabCount)) slab = room.first_slab;
      const int cx = slab_number_x(slab) * 3 + 1, cy = slab_number_y(slab) * 3 + 1;
      // The link is followed before the tests below, so that an occupied or unreachable slab still
      // moves the search on.
      slab = game.slab_map[slab].next_slab;
      if (cell_lair_totem(cx, cy) != nullptr) continue;
      if (setup_person_move_to_cell(creature, cx, cy, 0)) return 1;
      room_kind_report(kModule, __LINE__, "CANNOT GET SOMEWHERE IN ROOM");
    }
  }
  room_kind_report(kModule, __LINE__, "No more slab-room for lair");
  return 0;
}

// Founds a lair where the creature stands and links both ways: the person record holds the totem
// and room, the totem holds the creature. Returns 0 if the room lacks space, the cell already has
// a totem or the object cannot be created.
int create_lair_totem(Thing& creature, Room& room) {
  Person* person = person_of(creature);
  if (person == nullptr || !room_has_space_for_creature(room, creature)) return 0;
  if (cell_lair_totem(cell_x(creature), cell_y(creature)) != nullptr) return 0;
  const int size = lair_size_of(creature);
  // Held at 255, because wrapping to 0 would make the kind look absent from the room.
  if (lairs_of_kind(room, creature.model) < 255) ++lairs_of_kind(room, creature.model);
  room.used_capacity = uint16_t(room.used_capacity + size);
  // The old lair must go before the new room is recorded, since the removal checks that lair_room
  // still names the old room. If both are the same room, the new lair is already counted and the
  // removal takes off just the old one.
  if (person->lair_room != 0) lair_remove_creature(creature, room_get(person->lair_room));
  person->lair_room = room.index;
  Coord3d pos = creature.pos;
  pos.z = uint16_t(get_floor_height(pos));
  Thing* totem = create_object(pos, uint16_t(lair_model_of(creature.model)), uint16_t(creature.owner), -1);
  if (totem == nullptr) {
    // Nothing stands for the lair: undo the accounting so the room stays true.
    room_kind_report(kModule, __LINE__, "Could not create lair totem");
    --lairs_of_kind(room, creature.model);
    room.used_capacity = uint16_t(room.used_capacity >= size ? room.used_capacity - size : 0);
    // A former lair given up above is not brought back, so the creature ends with none.
    person->lair_room = 0;
    return 0;
  }
  person->lair_totem = totem->index;
  set_thing_data_u16(*totem, kLairCreatureAt, creature.index);
  set_thing_data_u16(*totem, kLairSizeAt, 1);
  // Grows with experience in whole-number steps: level 0 gives 300, level 5 gives 375 and level 10
  // gives 450.
  set_thing_data_u16(*totem, kLairTargetAt, uint16_t(300 + person->experience_level * 300 / 20));
  totem->heading = uint16_t(game_random(2048));
  const ObjectModelInfo& info = object_model_info(totem->model);
  set_thing_sprite_animation(*totem, info.graphic, info.anim_speed, 1, 0, 255, info.draw_kind);
  thing_play_sample(creature, kLairSample, 100, 0, 3, 0, 2, 256);
  lair_effect_at(creature.pos, creature.owner);
  set_creature_anger(creature, 0, 3);
  remove_thing_from_mapwho(creature);
  place_thing_in_mapwho(creature);
  return 1;
}

// Gives up the creature's lair and returns its space to the room. True means the room's counters
// were reduced. A room that does not match the creature's record changes nothing, and neither does
// a used capacity smaller than the lair.
bool lair_remove_creature(Thing& creature, Room* room) {
  Person* person = person_of(creature);
  if (person == nullptr || room == nullptr || person->lair_room != room->index) {
    room_kind_report(kModule, __LINE__, "Attempt to remove a creatures lair from room he didn't think he was in");
    return false;
  }
  // Fetched before anything is cleared, because removing the totem also wipes lair_totem in its
  // holder's record.
  Thing* totem = thing_get(person->lair_totem);
  if (lairs_of_kind(*room, creature.model) == 0) {
    room_kind_report(kModule, __LINE__, "Attempt to remove creature lair from room not containing this breed");
    // With no lair of this kind counted there is nothing to subtract, so the creature's link and
    // the totem go but the used capacity stays.
    person->lair_room = 0;
    if (totem != nullptr) remove_totem(*totem, creature.owner);
    return false;
  }
  const int size = lair_size_of(creature);
  if (room->used_capacity < size) {
    room_kind_report(kModule, __LINE__, "Attempt to remove creature lair from room with too little used space");
    return false;
  }
  room->used_capacity = uint16_t(room->used_capacity - size);
  --lairs_of_kind(*room, creature.model);
  person->lair_room = 0;
  if (totem != nullptr) remove_totem(*totem, creature.owner);
  // Cleared here as well, since the totem may be missing or may name no valid creature.
  person->lair_totem = 0;
  return true;
}

// Deletes the totem and clears its creature's record without touching the room's counters, so the
// caller must keep those right. If no valid creature is found it returns 0 and the totem stays.
int delete_lair_totem(Thing& totem) {
  Thing* holder = thing_get(thing_data_u16(totem, kLairCreatureAt));
  if (holder == nullptr || person_of(*holder) == nullptr) {
    room_kind_report(kModule, __LINE__, "NO TOTEM OWNER");
    return 0;
  }
  clear_lair_of(holder);
  delete_thing(totem);
  return 1;
}

int setup_move_to_lair(Thing& creature) {
  const Person* person = person_of(creature);
  const Thing* totem = person ? thing_get(person->lair_totem) : nullptr;
  // A null person yields a null totem, so testing the totem first also guards the read of
  // lair_room.
  if (totem == nullptr || person->lair_room == 0) return 0;
  return setup_person_move_to_cell(creature, cell_x(*totem), cell_y(*totem), 0) ? 1 : 0;
}

int creature_in_own_lair(const Thing& creature) {
  const Person* person = person_of(creature);
  return person != nullptr && stands_on_own_totem_cell(creature, *person) ? 1 : 0;
}

// Starts a fight with a creature of the hated kind in the same room, returning 1 if one began. A
// null room means the lair room under the creature, which must be the one it lives in. A room
// passed in is used without that check.
int lair_fight_hated_kind(Thing& creature, Room* room) {
  const Person* person = person_of(creature);
  if (person == nullptr) return 0;
  if (room == nullptr) {
    room = own_room_here(creature, kRoomLair);
    if (room == nullptr || room->index != person->lair_room) return 0;
  }
  const int hated = kind_hated_kind(creature.model);
  // Each creature looks once every 64 turns, spread out by index: creature 10 looks when the turn
  // modulo 64 is 54.
  if (hated == 0 || ((game.game_turn + creature.index) & 63) != 0) return 0;
  const Dungeon* d = dungeon_get(creature.owner);
  // Walks the owner's own creature list, so the fights are between creatures of one player. The
  // step limit ends the walk even if the list loops.
  Thing* other = d ? thing_get(d->creature_list) : nullptr;
  for (int n = 0; other != nullptr && n < kMaxCreatureWalk; ++n) {
    const Person* op = person_of(*other);
    if (op == nullptr) break;
    Thing* next = thing_get(op->owner_list_next);
    if (other != &creature && other->model == hated && op->combat_flags == 0 &&
        !(other->flags & kThingInLimbo) && !(other->move_flags & kMoveCarriedOff) &&
        room_at_thing_position(*other) == room) {
      const int attack = creature_can_attack_from_here(creature, *other, get_combat_distance(creature, *other), 0, 0);
      // A result of 0 or less means no attack is possible from here, and the next candidate is
      // tried.
      if (attack > 0) {
        creature_add_till_death_fight(creature, *other, attack);
        return 1;
      }
    }
    other = next;
  }
  return 0;
}

// Rebuilds the used capacity and the counters per kind from the totems found. Both are zeroed
// first, and just the centre cell of each slab is looked at.
void count_lairs(Room& room) {
  room.used_capacity = 0;
  for (int k = 0; k < 32; ++k) room.kind_data[k] = 0;
  for_each_room_slab(room, [&](uint32_t slab) {
    Thing* totem = cell_lair_totem(slab_number_x(slab) * 3 + 1, slab_number_y(slab) * 3 + 1);
    if (totem == nullptr) return true;
    Thing* holder = thing_get(thing_data_u16(*totem, kLairCreatureAt));
    Person* person = holder ? person_of(*holder) : nullptr;
    if (person == nullptr) {
      lair_effect_at(totem->pos, room.owner);
      delete_lair_totem(*totem);
      return true;
    }
    const int size = lair_size_of(*holder);
    // Drops lairs that no longer fit, so slabs earlier in the walk keep theirs. With a capacity of
    // 10 and a size of 2, a used capacity of 8 still fits but 9 does not. Signed arithmetic keeps
    // the test right when the size exceeds the capacity.
    if (int(room.total_capacity) - size < int(room.used_capacity)) {
      lair_effect_at(totem->pos, room.owner);
      delete_lair_totem(*totem);
      return true;
    }
    // Makes the creature's record agree with the room that now counts its lair.
    person->lair_room = room.index;
    if (lairs_of_kind(room, holder->model) < 255) ++lairs_of_kind(room, holder->model);
    room.used_capacity = uint16_t(room.used_capacity + size);
    return true;
  });
}

// ---- states ----

int lair_seek_state(Thing& creature) {
  // A lair size of 0 marks a kind that keeps no lair.
  if (lair_size_of(creature) == 0) return to_default_state(creature);
  if (const Person* person = person_of(creature); person && person->lair_totem != 0 && person->lair_room != 0) {
    // If the walk to the existing lair cannot be set up, the creature falls through and looks for
    // a new one.
    if (setup_move_to_lair(creature)) {
      creature.pending_state = kIdleState;
      return 1;
    }
  }
  internal_set_creature_state(creature, kStateLookForLair);
  return 1;
}

int lair_choose_room_state(Thing& creature) {
  if (Room* room = lair_choose_room(creature)) {
    if (move_to_free_lair_slab(creature, *room)) {
      // Making the lair waits in pending_state until the walk to the slab is done.
      creature.pending_state = kStateMakeLair;
      return 1;
    }
    room_kind_report(kModule, __LINE__, "Could not move to a free lair slab");
    return to_default_state(creature);
  }
  const int owner = creature.owner;
  const bool has_lair_room = first_player_room_of_kind(owner, kRoomLair) != nullptr;
  if (player_is_local(owner)) {
    // Message 40 is for no lair room at all and 36 for a room with space that was still not
    // chosen, for instance because it cannot be reached. 23 covers rooms without enough space.
    int message = 23;
    if (!has_lair_room) message = 40;
    else if (find_room_with_free_space(owner, kRoomLair, lair_size_of(creature)) != nullptr) message = 36;
    play_announcer_message(message, 500, 1);
  }
  // Raised for any owner, not only the local player, as long as a lair room exists.
  if (has_lair_room) create_event_or_update_nearby(0, 0, 17, owner, 0);
  return to_default_state(creature);
}

namespace {
// Shared end of both lair-making states. If the totem cannot be made, for example because another
// now stands on the cell, the creature looks for a lair again. A null room or a success leads to
// the default state.
int make_lair_here(Thing& creature, Room* room) {
  if (room != nullptr && !create_lair_totem(creature, *room)) {
    internal_set_creature_state(creature, kStateLookForLair);
    return 1;
  }
  return to_default_state(creature);
}
}  // namespace

int lair_make_state(Thing& creature) { return make_lair_here(creature, own_room_here(creature, kRoomLair)); }

int lair_make_here_state(Thing& creature) {
  const SlabMap& slab = slab_at_cell(uint32_t(cell_x(creature)), uint32_t(cell_y(creature)));
  Room* room = slab_owner(slab) == creature.owner ? room_here_of_kind(creature, kRoomLair) : nullptr;
  return make_lair_here(creature, room);
}

int lair_enter_room_state(Thing& creature) {
  // Done first, so the target room is dropped whichever way the state ends.
  clear_target_room(creature);
  const Person* person = person_of(creature);
  Room* room = own_room_here(creature, kRoomLair);
  if (person != nullptr && room != nullptr && room_has_space_for_creature(*room, creature) &&
      move_to_free_lair_slab(creature, *room)) {
    // A creature that already has a lair room changes lair, while one without makes its first.
    creature.pending_state = uint8_t(person->lair_room != 0 ? kStateChangeLair : kStateMakeLair);
    return 1;
  }
  return to_default_state(creature);
}

// Sulks at the lair if it can get there. Otherwise a kind that needs a lair heads for the entrance
// to leave, unless slap haste or the obey order holds it, in which case it returns to the default
// state.
int lair_go_sulk_state(Thing& creature) {
  const Person* person = person_of(creature);
  if (person == nullptr) return 0;
  if (person->lair_totem != 0 && setup_move_to_lair(creature)) {
    creature.pending_state = kStateArriveAtLairToSulk;
    return 1;
  }
  if (lair_size_of(creature) != 0 && person->slap_haste_turns == 0 && !obey_on(creature.owner)) {
    internal_set_creature_state(creature, kStateGoToEntranceToLeave);
    return 1;
  }
  return to_default_state(creature);
}

namespace {
// The tests both sulking states make before they go on.
bool may_sulk(const Thing& creature, const Person& person) {
  if (person.slap_haste_turns != 0 || obey_on(creature.owner)) return false;
  if (!stands_on_own_totem_cell(creature, person)) return false;
  // Standing on the totem is not enough: the room there must also be the owner's lair room named
  // in the creature's record.
  const Room* room = own_room_here(creature, kRoomLair);
  return room != nullptr && room->index == person.lair_room && creature_is_annoyed(creature);
}
}  // namespace

int lair_start_sulk_state(Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr || !may_sulk(creature, *person)) return to_default_state(creature);
  lair_fight_hated_kind(creature, nullptr);
  // A fight just started has taken the creature into combat: sulking on would call it off.
  if (creature.state != kStateArriveAtLairToSulk) return 1;
  internal_set_creature_state(creature, kStateSulkInLair);
  kSulkCounter.set(*person, 0);
  // Applied once on entry and again on each run of the sulking state that gets to its end.
  add_creature_anger_all(creature, kind_sulk_anger(creature.model));
  return 1;
}

// Repeats a cycle of 250 runs for as long as the sulking tests hold. A run that starts a fight
// returns early, without advancing the counter or adding anger.
int lair_sulk_state(Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr || !may_sulk(creature, *person)) return to_default_state(creature);
  if (lair_fight_hated_kind(creature, nullptr)) return 1;  // in combat now, as above
  const uint32_t old = kSulkCounter(*person);
  uint32_t counter = old + 1;
  // The display part covers counter values 202 to 249. The sound plays once per cycle, at 224, the
  // only multiple of 32 in that span. The sulk instance is started whenever no other is running,
  // and at 250 the counter returns to 0.
  if (old > 200) {
    if (counter % 32 == 0) thing_play_creature_sound(creature, 4, 2, 0);
    if (counter < 250) {
      if (person->current_instance == 0) set_creature_instance(creature, kInstanceSulk, 0, nullptr);
    } else {
      counter = 0;
    }
  }
  kSulkCounter.set(*person, counter);
  add_creature_anger_all(creature, kind_sulk_anger(creature.model));
  return 0;
}
