// The torture room's states, outcomes and the reveal of the victim's dungeon.
#include "rooms/torture.h"

#include <algorithm>

#include "creatures/Anger.h"
#include "creatures/combat_states.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/instances.h"
#include "creatures/reaction_states.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/spells.h"
#include "creatures/turning_and_sight.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "render/LIGHT.h"
#include "rooms/DUNGEON.h"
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

namespace {

constexpr const char* kModule = "TORTURE";
constexpr int kStatTortured = 4675, kStatConverted = 4683, kStatGhosts = 4767;
constexpr int kTortureInstance = 45;
// A user of 0 means that the device is free.
constexpr int kDeviceUserAt = 0;  // u16
constexpr int kDeviceFlagsAt = 6;  // bit 0 in use

uint32_t now() { return game.game_turn; }

// Finds the creature's device only when both sides agree: the person names the device, and the
// device names this creature as its user. A removed, reused or reassigned device gives null.
Thing* device_of(const Thing& creature, const Person& p) {
  Thing* device = thing_get(kTortureDevice(p));
  if (device == nullptr || device->thing_class != kThingObject || device->model != kTortureDeviceModel ||
      thing_data_u16(*device, kDeviceUserAt) != creature.index)
    return nullptr;
  return device;
}

// Refreshes the stored base speed of one kind in a player's creature list. It is called when the
// number of that kind under torture leaves 0 or returns to it.
void recompute_kind_speeds(int player, int kind) {
  const Dungeon* d = dungeon_get(player);
  Thing* t = d ? thing_get(d->creature_list) : nullptr;
  for (int n = 0; t != nullptr && n < kMaxCreatureWalk; ++n) {
    Person* p = person_of(*t);
    if (p == nullptr) break;
    if (t->model == kind) p->base_speed = uint16_t(get_creature_speed(*t));
    t = thing_get(p->owner_list_next);
  }
}

void end_spell_if(Thing& creature, uint8_t flags, uint8_t bit, int spell) {
  if (flags & bit) remove_spell_effect_from_creature(creature, spell);
}

void end_hold_spells(Thing& creature) {
  const Person* p = person_of(creature);
  if (p == nullptr) return;
  // The flags are read once, before the first removal can change them.
  const uint8_t flags = p->spell_flags;
  end_spell_if(creature, flags, kSpellHasted, 11);
  end_spell_if(creature, flags, kSpellConcealed, 9);
}

// All the clocks start at the present turn, and substate 1 makes the next torture_step look for a
// device at once.
void start_turns(Person& p) {
  kTortureStart.set(p, now());
  kTortureSearchTurn.set(p, now());
  kTortureDamageTurn.set(p, now());
  kTortureSoundTurn.set(p, now());
  kTortureDevice.set(p, 0);
  kTortureSubstate.set(p, 1);
}

// The ghost of a victim that died on the rack; -1 in every case it is tried.
int raise_ghost(Thing& victim, const Room& room) {
  // The ghost is made first, while the victim's position and level can still be read; if that
  // fails, the victim is not killed here.
  Thing* ghost = create_creature(victim.pos, kGhostKind, room.owner);
  if (ghost == nullptr) {
    room_kind_report(kModule, __LINE__, "COULDN'T CREATE GHOST IN TORTURE ROOM");
    return -1;
  }
  const Person* vp = person_of(victim);
  set_creature_level(*ghost, vp ? vp->experience_level : 0);
  if (blood_shown_for(victim.model)) create_effects_in_thing_volume(*ghost, 10);
  initialise_creature_state(*ghost);
  kill_creature(victim, nullptr, -1, KillFlags::no_remains | KillFlags::credited | KillFlags::never_imprison);
  add_dungeon_statistic(room.owner, kStatGhosts, 1);
  if (player_is_local(room.owner)) play_announcer_message(56, 0, 1);
  return -1;
}

int break_victim(Thing& victim, Person& p, const Room& room) {
  const int32_t ttb = kind_time_to_break(victim.model);
  const uint32_t start = kTortureStart(p);
  // Time counts in proportion to efficiency, with 256 as full: 1000 turns at 128 count as 500.
  // Haste makes that 666, and a slap on top 832. The 64-bit product avoids overflow.
  int64_t t = int64_t(room.efficiency) * int64_t(now() - start) / 256;
  if (p.spell_flags & kSpellHasted) t = t * 4 / 3;
  if (p.slap_haste_turns != 0) t = t * 5 / 4;
  if (t < ttb || kTortureDevice(p) == 0) return 0;
  // The chance is in percent and uses the plain turns since the start: with a break time of 1000,
  // 1640 turns give 640 / 64 + 1 = 11. Haste does not raise it.
  const int64_t chance = (int64_t(now()) - ttb - int64_t(start)) / 64 + 1;
  if (int64_t(game_random(100)) >= chance) return 0;
  // Two times in three the victim reveals its dungeon instead of changing sides.
  if (game_random(3) != 0) {
    // Moves the start so that half the break time already counts: with 1000, the victim is 500
    // turns in again.
    kTortureStart.set(p, now() - uint32_t(ttb / 2));
    reveal_dungeon_to_torturer(victim, room.owner);
    return 0;
  }
  // Both messages come before the change of owner, since victim.owner must still be the old one.
  if (player_is_local(room.owner)) play_announcer_message(54, 0, 1);
  if (player_is_local(victim.owner)) play_announcer_message(63, 0, 1);
  change_creature_owner(victim, room.owner);
  set_creature_anger_all(victim, 0);
  add_dungeon_statistic(room.owner, kStatConverted, 1);
  return 1;
}

bool revealed_to(int player, int sx, int sy) {
  // A player outside 0 to 7 counts as having seen everything, so nothing is revealed for him and
  // the shift stays in range.
  if (player < 0 || player > 7) return true;
  const MapElement& m = map_element_at(uint32_t(sx * 3 + 1), uint32_t(sy * 3 + 1));
  return (map_revealed_bits(m) >> player) & 1;
}

}  // namespace

void start_torture_of_creature(Thing& creature, Room& room) {
  if (creature.light != 0) {
    light_delete(creature.light);
    // The handle is cleared with the light, so it cannot be deleted twice.
    creature.light = 0;
  }
  end_hold_spells(creature);
  add_dungeon_statistic(room.owner, kStatTortured, 1);
  if (Dungeon* d = dungeon_get(room.owner)) {
    // Lowered again by torture_state_cleanup, which must use the same index. Only the first victim
    // of a kind brings a new reckoning of speeds.
    uint16_t& count = d->tortured_of_kind[creature.model & 31];
    const bool first = count == 0;
    if (count < 0xFFFF) ++count;
    if (first) recompute_kind_speeds(room.owner, creature.model);
  }
}

// Works by substate: 0 walks between work points, 1 looks for a free device, and the rest hold the
// creature on its device. Returns 1 when a walk was set up, with pending_state as the state to
// follow it, so each caller passes its own state.
int torture_step(Thing& creature, Room& room, int pending_state) {
  Person* p = person_of(creature);
  if (p == nullptr) return 0;
  switch (kTortureSubstate(*p)) {
    case 0:
      // After more than 100 turns without a device the next call searches again; this call still
      // walks.
      if (now() - kTortureSearchTurn(*p) > 100) kTortureSubstate.set(*p, 1);
      if (setup_move_to_room_work_point(creature, room)) {
        creature.pending_state = uint8_t(pending_state);
        return 1;
      }
      return 0;
    case 1: {
      kTortureSearchTurn.set(*p, now());
      uint32_t slab = room.first_slab;
      // A random starting slab spreads the victims over the room. With 5 slabs and a start of 3
      // the order is 3, 4, 0, 1, 2, since the end of the chain wraps to the first slab.
      const int start = room.slab_count ? int(game_random(room.slab_count)) : 0;
      for (int i = 0; i < start && slab != 0; ++i) slab = game.slab_map[slab].next_slab;
      for (int n = 0; n < room.slab_count; ++n) {
        if (slab == 0 || slab >= uint32_t(kSlabCount)) slab = room.first_slab;
        Thing* device = find_thing_on_cell(kThingObject, kTortureDeviceModel, uint16_t(slab_number_x(slab) * 3 + 1),
                                           uint16_t(slab_number_y(slab) * 3 + 1));
        // Moves on before the tests, so that continue does not look at the same slab twice.
        slab = game.slab_map[slab].next_slab;
        if (device == nullptr || thing_data_u16(*device, kDeviceUserAt) != 0) continue;
        if (!setup_person_move_to_coord(creature, device->pos, 0)) {
          room_kind_report(kModule, __LINE__, "MOVE FAILED IN TORTURE");
          kTortureSubstate.set(*p, 0);
          return 0;
        }
        creature.pending_state = uint8_t(pending_state);
        // The device is claimed only once the walk is accepted, and both sides of the link are
        // written, as device_of requires. Claiming it now keeps others away during the walk.
        set_thing_data_u16(*device, kDeviceUserAt, creature.index);
        kTortureDevice.set(*p, device->index);
        kTortureSubstate.set(*p, 2);
        return 1;
      }
      kTortureSubstate.set(*p, 0);
      return 0;
    }
    default: {
      Thing* device = device_of(creature, *p);
      // The device is gone or has another user, so the search starts again.
      if (device == nullptr) {
        room_kind_report(kModule, __LINE__, "NO CENTRE TABLE FOR TORTURE");
        kTortureDevice.set(*p, 0);
        kTortureSubstate.set(*p, 1);
        return 0;
      }
      // Waits until the creature faces within 85 of 2048, about 15 degrees, of the device's
      // heading.
      if (creature_turn_to_angle(creature, device->heading) >= 85) return 0;
      // A flier is brought down: gravity returns, the flying flag goes and the creature is set on
      // the floor.
      creature.physics_flags &= uint8_t(~kPhysNoGravity);
      p->spell_flags &= uint8_t(~kSpellFlying);
      Coord3d pos = creature.pos;
      pos.z = uint16_t(get_floor_height(pos));
      move_thing_in_map(creature, pos);
      if (p->current_instance == 0) set_creature_instance(creature, kTortureInstance, 0, nullptr);
      set_thing_data_u8(*device, kDeviceFlagsAt, uint8_t(thing_data_u8(*device, kDeviceFlagsAt) | 1));
      // Haste halves the wait between sounds.
      const uint32_t gap = (p->spell_flags & kSpellHasted) ? 16 : 32;
      if (now() - kTortureSoundTurn(*p) > gap) {
        thing_play_creature_sound(creature, 7, 2, 0);
        kTortureSoundTurn.set(*p, now());
      }
      return 0;
    }
  }
}

// Gives 0 while torture should go on; any other value tells torture_state to stop for this turn.
int torture_outcome(Thing& creature) {
  Person* p = person_of(creature);
  Room* room = p ? room_get(p->work_room) : nullptr;
  if (p == nullptr || !is_used_record_with_id(room, kRoomTorture)) {
    to_default_state(creature);
    return 1;
  }
  add_creature_anger(creature, kind_torture_anger(creature.model), 4);
  if (now() - kTortureDamageTurn(*p) >= uint32_t(game_rules::torture_damage_interval())) {
    const int32_t h5 = game_rules::torture_damage();
    // Damage grows by 35 percent a level: a base of 10 at level 4 gives 10 + 10 * 4 * 35 / 100 =
    // 24.
    creature_reduce_health(creature, h5 + h5 * p->experience_level * 35 / 100);
    kTortureDamageTurn.set(*p, now());
  }
  if (creature.health < 0) {
    const int32_t chance = game_rules::ghost_chance();
    // One chance in the given number, and certain when the number is 0.
    if (chance == 0 || game_random(uint32_t(chance)) == 0) return raise_ghost(creature, *room);
  }
  // A creature of the room's own owner cannot be converted or made to reveal anything.
  if (room->owner == creature.owner) return 0;
  return break_victim(creature, *p, *room);
}

// Spreads outward slab by slab from the victim's dungeon heart, or from its flee position when
// there is no heart, through slabs of the victim's owner.
int reveal_dungeon_to_torturer(Thing& creature, int player) {
  const int victim_owner = creature.owner;
  const Dungeon* d = dungeon_get(victim_owner);
  const Thing* heart = d ? thing_get(d->heart_thing) : nullptr;
  Coord3d start{};
  if (heart != nullptr) start = heart->pos;
  else {
    set_creature_flee_position(creature);
    if (const Person* p = person_of(creature)) start = p->flee_position;
  }
  // Static buffers are shared by all calls, so seen must be wiped each time and the function must
  // not be entered again while it runs.
  static uint8_t seen[kSlabCount];
  static uint16_t queue[kSlabCount];
  std::fill(seen, seen + kSlabCount, 0);
  int head = 0, tail = 0, revealed = 0;
  // Position to cell to slab: an x of 2688 is cell 10, slab column 3.
  const int first = (start.y >> 8) / 3 * kSlabsPerSide + (start.x >> 8) / 3;
  if (first < 0 || first >= kSlabCount) return 1;
  queue[tail++] = uint16_t(first);
  seen[first] = 1;
  static constexpr int kDx[4] = {0, 1, 0, -1}, kDy[4] = {-1, 0, 1, 0};
  // The limit of 32 counts newly revealed slabs only. Known ones are passed through, so a later
  // call reaches further out.
  while (head < tail && revealed < 32) {
    const int slab = queue[head++];
    const int sx = slab % kSlabsPerSide, sy = slab / kSlabsPerSide;
    if (!revealed_to(player, sx, sy)) {
      drop_invalid_dig_tag(sx, sy, player);
      reveal_slab_for_player(player, sx, sy);
      ++revealed;
    }
    for (int dir = 0; dir < 4; ++dir) {
      const int nx = sx + kDx[dir], ny = sy + kDy[dir];
      if (nx < 0 || ny < 0 || nx >= kSlabsPerSide || ny >= kSlabsPerSide) continue;
      const int n = ny * kSlabsPerSide + nx;
      if (seen[n] || slab_owner(game.slab_map[n]) != victim_owner) continue;
      // Marked on entry to the queue, so a slab is queued at most once and the queue cannot
      // overrun.
      seen[n] = 1;
      queue[tail++] = uint16_t(n);
    }
  }
  if (revealed > 0) {
    if (player_is_local(player)) play_announcer_message(53, 0, 1);
    else if (player_is_local(victim_owner)) play_announcer_message(64, 0, 1);
  }
  return 1;
}

int torture_state_cleanup(Thing& creature) {
  Person* p = person_of(creature);
  if (p == nullptr) return 1;
  // Frees the device only if it is still this creature's.
  if (Thing* device = device_of(creature, *p)) {
    set_thing_data_u16(*device, kDeviceUserAt, 0);
    set_thing_data_u8(*device, kDeviceFlagsAt, uint8_t(thing_data_u8(*device, kDeviceFlagsAt) & ~1));
  }
  kTortureDevice.set(*p, 0);
  // Off the rack a creature flies again only when its kind flies: a walker would float.
  if (kind_flies(creature.model)) creature.physics_flags |= kPhysNoGravity;
  set_held_flag(creature, false);
  // The room is read and its count lowered before room_work_state_cleanup runs at the end. When
  // the last victim of a kind leaves, the speeds are reckoned again.
  Room* room = room_get(p->work_room);
  if (is_used_record_with_id(room, kRoomTorture)) {
    if (Dungeon* d = dungeon_get(room->owner)) {
      uint16_t& count = d->tortured_of_kind[creature.model & 31];
      if (count > 0 && --count == 0) recompute_kind_speeds(room->owner, creature.model);
    }
  }
  return room_work_state_cleanup(creature);
}

int torture_volunteer_move_check(Thing& creature) {
  add_creature_anger(creature, kind_torture_anger(creature.model), 4);
  return 0;
}

// ---- states ----

int torture_start_state(Thing& creature) {
  clear_target_room(creature);
  Person* p = person_of(creature);
  Room* room = room_here_of_kind(creature, kRoomTorture);
  if (p != nullptr && room != nullptr && add_creature_to_room(creature, *room)) {
    start_torture_of_creature(creature, *room);
    set_held_flag(creature, true);
    // Device, substate and clocks are set before the state changes, so torture_step finds them
    // ready.
    start_turns(*p);
    internal_set_creature_state(creature, kStateBeingTortured);
    return 1;
  }
  if (room != nullptr && room->used_capacity >= room->total_capacity && player_is_local(room->owner))
    play_announcer_message(27, 0, 1);
  return to_default_state(creature);
}

int torture_state(Thing& creature) {
  Room* room = work_room_here(creature, kRoomTorture);
  if (room == nullptr) return to_default_state(creature);
  // A creature that died, changed owner or left gets no further step this turn.
  if (const int outcome = torture_outcome(creature)) return outcome;
  return torture_step(creature, *room, kStateBeingTortured);
}

int torture_volunteer_start_state(Thing& creature) {
  clear_target_room(creature);
  Person* p = person_of(creature);
  Room* room = room_here_of_kind(creature, kRoomTorture);
  if (p != nullptr && room != nullptr && add_creature_to_room(creature, *room)) {
    // Unlike torture_start_state, this sets no held flag on the creature.
    start_torture_of_creature(creature, *room);
    start_turns(*p);
    internal_set_creature_state(creature, kStateTorturedOwn);
    return 1;
  }
  return to_default_state(creature);
}

int torture_volunteer_state(Thing& creature) {
  Person* p = person_of(creature);
  Room* room = work_room_here(creature, kRoomTorture);
  // A volunteer leaves after the plain break time, without regard to efficiency or haste.
  if (p == nullptr || room == nullptr || now() - kTortureStart(*p) > uint32_t(kind_time_to_break(creature.model)))
    return to_default_state(creature);
  add_creature_anger(creature, kind_torture_anger(creature.model), 4);
  // Takes the same steps as a victim, but torture_outcome is not called, so a volunteer gets no
  // damage and cannot be converted here.
  torture_step(creature, *room, kStateTorturedOwn);
  return 1;
}
