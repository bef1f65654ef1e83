/*
 * Keeps spells running on creatures: each creature's Person record holds a few slots of kind and
 * turns left, and flags there or on the creature carry the effect. apply_spell_effect_to_creature
 * renews a spell already held, heals at once, or takes a slot and runs set_up; undo reverses
 * set_up when the spell is removed, so the two must stay matched case by case.
 * update_creature_spell_timers counts the slots down and removes what has run out, while
 * process_creature_spell_effects draws visuals from the same flags. Casting reads kSpellInfo to
 * choose between a shot, a spell on the caster, and an effect with area damage.
 */
#include "creatures/spells.h"

#include <algorithm>

#include "core/GameStructure.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/effects.h"
#include "creatures/fight_record.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/shots.h"
#include "creatures/turning_and_sight.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/model_tables.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/graphic_frames.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "SPELL";
constexpr int kSpellKinds = 30;
// Compared with creature.model, not with a spell kind: undo leaves this model without gravity when
// a flight spell ends.
constexpr int kAlwaysFlyingKind = 19;
constexpr int kHealGlow = 7;
// Indexed by owner after clamping to 0..5, so owners 4 and 5 and anything above them share element
// 82.
constexpr int kOwnerColourElement[6] = {54, 79, 80, 81, 82, 82};

struct SpellInfo {
  uint8_t targeted;
  uint8_t shot_kind;
  // Looked at only when shot_kind is 0, because a shot takes precedence in
  // cast_spell_on_thing_visuals.
  uint8_t self;
  uint8_t effect_kind;
  uint16_t instance;
  uint16_t cast_sample;
  // A radius of 0 means no area damage. Positions have 256 units to a cell, so the 2048 of kind 24
  // reaches 8 cells.
  int32_t area_radius;
  int32_t area_damage;
  uint8_t area_hit_type;
};

// The position in the table is the spell kind, so entries cannot be moved or dropped; kinds 0 and
// 25 are empty. Kinds 18 and 22 have a shot but are not targeted, so they are fired at no
// particular thing.
constexpr SpellInfo kSpellInfo[kSpellKinds] = {
    {},
    {1, 1, 0, 0, 5, 0, 0, 0, 0},   {1, 2, 0, 0, 6, 0, 0, 0, 0},    {1, 3, 0, 0, 7, 0, 0, 0, 0},
    {0, 0, 1, 0, 8, 37, 0, 0, 0},  {1, 4, 0, 0, 9, 0, 0, 0, 0},    {0, 0, 1, 0, 10, 37, 0, 0, 0},
    {0, 0, 1, 0, 11, 37, 0, 0, 0}, {1, 5, 0, 0, 12, 0, 0, 0, 0},   {0, 0, 1, 0, 13, 37, 0, 0, 0},
    {0, 0, 1, 0, 14, 0, 0, 0, 0},  {0, 0, 1, 0, 15, 38, 0, 0, 0},  {1, 10, 0, 0, 16, 0, 0, 0, 0},
    {1, 12, 0, 0, 17, 0, 0, 0, 0}, {0, 0, 1, 0, 18, 0, 0, 0, 0},   {1, 9, 0, 0, 19, 0, 0, 0, 0},
    {1, 6, 0, 0, 20, 0, 0, 0, 0},  {1, 7, 0, 0, 21, 0, 0, 0, 0},   {0, 8, 0, 0, 22, 0, 0, 0, 0},
    {0, 0, 1, 0, 23, 0, 0, 0, 0},  {0, 0, 1, 0, 24, 37, 0, 0, 0},  {0, 0, 1, 0, 25, 37, 0, 0, 0},
    {0, 11, 0, 0, 26, 0, 0, 0, 0}, {1, 13, 0, 0, 27, 0, 0, 0, 0},  {0, 0, 0, 14, 28, 0, 2048, 4000, 4},
    {},
    {1, 26, 0, 0, 41, 0, 0, 0, 0}, {1, 27, 0, 0, 42, 0, 0, 0, 0},  {1, 28, 0, 0, 43, 0, 0, 0, 0},
    {1, 25, 0, 0, 40, 0, 0, 0, 0}};

// An out-of-range kind gets entry 0, whose zeros mean no target, no shot and no effect, so callers
// can use the reference without a check.
const SpellInfo& spell_info(int kind) { return kSpellInfo[(kind >= 0 && kind < kSpellKinds) ? kind : 0]; }

// Turns a spell lasts; -1 for a kind that takes no slot.
int32_t spell_duration(int kind, int level) {
  // The first group has a fixed length whatever the level; the others look their length up by
  // level in a magic table.
  switch (kind) {
    case 3: case 6: case 10: case 12: case 20: case 21: return spell_value(kind);
    case 4: return magic_level_value(12, level);
    case 9: return magic_level_value(13, level);
    case 11: return magic_level_value(11, level);
    case 26: return magic_level_value(14, level);
    case 27: return magic_level_value(15, level);
    default: return -1;
  }
}

// Turns and health are kept in 16 bits; 40000 becomes 32767 here, where a plain cast would wrap to
// a negative number and end the spell at once.
int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// A full circle is 2048 angle units, and y shrinks where the cosine is positive. The product is
// taken in 64 bits before the 16 fraction bits are shifted out; x and y then wrap to 16 bits, and
// z is kept.
Coord3d point_at(const Coord3d& p, int32_t angle, int32_t r) {
  Coord3d out = p;
  out.x = uint16_t(p.x + ((int64_t(angle_sin(angle)) * r) >> 16));
  out.y = uint16_t(p.y + ((-((int64_t(angle_cos(angle)) * r) >> 8)) >> 8));
  return out;
}

// Places three objects a third of a circle apart (0, 682, 1364 of 2048), each half the creature's
// height above the last. An object that could not be made leaves index 0 in its place, and the
// others are still tried.
void make_orbit(Thing& creature, int model, int32_t duration, uint16_t* indices) {
  for (int i = 0; i < 3; ++i) {
    Coord3d pos = point_at(creature.pos, i * 682, 32);
    pos.z = uint16_t(pos.z + i * (creature.solid_height / 2));
    Thing* obj = create_object(pos, uint16_t(model), uint16_t(uint8_t(creature.owner)), -1);
    indices[i] = obj ? obj->index : 0;
    if (!obj) continue;
    obj->health = clamp16(duration + 1);
    // free_orbit compares this stored index with the creature before deleting, so it must be set
    // on each object.
    set_thing_data_u16(*obj, 0, creature.index);
    set_thing_data_u8(*obj, 2, uint8_t(i));
    obj->heading = creature.heading;
    obj->pitch = creature.pitch;
    const Velocity3 v = get_direction_vector(creature.heading, creature.pitch, 32);
    obj->velocity_change = v;
    obj->move_flags |= kMoveVelocityPending;
  }
}

// Frees the orbit objects that still are the spell's own.
void free_orbit(const Thing& creature, int model, uint16_t* indices) {
  for (int i = 0; i < 3; ++i) {
    Thing* obj = thing_get(indices[i]);
    // A stored index may by now belong to some other thing, so the class, the model and the
    // creature index must all match before anything is deleted. The index is zeroed either way, so
    // that a second call finds nothing to free.
    if (obj && (obj->flags & kThingInUse) && obj->thing_class == kThingObject && obj->model == model &&
        thing_data_u16(*obj, 0) == creature.index)
      delete_thing(*obj);
    indices[i] = 0;
  }
}

void set_chicken_state(Thing& creature, int state) {
  external_set_creature_state(creature, state);
  if (Person* p = person_of(creature)) p->state_timer = 10;
}

// Turns are replaced, not added: with 50 left and a new length of 300, the slot holds 300. set_up
// is not run again, because a second orbit would overwrite the indices of the first, which could
// then no longer be freed.
void renew(Thing& creature, Person& p, int slot, int kind, int level) {
  const int32_t turns = spell_duration(kind, level);
  set_spell_slot(p, slot, uint8_t(kind), clamp16(turns));
  if (kind == 3) creature_set_speed(creature, 0);
  if (kind == 26) p.disease_source = uint8_t(creature.owner);
  if (kind == 27) set_chicken_state(creature, kStateBecomeChicken);
}

void heal(Thing& creature, Person& p, int level) {
  const int32_t amount = magic_level_value(8, level);
  // Computed wide, so a large amount cannot wrap round to a loss.
  const int32_t raised = int32_t(creature.health) + amount;
  // The result stays within 0 and the creature's maximum: health 900 plus 300 with a maximum of
  // 1000 gives 1000. The glow set next is counted down by process_creature_effect_timer.
  creature.health = int16_t(raised < 0 ? 0 : std::min<int32_t>(raised, creature_max_health(creature)));
  set_effect_timer(p, kHealGlow, clamp16(magic_value(8, 10)));
}

// Runs once when a spell enters a slot. Whatever a case sets here has to be taken back in the same
// case of undo.
void set_up(Thing& creature, Person& p, int kind, int32_t duration) {
  switch (kind) {
    case 3:
      p.hold_flags |= kHoldFrozen;
      // Freezing gives gravity back to a creature that had none, and the flag remembers this so
      // that undo can lift it again. One that was on the ground gets no flag and stays there.
      if (creature.physics_flags & kPhysNoGravity) {
        p.creature_flags |= kCreatureFlewWhenFrozen;
        creature.physics_flags = uint8_t(creature.physics_flags & ~kPhysNoGravity);
      }
      creature_set_speed(creature, 0);
      break;
    case 4: {
      p.spell_flags |= kSpellArmoured;
      uint16_t indices[3];
      make_orbit(creature, kModelArmourOrbit, duration, indices);
      // The indices pass through a local array and are copied bytewise, so the field in the record
      // need not be an aligned uint16_t array.
      std::memcpy(p.protection_things, indices, sizeof indices);
      break;
    }
    case 6: p.spell_flags |= kSpellRebound; break;
    case 9: p.spell_flags |= kSpellConcealed; p.revealed = 0; break;
    case 10: p.hold_flags |= kHoldTeleport; break;
    // The flag goes in before get_creature_speed is asked, so that the speed can take it into
    // account; undo keeps the same order when clearing it.
    case 11: p.spell_flags |= kSpellHasted; p.base_speed = uint16_t(get_creature_speed(creature)); break;
    case 12: p.spell_flags |= kSpellSlowed; p.base_speed = uint16_t(get_creature_speed(creature)); break;
    case 20: p.spell_flags |= kSpellFlying; creature.physics_flags |= kPhysNoGravity; break;
    case 21: p.spell_flags |= kSpellSeesConcealed; break;
    case 26: {
      p.creature_flags |= kCreatureDiseased;
      p.disease_source = uint8_t(creature.owner);
      p.disease_start_turn = game.game_turn;
      uint16_t indices[3];
      make_orbit(creature, kModelDiseaseOrbit, duration, indices);
      std::memcpy(p.summoned_things, indices, sizeof indices);
      break;
    }
    case 27:
      set_chicken_state(creature, kStateBecomeChicken);
      p.creature_flags |= kCreatureChicken;
      break;
    default: break;
  }
}

// Takes the effect off but leaves the slot alone; remove_spell_effect_from_creature frees that
// afterwards.
void undo(Thing& creature, Person& p, int kind) {
  uint16_t indices[3];
  switch (kind) {
    case 3:
      p.hold_flags = uint8_t(p.hold_flags & ~kHoldFrozen);
      if (p.creature_flags & kCreatureFlewWhenFrozen) {
        creature.physics_flags |= kPhysNoGravity;
        p.creature_flags = uint8_t(p.creature_flags & ~kCreatureFlewWhenFrozen);
      }
      break;
    case 4:
      p.spell_flags = uint8_t(p.spell_flags & ~kSpellArmoured);
      std::memcpy(indices, p.protection_things, sizeof indices);
      free_orbit(creature, kModelArmourOrbit, indices);
      // Writes back the zeros left by free_orbit, so the record keeps no index of a deleted
      // object.
      std::memcpy(p.protection_things, indices, sizeof indices);
      break;
    case 6: p.spell_flags = uint8_t(p.spell_flags & ~kSpellRebound); break;
    case 9: p.spell_flags = uint8_t(p.spell_flags & ~kSpellConcealed); p.revealed = 0; break;
    case 10: p.hold_flags = uint8_t(p.hold_flags & ~kHoldTeleport); break;
    case 21: p.spell_flags = uint8_t(p.spell_flags & ~kSpellSeesConcealed); break;
    case 11:
    case 12:
      p.spell_flags = uint8_t(p.spell_flags & ~(kind == 11 ? kSpellHasted : kSpellSlowed));
      p.base_speed = uint16_t(get_creature_speed(creature));
      break;
    case 20:
      // The always flying model keeps its lack of gravity, since for it this does not come from
      // the spell alone.
      if (creature.model != kAlwaysFlyingKind) creature.physics_flags = uint8_t(creature.physics_flags & ~kPhysNoGravity);
      p.spell_flags = uint8_t(p.spell_flags & ~kSpellFlying);
      break;
    case 26:
      p.creature_flags = uint8_t(p.creature_flags & ~kCreatureDiseased);
      std::memcpy(indices, p.summoned_things, sizeof indices);
      free_orbit(creature, kModelDiseaseOrbit, indices);
      std::memcpy(p.summoned_things, indices, sizeof indices);
      break;
    case 27:
      p.creature_flags = uint8_t(p.creature_flags & ~kCreatureChicken);
      set_chicken_state(creature, kStateStopBeingChicken);
      break;
    default: break;
  }
}

// Returns the first free slot, or, when all are taken, the one with the fewest turns left coded as
// -1 - slot: slot 2 comes back as -3. The offset keeps slot 0 distinct from a free slot 0, and on
// a tie the lower slot is given up.
int slot_to_take(const Person& p) {
  int fewest = 0;
  for (int i = 0; i < kSpellSlots; ++i) {
    if (spell_slot_kind(p, i) == 0) return i;
    if (spell_slot_turns(p, i) < spell_slot_turns(p, fewest)) fewest = i;
  }
  return -1 - fewest;
}

}  // namespace

int creature_spell_slot(const Thing& creature, int spell_kind) {
  const Person* p = person_of(creature);
  // Kind 0 marks a free slot, so searching for it would match an empty one. A result of 0 or more
  // also proves that the thing has a Person record, which callers rely on when they dereference
  // person_of.
  if (!p || spell_kind <= 0) return -1;
  for (int i = 0; i < kSpellSlots; ++i)
    if (spell_slot_kind(*p, i) == spell_kind) return i;
  return -1;
}

void apply_spell_effect_to_creature(Thing& creature, int spell_kind, int level) {
  Person* pp = person_of(creature);
  if (!pp || spell_kind <= 0 || spell_kind >= kSpellKinds) return;
  Person& p = *pp;
  // Looking for the kind first keeps each kind in one slot at most, so that one removal takes the
  // whole spell off.
  if (const int slot = creature_spell_slot(creature, spell_kind); slot >= 0) {
    renew(creature, p, slot, spell_kind, level);
    return;
  }
  if (spell_kind == 7) {
    heal(creature, p, level);
    return;
  }
  const int32_t duration = spell_duration(spell_kind, level);
  // Kinds without a duration, such as those that act only through their shot, leave no mark on the
  // creature.
  if (duration < 0) return;
  int slot = slot_to_take(p);
  if (slot < 0) {
    slot = -1 - slot;
    // The spell pushed out goes through the normal removal, so that its flags and orbit objects do
    // not outlive its slot.
    remove_spell_effect_from_creature(creature, spell_kind_in_slot(creature, slot));
  }
  set_spell_slot(p, slot, uint8_t(spell_kind), clamp16(duration));
  set_up(creature, p, spell_kind, duration);
}

int spell_kind_in_slot(const Thing& creature, int slot) {
  const Person* p = person_of(creature);
  return (p && slot >= 0 && slot < kSpellSlots) ? spell_slot_kind(*p, slot) : 0;
}

void remove_spell_effect_from_creature(Thing& creature, int spell_kind) {
  const int slot = creature_spell_slot(creature, spell_kind);
  if (slot < 0) return;
  Person& p = *person_of(creature);
  // undo comes before the slot is cleared; the slot index was found beforehand, so it stays valid
  // whatever undo changes.
  undo(creature, p, spell_kind);
  set_spell_slot(p, slot, 0, 0);
}

int get_spell_duration_left(const Thing& thing, int spell_kind) {
  const int slot = creature_spell_slot(thing, spell_kind);
  return slot < 0 ? 0 : spell_slot_turns(*person_of(thing), slot);
}

// For callers that expect the spell to be there: a missing one is reported, whereas
// get_spell_duration_left returns a quiet 0.
int get_spell_duration_checked(const Thing& creature, int spell_kind) {
  const int slot = creature_spell_slot(creature, spell_kind);
  if (slot < 0) {
    report_error(kModule, __LINE__, "NO SPELL OF TYPE ON THING");
    return 0;
  }
  return spell_slot_turns(*person_of(creature), slot);
}

void apply_spell_to_players_creatures(int player, int spell_kind, int level) {
  const Dungeon* d = dungeon_get(player);
  if (!d) return;
  Thing* t = thing_get(d->creature_list);
  for (int n = 0; t && n < kThingSlots; ++n) {
    const Person* p = person_of(*t);
    // The next link is read before the spell is applied, so the walk does not depend on what the
    // spell does to this creature. The count bounds the loop should the list run in a circle.
    Thing* next = p ? thing_get(p->owner_list_next) : nullptr;
    apply_spell_effect_to_creature(*t, spell_kind, level);
    t = next;
  }
}

void cast_spell_on_thing_visuals(Thing& caster, int spell_kind, int level, int cell_x, int cell_y) {
  if (spell_kind <= 0 || spell_kind >= kSpellKinds) return;
  const SpellInfo& info = spell_info(spell_kind);
  Person* p = person_of(caster);
  // The cell is stored before the spell is applied; teleport_jump reads it only when half of the
  // spell's turns are gone.
  if (spell_kind == 10 && p) {
    p->teleport_x = uint8_t(cell_x);
    p->teleport_y = uint8_t(cell_y);
  }
  if (info.shot_kind) {
    creature_fire_shot(caster, nullptr, info.shot_kind, (caster.flags & kThingControlled) ? 1 : 4);
  } else if (info.self) {
    if (info.cast_sample) thing_play_sample(caster, info.cast_sample, 100, 0, 3, 0, 4, 256);
    apply_spell_effect_to_creature(caster, spell_kind, std::max(creature_level(caster), 8));
  }
  static_cast<void>(level);
  // Independent of the shot and self branches above. Kind 24 has neither, so it goes straight to
  // effect 14 and then to the area damage below.
  if (info.effect_kind) {
    Thing* effect = create_effect(caster.pos, info.effect_kind, uint16_t(uint8_t(caster.owner)));
    if (effect && info.effect_kind == 14) set_effect_hit_type(*effect, 3);
  }
  if (info.area_radius)
    explosion_affecting_area(&caster, caster.pos, info.area_radius, info.area_damage, info.area_hit_type);
}

bool spell_is_aimed_at_thing(int spell_kind) { return spell_info(spell_kind).targeted != 0; }

void cast_spell_shot(Thing& caster, Thing& target, int spell_kind, int) {
  const SpellInfo& info = spell_info(spell_kind);
  int hit_type;
  // A controlled caster uses 1 for objects and 2 for everything else, whoever owns the target.
  // Otherwise objects give 3, a target of the caster's own side 2, and another side's 4.
  if (caster.flags & kThingControlled) hit_type = target.thing_class == kThingObject ? 1 : 2;
  else if (target.thing_class == kThingObject) hit_type = 3;
  else hit_type = target.owner == caster.owner ? 2 : 4;
  if (info.shot_kind) creature_fire_shot(caster, &target, info.shot_kind, hit_type);
}

namespace {

// Tries the chosen cell, then the lair, then the owner's heart, and as a last resort reports an
// error and keeps the creature where it is. Only the chosen cell is tested for collision.
Coord3d teleport_destination(Thing& creature, const Person& p) {
  Coord3d dest{};
  // Adding 128 aims at the middle of the cell: cell 10 gives 10 * 256 + 128 = 2688.
  dest.x = uint16_t(p.teleport_x * 256 + 128);
  dest.y = uint16_t(p.teleport_y * 256 + 128);
  dest.z = uint16_t(get_floor_height(dest));
  if (!thing_collides_with_map_at(creature, dest)) return dest;
  if (const Thing* lair = thing_get(p.lair_totem)) return lair->pos;
  const Dungeon* d = creature.owner < game.player_numbers.neutral_player_number ? dungeon_get(creature.owner) : nullptr;
  if (const Thing* heart = d ? thing_get(d->heart_thing) : nullptr) return heart->pos;
  report_error(kModule, __LINE__, "Could not find teleport destination for creature");
  return creature.pos;
}

void teleport_jump(Thing& creature, Person& p) {
  Coord3d dest = teleport_destination(creature, p);
  // The creature arrives 512 units above the destination; the cap keeps the sum from wrapping to a
  // low height in 16 bits.
  dest.z = uint16_t(std::min<int32_t>(dest.z + 512, 65535));
  move_thing_in_map(creature, dest);
  reveal_area_at_slab(creature, dest.x >> 8, dest.y >> 8);
  // A creature without gravity gets no toss and uses up no random numbers.
  if (creature.physics_flags & kPhysNoGravity) return;
  // Sideways the toss lies between -96 and 95 on each axis, and upwards between 40 and 135.
  // Separate statements fix the order in which the numbers are drawn.
  const int32_t r1 = int32_t(game_random(0) % 192) - 96;
  const int32_t r2 = int32_t(game_random(0) % 192) - 96;
  const int32_t r3 = int32_t(game_random(0) % 96) + 40;
  creature.velocity_change.x = int16_t(creature.velocity_change.x + r1);
  creature.velocity_change.y = int16_t(creature.velocity_change.y + r2);
  creature.velocity_change.z = int16_t(creature.velocity_change.z + r3);
  creature.move_flags |= kMoveVelocityPending;
}

Thing* element_at(const Coord3d& pos, int kind, int owner) { return create_effect_element(pos, kind, owner); }

// The image is drawn as the creature is drawn now, tint and size included: the whole
// drawing state is copied, then the image stands still and shows through.
void after_image(Thing& creature) {
  Thing* e = element_at(creature.pos, 18, creature.owner);
  if (!e) return;
  e->anim_pos = creature.anim_pos;
  e->graphic = creature.graphic;
  e->sprite_size = creature.sprite_size;
  e->current_frame = creature.current_frame;
  e->frame_count = creature.frame_count;
  e->size_step = creature.size_step;
  e->start_size = creature.start_size;
  e->end_size = creature.end_size;
  e->draw_class = creature.draw_class;
  e->tint_row = creature.tint_row;
  // Replaces the two bits 0x30 by 0x20 and keeps the rest: 0x35 becomes 0x25.
  e->draw_flags = uint8_t((creature.draw_flags & ~0x30) | 0x20);
  e->anim_speed = 0;
  e->heading = creature.heading;
}

void spin(Thing& creature) {
  // The target angle is measured from the present heading on each call, so the creature keeps
  // turning for as long as this is called.
  creature_turn_to_angle(creature, creature.heading + combat_kind_values(creature.model).turn_rate);
}

void rebound_column(Thing& creature, uint32_t age, int32_t height, int32_t width) {
  const int graphic = effect_element_kind(16).graphic;
  // At least 1, because the frame count is used as a divisor below.
  const int frames = std::max<int>(1, graphic_frame_count(graphic));
  int frame = int(game.game_turn % uint32_t(frames));
  // One element per 64 units of height, each an eighth of a circle further round than the one
  // below, with age turning the whole column. A height of 160 gives three, at 0, 64 and 128.
  for (int32_t z = creature.pos.z, i = 0; z < creature.pos.z + height; z += 64, ++i) {
    Coord3d pos = point_at(creature.pos, int32_t(((age + i) % 8) * 256), width);
    pos.z = uint16_t(z);
    Thing* e = element_at(pos, 16, creature.owner);
    if (!e) return;
    set_thing_sprite_animation(*e, graphic, 256, e->sprite_size, 255, frame, 2);
    frame = (frame + 1) % frames;
  }
}

void slow_ring(Thing& creature, uint32_t age, int32_t height, int32_t width) {
  const int32_t n = std::max<int32_t>(height / 64, 1);
  const int32_t a = int32_t(age % uint32_t(n));
  // The ring climbs and sinks in a cycle of 2n turns. With height 256, n is 4 and t runs 0, 1, 2,
  // 3, 4, 3, 2, 1; each step is height / n, here 64.
  const int32_t t = int32_t(age % uint32_t(2 * n)) < n ? a : n - a;
  for (int i = 0; i < 16; ++i) {
    Coord3d pos = point_at(creature.pos, i * 128, width);
    pos.z = uint16_t(creature.pos.z + t * (height / n));
    element_at(pos, 17, creature.owner);
  }
}

void owner_colour_mark(Thing& creature) {
  const int owner = std::clamp<int>(creature.owner, 0, 5);
  element_at(creature.pos, kOwnerColourElement[owner], creature.owner);
}

}  // namespace

void update_creature_spell_timers(Thing& creature) {
  if (Person* p = person_of(creature)) update_creature_spell_timers(creature, *p);
}

void update_creature_spell_timers(Thing& creature, Person& p) {
  // With no spells the loop is skipped, but the slap timer below still has to run.
  for (int i = spell_slots_empty(p) ? kSpellSlots : 0; i < kSpellSlots; ++i) {
    const int kind = spell_slot_kind(p, i);
    if (kind == 0) continue;
    // Kinds outside the spell table (from a damaged save) only free their slot.
    if (kind >= kSpellKinds) {
      set_spell_slot(p, i, 0, 0);
      continue;
    }
    int16_t turns = spell_slot_turns(p, i);
    // Compared before the countdown, so the jump comes on the one turn that starts with exactly
    // half left.
    if (kind == 10 && turns == spell_value(10) / 2) teleport_jump(creature, p);
    turns = int16_t(turns - 1);
    // The kind stays in the slot even at 0 turns, because the removal that follows finds the slot
    // by its kind.
    set_spell_slot(p, i, uint8_t(kind), turns);
    if (turns <= 0) remove_spell_effect_from_creature(creature, kind);
  }
  if (p.slap_haste_turns != 0) {
    p.slap_haste_turns = uint16_t(p.slap_haste_turns - 1);
    // Read after the timer has been stored as 0, so that the speed can be worked out without the
    // haste.
    if (p.slap_haste_turns == 0) p.base_speed = uint16_t(get_creature_speed(creature));
  }
}

void process_creature_spell_effects(Thing& creature) {
  Person* pp = person_of(creature);
  if (!pp) return;
  Person& p = *pp;
  // Most creatures carry none of these marks.
  if (!(p.spell_flags & (kSpellRebound | kSpellSlowed | kSpellFlying | kSpellHasted)) && !(p.hold_flags & kHoldTeleport) &&
      !(p.creature_flags & kCreatureArriving))
    return;
  const int32_t height = creature.solid_height + creature.solid_height / 4;
  const int32_t width = creature.solid_width;
  const uint32_t age = game.game_turn - creature.creation_turn;
  if (p.spell_flags & kSpellRebound) rebound_column(creature, age, height, width);
  if (p.spell_flags & kSpellSlowed) slow_ring(creature, age, height, width);
  if (p.spell_flags & kSpellFlying) element_at(creature.pos, 89, creature.owner);
  if (p.spell_flags & kSpellHasted) after_image(creature);
  if (p.hold_flags & kHoldTeleport) {
    // The hold flag and the slot are set and cleared together, so a missing slot here is reported
    // as an error.
    const int32_t left = get_spell_duration_checked(creature, 10);
    const int32_t half = spell_value(10) / 2;
    // Before the jump the creature leaves images behind, after it the creature spins with a colour
    // mark on even turns; at exactly half neither happens.
    if (left > half) {
      after_image(creature);
    } else if (left < half) {
      if (left % 2 == 0) owner_colour_mark(creature);
      spin(creature);
    }
  }
  if (p.creature_flags & kCreatureArriving) {
    if (age % 2 == 0) owner_colour_mark(creature);
    spin(creature);
    // The age limit ends the arrival for a creature that does not reach the floor.
    if (age > 32 || thing_on_floor(creature)) p.creature_flags = uint8_t(p.creature_flags & ~kCreatureArriving);
  }
}

void process_creature_effect_timer(Thing& creature) {
  Person* p = person_of(creature);
  if (!p) return;
  const int16_t turns = int16_t(effect_timer_turns(*p) - 1);
  // The turn that reaches 0 clears the kind and draws nothing: a glow set to 3 turns is drawn
  // twice.
  if (turns <= 0) {
    set_effect_timer(*p, 0, turns);
    return;
  }
  set_effect_timer(*p, effect_timer_kind(*p), turns);
  if (effect_timer_kind(*p) == kHealGlow) {
    // Each spark sits at a random angle, five eighths of the creature's width from its centre: 160
    // for a width of 256.
    const Coord3d pos = point_at(creature.pos, int32_t(game_random(0) % 2048), creature.solid_width * 5 / 8);
    element_at(pos, 45, creature.owner);
  }
}
