// The temple's praying, sacrifices and offerings.
#include "rooms/temple.h"

#include <initializer_list>

#include "creatures/Anger.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/instances.h"
#include "creatures/reaction_states.h"
#include "creatures/spells.h"
#include "creatures/turning_and_sight.h"
#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "kernel/objects.h"
#include "core/player.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "render/graphic_frames.h"
#include "rooms/ROOM.h"
#include "rooms/doors.h"
#include "core/records/dungeon_record.h"
#include "rooms/hatchery.h"
#include "rooms/research.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_kind_fields.h"
#include "rooms/room_kind_values.h"
#include "rooms/room_utilities.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "rooms/workshop.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "TEMPLE";
constexpr int kStatSacrificed = 4679, kStatSacrifices = 4687;
constexpr int kPrayInstance = 34;
// create_from puts the creature it makes into this state.
constexpr int kRiseState = kStateSacrificeResult;

uint32_t now() { return game.game_turn; }
// The pool is known by the top cube of a cell alone, so both the choice of prayer spots and the
// walk into the pool depend on this range.
bool pool_cube(uint16_t cube) { return cube >= 294 && cube <= 302; }

// The middle cell stands for the whole slab: slab 5 covers cells 15 to 17 and is tested at 16.
bool pool_slab(int sx, int sy) { return pool_cube(get_top_cube_at(uint32_t(sx * 3 + 1), uint32_t(sy * 3 + 1))); }

// The per-turn effects of prayer; false when the temple is no longer one.
bool pray_turn(Thing& creature, Person& p) {
  // The room may have changed since the creature joined it, so it is checked before anger, spells
  // or the counter are touched.
  if (!is_used_record_with_id(room_get(p.work_room), kRoomTemple)) return false;
  add_creature_anger(creature, scale_creature_value(creature, kind_temple_anger(creature.model)), 4);
  creature_remove_temple_spells(creature);
  // The pray state and its move check both come through here, so the counter also rises while the
  // creature walks between spots.
  kPrayerCounter.set(p, kPrayerCounter(p) + 1);
  return true;
}

enum class Spot { kFound, kCollides, kNone };

// The first non-solid cell of a slab from c on, placed for the creature: found, meeting
// the map there, or no open cell at all.
Spot spot_in_slab(const Thing& creature, int sx, int sy, int c, Coord3d* spot) {
  // The search begins at cell c and wraps, so c = 7 tries 7, 8, 0, 1 and so on; cell 5 is column
  // 2, row 1 of the slab.
  for (int k = 0; k < 9; ++k) {
    const int cell = (c + k) % 9;
    const int cx = sx * 3 + cell % 3, cy = sy * 3 + cell / 3;
    if (cell_has_solid_column(cx, cy)) continue;
    Coord3d pos = cell_centre(cx, cy);
    pos.z = uint16_t(get_thing_height_at(creature, pos));
    // The first open cell decides: when it meets the map, the cells after it are not tried.
    if (thing_collides_with_map_at(creature, pos)) return Spot::kCollides;
    *spot = pos;
    return Spot::kFound;
  }
  return Spot::kNone;
}

// Picks the side to try first, numbered as in kDx and kDy: 0 is y - 1, 1 is x + 1, 2 is y + 1, 3
// is x - 1. With n and s both open the heading decides: 512 to 1535 gives 2, the rest gives 0.
// With only e and w open, 1024 and above gives 3. The answer can be a closed side: with n alone it
// is 3, and find_prayer_spot then steps on to 0.
int first_direction(bool n, bool e, bool s, bool w, int angle) {
  if (n) {
    if (s) return ((angle - 512) & 0x400) ? 0 : 2;
    return e ? 0 : 3;
  }
  if (!e) return 2;
  if (w) return (angle & 0x400) ? 3 : 1;
  return 1;
}

// The sum is made as an int, so 250 + 10 stops at 255 instead of wrapping to 4.
uint8_t saturating_add(uint8_t v, int n) { return uint8_t(v + n > 255 ? 255 : v + n); }

// Holds a reference to the dungeon, so clear changes the stored counts and not a copy. The level
// sums divided by the counts give the average used for rewards.
struct Tally {
  Dungeon& d;
  int n(int k) const { return d.sacrificed_of_kind[k]; }
  int s(int k) const { return d.sacrificed_levels_of_kind[k]; }
  void clear(int k) {
    d.sacrificed_of_kind[k] = 0;
    d.sacrificed_levels_of_kind[k] = 0;
  }
};

// Creates kind c from the sacrificed kinds given; the tallies of those kinds are cleared.
void create_from(Tally& t, const Coord3d& pos, int player, int c, std::initializer_list<int> kinds) {
  // Count and levels are summed over all the kinds first, since the tallies are cleared at the
  // end.
  int n = 0, s = 0;
  for (int k : kinds) {
    n += t.n(k);
    s += t.s(k);
  }
  add_dungeon_statistic(player, kStatSacrifices, 1);
  Thing* made = create_creature(pos, c, player);
  if (made == nullptr) {
    room_kind_report(kModule, __LINE__, "COULD NOT CREATE CREATURE");
  } else {
    // The new creature gets the average, rounded down: levels summing to 11 over 3 victims give 3.
    // Level 9 is the cap, and a count of 0 gives level 0 instead of a division by zero.
    const int level = n > 0 ? s / n : 0;
    set_creature_level(*made, level > 9 ? 9 : level);
    internal_set_creature_state(*made, kRiseState);
    made->physics_flags |= kThingSinking;
    // A first countdown of 0 makes temple_rise_state show its effect and start counting on its
    // first call.
    if (Person* p = person_of(*made)) set_temple_countdowns(*p, 0, 48);
    add_dungeon_statistic(player, kStatSacrifices, 1);
  }
  // The tallies are used up even when the creature could not be created.
  for (int k : kinds) t.clear(k);
}

// The same average for a single kind: two victims with levels summing to 8 give a spell of level
// 4, with 9 as the cap.
int spell_level(const Tally& t, int k) {
  const int level = t.n(k) > 0 ? t.s(k) / t.n(k) : 0;
  return level > 9 ? 9 : level;
}

}  // namespace

void creature_remove_temple_spells(Thing& creature) {
  if (get_spell_duration_left(creature, 26) > 0) remove_spell_effect_from_creature(creature, 26);
  if (get_spell_duration_left(creature, 27) > 0) remove_spell_effect_from_creature(creature, 27);
  // The timer is stamped on each call, whether or not a spell was removed.
  if (Person* p = person_of(creature)) p->temple_timer = now();
}

int find_prayer_spot(Thing& creature, const Room& temple, Coord3d* spot) {
  const int c = int(game_random(9));
  // A temple of one slab has no neighbour to walk to, so a cell of that same slab is used.
  if (temple.slab_count == 1)
    return spot_in_slab(creature, slab_number_x(temple.first_slab), slab_number_y(temple.first_slab), c, spot) ==
                   Spot::kFound
               ? 1
               : 0;
  static constexpr int kDx[4] = {0, 1, 0, -1}, kDy[4] = {-1, 0, 1, 0};
  const int sx = cell_x(creature) / 3, sy = cell_y(creature) / 3;
  bool ok[4];
  for (int d = 0; d < 4; ++d) {
    const int nx = sx + kDx[d], ny = sy + kDy[d];
    const bool inside = nx >= 0 && ny >= 0 && nx < kSlabsPerSide && ny < kSlabsPerSide;
    // The inside test comes first, so no slab number off the map is looked up. Pool slabs are left
    // out, which keeps praying creatures from being sent into the pool.
    ok[d] = inside && room_of_slab(uint32_t(ny * kSlabsPerSide + nx)) == &temple && !pool_slab(nx, ny);
  }
  const int first = first_direction(ok[0], ok[1], ok[2], ok[3], creature.heading);
  for (int i = 0; i < 4; ++i) {
    const int d = (first + i) % 4;
    if (!ok[d]) continue;
    // A side with no open cell gives way to the next; a spot that meets the map ends it.
    const Spot found = spot_in_slab(creature, sx + kDx[d], sy + kDy[d], c, spot);
    if (found != Spot::kNone) return found == Spot::kFound ? 1 : 0;
  }
  return 0;
}

// Returns -1 to 3, which temple_sink_state turns into an announcer message. That state adds the
// victim to the tallies before it calls, so the counts here already include it. Outcomes that give
// something clear the tallies they used; the others leave them for later victims to build on.
int temple_sacrifice_result(const Coord3d& pos, int k, int player) {
  Dungeon* d = player <= 4 ? dungeon_get(player) : nullptr;
  if (d == nullptr) {
    room_kind_report(kModule, __LINE__, "No dungeon to sacrifice for");
    return 0;
  }
  Tally t{*d};
  switch (k) {
    case 14:
      if (t.n(14) == 0) return -1;
      anger_all_creatures_of_player(player);
      t.clear(14);
      return 3;
    case 19:
      // Two of kind 19 come before the pair of 19 and 26. The pair works in either order, because
      // case 26 tests for it too.
      if (t.n(19) >= 2) {
        complete_current_research(player);
        t.clear(19);
        return 2;
      }
      if (t.n(19) == 1 && t.n(26) > 0) {
        create_from(t, pos, player, 21, {19, 26});
        return 2;
      }
      return 1;
    case 16:
    case 20:
    case 22:
      // A second 22 gives the spell even when 16 and 20 are waiting. With a single 22, whichever
      // of the three kinds comes last completes the set.
      if (k == 22 && t.n(22) >= 2) {
        apply_spell_to_players_creatures(player, 27, spell_level(t, 22));
        t.clear(22);
        return 3;
      }
      if (t.n(20) > 0 && t.n(22) > 0 && t.n(16) > 0) {
        create_from(t, pos, player, 14, {16, 20, 22});
        return 2;
      }
      return 1;
    case 23: return 1;
    case 24:
      if (t.n(24) >= 2) {
        clamp_manufacture_progress(player);
        t.clear(24);
        return 2;
      }
      if (t.n(24) == 1 && t.n(26) > 0) {
        create_from(t, pos, player, 20, {24, 26});
        return 2;
      }
      return 1;
    case 25:
      // The first of this kind answers -1 but stays in the tally, so the second brings the spell.
      if (t.n(25) < 2) return -1;
      apply_spell_to_players_creatures(player, 26, spell_level(t, 25));
      t.clear(25);
      return 3;
    case 26:
      // Three of kind 26 win over either pair. In a pair, all the tallied 26s are averaged in and
      // cleared, even when there are two.
      if (t.n(26) >= 3) create_from(t, pos, player, 22, {26});
      else if (t.n(19) > 0) create_from(t, pos, player, 21, {19, 26});
      else if (t.n(24) > 0) create_from(t, pos, player, 20, {24, 26});
      else return 1;
      return 2;
    case 28:
      if (t.n(28) == 0) return -1;
      kill_player_chickens(player);
      t.clear(28);
      return 3;
    default: return 0;
  }
}

void offer_object_in_temple(Thing& object, int player) {
  int message = 0;
  if (object.thing_class == kThingObject && object.model == kModelFood) {
    // The count and the loss of chickens fall on the object's owner, while the message below
    // depends on the player passed in.
    if (Dungeon* d = dungeon_get(object.owner)) d->chicken_offerings = saturating_add(d->chicken_offerings, 1);
    kill_player_chickens(object.owner);
    message = 69;
  } else if (object_is_gold(object) && thing_gold(object) > 0) {
    if (Dungeon* d = dungeon_get(object.owner)) d->gold_offerings = saturating_add(d->gold_offerings, 1);
    // In a network game the gold goes to the mutual allies of the owner of this slab, not to that
    // owner.
    const int g = slab_owner(slab_at_cell(uint32_t(cell_x(object)), uint32_t(cell_y(object))));
    if (game.header.network_flags & kNetworkGame) {
      int allies[5], count = 0;
      for (int q = 0; q < 5; ++q) {
        const Player* pl = player_get(q);
        if (q != g && pl != nullptr && (pl->flags & kPlayerInUse) && players_are_mutual_allies(q, g)) allies[count++] = q;
      }
      // Each ally gets a whole share: 100 gold among 3 gives 33 each, and the remainder goes to
      // nobody. With no allies the loop does not run, so count is never 0 in the division.
      for (int i = 0; i < count; ++i) {
        if (Dungeon* d = dungeon_get(allies[i])) {
          d->total_gold += thing_gold(object) / count;
          d->reserve_gold += thing_gold(object) / count;
        }
      }
    }
    message = 70;
  }
  // A message of 0 means that the object was neither food nor gold.
  if (message != 0 && player_is_local(player)) play_announcer_message(message, 0, 1);
}

// Undoes the count made in temple_enter_state, so both must index by model & 31. A count already
// at 0 is reported, because lowering it would wrap to 255.
int temple_pray_cleanup(Thing& creature) {
  if (Dungeon* d = dungeon_get(creature.owner)) {
    uint8_t& count = d->praying_of_kind[creature.model & 31];
    if (count == 0) room_kind_report(kModule, __LINE__, "NO CREATURES IN TEMPLE");
    else --count;
  }
  return room_work_state_cleanup(creature);
}

int temple_pray_move_check(Thing& creature) {
  // The result is ignored: if the temple is gone, temple_pray_state ends the prayer on its own
  // check.
  if (Person* p = person_of(creature)) pray_turn(creature, *p);
  return 0;
}

int temple_pool_cleanup(Thing& creature) {
  // Out of the pool a creature flies again only when its kind flies: a walker would float.
  if (kind_flies(creature.model)) creature.physics_flags |= kPhysNoGravity;
  creature.physics_flags &= uint8_t(~kThingSinking);
  return 1;
}

// ---- states ----

int temple_enter_state(Thing& creature) {
  clear_target_room(creature);
  Person* p = person_of(creature);
  Room* temple = own_room_here(creature, kRoomTemple);
  if (p != nullptr && temple != nullptr && add_creature_to_room(creature, *temple)) {
    // The praying count and the counter are set after the change of state, for a creature that has
    // already joined the room. The count is later lowered by temple_pray_cleanup.
    internal_set_creature_state(creature, kStatePray);
    if (Dungeon* d = dungeon_get(creature.owner))
      d->praying_of_kind[creature.model & 31] = saturating_add(d->praying_of_kind[creature.model & 31], 1);
    kPrayerCounter.set(*p, 0);
    return 1;
  }
  // A temple was found but is full, and its owner is told.
  if (temple != nullptr && temple->used_capacity >= temple->total_capacity && player_is_local(temple->owner))
    play_announcer_message(31, 0, 1);
  remove_creature_from_room(creature);
  return to_default_state(creature);
}

int temple_pray_state(Thing& creature) {
  Person* p = person_of(creature);
  Room* temple = own_work_room_here(creature, kRoomTemple);
  if (p == nullptr || temple == nullptr) {
    remove_creature_from_room(creature);
    return to_default_state(creature);
  }
  if (!pray_turn(creature, *p)) return to_default_state(creature);
  // The effects of prayer above go on while an instance plays; only new moves wait for it.
  if (p->current_instance != 0) return 0;
  // One round of prayer: up to 120 the creature walks from spot to spot, from 121 to 169 it starts
  // the prayer instance, and at 170 the counter returns to 0.
  const uint32_t counter = kPrayerCounter(*p);
  if (counter > 120 && counter < 170) {
    set_creature_instance(creature, kPrayInstance, 0, nullptr);
    return 0;
  }
  if (counter >= 170) {
    kPrayerCounter.set(*p, 0);
    return 0;
  }
  Coord3d spot{};
  if (find_prayer_spot(creature, *temple, &spot)) {
    if (setup_person_move_to_coord(creature, spot, 0)) {
      // The state to take up after the walk, so that prayer goes on at the new spot.
      creature.pending_state = kStatePray;
      return 1;
    }
    room_kind_report(kModule, __LINE__, "THIS SHOULD NOT HAPPEN");
  }
  return 0;
}

int temple_walk_into_pool_state(Thing& creature) {
  // Without this a flier would keep its height and never pass the floor test below.
  creature.physics_flags &= uint8_t(~kPhysNoGravity);
  // Aims for the middle cell of the slab: from cell 17, 17 / 3 * 3 + 1 = 16.
  Coord3d target = cell_centre(cell_x(creature) / 3 * 3 + 1, cell_y(creature) / 3 * 3 + 1, creature.pos.z);
  if (!pool_cube(get_top_cube_at(target.x >> 8, target.y >> 8))) return to_default_state(creature);
  if (creature_move_to(creature, target, get_creature_speed(creature), 0, 0) == 0) return 0;
  if (get_floor_height(target) != creature.pos.z || !thing_on_floor(creature)) return 0;
  Person* p = person_of(creature);
  if (p == nullptr) return 0;
  set_temple_countdowns(*p, 48, 48);
  creature.physics_flags |= kThingSinking;
  internal_set_creature_state(creature, kStateBeingSacrificed);
  // Set again so that both are 48 whatever the change of state did to them.
  set_temple_countdowns(*p, 48, 48);
  set_thing_data_u32(creature, 0, 0);
  const int slab_player = slab_owner(slab_at_cell(uint32_t(cell_x(creature)), uint32_t(cell_y(creature))));
  create_effect(creature.pos, 35, uint16_t(slab_player));
  return 1;
}

int temple_sink_state(Thing& creature) {
  Person* p = person_of(creature);
  if (p == nullptr) return 0;
  // From 48, the first 47 calls only turn the creature, by 256 of 2048 or an eighth of a circle
  // each; the 48th reaches 0 and completes the sacrifice.
  const int countdown = temple_sink_countdown(*p) - 1;
  set_temple_countdowns(*p, uint16_t(countdown > 0 ? countdown : 0), temple_rise_countdown(*p));
  if (countdown > 0) {
    creature_turn_to_angle(creature, (creature.heading + 256) & 2047);
    creature.physics_flags &= uint8_t(~kPhysNoGravity);
    return 0;
  }
  // The sacrifice counts for the owner of the pool slab, who need not own the creature. Kind and
  // position are copied here because they are needed after the creature is killed.
  const int player = slab_owner(slab_at_cell(uint32_t(cell_x(creature)), uint32_t(cell_y(creature))));
  const int kind = creature.model;
  const Coord3d pos = creature.pos;
  Dungeon* d = player <= 4 ? dungeon_get(player) : nullptr;
  if (d == nullptr) {
    room_kind_report(kModule, __LINE__, "HOW CAN YOU SACRIFICE A NEUTRAL CREATURE?");
  } else {
    // The tallies must be raised before temple_sacrifice_result reads them. The level goes in as
    // experience_level + 1, so even a victim of level 0 adds 1.
    d->sacrificed_of_kind[kind & 31] = saturating_add(d->sacrificed_of_kind[kind & 31], 1);
    d->sacrificed_levels_of_kind[kind & 31] =
        saturating_add(d->sacrificed_levels_of_kind[kind & 31], p->experience_level + 1);
    add_dungeon_statistic(player, kStatSacrificed, 1);
  }
  kill_creature(creature, nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
  const int result = temple_sacrifice_result(pos, kind, player);
  // Indexed by result + 1, so -1 picks 68 and 3 picks 69.
  static constexpr int kMessages[5] = {68, 67, 65, 66, 69};  // results -1..3
  if (result < -1 || result > 3) room_kind_report(kModule, __LINE__, "INVALID SACRIFICE RETURN");
  else if (player_is_local(player)) play_announcer_message(kMessages[result + 1], 0, 1);
  return -1;
}

int temple_rise_state(Thing& creature) {
  Person* p = person_of(creature);
  if (p == nullptr) return 0;
  // The first call shows the effect and sets the count to 1. Here the sink countdown counts
  // upwards: the creature turns while it is at most 48, and at 49 it stops sinking and takes its
  // default state.
  if (!(creature.physics_flags & kThingSinking) || temple_sink_countdown(*p) == 0) {
    create_effect(creature.pos, 4, uint16_t(creature.owner));
    creature.physics_flags |= kThingSinking;
    set_temple_countdowns(*p, 1, 48);
    return 0;
  }
  const int first = temple_sink_countdown(*p) + 1;
  set_temple_countdowns(*p, uint16_t(first), temple_rise_countdown(*p));
  if (temple_rise_countdown(*p) >= first) {
    creature_turn_to_angle(creature, (creature.heading + 256) & 2047);
    return 0;
  }
  creature.physics_flags &= uint8_t(~kThingSinking);
  return to_default_state(creature);
}
