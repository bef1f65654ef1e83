/*
 * Creates the things of the game, one function for each class, with create_thing as the entry by
 * class number. A creator checks its arguments and the free slots, takes a slot, fills in the
 * shared fields with set_common, copies the class's own values from its model table and links the
 * thing into its class list and the mapwho. Position and class must be set before lights, creature
 * lookups and linking, because those read them from the thing. Callers must expect a null result,
 * which comes back for bad arguments and for a full thing table.
 */
#include "kernel/thing_create.h"

#include <cstdio>

#include "core/records/person.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/effects.h"
#include "creatures/shot_model.h"
#include "creatures/shot_model.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "core/model_tables.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_delete.h"
#include "render/LIGHT.h"
#include "render/frame_drawing.h"
#include "render/graphic_frames.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/ceiling.h"
#include "rooms/doors.h"
#include "rooms/traps.h"

namespace {

constexpr const char* kModule = "STRUCTS";
// The power whose configured period gives a power hazard its duration.
constexpr int kPowerHazardPower = 7;

// The line is the caller's own, passed as __LINE__, so the report points at the creator that
// failed and not at this helper.
void refuse(int line, const char* what) {
  char text[160];
  std::snprintf(text, sizeof text,
                "'Told You So' error! Cannot create %s because there are too many fucking things allocated.",
                what);
  report_error(kModule, line, text);
}

// The value printed is the model, kind or level, even when the owner or another argument caused
// the refusal, so the report of a bad owner still shows the kind.
void refuse_argument(int line, const char* what, int value) {
  char text[80];
  std::snprintf(text, sizeof text, "Invalid %s %d", what, value);
  report_error(kModule, line, text);
}

// Owners run from 0 to 5. A negative owner passed through an unsigned 16-bit parameter becomes a
// large number, such as 65535 for -1, and is refused here too.
bool valid_owner(int owner) { return owner >= 0 && owner <= 5; }

// The steps every class shares after the slot is taken.
void set_common(Thing& thing, int thing_class, int model, const Coord3d& pos, int owner, int32_t parent) {
  // The position is copied and the creation turn stamped here, so later steps can read both from
  // the thing.
  thing.thing_class = static_cast<uint8_t>(thing_class);
  thing.model = static_cast<uint8_t>(model);
  thing.pos = pos;
  // A thing created without a parent becomes its own parent by index, which is why the slot must
  // already be allocated.
  thing.parent = parent == kNoParent ? thing.index : static_cast<uint16_t>(parent);
  thing.owner = static_cast<int8_t>(owner);
  thing.creation_turn = game.game_turn;
}

// The mode takes bits 4 and 5 of the draw flags and leaves the others alone; mode 2 gives 0x20.
void set_translucency(Thing& thing, int mode) {
  thing.draw_flags = static_cast<uint8_t>((thing.draw_flags & ~0x30) | ((mode & 3) << 4));
}

void set_full_light(Thing& thing, bool on) {
  thing.draw_flags = static_cast<uint8_t>((thing.draw_flags & ~kDrawFullLight) | (on ? kDrawFullLight : 0));
}

void set_hidden(Thing& thing, bool hidden) {
  thing.draw_flags = static_cast<uint8_t>((thing.draw_flags & ~kDrawHidden) | (hidden ? kDrawHidden : 0));
}

// Gives both size pairs the same values. Creatures do not use this, because their body table holds
// a separate second pair.
void set_sizes(Thing& thing, uint16_t width, uint16_t height) {
  thing.solid_width = width;
  thing.solid_height = height;
  thing.second_width = width;
  thing.second_height = height;
}

// The light takes its position from the thing, so set_common must come first. On failure the error
// is reported and 0 returned, and the caller keeps the thing without a light.
uint16_t make_light(const Thing& thing, uint16_t radius, uint8_t intensity, uint8_t flags, bool dynamic,
                    int line, const char* failure) {
  LightDescription description{};
  description.radius = radius;
  description.intensity = intensity;
  description.flicker = flags;
  description.x = thing.pos.x;
  description.y = thing.pos.y;
  description.z = thing.pos.z;
  description.dynamic = dynamic ? 1 : 0;
  const uint16_t light = light_create(description);
  if (light == 0) report_error(kModule, line, failure);
  return light;
}

// Shots enter the mapwho before their class list, while the other classes that come through here
// do it the other way round. A class without a list gives a negative number and is put in the
// mapwho alone.
void link_thing(Thing& thing, bool mapwho_first) {
  const int list = thing_class_list(thing.thing_class);
  if (mapwho_first) place_thing_in_mapwho(thing);
  if (list >= 0) add_thing_to_class_list(thing, list);
  if (!mapwho_first) place_thing_in_mapwho(thing);
}

// A value in min..max from the given draw; an empty range gives min.
int32_t value_in_span(int32_t min, int32_t max, uint32_t draw) {
  // Both ends are included: 5 to 8 with a draw of 10 has a span of 4, and 10 % 4 = 2 gives 7. The
  // remainder is taken unsigned so that a large draw cannot turn negative.
  const int32_t span = max - min + 1;
  return span > 0 ? min + static_cast<int32_t>(draw % static_cast<uint32_t>(span)) : min;
}

// Marks the numbers held in data byte 0 of the listed objects of model 49, then takes the first
// gap: with 1, 2 and 4 taken it gives 3.
uint8_t lowest_free_hero_gate_number() {
  bool taken[256] = {};
  int guard = 0;
  // The guard ends the walk after kThingSlots steps, so a list that loops back on itself cannot
  // hang the game.
  for (Thing* t = thing_get(static_cast<uint32_t>(game.thing_lists[kListObjects].head)); t != nullptr && guard < kThingSlots;
       t = thing_get(t->class_next), ++guard) {
    if (t->model == 49) taken[thing_data_u8(*t, 0)] = true;
  }
  for (int n = 1; n <= 255; ++n)
    if (!taken[n]) return static_cast<uint8_t>(n);
  // Zero is not a number a gate can be given, so it tells the caller that 1 to 255 are all in use.
  return 0;
}

// The sound goes into its class list but not into the mapwho, so a walk of a map cell's things
// does not meet it. Kind and owner are stored without a range check.
Thing* create_ambient_sound(const Coord3d& pos, int kind, int owner) {
  if (!thing_slot_available(1)) {
    refuse(__LINE__, "ambient sound");
    return nullptr;
  }
  Thing* thing = alloc_thing_recycling();
  if (thing == nullptr) return nullptr;
  thing->thing_class = kThingAmbientSound;
  thing->model = static_cast<uint8_t>(kind);
  thing->parent = thing->index;
  thing->pos = pos;
  thing->owner = static_cast<int8_t>(owner);
  set_hidden(*thing, true);
  add_thing_to_class_list(*thing, kListAmbientSounds);
  return thing;
}

}  // namespace

// Only objects receive the parent. Dead creatures are made in mode 1 at level 0. Doors and effect
// generators have no case here, since they need an orientation or a range, so asking for them
// gives null.
Thing* create_thing(const Coord3d& pos, int thing_class, int model, int owner, int32_t parent) {
  switch (thing_class) {
    case kThingObject:
      return create_object(pos, static_cast<uint16_t>(model), static_cast<uint16_t>(owner), parent);
    case kThingShot: return create_shot(pos, model, owner);
    case kThingEffectElement: return create_effect_element(pos, model, owner);
    case kThingDeadCreature: return create_dead_creature(pos, model, 1, owner, 0);
    case kThingCreature: return create_creature(pos, model, owner);
    case kThingEffect: return create_effect(pos, static_cast<uint16_t>(model), static_cast<uint16_t>(owner));
    case kThingTrap: return create_trap(pos, model, owner);
    case kThingAmbientSound: return create_ambient_sound(pos, model, owner);
    case kThingPowerHazard: return create_class13_thing(pos, model, owner);
    default: return nullptr;
  }
}

Thing* create_object(const Coord3d& pos, uint16_t model, uint16_t owner, int32_t parent) {
  if (model == 0 || model >= kObjectModelRows || !valid_owner(owner)) {
    refuse_argument(__LINE__, "object model", model);
    return nullptr;
  }
  if (!thing_slot_available(1)) {
    refuse(__LINE__, "object");
    return nullptr;
  }
  Thing* thing = alloc_thing_recycling();
  if (thing == nullptr) return nullptr;
  const ObjectModelInfo& info = object_model_info(model);
  const ObjectModelSettings& settings = game.settings.object_models[model];
  // This first makes the object its own parent; the next line replaces that with the value given,
  // so an object without a parent does not name itself as things of other classes do.
  set_common(*thing, kThingObject, model, pos, owner, kNoParent);
  thing->parent = static_cast<uint16_t>(parent);  // -1 stays -1
  set_sizes(*thing, info.solid_width, info.solid_height);
  set_thing_sprite_animation(*thing, info.graphic, info.anim_speed, info.sprite_size, 255,
                             info.random_start_frame ? 255 : 0, info.draw_kind);
  set_hidden(*thing, info.not_drawn != 0);
  set_translucency(*thing, info.translucency);
  thing->state = info.initial_state;
  thing->health = static_cast<int16_t>(settings.health);
  thing->fall_acceleration = settings.fall_acceleration;
  // Full light, health and fall acceleration come from the settings held in the game structure,
  // while sizes, graphic and translucency come from the model table.
  set_full_light(*thing, settings.full_light != 0);
  if (settings.no_movement) thing->physics_flags |= kPhysNoMovement;
  thing->ground_friction = 204;
  thing->air_friction = 51;
  thing->bounce = 0;
  thing->physics_flags |= kPhysStopOnGround;
  // The model's light bytes lie as a light description does: the third byte is the
  // flicker, the flags byte says whether the light is dynamic.
  if (settings.light_radius != 0) {
    thing->light = make_light(*thing, settings.light_radius, settings.light_intensity, settings.light_third,
                              settings.light_flags != 0, __LINE__, "Cannot allocate light to object");
  }
  // These extras run after the table values and the light, because they override or extend them:
  // model 33 replaces the table's translucency and model 5 changes the light just made. Models 3,
  // 6 and 43 take their gold value from the level.
  switch (model) {
    case 3: set_thing_data_u32(*thing, 0, game.level_values.gold_rule_2); break;
    case 5:
      set_thing_data_u8(*thing, 1, 1);
      // A minimum size belongs to a dynamic light, as the heart's is.
      if (const Light* light = light_get(thing->light); light && (light->flags & kLightDynamic))
        light_set_minimum_size(thing->light, 56, 0);
      break;
    case 6: set_thing_data_u32(*thing, 0, game.level_values.gold_rule_56); break;
    case 33: set_translucency(*thing, 2); break;
    case 43: set_thing_data_u32(*thing, 0, game.level_values.gold_per_hoard); break;
    case 49: {
      // The gate is not yet in the object list, so the search sees only the gates made before it.
      // If no number is left the error is reported and the gate is still created, with number 0.
      const uint8_t number = lowest_free_hero_gate_number();
      if (number == 0) report_error(kModule, __LINE__, "Could not allocate number for hero door");
      set_thing_data_u8(*thing, 0, number);
      break;
    }
    default: break;
  }
  link_thing(*thing, false);
  return thing;
}

Thing* create_shot(const Coord3d& pos, int kind, int owner) {
  if (kind <= 0 || kind >= kShotKinds || !valid_owner(owner)) {
    refuse_argument(__LINE__, "shot kind", kind);
    return nullptr;
  }
  if (!thing_slot_available(1)) {
    refuse(__LINE__, "shot");
    return nullptr;
  }
  Thing* thing = alloc_thing_recycling();
  if (thing == nullptr) return nullptr;
  const ShotModel& row = shot_model_row(kind);
  set_common(*thing, kThingShot, kind, pos, owner, kNoParent);
  thing->bounce = static_cast<uint8_t>(row.bounce);
  // The row's motion bytes are read by position: fall acceleration, the shot byte, ground
  // friction, air friction and the flag for stopping on the ground.
  thing->fall_acceleration = row.motion[0];
  thing->shot_byte = row.motion[1];
  thing->ground_friction = row.motion[2];
  thing->air_friction = row.motion[3];
  if (row.motion[4]) thing->physics_flags |= kPhysStopOnGround;
  set_thing_sprite_animation(*thing, row.graphic, 256, row.sprite_size, 255, 0, 2);
  set_full_light(*thing, row.full_light != 0);
  set_translucency(*thing, row.translucency);
  set_hidden(*thing, row.not_drawn != 0);
  set_sizes(*thing, row.width, row.height);
  // Damage travels with the shot in its first two data bytes, and the lifetime is kept in the
  // health field.
  set_thing_data_u16(*thing, 0, static_cast<uint16_t>(row.damage));
  thing->health = row.lifetime;
  if (row.light_radius != 0) {
    thing->light = make_light(*thing, row.light_radius, row.light_intensity, row.light_flags, true, __LINE__,
                              "Cannot allocate dynamic light to shot");
  }
  link_thing(*thing, true);
  return thing;
}

Thing* create_effect_element(const Coord3d& pos, int kind, int owner) {
  if (kind <= 0 || kind >= kEffectElementKinds || !valid_owner(owner)) {
    refuse_argument(__LINE__, "effect element kind", kind);
    return nullptr;
  }
  // Too few slots or no player camera nearby ends the call without a report, so null is an
  // ordinary result here. Unlike the other classes, elements use the plain allocator and not the
  // recycling one.
  if (!thing_slot_available(0) || !is_near_any_player_camera(pos)) return nullptr;
  Thing* thing = alloc_thing();
  if (thing == nullptr) return nullptr;
  const EffectElementKind& info = effect_element_kind(kind);
  set_common(*thing, kThingEffectElement, kind, pos, owner, kNoParent);
  thing->mapwho_next = 0;
  set_sizes(*thing, 1, 1);
  if (info.graphic == -1) {
    set_hidden(*thing, true);
  } else {
    // The draws are taken in separate statements to fix their order: the first decides the size
    // and the second the speed. Adding, removing or swapping a draw shifts the values that later
    // draws receive. An element without a graphic takes neither.
    const uint32_t first = game_random(0);
    const uint32_t second = game_random(0);
    const int32_t speed = value_in_span(info.min_speed, info.max_speed, second);
    const int32_t size = value_in_span(info.min_size, info.max_size, first);
    set_thing_sprite_animation(*thing, info.graphic, speed, size, 255, 0, info.draw_kind);
    set_full_light(*thing, info.full_light != 0);
    set_translucency(*thing, info.translucency);
    thing->draw_flags = static_cast<uint8_t>((thing->draw_flags & ~kDrawOneShot) | (info.draw_flag ? kDrawOneShot : 0));
  }
  thing->fall_acceleration = info.fall_acceleration;
  thing->ground_friction = info.ground_friction;
  thing->air_friction = info.air_friction;
  thing->physics_flags |= kPhysStopOnGround;
  if (info.physics_flag) thing->physics_flags |= kPhysElementBit;
  int32_t life;
  if (info.min_life > 0) {
    life = value_in_span(info.min_life, info.max_life, game_random(0));
  } else {
    // Without a minimum life the element lasts as long as its graphic at the thing's animation
    // speed, so the animation must be set up before this.
    life = graphic_width_scaled(info.graphic, thing->anim_speed);
  }
  thing->health = static_cast<int16_t>(life);
  if (info.size_change_mode != 0) {
    thing->start_size = info.min_size;
    thing->end_size = info.max_size;
    // The whole size range is spread over the life: from 100 to 300 in 20 turns gives 10, and mode
    // 2 doubles it to 20. Division drops the remainder, so a range smaller than the life gives 0.
    // A life of 0 or less also gives 0 and avoids dividing by zero.
    int32_t step = life > 0 ? (static_cast<int32_t>(info.max_size) - info.min_size) / life : 0;
    if (info.size_change_mode == 2) {
      step *= 2;
      thing->draw_class |= 0x02;
    }
    // The step is kept in a signed byte, so table values must keep it within -128 to 127 after any
    // doubling.
    thing->size_step = static_cast<int8_t>(step);
    // Growth starts from the minimum, replacing the random size chosen with the animation.
    thing->sprite_size = info.min_size;
  } else {
    thing->size_step = 0;
  }
  if (info.light_radius != 0) {
    thing->light = make_light(*thing, info.light_radius, info.light_intensity, info.light_flags, true, __LINE__,
                              "Cannot allocate dynamic light to shot");
  }
  link_thing(*thing, false);
  return thing;
}

Thing* create_dead_creature(const Coord3d& pos, int kind, int mode, int owner, int level) {
  if (kind <= 0 || kind >= kCreatureKinds || (mode != 1 && mode != 2) || !valid_owner(owner) || level < 0 ||
      level > 9) {
    refuse_argument(__LINE__, "dead creature kind", kind);
    return nullptr;
  }
  if (!thing_slot_available(1)) {
    refuse(__LINE__, "dead creature");
    return nullptr;
  }
  Thing* thing = alloc_thing_recycling();
  if (thing == nullptr) return nullptr;
  Coord3d at = pos;
  // The body is put on the floor below the given position; the height passed in is not kept.
  at.z = static_cast<uint16_t>(get_floor_height(pos));
  set_common(*thing, kThingDeadCreature, kind, at, owner, kNoParent);
  set_thing_data_u8(*thing, 0, static_cast<uint8_t>(level));
  set_sizes(*thing, 0, 0);
  thing->fall_acceleration = 16;
  thing->ground_friction = 204;
  thing->air_friction = 51;
  thing->bounce = 0;
  thing->physics_flags |= kPhysStopOnGround;
  if (creature_model_info(kind).see_through) set_translucency(*thing, 3);
  link_thing(*thing, false);
  // Mode 1 plays animation 15 with a sound and a timed health, in state 1. Mode 2 goes straight to
  // state 2 with animation 17 and neither of those.
  if (mode == 2) {
    set_thing_sprite_animation(*thing, creature_anim_sprite(*thing, 17), 256, 300, 255, 0, 2);
    thing->state = 2;
  } else {
    thing->state = 1;
    const int graphic = creature_anim_sprite(*thing, 15);
    set_thing_sprite_animation(*thing, graphic, 128, 300, 255, 0, 2);
    // Health becomes three times the graphic's scaled length, using the same speed of 128 that the
    // animation was given; change both together.
    thing->health = static_cast<int16_t>(3 * graphic_width_scaled(graphic, 128));
    thing_play_creature_sound(*thing, kOccasionDying, 3, 0);
  }
  // Each level adds 15 to the base size of 300, so level 4 gives 360 and level 9 gives 435. This
  // comes after the animation calls because they are passed a plain 300.
  thing->sprite_size = static_cast<uint16_t>(level * 300 / 20 + 300);
  return thing;
}

Thing* create_creature(const Coord3d& pos, int kind, int owner) {
  if (kind <= 0 || kind >= kCreatureKinds || !valid_owner(owner)) {
    refuse_argument(__LINE__, "creature kind", kind);
    return nullptr;
  }
  // A creature needs a control record as well as a thing slot, so both are checked before either
  // is taken.
  if (free_creature_control_index() == 0 || !thing_slot_available(1)) {
    refuse(__LINE__, "creature");
    return nullptr;
  }
  Thing* thing = alloc_thing_recycling();
  if (thing == nullptr) return nullptr;
  Person* person = alloc_creature_control();
  if (person == nullptr) {
    // The thing has not been linked anywhere yet, so giving its slot back is enough to undo the
    // creation.
    free_thing(*thing);
    return nullptr;
  }
  const CreatureBody& body = creature_body(kind);
  set_common(*thing, kThingCreature, kind, pos, owner, kNoParent);
  thing->person = person->index;
  thing->solid_width = body.solid_width;
  thing->solid_height = body.solid_height;
  thing->second_width = body.second_width;
  thing->second_height = body.second_height;
  thing->fall_acceleration = 32;
  thing->bounce = 0;
  thing->ground_friction = 32;
  thing->air_friction = 8;
  thing->physics_flags |= kPhysStopOnGround;
  thing->heading = 0;
  thing->pitch = 0;
  // Speed and animation are looked up from the thing itself, so its class and model must already
  // be set.
  person->base_speed = static_cast<uint16_t>(get_creature_speed(*thing));
  for (int i = 0; i < 3; ++i) person->shot_origin[i] = creature_model_info(kind).shot_origin[i];
  set_thing_sprite_animation(*thing, creature_anim_sprite(*thing, 0), 256, 300, 255, 0, 2);
  const int32_t base = game.creature_stats[kind].health;
  person->experience_level = 1;
  thing->health = static_cast<int16_t>(base);
  // A first value at level 1: a base of 100 gives 100 + 35 = 135. Health and maximum are both
  // worked out again after the level stats are set.
  person->max_health = static_cast<uint16_t>(base + person->experience_level * base * 35 / 100);
  // Two draws choose the name parts, the first in 17 to 29 and the second in 0 to 6. They are
  // taken for creatures of any owner, so skipping them for some would shift the later random
  // values.
  const uint32_t first = game_random(0);
  const uint32_t second = game_random(0);
  person->name_parts[0] = static_cast<uint8_t>(17 + first % 13);
  person->name_parts[1] = static_cast<uint8_t>(second % 7);
  if (owner == game.player_numbers.hero_player_number) {
    set_hero_target_player(*person, 255);  // no target player yet
    person->hero_origin = 1;
  }
  // The creature's first flee position is the place where it was created, lowered to the floor.
  person->flee_position = pos;
  person->flee_position.z = static_cast<uint16_t>(get_floor_height(pos));
  person->killing_player = 255;
  if (game.creature_stats[kind].flies) thing->physics_flags |= kPhysNoGravity;
  set_creature_level_stats(*thing, 0);
  // The level is read again after the call above, so that health follows whatever level that call
  // leaves. The maximum is then copied from health, and the creature starts at full strength.
  const int32_t level = person->experience_level;
  thing->health = static_cast<int16_t>(base + level * base * 35 / 100);
  person->max_health = static_cast<uint16_t>(thing->health);
  add_thing_to_class_list(*thing, kListCreatures);
  place_thing_in_mapwho(*thing);
  // The owner list is joined after the class list and the mapwho, and the state is initialised
  // last, when the creature can be found through all three.
  add_creature_to_owner_list(*thing);
  initialise_creature_state(*thing);  // the level's score was added with the level stats
  person->selected_instance = creature_possession_row(kind).possession_attack;
  return thing;
}

Thing* create_effect_generator(const Coord3d& pos, uint16_t kind, uint16_t range, uint16_t owner,
                               int32_t parent) {
  // Kinds run from 1 to 6.
  if (kind == 0 || kind > 6 || !valid_owner(owner)) {
    refuse_argument(__LINE__, "effect generator kind", kind);
    return nullptr;
  }
  if (!thing_slot_available(1)) {
    refuse(__LINE__, "effect generator");
    return nullptr;
  }
  Thing* thing = alloc_thing_recycling();
  if (thing == nullptr) return nullptr;
  // The given parent is passed on, so kNoParent makes the generator its own parent.
  set_common(*thing, kThingEffectGenerator, kind, pos, owner, parent);
  set_thing_data_u16(*thing, 0, static_cast<uint16_t>(range));
  thing->health = -1;
  set_hidden(*thing, true);
  link_thing(*thing, false);
  return thing;
}

Thing* create_trap(const Coord3d& pos, int kind, int owner) {
  if (kind <= 0 || kind >= kTrapKinds || !valid_owner(owner)) {
    refuse_argument(__LINE__, "trap kind", kind);
    return nullptr;
  }
  if (!thing_slot_available(1)) {
    refuse(__LINE__, "trap");
    return nullptr;
  }
  Thing* thing = alloc_thing_recycling();
  if (thing == nullptr) return nullptr;
  const TrapKind& row = trap_kind(kind);
  set_common(*thing, kThingTrap, kind, pos, owner, kNoParent);
  thing->mapwho_next = 0;
  // The trap row supplies its own draw flag in the place where the other classes pass a fixed 255.
  set_thing_sprite_animation(*thing, row.graphic, row.anim_speed, row.sprite_size, row.draw_flag,
                             row.random_start_frame ? 255 : 0, 2);
  set_full_light(*thing, row.full_light != 0);
  set_sizes(*thing, row.solid_width, row.solid_height);
  thing->health = row.health;
  // A trap starts with translucency mode 2, whatever its kind.
  set_translucency(*thing, 2);
  set_thing_data_u8(*thing, kTrapShotsByte, 0);
  // The reload turn starts at the present turn, with no wait added.
  set_thing_data_u32(*thing, kTrapReloadTurnByte, game.game_turn);
  if (row.light_radius != 0) {
    thing->light = make_light(*thing, row.light_radius, row.light_intensity, row.light_flags, true, __LINE__,
                              "Cannot allocate dynamic light to trap");
  }
  link_thing(*thing, false);
  return thing;
}

Thing* create_door(const Coord3d& pos, int kind, int orientation, int owner, int locked) {
  if (kind <= 0 || kind >= kDoorKinds || orientation < 0 || orientation > 1 || !valid_owner(owner)) {
    refuse_argument(__LINE__, "door kind", kind);
    return nullptr;
  }
  if (!thing_slot_available(1)) {
    refuse(__LINE__, "door");
    return nullptr;
  }
  Thing* thing = alloc_thing_recycling();
  if (thing == nullptr) return nullptr;
  Coord3d at;
  // Moves the door to the middle of its slab, which is three cells of 256 wide: x = 2000 gives 2 *
  // 768 + 384 = 1920, in cell 7 of cells 6 to 8.
  at.x = static_cast<uint16_t>(pos.x / 768 * 768 + 384);
  at.y = static_cast<uint16_t>(pos.y / 768 * 768 + 384);
  at.z = 384;
  set_common(*thing, kThingDoor, kind, at, owner, kNoParent);
  thing->mapwho_next = 0;
  // The door thing is hidden, as the slab placed on the map below is what shows the door.
  set_hidden(*thing, true);
  set_thing_data_u16(*thing, kDoorOrientationByte, static_cast<uint16_t>(orientation));
  thing->state = 2;
  thing->health = door_health(kind, orientation);
  set_thing_data_u8(*thing, kDoorLockedByte, static_cast<uint8_t>(locked));
  link_thing(*thing, false);
  const int cell_x = at.x >> 8;
  const int cell_y = at.y >> 8;
  place_animating_slab_type_on_map(door_slab_kind(kind, orientation), 0, cell_x, cell_y, owner);
  // The new slab changes the map, so the ceiling is updated after it, from one cell before the
  // door's cell to two after: cell 7 passes 6 and 9.
  ceiling_update_area(cell_x - 1, cell_y - 1, cell_x + 2, cell_y + 2);
  // Doors of the neutral player are not counted, and an owner without a dungeon is skipped.
  if (owner != game.player_numbers.neutral_player_number) {
    if (Dungeon* dungeon = dungeon_get(owner)) dungeon->door_count = static_cast<uint16_t>(dungeon->door_count + 1);
  }
  return thing;
}

// The level from 0 to 8 is kept in data byte 2, while the model stays 0. A full thing table gives
// null here without a report.
Thing* create_class13_thing(const Coord3d& pos, int power_level, int owner) {
  if (power_level < 0 || power_level > 8 || !valid_owner(owner)) {
    refuse_argument(__LINE__, "power level", power_level);
    return nullptr;
  }
  if (!thing_slot_available(1)) return nullptr;
  Thing* thing = alloc_thing_recycling();
  if (thing == nullptr) return nullptr;
  set_common(*thing, kThingPowerHazard, 0, pos, owner, kNoParent);
  // One duration is written to data bytes 3 and 4, to the health and to the owner's dungeon, so
  // the three start equal.
  const uint16_t duration = static_cast<uint16_t>(power_period(game.game_config, kPowerHazardPower));
  set_thing_data_u8(*thing, 0, static_cast<uint8_t>(pos.x >> 8));
  set_thing_data_u8(*thing, 1, static_cast<uint8_t>(pos.y >> 8));
  set_thing_data_u8(*thing, 2, static_cast<uint8_t>(power_level));
  set_thing_data_u16(*thing, 3, duration);
  thing->health = static_cast<int16_t>(duration);
  if (owner != game.player_numbers.neutral_player_number) {
    // The count is replaced and not added to, so a second hazard of the same owner starts it
    // afresh.
    if (Dungeon* dungeon = dungeon_get(owner)) dungeon->power_hazard_turns = duration;
  }
  link_thing(*thing, false);
  return thing;
}

int object_model_slab_change_rule(uint32_t model) {
  // A model beyond the table gives 0, so callers need not check the range first; a negative number
  // arrives as a large unsigned one and is caught as well.
  return model < kObjectModelRows ? object_model_info(static_cast<int>(model)).slab_change_rule : 0;
}

bool object_model_is_liquid_sensitive(uint32_t model) {
  return model < kObjectModelRows && object_model_info(static_cast<int>(model)).liquid != 0;
}

void restart_object_animation(Thing& object) {
  const ObjectModelInfo& info = object_model_info(object.model);
  // These arguments match those in create_object and must stay the same, or a restarted object
  // would look different from a new one. A model with a random start frame asks for one again.
  set_thing_sprite_animation(object, info.graphic, info.anim_speed, info.sprite_size, 255,
                             info.random_start_frame ? 255 : 0, info.draw_kind);
}
