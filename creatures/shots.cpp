/*
 * Fires creatures' shots and settles what happens when a shot meets a creature, an object, a door
 * or the map. creature_fire_shot places the shots and stores lifetime, damage, dexterity and
 * parent in each one, and the hit functions read these back later together with the static row of
 * the shot's kind. The bool filters tell which things a moving shot may strike; shot_hit_thing and
 * shot_hit_map then resolve the contact, and boulder_move steers rolling shots along walls. A hit
 * function may delete the shot before it returns 1, so a caller must not use the shot after that
 * without checking. Pushes and launches only add to velocity_change and set a flag, leaving the
 * movement itself to other code.
 */
#include "creatures/shots.h"

#include <algorithm>
#include <cstdlib>

#include "core/GameStructure.h"
#include "core/game_rules.h"
#include "core/local_player.h"
#include "core/player.h"
#include "creatures/combat_states.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/fight_record.h"
#include "creatures/group.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/spells.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/distance.h"
#include "core/install_config.h"
#include "kernel/line_of_sight.h"
#include "core/model_tables.h"
#include "kernel/objects.h"
#include "core/packet_file_state.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/hatchery.h"
#include "rooms/room_building.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "SHOT";
constexpr int kSpiritKind = 31;
constexpr int kMultiShotKind = 13;
constexpr int kHomingKind = 6;
constexpr int kHeartModel = 5;

// Shot class data: damage (u16) at 0, homing target (u16) at 2, dexterity at 4, level at 6.
constexpr int kShotDamageAt = 0, kShotTargetAt = 2, kShotDexterityAt = 4;

// Looked up afresh on each call, so a changed row applies at once to shots already in flight.
// Lifetime and damage are the exception, as arm_shot copies them into the shot.
const ShotModel& model_of(const Thing& shot) { return shot_model_row(shot.model); }

// The class data holds the damage as an unsigned word, and the cast gives it back its sign.
int32_t shot_damage(const Thing& shot) { return int16_t(thing_data_u16(shot, kShotDamageAt)); }

// A shot that names itself as parent has no shooter, so callers must be ready for null.
Thing* shot_parent(Thing& shot) {
  if (shot.parent == shot.index) return nullptr;
  return thing_get(shot.parent);
}

// A creature without a Person record has no immunity flag to test and counts as shootable.
bool shootable_creature(const Thing& c) {
  if (c.thing_class != kThingCreature || c.model == kSpiritKind) return false;
  const Person* p = person_of(c);
  return !p || !(p->person_state_flags & kStatusShotImmune);
}

// Clamps rather than wraps, since z is an unsigned 16-bit value: z 100 lowered by 300 gives 0, not
// a point high above the map.
Coord3d raised(Coord3d pos, int32_t dz) {
  pos.z = uint16_t(std::clamp<int32_t>(int32_t(pos.z) + dz, 0, 65535));
  return pos;
}

// Angles run 2048 to a turn, with 0 towards lower y and 512 towards higher x, hence the minus on
// the cosine. Sine and cosine are 16.16 fixed point, so the product is widened to 64 bits before
// the shift.
Coord3d offset_along(const Coord3d& pos, int32_t angle, int32_t length) {
  Coord3d out = pos;
  out.x = uint16_t(std::clamp<int32_t>(pos.x + int32_t((int64_t(angle_sin(angle)) * length) >> 16), 0, 65535));
  out.y = uint16_t(std::clamp<int32_t>(pos.y - int32_t((int64_t(angle_cos(angle)) * length) >> 16), 0, 65535));
  return out;
}

// Adds to the pending velocity change and leaves the current velocity alone. A caller that wants a
// wholly new course, as rebound does, must zero the velocity first.
void launch(Thing& shot, int32_t yaw, int32_t pitch, int32_t speed) {
  shot.heading = uint16_t(yaw & 2047);
  shot.pitch = int16_t(pitch);
  const Velocity3 v = get_direction_vector(yaw, pitch, speed);
  shot.velocity_change.x = int16_t(shot.velocity_change.x + v.x);
  shot.velocity_change.y = int16_t(shot.velocity_change.y + v.y);
  shot.velocity_change.z = int16_t(shot.velocity_change.z + v.z);
  shot.move_flags |= kMoveVelocityPending;
}

// Sample 0 in a row means silence, so callers can pass a column without testing it.
void play_sample_at(Thing& thing, int sample) {
  if (sample > 0) thing_play_sample(thing, sample, 100, 0, 3, 0, 2, 256);
}

// The damage of a shot fired by a creature of this level.
int32_t fired_damage(const Thing& creature, int kind) {
  // Only melee kinds use the creature's own strength, which grows by 35% a level: strength 50 at
  // level 4 gives 50 + 70 = 120. Luck is the chance in 256 of doubling that, and the cap of 256
  // comes after the doubling. Other kinds take the row's damage whatever the level.
  const ShotModel& m = shot_model_row(kind);
  if (!m.melee) return m.damage;
  const CombatKindValues k = combat_kind_values(creature.model);
  int32_t damage = k.strength + k.strength * creature_level(creature) * 35 / 100;
  if (k.luck != 0 && int32_t(game_random(0) & 0xFF) < k.luck) damage *= 2;
  return std::min<int32_t>(damage, 256);
}

// Grows by the same 35% a level as melee strength, so 60 at level 2 gives 60 + 42 = 102. It is
// kept in one byte of the shot's class data for melee_hit.
uint8_t fired_dexterity(const Thing& creature) {
  const int32_t d = combat_kind_values(creature.model).dexterity;
  return uint8_t(d + d * creature_level(creature) * 35 / 100);
}

// The shot's health starts as its lifetime, so whatever lowers the health also shortens the shot's
// life. Damage and dexterity are fixed at firing, so the shooter may change or die without
// altering the shot.
void arm_shot(Thing& shot, const Thing& creature, int32_t damage) {
  shot.health = shot_model_row(shot.model).lifetime;
  set_thing_data_u16(shot, kShotDamageAt, uint16_t(damage));
  shot.parent = creature.index;
  set_thing_data_u8(shot, kShotDexterityAt, fired_dexterity(creature));
}

// Lightning rays strike where they end, with a trail of elements from the caster.
Thing* fire_ray(Thing& creature, const Thing* target, int kind, const Coord3d& start, const Coord3d& aim,
                int32_t reach, int steps) {
  // A target within reach is struck at its aim point. Otherwise the ray is projected along the
  // creature's heading and pitch, in steps of reach / steps: 5120 / 20 = 256, or 768 / 4 = 192 for
  // kind 7. Without a target, aim is just the start, so the projection is what gives the ray its
  // length.
  Coord3d end = aim;
  if (!target || int32_t(approx_distance_2d(creature.pos, target->pos)) > reach)
    project_ray(start, end, creature.heading, creature.pitch, reach / steps, steps);
  // The shot appears at the far end and is not launched, and the trail is drawn only if the shot
  // could be made.
  Thing* shot = create_shot(end, kind, creature.owner);
  if (!shot) return nullptr;
  if (kind == 7) draw_ray_between(start, end, 96, 2);
  else create_effect_element_line(start, end, 96, kind == 12 ? 93 : 60);
  arm_shot(*shot, creature, shot_model_row(kind).damage);
  return shot;
}

}  // namespace

// Returns 1 if at least one shot was created. It returns 0 for a kind outside 1..29, a hit type
// outside 1..9, or when no shot could be made.
int creature_fire_shot(Thing& creature, Thing* target, int kind, int hit_type) {
  if (kind <= 0 || kind >= kShotKinds) {
    report_error(kModule, __LINE__, "Invalid shot kind");
    return 0;
  }
  if (hit_type < 1 || hit_type > 9) {
    report_error(kModule, __LINE__, "Invalid hit thing type");
    return 0;
  }
  const ShotModel& m = shot_model_row(kind);
  const Person* p = person_of(creature);
  Coord3d start = creature.pos;
  // The origin is given relative to the creature: first sideways (heading + 512 is a quarter
  // turn), then forward, then up. Without a Person record the shot starts at the creature's own
  // position.
  if (p) {
    const int16_t o0 = p->shot_origin[0], o1 = p->shot_origin[1], o2 = p->shot_origin[2];
    start = offset_along(start, creature.heading + 512, o0);
    start = offset_along(start, creature.heading, o1);
    start = raised(start, o2);
  }
  int32_t yaw = creature.heading, pitch = creature.pitch;
  Coord3d aim = start;
  if (target) {
    // Half the solid height aims at the middle of the target instead of its feet.
    aim = raised(target->pos, target->solid_height / 2);
    yaw = get_angle_xy(start, aim);
    pitch = get_angle_xyz(start, aim);
  }
  // A melee blow against anything but a door starts at the height of the aim point, so a
  // difference in size between the fighters does not carry it over or under the target.
  const bool middle = m.melee && target && target->thing_class != kThingDoor;
  if (middle) start.z = aim.z;
  // Rolled once before the loop, so one lucky doubling would hold for all shots of this call. Rays
  // ignore this value and take the damage from their row.
  const int32_t damage = fired_damage(creature, kind);
  Thing* last = nullptr;
  if (kind == 4 || kind == 12) {
    last = fire_ray(creature, target, kind, start, aim, 5120, 20);
  } else if (kind == 7) {
    last = fire_ray(creature, target, kind, start, aim, 768, 4);
  } else {
    // Each of the 32 pellets draws its own yaw and pitch offset of -50..49, about 9 degrees either
    // way, with yaw drawn first.
    const int count = kind == kMultiShotKind ? 32 : 1;
    for (int i = 0; i < count; ++i) {
      int32_t y = yaw, pt = pitch;
      if (kind == kMultiShotKind) {
        y += int32_t(game_random(0) % 100) - 50;
        pt += int32_t(game_random(0) % 100) - 50;
      }
      Thing* shot = create_shot(start, kind, creature.owner);
      // Pellets already made stay in flight and the call still succeeds, because last holds the
      // newest of them.
      if (!shot) break;
      launch(*shot, y, pt, m.speed);
      arm_shot(*shot, creature, damage);
      if (kind == kHomingKind && target) set_thing_data_u16(*shot, kShotTargetAt, target->index);
      if (middle) shot->physics_flags |= kPhysElementBit;
      // Every pellet carries damage, so every pellet needs the hit type.
      shot->shot_byte = uint8_t(hit_type);
      last = shot;
    }
  }
  if (!last) return 0;
  // Rays get their hit type here, as they do not pass through the loop above.
  last->shot_byte = uint8_t(hit_type);
  if (middle) last->physics_flags |= kPhysElementBit;
  // The firing sound comes from the creature and the flight sound from the last shot alone, so a
  // burst of 32 pellets is heard once.
  if (m.fire_sample && m.fire_sample_count)
    play_sample_at(creature, m.fire_sample + int(game_random(m.fire_sample_count)));
  if (m.flight_sample) thing_play_sample(*last, m.flight_sample, 100, -1, 3, m.flight_sample_flags, 2, 256);
  return 1;
}

namespace {

// Blood follows the installation language only where no other machine or replay has to
// agree: a one-player game neither recorded nor replayed.
bool blood_hidden_by_language(int kind) {
  // Only creature kinds 1..13 are affected. An active packet file or a second human player
  // switches the hiding off, so that all sides create the same effects.
  if (install_language != 3 || kind < 1 || kind > 13 || packet_file::active()) return false;
  int humans = 0;
  for (const Player& p : game.players) humans += (p.flags & kPlayerInUse) && !(p.flags & kPlayerComputer);
  return humans <= 1;
}

// Chooses the visible effect by shot kind; kinds not listed show none. The effect gets a hit type
// of its own only for kind 5.
void shot_hit_creature_effect(Thing& shot, Thing& victim) {
  int effect = 0;
  uint8_t hit_type = 0;
  switch (shot.model) {
    case 1: case 2: case 4: effect = 1; break;
    case 5: effect = 13; hit_type = 2; break;
    case 6: case 9: effect = 8; break;
    case 14: case 21: case 22: {
      const Person* p = person_of(victim);
      // Frozen is tested first, so a frozen victim shows effect 22 even if its kind bleeds.
      if (p && (p->hold_flags & kHoldFrozen)) effect = 22;
      else if (combat_kind_values(victim.model).bleeds && !blood_hidden_by_language(victim.model)) effect = 6;
      break;
    }
    default: break;
  }
  if (effect == 0) return;
  if (Thing* e = create_effect(shot.pos, uint16_t(effect), uint16_t(uint8_t(shot.owner))); e && hit_type)
    set_effect_hit_type(*e, hit_type);
}

// The push is a fraction of the shot's own speed in sixteenths: strength 8 and velocity 64 add 32.
// Only x and y are pushed, and the strength is the row's fall acceleration column, so changing
// that column alters both.
void push_victim(const Thing& shot, Thing& victim) {
  const int32_t strength = model_of(shot).motion[0];
  victim.velocity_change.x = int16_t(victim.velocity_change.x + shot.velocity.x * strength / 16);
  victim.velocity_change.y = int16_t(victim.velocity_change.y + shot.velocity.y * strength / 16);
  victim.move_flags |= kMoveVelocityPending;
}

// shot_effect is set to the shot's kind before kill_creature runs, replacing any hit flag that the
// same hit has just stored.
void kill_by_shot(Thing& shot, Thing& victim, Thing* parent) {
  victim.health = -1;
  if (Person* p = person_of(victim)) p->shot_effect = shot.model;
  // The shot's death kind is the never-imprison value, which only a killer reads.
  const bool never_imprison = parent != nullptr && model_of(shot).death_kind != 0;
  kill_creature(victim, parent, shot.owner,
                KillFlags::credited | (never_imprison ? KillFlags::never_imprison : KillFlags::none));
}

// The victim's worth grows by 12% a level, so a value of 100 at level 2 gives 124, which is then
// multiplied by the shot kind's factor. shot_hit_thing calls this before the hit is resolved, so a
// missed melee blow earns it too.
void award_experience(Thing& shot, Thing* parent, const Thing& victim) {
  if (!parent || parent->thing_class != kThingCreature || victim.thing_class != kThingCreature) return;
  Person* pp = person_of(*parent);
  const Dungeon* d = dungeon_get(parent->owner);
  if (!pp || !d) return;
  const int level = pp->experience_level;
  // No experience is added once the owner's limit for this kind is reached. From level 9 on, only
  // kinds that can grow up into another keep gaining.
  if (level >= d->max_level_of_kind[parent->model & 31]) return;
  if (level >= 9 && creature_stats_of(parent->model).grow_up_kind == 0) return;
  const int32_t v = combat_kind_values(victim.model).experience_value;
  const int64_t e = v + int64_t(v) * creature_level(victim) * 12 / 100;
  pp->experience = uint32_t(pp->experience + uint32_t(e * model_of(shot).experience_factor));
  if (creature_check_level_up(*parent)) external_set_creature_state(*parent, kStateCelebrate);
}

// Heals half the damage, up to the maximum health: 90 + 20 with a maximum of 100 gives 100. The
// second step keeps the health of a parent that already stands above its maximum, which the cap
// alone would lower.
void drain_into_parent(Thing* parent, int32_t damage) {
  if (!parent || parent->thing_class != kThingCreature) return;
  const int32_t healed = std::min<int32_t>(parent->health + damage / 2, creature_max_health(*parent));
  parent->health = int16_t(std::max<int32_t>(parent->health, healed));
}

// Death, or leaving a door fight, then the shot's own end.
int finish_creature_hit(Thing& shot, Thing& victim, Thing* parent) {
  // Death means health below zero; a victim left at exactly 0 is still alive. The shot is deleted
  // last because kill_by_shot still reads its kind and owner.
  if (victim.health < 0) kill_by_shot(shot, victim, parent);
  else if (shot.owner != victim.owner) end_door_fight_when_hit(victim);
  if (model_of(shot).destroyed_on_hit) delete_thing(shot);
  return 1;
}

// The chance to hit is g + 128 in 256. Dexterity 100 against defence 40 at level 2 gives (100 - 40
// - 28) / 2 = 16, so 144 in 256. The clamp keeps it between 32 and 224, so no blow is certain to
// land or to miss. A miss also returns 1 and uses up a shot that is destroyed on hit.
int melee_hit(Thing& shot, Thing& victim, Thing* parent) {
  if (victim.health < 0) return 0;
  const CombatKindValues k = combat_kind_values(victim.model);
  const int32_t x = thing_data_u8(shot, kShotDexterityAt);
  const int32_t l = creature_level(victim);
  const int32_t g = std::clamp<int32_t>((x - k.defence - (l * k.defence * 35) / 100) / 2, -96, 96);
  const int32_t damage = shot_damage(shot);
  if (int32_t(game_random(0) & 0xFF) < g + 128 && damage != 0) {
    play_sample_at(victim, model_of(shot).hit_sample);
    thing_play_creature_sound(victim, 1, 3, 0);
    creature_take_damage(victim, damage, parent ? parent->owner : -1);
    // Replaces whatever was stored, where creature_hit fills the field only when it is empty.
    if (Person* p = person_of(victim)) p->shot_effect = model_of(shot).hit_flag;
    if (model_of(shot).pushes) push_victim(shot, victim);
    shot_hit_creature_effect(shot, victim);
    if (victim.health < 0) kill_by_shot(shot, victim, parent);
    else if (shot.owner != victim.owner) end_door_fight_when_hit(victim);
  }
  if (model_of(shot).destroyed_on_hit) delete_thing(shot);
  return 1;
}

// Sends the shot back at the shooter's eye height, or half a turn round when there is no living
// record of a shooter. The velocity is zeroed first because launch only adds to it. The victim
// becomes the parent, so later damage, drain and experience are reckoned to it.
void rebound(Thing& shot, Thing& victim, Thing* parent) {
  if (parent && (parent->flags & kThingInUse)) {
    const Coord3d eye = raised(parent->pos, combat_kind_values(parent->model).eye_height);
    shot.velocity = {0, 0, 0};
    launch(shot, get_angle_xy(shot.pos, eye), get_angle_xyz(shot.pos, eye), 256);
    shot.owner = victim.owner;
  } else {
    shot.velocity = {0, 0, 0};
    launch(shot, shot.heading + 1024, shot.pitch + 1024, 256);
  }
  shot.parent = victim.index;
}

int creature_hit(Thing& shot, Thing& victim, Thing* parent) {
  const ShotModel& m = model_of(shot);
  // Returning 0 means no hit took place: the shot flies on through victims that are already dead.
  if (m.passes_things || victim.health < 0) return 0;
  Person* vp = person_of(victim);
  if (vp && (vp->spell_flags & kSpellRebound) && !m.unreflectable) {
    rebound(shot, victim, parent);
    return 1;
  }
  // This pairing costs the shot its health and leaves the victim unhurt, as it returns before any
  // damage is dealt. The shot is not deleted here, only marked with a health of -1.
  if (shot.model == 15 && victim.model == 7) {
    if (Thing* e = create_effect(victim.pos, 14, uint16_t(uint8_t(victim.owner)))) set_effect_hit_type(*e, 8);
    shot.health = -1;
    return 1;
  }
  play_sample_at(victim, m.hit_sample);
  thing_play_creature_sound(victim, 1, 3, 0);
  const int32_t damage = shot_damage(shot);
  // A shot with no damage skips only this block; its spell, recruiting, push and effect still
  // apply.
  if (damage != 0) {
    if (m.drain) drain_into_parent(parent, damage);
    creature_take_damage(victim, damage, parent ? parent->owner : -1);
  }
  if (vp && m.hit_flag && vp->shot_effect == 0) vp->shot_effect = m.hit_flag;
  // The spell works at the level of the shooter, or at level 0 when there is none.
  if (m.spell) apply_spell_effect_to_creature(victim, m.spell, parent ? creature_level(*parent) : 0);
  if (m.recruits && parent && count_group_members(*parent) < 8) add_creature_to_group(victim, *parent);
  if (m.pushes) push_victim(shot, victim);
  shot_hit_creature_effect(shot, victim);
  // Health doubles as lifetime, so each creature struck wears the shot down. This must come before
  // finish_creature_hit, which may delete the shot.
  if (m.wears_on_creatures) shot.health = int16_t(shot.health - combat_kind_values(victim.model).wear);
  return finish_creature_hit(shot, victim, parent);
}

void shot_destroy_object(Thing& shot, Thing& object) {
  const ObjectModelSettings& settings = game.settings.object_models[object.model % kObjectModels];
  // A heart is not deleted here: it is switched to state 3 with a health of -1. Only objects of
  // kHeartModel add to the count of the shot owner's dungeon, although the settings may mark other
  // models as hearts.
  if (settings.heart) {
    object.state = 3;
    object.health = -1;
    const Player* owner = player_get(object.owner);
    if (shot.owner == local_player_number && owner && owner->kind == 1) play_announcer_message(104, 0, 1);
    if (object.model == kHeartModel)
      if (Dungeon* d = dungeon_get(shot.owner)) ++d->hearts_destroyed;
    return;
  }
  if (object.model == 9) {
    delete_thing(object);
  } else if (object.model == 10) {
    // Plays one of samples 112..114. The food leaves the hatchery's count before the object is
    // deleted, as that step still needs the object.
    play_sample_at(shot, 112 + int(display_random(3)));
    take_food_out_of_hatchery(object);
    delete_thing(object);
  } else {
    report_error(kModule, __LINE__, "Attempt to kill non handled object");
  }
}

}  // namespace

// Objects have their own path; of the rest only creatures can be hit. Experience comes first
// because the hit may kill the victim or delete the shot.
int shot_hit_thing(Thing& shot, Thing& target, const Coord3d& pos) {
  if (target.thing_class == kThingObject) return shot_hit_object(shot, target, pos);
  if (target.thing_class != kThingCreature) return 0;
  Thing* parent = shot_parent(shot);
  award_experience(shot, parent, target);
  if (model_of(shot).melee) return melee_hit(shot, target, parent);
  return creature_hit(shot, target, parent);
}

int shot_hit_object(Thing& shot, Thing& object, const Coord3d&) {
  const ShotModel& m = model_of(shot);
  if (m.passes_things || object.health < 0) return 0;
  const ObjectModelSettings& settings = game.settings.object_models[object.model % kObjectModels];
  // Shielded objects let everything but melee pass, before any sound, event or damage.
  if (settings.shot_shield && !m.melee) return 0;
  if (settings.heart) {
    if (shot.model == 21) play_sample_at(object, 134 + int(display_random(3)));
    if (shot.model == 22) play_sample_at(object, 144 + int(display_random(3)));
    create_event_or_update_nearby(object.pos.x, object.pos.y, 1, object.owner, object.index);
    if (object.owner == local_player_number) play_announcer_message(8, 400, 1);
  } else {
    play_sample_at(object, m.hit_sample);
  }
  const int32_t damage = shot_damage(shot);
  if (m.drain) drain_into_parent(shot_parent(shot), damage);
  creature_apply_damage(object, damage, -1);
  // Only a heart's class data holds a hit flash; other objects keep theirs intact.
  if (settings.heart) set_thing_data_u8(object, kHeartFlashAt, kHeartHitFlashTurns);
  // The object is destroyed before the shot is deleted, since shot_destroy_object reads the shot's
  // owner and position.
  if (object.health < 0) shot_destroy_object(shot, object);
  if (m.destroyed_on_hit) delete_thing(shot);
  return 1;
}

// Ignores ownership, so the shooter's own side can be struck as well; only the parent itself is
// refused. Objects are limited to models 5 and 9, and model 10 when not in limbo.
bool thing_can_be_shot(const Thing& candidate, const Thing* parent, int32_t, int32_t) {
  if (parent && parent->index == candidate.index) return false;
  if (candidate.thing_class == kThingCreature) return candidate.model != kSpiritKind;
  if (candidate.thing_class != kThingObject) return false;
  if (candidate.model == 5 || candidate.model == 9) return true;
  return candidate.model == 10 && !(candidate.flags & kThingInLimbo);
}

bool creature_can_be_shot(const Thing& candidate, const Thing* parent, int32_t, int32_t) {
  if (parent && parent->index == candidate.index) return false;
  return shootable_creature(candidate);
}

// Without a parent there is no side to compare, so hearts of model 5 and all shootable creatures
// pass. A parent that is not a creature finds no targets.
bool shot_target_is_enemy(const Thing& candidate, const Thing* parent, int32_t, int32_t) {
  if (parent && parent->index == candidate.index) return false;
  if (parent && parent->thing_class != kThingCreature) return false;
  if (parent && parent->owner == candidate.owner) return false;
  if (candidate.thing_class == kThingObject) return candidate.model == 5;
  return shootable_creature(candidate);
}

// Differs from shot_target_is_enemy in refusing hearts and in accepting a parent that is not a
// creature.
bool shot_target_is_enemy_creature(const Thing& candidate, const Thing* parent, int32_t, int32_t) {
  if (parent && parent->index == candidate.index) return false;
  if (parent && parent->owner == candidate.owner) return false;
  return shootable_creature(candidate);
}

bool shot_target_is_enemy_heart(const Thing& candidate, const Thing* parent, int32_t, int32_t) {
  return candidate.thing_class == kThingObject && candidate.model == 5 && (!parent || candidate.owner != parent->owner);
}

bool shot_kind_passes_through_things(const Thing& shot) { return model_of(shot).passes_things != 0; }
// The answer comes from the melee column; the row has no separate column for this.
bool shot_kind_hits_map(const Thing& shot) { return model_of(shot).melee != 0; }

namespace {

constexpr int kGuardPostRoomKind = 16;
// Door kinds that take an eighth of the damage of shots not made for doors: the flag
// lies in the object model row of the door's kind.
bool door_resists(const Thing& door) { return object_model_info(door.model).resists_shots != 0; }

Thing* door_in_cell(int x, int y) {
  // Accepts cells 0..255 on both axes. The walk is bounded by the number of thing slots, so a
  // chain that loops back on itself cannot hang it.
  if (x < 0 || y < 0 || x > 255 || y > 255) return nullptr;
  Thing* t = thing_get(map_first_thing(map_element_at(uint32_t(x), uint32_t(y))));
  for (int n = 0; t && n < kThingSlots; ++n, t = thing_get(t->mapwho_next))
    if (t->thing_class == kThingDoor && (t->flags & kThingInUse)) return t;
  return nullptr;
}

bool cell_is_door(const Coord3d& pos) { return (map_element_of(pos).flags & kCellDoor) != 0; }

// A reaction's effect, sample and end; the door reaction also damages the door.
bool react(Thing& shot, const ShotMapReaction& r, bool counted_sample) {
  // The sample plays on the effect, so a reaction without an effect, or one whose effect could not
  // be created, is silent. Whether the shot ends does not depend on either.
  if (r.effect) {
    if (Thing* effect = create_effect(shot.pos, r.effect, uint16_t(uint8_t(shot.owner)))) {
      set_effect_hit_type(*effect, model_of(shot).effect_hit_type);
      if (r.sample) {
        const int extra = counted_sample && r.sample_count ? int(display_random(r.sample_count)) : 0;
        play_sample_at(*effect, r.sample + extra);
      }
    }
  }
  return r.ends != 0;
}

// A resisting door takes 32/256 of the damage: 80 becomes 10, and 5 rounds down to 0 and is raised
// to 1. The row's reaction follows even if no door thing was found in the cell.
bool door_reaction(Thing& shot, const Coord3d& pos) {
  if (Thing* door = door_in_cell(pos.x >> 8, pos.y >> 8)) {
    int32_t damage = shot_damage(shot);
    if (door_resists(*door) && !model_of(shot).full_damage_to_doors) damage = std::max<int32_t>(damage * 32 / 256, 1);
    creature_apply_damage(*door, damage, -1);
  }
  return react(shot, model_of(shot).door, true);
}

// The door test comes before the cube, so a shot landing in a door's cell damages the door. Cubes
// 39 and 40..41 choose the water and lava columns, and other floors react like walls.
bool floor_reaction(Thing& shot, const Coord3d& pos) {
  if (cell_is_door(pos)) return door_reaction(shot, pos);
  const uint16_t cube = get_top_cube_at(pos.x >> 8, pos.y >> 8);
  if (cube == 39) return react(shot, model_of(shot).water, false);
  if (cube == 40 || cube == 41) return react(shot, model_of(shot).lava, false);
  return react(shot, model_of(shot).wall, true);
}

// A shot that has not ended slides or bounces on, and 0 is returned. One that has ended explodes
// before it is deleted, because the explosion needs its parent.
int end_against_map(Thing& shot, const Coord3d& pos, bool ended, int mask) {
  if (!ended) {
    Coord3d at = pos;
    if (model_of(shot).bounce == 0) slide_thing_against_wall(shot, at, mask);
    else bounce_thing_velocity(shot, at, mask);
    return 0;
  }
  const ShotModel& m = model_of(shot);
  if (m.explosion_radius)
    explosion_affecting_area(shot_parent(shot), pos, m.explosion_radius, m.explosion_damage, m.effect_hit_type);
  delete_thing(shot);
  return 1;
}

// The first four bytes of the digger's class data hold its gold. At the limit the whole load drops
// as a pile: 450 + 60 with a limit of 500 leaves a pile of 510 and nothing held. The dungeon's
// total counts gold when it is dug, not when it is stored.
void give_gold(Thing& digger, int32_t amount) {
  const uint32_t held = thing_data_u32(digger, 0) + uint32_t(amount);
  set_thing_data_u32(digger, 0, held);
  if (Dungeon* d = dungeon_get(digger.owner)) d->gold_mined += amount;
  const int32_t limit = combat_kind_values(digger.model).gold_hold;
  if (int64_t(held) >= limit) {
    add_gold_to_pile_at(int32_t(held), digger.pos);
    set_thing_data_u32(digger, 0, 0);
  }
}

// Gold for digging h health of a gold slab; a slab health of 0 counts as 1.
int32_t gold_for(int32_t amount) {
  // With 1000 gold per slab and a slab health of 50, digging 10 health yields 200. Multiplying
  // before dividing keeps the small amounts.
  const int32_t block = game.level_values.slab_health_table[1];
  return amount * game_rules::gold_per_gold_slab() / (block == 0 ? 1 : block);
}

// The map cell ahead of a digging shot that hit the map.
void dig_cell_ahead(const Thing& shot, int mask, int& x, int& y) {
  // Slabs are 3 by 3 cells, and the result is the middle cell of the neighbouring slab. From cell
  // x 10 the slab starts at 9, giving 13 when heading towards higher x and 7 otherwise. Bit 1 of
  // the mask is tested first; with neither bit set the shot's own cell is used.
  x = shot.pos.x >> 8;
  y = shot.pos.y >> 8;
  const int first_x = (x / 3) * 3, first_y = (y / 3) * 3;
  if (mask & 1) {
    x = first_x + ((shot.heading & 2047) < 1024 ? 4 : -2);
    y = first_y + 1;
  } else if (mask & 2) {
    const int yaw = shot.heading & 2047;
    y = first_y + ((yaw < 512 || yaw >= 1536) ? -2 : 4);
    x = first_x + 1;
  }
}

void shot_dig_slab(Thing& shot, int mask) {
  Thing* parent = shot_parent(shot);
  if (!parent) return;
  int x, y;
  dig_cell_ahead(shot, mask, x, y);
  if (x < 0 || y < 0 || x > 255 || y > 255) return;
  SlabMap& slab = slab_at_cell(uint32_t(x), uint32_t(y));
  const MapElement& cell = map_element_at(uint32_t(x), uint32_t(y));
  const int owner = slab_owner(slab);
  // Only unowned slabs and those of the digger's own side can be dug.
  if (owner != neutral_player() && owner != parent->owner) return;
  if ((cell.flags & kCellDoor) || slab.slab == 0 || !(cell.flags & kCellSolid)) return;
  const int32_t damage = shot_damage(shot);
  const int32_t health = slab.health;
  const bool gold = (cell.flags & kCellGold) != 0;
  // The last blow pays only for the health that was left: damage 20 on a slab with 5 pays for 5.
  if (damage >= health) {
    if (gold) give_gold(*parent, gold_for(health));
    if (gold) clear_slab_to_floor(x / 3, y / 3, parent->owner);
    else dig_out_slab(x / 3, y / 3, parent->owner);
    play_sample_at(shot, 72 + int(display_random(3)));
    reveal_area_at_slab(*parent, x, y);
    return;
  }
  // Gem slabs keep their health and pay a sixth of the gold, at least 1 per blow. For the others
  // damage is below health here, so the subtraction stays above zero.
  if (slab.slab != kSlabGem) slab.health = uint8_t(health - damage);
  if (gold) {
    int32_t amount = gold_for(damage);
    if (slab.slab == kSlabGem) amount = std::max<int32_t>(amount / 6, 1);
    give_gold(*parent, amount);
  }
}

}  // namespace

// Mask bit 1 is a block along x, 2 along y, and 4 leads to the floor reaction. Digging comes first
// because the end of the shot may delete it. The wall or door reaction runs only if the floor did
// not already end the shot, so one contact cannot end it twice.
int shot_hit_map(Thing& shot, const Coord3d& pos) {
  const int mask = get_thing_blocked_flags_at(shot, pos);
  if (model_of(shot).digs) shot_dig_slab(shot, mask);
  bool ended = false;
  if (mask & 4) ended = floor_reaction(shot, pos);
  if (!ended && (mask & 3)) ended = cell_is_door(pos) ? door_reaction(shot, pos) : react(shot, model_of(shot).wall, true);
  return end_against_map(shot, pos, ended, mask);
}

// Drops the floor bit and reacts to doors alone, so plain walls and floors never end the shot
// here; it slides or bounces on.
int shot_hit_map_simple(Thing& shot, const Coord3d& pos) {
  const int mask = get_thing_blocked_flags_at(shot, pos) & 3;
  bool ended = false;
  if (mask && cell_is_door(pos)) ended = door_reaction(shot, pos);
  return end_against_map(shot, pos, ended, mask);
}

namespace {

Coord3d ahead(const Coord3d& pos, int32_t dx, int32_t dy) {
  Coord3d out = pos;
  out.x = uint16_t(std::clamp<int32_t>(pos.x + dx, 0, 65535));
  out.y = uint16_t(std::clamp<int32_t>(pos.y + dy, 0, 65535));
  return out;
}

// Returns 1 when a guard post slab was removed, 2 when a door broke and 0 when nothing gave way.
// boulder_move relies on these values.
int boulder_break_at(Thing& boulder, const Coord3d& at) {
  const int x = at.x >> 8, y = at.y >> 8;
  SlabMap& slab = slab_at_cell(uint32_t(x), uint32_t(y));
  Room* room = slab.room ? room_get(slab.room) : nullptr;
  if (room && room->kind == kGuardPostRoomKind) {
    // Rubble and the script counter are done while the room can still be read, before
    // delete_room_slab takes the slab out of it.
    const int sx = x / 3, sy = y / 3;
    for (int cy = 0; cy < 3; ++cy)
      for (int cx = 0; cx < 3; ++cx) create_rubble_effect_column(sx * 3 + cx, sy * 3 + cy, 3, room->owner);
    if (Dungeon* d = dungeon_get(room->owner)) d->script_counters[3] = uint16_t(d->script_counters[3] + 1);
    delete_room_slab(sx, sy, 0);
    if (boulder.model == 15) boulder.health = int16_t(boulder.health - game_rules::boulder_room_toll());
    return 1;
  }
  if (map_element_at(uint32_t(x), uint32_t(y)).flags & kCellDoor) {
    Thing* door = door_in_cell(x, y);
    if (!door) return 0;
    // The boulder pays with the health the door had before the blow: 500 against 300 leaves it
    // 200. The old value must be saved first, as the damage changes it.
    const int16_t before = door->health;
    creature_apply_damage(*door, boulder.health, -1);
    boulder.health = int16_t(boulder.health - before);
    return door->health < 1 ? 2 : 0;
  }
  return 0;
}

// Picks a heading along the wall. When blocked along x it prefers the y direction it was already
// leaning to, and turns the other way if three steps that way collide. A yaw of 400 gives 0, or
// 1024 when that is blocked. Blocked along y, it chooses between 512 and 1536 in the same way.
int32_t wall_hug_angle(const Thing& boulder, const Coord3d& pos, int mask, int32_t speed) {
  const int32_t yaw = boulder.heading & 2047;
  const int32_t far = 3 * speed;
  if (mask & 1) {
    if ((yaw >= 1 && yaw <= 512) || yaw > 1536) return thing_collides_with_map_at(boulder, ahead(pos, 0, -far)) ? 1024 : 0;
    return thing_collides_with_map_at(boulder, ahead(pos, 0, far)) ? 0 : 1024;
  }
  if (mask & 2) {
    if (yaw >= 1 && yaw <= 1024) return thing_collides_with_map_at(boulder, ahead(pos, far, 0)) ? 1536 : 512;
    return thing_collides_with_map_at(boulder, ahead(pos, -far, 0)) ? 512 : 1536;
  }
  report_error(kModule, __LINE__, "Cannot find boulder wall hug angle!");
  return 0;
}

}  // namespace

int boulder_move(Thing& shot) {
  const int32_t speed = model_of(shot).speed;
  const int32_t yaw = shot.heading;
  Coord3d next = ahead(shot.pos, int32_t((int64_t(angle_sin(yaw)) * speed) >> 16),
                       -int32_t((int64_t(angle_cos(yaw)) * speed) >> 16));
  // About one call in eight gives a resting boulder on the floor a small hop, except on cubes
  // 39..41. The random draw stands first, so it is made on each call whatever the other conditions
  // say.
  if ((game_random(0) & 7) == 0 && shot.velocity.z == 0 && thing_on_floor(shot)) {
    const uint16_t cube = get_top_cube_at(shot.pos.x >> 8, shot.pos.y >> 8);
    if (cube != 39 && cube != 40 && cube != 41) {
      shot.velocity_change.z = int16_t(shot.velocity_change.z + 48);
      shot.move_flags |= kMoveVelocityPending;
    }
  }
  if (thing_collides_with_map_at(shot, next)) {
    const int mask = get_thing_blocked_flags_at(shot, next);
    // Half the width moves the probe from the centre to the boulder's leading edge, so the cell
    // tested is the one being struck.
    const int32_t half = shot.solid_width / 2;
    int result = 0;
    if (mask & 1) {
      const int32_t dir = (yaw & 2047) >= 1 && (yaw & 2047) <= 1024 ? 1 : -1;
      result = boulder_break_at(shot, ahead(shot.pos, dir * half, 0));
    } else if (mask & 2) {
      const int32_t dir = ((yaw & 2047) <= 512 || (yaw & 2047) > 1536) ? -1 : 1;
      result = boulder_break_at(shot, ahead(shot.pos, 0, dir * half));
    }
    // After a guard post slab is removed the boulder keeps its heading. In the other cases it
    // slides and turns along the wall. The wall toll is for model 15 and only when nothing broke,
    // as a door has already cost it health.
    if (result != 1) {
      if (shot.model == 15 && result == 0) shot.health = int16_t(shot.health - game_rules::boulder_wall_toll());
      slide_thing_against_wall(shot, next, mask);
      shot.heading = uint16_t(wall_hug_angle(shot, shot.pos, mask, speed));
    }
  }
  // Set directly from the heading, which may just have changed, so the boulder keeps its row's
  // speed across the floor whatever slowed it before.
  shot.velocity.x = int16_t((int64_t(angle_sin(shot.heading)) * speed) >> 16);
  shot.velocity.y = int16_t(-((int64_t(angle_cos(shot.heading)) * speed) >> 16));
  return 0;
}
