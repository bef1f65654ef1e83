/*
 * Carries out what a creature's current instance does to the world when process_creature_instance
 * reaches its action turn and calls through the instance table. Cells and targets come from the
 * creature's position or its Person record. Digging, converting and damaging work in small steps:
 * a call lowers the health of a slab or room, and the call that finds too little left does the
 * final change. That final change also brings task list, rooms and dungeon statistics into line,
 * so the order of its calls matters.
 */
#include "core/local_player.h"
#include "core/map_coords.h"
#include "creatures/instance_callbacks.h"

#include <algorithm>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/damage_and_death.h"
#include "creatures/effects.h"
#include "core/game_rules.h"
#include "creatures/imp_predicates.h"
#include "core/records/person.h"
#include "creatures/imptool.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/shots.h"
#include "creatures/spells.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/objects.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/SIGHT.h"
#include "rooms/generation.h"
#include "rooms/room_building.h"
#include "rooms/traps.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace instance_callbacks {

namespace {

constexpr int kTaskDig = 1;
constexpr int kTaskGold = 2;

void play_on(Thing& thing, int sample) { thing_play_sample(thing, sample, 100, 0, 3, 0, 3, 256); }
void play_one_of(Thing& thing, int first, int count) {
  play_on(thing, first + static_cast<int>(display_random(static_cast<uint32_t>(count))));
}

void claim_effect_at(const Coord3d& pos, int owner) {
  if (owner >= 0 && owner < 4) create_effect(pos, static_cast<uint16_t>(kOwnerColourEffect[owner]), static_cast<uint16_t>(owner));
}

// Every trap standing on the slab's nine map cells is destroyed.
void destroy_traps_on_slab(int sx, int sy) {
  for (int y = 3 * sy; y < 3 * sy + 3; ++y)
    for (int x = 3 * sx; x < 3 * sx + 3; ++x) {
      uint32_t next = map_first_thing(map_element_at(x, y));
      for (int guard = 0; next != 0 && guard < kThingSlots; ++guard) {
        Thing* t = thing_get(next);
        if (t == nullptr) break;
        // Read before destroy_trap, which may take the trap out of this list. The guard ends the
        // loop after kThingSlots steps if the chain runs in a circle.
        next = t->mapwho_next;
        if (t->thing_class == kThingTrap) destroy_trap(*t);
      }
    }
}

void pay_dig_gold(Thing& digger, int32_t gold) {
  set_thing_gold(digger, thing_gold(digger) + gold);
  if (Dungeon* d = dungeon_get(digger.owner)) d->gold_mined += gold;
}

// gold = amount × G / H; nothing when the gold slab's health is 0.
int32_t dig_gold(int32_t amount) {
  const int32_t h = game_rules::gold_slab_health();
  if (h == 0) return 0;
  // The product is formed in 64 bits before the division, and the fraction is dropped: an amount
  // of 4 with G = 500 and H = 30 gives 2000 / 30 = 66.
  return static_cast<int32_t>(int64_t{amount} * game_rules::gold_per_gold_slab() / h);
}

// The health passed in is what the slab had left, so the last stroke on gold pays only for that
// rest. The kind comes by value because remove_imp_task zeroes the entry it was read from. Other
// kinds lose their task but leave the slab unchanged.
void finish_dig(Thing& digger, int task_kind, int cell_x, int cell_y, int index, int32_t health) {
  const int sx = cell_x / 3, sy = cell_y / 3;
  remove_imp_task(digger.owner, index);
  if (task_kind == kTaskGold) {
    pay_dig_gold(digger, dig_gold(health));
    clear_slab_to_floor(cell_x, cell_y, digger.owner);
  } else if (task_kind == kTaskDig) {
    dig_out_slab(cell_x, cell_y, digger.owner);
  }
  // Asked before reveal_area_at_slab, which would uncover the very neighbours this test looks for.
  if (has_unrevealed_open_neighbour(sx, sy, digger.owner)) {
    const Coord3d c = slab_centre(sx, sy, 0);
    create_event(c.x, c.y, 13, digger.owner, 0);
    if (digger.owner == local_player_number) play_announcer_message(76, 0, 0);
  }
  reveal_area_at_slab(digger, cell_x, cell_y);
  play_one_of(digger, 72, 3);
}

}  // namespace

// Without a target the class is 1 for a controlled creature and 4 for others. An object gives 1.
// For the rest a controlled creature gives 2 whoever owns the target; an uncontrolled one gives 2
// for its own side and 4 otherwise.
int instance_shot_hit_class(const Thing& creature, const Thing* target) {
  const bool controlled = (creature.flags & kThingControlled) != 0;
  if (target == nullptr) return controlled ? 1 : 4;
  if (target->thing_class == kThingObject) return 1;
  if (controlled) return 2;
  return target->owner == creature.owner ? 2 : 4;
}

void instance_fire_shot(Thing& creature, const int32_t* params) {
  const Person* person = person_of(creature);
  if (person == nullptr) return;
  Thing* target = thing_get(person->instance_target);
  creature_fire_shot(creature, target, params[0], instance_shot_hit_class(creature, target));
}

void instance_cast_spell(Thing& creature, const int32_t* params) {
  const Person* person = person_of(creature);
  if (person == nullptr) return;
  Thing* target = thing_get(person->instance_target);
  // When the target thing is gone, an aimed spell falls back to the cell that
  // set_creature_instance noted.
  if (spell_is_aimed_at_thing(params[0]) && target != nullptr)
    cast_spell_shot(creature, *target, params[0], 1);
  else
    cast_spell_on_thing_visuals(creature, params[0], 1, person->instance_target_x, person->instance_target_y);
}

void instance_dig(Thing& creature, const int32_t*) {
  const Person* person = person_of(creature);
  Dungeon* d = dungeon_get(creature.owner);
  if (person == nullptr || d == nullptr) return;
  const int index = person_detail::get_u16(person->imp_job + 2);
  if (index >= std::min<int>(d->imp_task_length, 300)) return;
  const uint8_t* task = d->imp_tasks + 3 * index;
  const uint16_t cell = static_cast<uint16_t>(task[1] | (task[2] << 8));
  // The slot may have been freed or reused for another slab since the creature took the task, so
  // the index alone is not enough. If the cells differ, nothing is dug.
  if (cell != creature_task_cell(*person)) return;
  const int cell_x = cell & 0xFF, cell_y = cell >> 8;
  SlabMap& slab = slab_at_cell(cell_x, cell_y);
  const int32_t damage =
      slab_owner(slab) == creature.owner ? game_rules::dig_own_slab_damage() : game_rules::dig_other_slab_damage();
  if (slab.health <= damage) {
    finish_dig(creature, task[0], cell_x, cell_y, index, slab.health);
    return;
  }
  const bool gem = slab.slab == kSlabGem;
  // Health is above the damage here, so the byte cannot wrap. A gem slab is not worn down by the
  // stroke.
  if (!gem) slab.health = static_cast<uint8_t>(slab.health - damage);
  play_one_of(creature, 63, 6);
  create_effect(creature.pos, 25, static_cast<uint16_t>(creature.owner));
  // A gem pays a sixth of the usual gold but at least 1: a stroke worth 20 gives 3, one worth 5
  // gives 1.
  if (task[0] == kTaskGold) pay_dig_gold(creature, gem ? std::max(1, dig_gold(damage) / 6) : dig_gold(damage));
}

void instance_claim_path(Thing& creature, const int32_t*) {
  const int cx = creature.pos.x >> 8, cy = creature.pos.y >> 8;
  const int sx = cx / 3, sy = cy / 3;
  claim_effect_at(creature.pos, creature.owner);
  play_on(creature, 76);
  place_slab_type_on_map(kSlabClaimed, cx, cy, creature.owner, 0);
  release_orphaned_walls(creature.owner, sx, sy);
  update_rooms_around_slab(sx, sy);
  add_dungeon_area(creature.owner, 1);
  if (Dungeon* d = dungeon_get(creature.owner)) d->slabs_claimed = int32_t(uint32_t(d->slabs_claimed) + 1u);
  destroy_traps_on_slab(sx, sy);
}

void instance_effect_attack(Thing& creature, const int32_t*) {
  if (Thing* effect = create_effect(creature.pos, 13, static_cast<uint16_t>(creature.owner)))
    set_effect_hit_type(*effect, 4);
  play_one_of(creature, 94, 6);
}

void instance_tunnel_dig(Thing& creature, const int32_t*) {
  const Person* person = person_of(creature);
  if (person == nullptr) return;
  const uint16_t cell = person_detail::get_u16(reinterpret_cast<const uint8_t*>(person) + 511);
  const int cx = cell & 0xFF, cy = cell >> 8;
  play_one_of(creature, 69, 3);
  SlabMap& slab = slab_at_cell(cx, cy);
  // One point goes per call, so a slab with health 5 is dug out on the fifth call. This path
  // touches neither the task list nor gold.
  if (slab.health > 1)
    --slab.health;
  else
    dig_out_slab(cx, cy, creature.owner);
}

namespace {

void convert_room(Thing& creature, Room& room) {
  // Read before room_claim_step, which may change the health. At 1 or less this step is the one
  // that shows the claim effect on the room's slabs.
  const bool changes_hands = room.health <= 1;
  room_claim_step(room, creature);
  if (!changes_hands) return;
  play_on(creature, 76);
  uint32_t n = room.first_slab;
  // Slab numbers are y * 85 + x, so 200 splits into x = 30 and y = 2. The chain ends at 0, and the
  // guard stops a circular one.
  for (int guard = 0; n != 0 && n < kSlabCount && guard < kSlabCount; ++guard) {
    claim_effect_at(slab_centre(n % kSlabsPerSide, n / kSlabsPerSide, creature.pos.z), creature.owner);
    n = game.slab_map[n].next_slab;
  }
}

}  // namespace

void instance_convert(Thing& creature, const int32_t*) {
  const int cx = creature.pos.x >> 8, cy = creature.pos.y >> 8;
  const int sx = cx / 3, sy = cy / 3;
  SlabMap& slab = slab_at_cell(cx, cy);
  Room* room = room_at_cell(cx, cy);
  // Another owner's room is converted as a whole, through the room's health; in other cases the
  // health of the single slab counts.
  if (room != nullptr && room->owner != creature.owner) {
    convert_room(creature, *room);
    return;
  }
  if (slab.health > 1) {
    --slab.health;
    return;
  }
  // Taken before the slab turns to floor, so that the loss goes to the previous owner; neutral
  // ground has no one to charge. The creature's owner gains no area here, since that is added in
  // instance_claim_path.
  const int old_owner = slab_owner(slab);
  if (old_owner != neutral_player()) {
    if (Dungeon* lost = dungeon_get(old_owner)) lost->slabs_lost = int32_t(uint32_t(lost->slabs_lost) + 1u);
    subtract_dungeon_area(old_owner, 1);
  }
  set_slab_to_dug_floor(cx, cy);
  destroy_traps_on_slab(sx, sy);
  if (Dungeon* d = dungeon_get(creature.owner)) d->slabs_converted = int32_t(uint32_t(d->slabs_converted) + 1u);
}

void instance_eat(Thing& creature, const int32_t*) {
  Person* person = person_of(creature);
  if (person == nullptr) return;
  if (person->meals_wanted != 0) --person->meals_wanted;
  creature_heal(creature, game_rules::health_per_meal());
  person->hunger_counter = 0;
}

void instance_nothing(Thing&, const int32_t*) {}

void instance_damage_room(Thing& creature, const int32_t*) {
  const int cx = creature.pos.x >> 8, cy = creature.pos.y >> 8;
  SlabMap& slab = slab_at_cell(cx, cy);
  // Health 7 goes to 5, 3 and 1, and the fourth call removes the slab. The room is looked up only
  // for that last step.
  if (slab.health > 2) {
    slab.health = static_cast<uint8_t>(slab.health - 2);
    play_one_of(creature, 128, 3);
    return;
  }
  Room* room = room_at_cell(cx, cy);
  if (room == nullptr) {
    report_error("INSTANCES", __LINE__, "THING NOT ON ROOM");
    return;
  }
  // Copied out because the room itself may be gone once its slab is deleted.
  const int owner = room->owner;
  delete_room_slab(cx / 3, cy / 3, 0);
  if (Dungeon* d = dungeon_get(owner)) ++d->script_counters[3];
  create_effect(creature.pos, 3, static_cast<uint16_t>(creature.owner));
  play_on(creature, 47);
}

void instance_damage_wall(Thing& creature, const int32_t*) {
  const Person* person = person_of(creature);
  if (person == nullptr) return;
  const uint16_t cell = person->target_slab;
  const int cx = cell & 0xFF, cy = cell >> 8;
  SlabMap& slab = slab_at_cell(cx, cy);
  if (slab.health > 2) {
    slab.health = static_cast<uint8_t>(slab.health - 2);
  } else {
    place_slab_type_on_map(kSlabEarth, cx, cy, creature.owner, 0);
    update_rooms_around_slab(cx / 3, cy / 3);
  }
  play_one_of(creature, 63, 6);
}

void instance_claim_or_shoot(Thing& creature, const int32_t*) {
  if (slab_is_claimable_path(creature, (creature.pos.x >> 8) / 3, (creature.pos.y >> 8) / 3)) {
    instance_claim_path(creature, nullptr);
    return;
  }
  const int32_t shot[2] = {23, 0};
  instance_fire_shot(creature, shot);
}

void instance_reinforce(Thing& creature, const int32_t*) {
  Person* person = person_of(creature);
  if (person == nullptr) return;
  const uint16_t cell = person_detail::get_u16(person->role_137 + 4);  // +141
  const int cx = cell & 0xFF, cy = cell >> 8;
  const int sx = cx / 3, sy = cy / 3;
  // Tested on every call, since the wall may have changed while the counter was running.
  if (slab_is_reinforceable_wall(creature, sx, sy) <= 0) return;
  uint8_t& counter = person->imp_job[4];  // +147
  // Calls 1 to 25 only count; the 26th raises the counter to 26, falls through and reinforces, and
  // the counter starts again from 0. A value already at 26 or more finishes at once.
  if (counter < 26) {
    ++counter;
    if (!thing_sample_playing(creature, 172)) play_on(creature, 172);
    if (counter < 26) return;
  }
  counter = 0;
  creature_reinforce_wall(creature, sx, sy);
  const int centre_x = 3 * sx + 1, centre_y = 3 * sy + 1;
  // Two cells from the centre is the nearest cell of the next slab. For sx = 10 the centre is 31,
  // so 33 is the first cell of slab 11 and 29 the last of slab 9.
  constexpr int kSteps[4][2] = {{0, -2}, {2, 0}, {0, 2}, {-2, 0}};
  for (const auto& s : kSteps) {
    const int x = centre_x + s[0], y = centre_y + s[1];
    const MapElement& m = map_element_at(x, y);
    const bool revealed = creature.owner >= 0 && creature.owner < 4 && (map_revealed_bits(m) >> creature.owner & 1);
    if (!revealed || (m.flags & kCellSolid)) continue;
    // Cell 33 becomes 33 * 256 + 128 = 8576, the middle of the cell. The floor height is looked up
    // from x and y, so z is filled in afterwards.
    Coord3d pos{static_cast<uint16_t>(x * 256 + 128), static_cast<uint16_t>(y * 256 + 128), 0};
    pos.z = static_cast<uint16_t>(get_floor_height(pos));
    claim_effect_at(pos, creature.owner);
  }
  play_on(creature, 41);
}

}  // namespace instance_callbacks
