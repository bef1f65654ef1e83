/*
 * Makes and runs short-lived visual things together with the harm and pushes they bring.
 * create_effect takes a row of the kind table and stores its life as health; effect_update spends
 * one point a turn, laying elements and hurting or slowing what is near, then deletes the thing.
 * Generators burst elements on a countdown, explosions hurt and push at once, and functions taking
 * a shot drive spells such as lightning. Random draws come from the shared game sequence, so how
 * many are made must not depend on this machine alone.
 */
#include "creatures/effects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "creatures/Anger.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effect_kinds.h"
#include "creatures/fight_record.h"
#include "creatures/shots.h"
#include "creatures/spells.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "kernel/cell_things.h"
#include "core/distance.h"
#include "kernel/line_of_sight.h"
#include "core/model_tables.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "platform/Kypal.h"
#include "render/LIGHT.h"
#include "render/palettes.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "EFFECT";
constexpr int kFlashKind = 48;
constexpr int kMeltingKind = 43;
constexpr int kSoundSourceKind = 49;
// Effects spray, generators count down and burst, and elements are made only nearer
// than this to a camera (on the larger axis): within 6144.
constexpr int32_t kElementCameraRange = 6145;

int32_t clamp_cell_inside_border(int32_t c) { return std::clamp<int32_t>(c, 0, 254); }

// Clamps before narrowing to 16 bits: an x of -5 becomes 0, where a bare cast would put it at
// 65531 on the far side.
Coord3d clamped(int32_t x, int32_t y, int32_t z) {
  return Coord3d{uint16_t(std::clamp<int32_t>(x, 0, 65535)), uint16_t(std::clamp<int32_t>(y, 0, 65535)),
                 uint16_t(std::clamp<int32_t>(z, 0, 65535))};
}

// Walks the things of the map cells in the square around a cell, each once.
template <typename Fn>
void for_things_in_cells(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Fn fn) {
  for (int32_t y = clamp_cell_inside_border(y0); y <= clamp_cell_inside_border(y1); ++y) {
    for (int32_t x = clamp_cell_inside_border(x0); x <= clamp_cell_inside_border(x1); ++x) {
      Thing* t = thing_get(map_first_thing(map_element_at(uint32_t(x), uint32_t(y))));
      for (int n = 0; t && n < kThingSlots; ++n) {
        // The next link is read before fn runs, since fn may delete the thing. The count ends the
        // walk if the links form a loop.
        Thing* next = thing_get(t->mapwho_next);
        fn(*t);
        t = next;
      }
    }
  }
}

// Players not in use and computer players have no camera that counts. The comparison is strict, so
// a range of 6145 admits distances up to 6144.
bool camera_within(int player, const Coord3d& pos, int32_t range) {
  Player* p = player_get(player);
  if (!p || !(p->flags & kPlayerInUse) || (p->flags & kPlayerComputer)) return false;
  const Camera* camera = player_camera(*p);
  return camera && chebyshev_distance_ints(camera->x, camera->y, pos.x, pos.y) < range;
}

bool any_camera_within(const Coord3d& pos, int32_t range) {
  for (int p = 0; p < kPlayerCount; ++p)
    if (camera_within(p, pos, range)) return true;
  return false;
}

// Whether a camera that counts for effects lies within `range` of some point of the box
// [x0, x1] x [y0, y1]: no point of the box is nearer a camera than the box itself.
bool any_camera_within_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t range) {
  for (int player = 0; player < kPlayerCount; ++player) {
    Player* p = player_get(player);
    if (!p || !(p->flags & kPlayerInUse) || (p->flags & kPlayerComputer)) continue;
    const Camera* camera = player_camera(*p);
    if (!camera) continue;
    const int32_t cx = camera->x, cy = camera->y;
    // On each axis the distance is 0 inside the box and otherwise the gap to the nearer side: for
    // x0 1000 and x1 2000, a camera at 500 gives 500, one at 1500 gives 0 and one at 2600 gives
    // 600.
    const int32_t dx = std::max({x0 - cx, cx - x1, 0}), dy = std::max({y0 - cy, cy - y1, 0});
    if (std::max(dx, dy) < range) return true;
  }
  return false;
}

// The hit-type filters of explosions; an unknown type reports and counts as 8.
bool explosion_hits(const Thing& t, const Thing* parent, int hit_type) {
  const bool creature = t.thing_class == kThingCreature;
  const bool object = t.thing_class == kThingObject;
  const int parent_owner = parent ? parent->owner : 255;
  switch (hit_type) {
    case 1: return creature || object;
    case 2: return creature;
    case 3: return (creature || object) && t.owner != parent_owner;
    case 4: return creature && t.owner != parent_owner;
    case 7: return object || t.model == 5;
    case 8: return true;
    default: return true;
  }
}

// Adds to velocity_change instead of moving the thing, and raises the pending flag with it. Sines
// are scaled by 65536, so strength is the length of the push; the minus on y makes angle 0 point
// towards smaller y.
void push_from(Thing& t, const Coord3d& from, int32_t strength) {
  const int32_t a = get_angle_xy(from, t.pos);
  t.velocity_change.x = int16_t(t.velocity_change.x + ((int64_t(angle_sin(a)) * strength) >> 16));
  t.velocity_change.y = int16_t(t.velocity_change.y - ((int64_t(angle_cos(a)) * strength) >> 16));
  t.move_flags |= kMoveVelocityPending;
}

void spray(Thing& effect, const EffectKind& k) {
  for (int i = 0; i < k.per_turn; ++i) {
    const int span = k.last_element - k.first_element + 1;
    const int kind = k.first_element + int(game_random(uint32_t(std::max(span, 1))));
    Thing* e = create_effect_element(effect.pos, kind, effect.owner);
    const int32_t angle = int32_t(game_random(2048));
    const int32_t speed = k.speed_min + int32_t(game_random(uint32_t(std::max(1, std::abs(k.speed_max - k.speed_min)))));
    const int32_t up = k.vspeed_min + int32_t(game_random(uint32_t(std::max(1, std::abs(k.vspeed_max - k.vspeed_min)))));
    const int32_t lift = int32_t((int64_t(up) * angle_sin(int32_t(game_random(1024)))) / 65536);
    // Tested after the draws, so a refused element uses up as many random numbers as one that was
    // made.
    if (!e) continue;
    e->velocity_change.x = int16_t(e->velocity_change.x + ((int64_t(angle_sin(angle)) * speed) >> 16));
    e->velocity_change.y = int16_t(e->velocity_change.y - ((int64_t(angle_cos(angle)) * speed) >> 16));
    e->velocity_change.z = int16_t(e->velocity_change.z + lift);
    e->move_flags |= kMoveVelocityPending;
  }
}

// Spaces n elements evenly on a circle of radius 16 * e that turns by 128 of 2048 steps as e
// changes by one. For e = 2 and n = 4 the angles are 256, 768, 1280 and 1792 and the radius is 32.
void ring(Thing& effect, const EffectKind& k, int32_t e) {
  const int n = std::max<int>(k.per_turn, 1);
  for (int i = 0; i < n; ++i) {
    const int32_t angle = (e * 128 + i * 2048 / n) & 2047;
    const int32_t r = e * 16;
    const Coord3d pos = clamped(effect.pos.x + ((int64_t(angle_sin(angle)) * r) >> 16),
                                effect.pos.y - ((int64_t(angle_cos(angle)) * r) >> 16), effect.pos.z);
    create_effect_element(pos, k.first_element, effect.owner);
  }
}

// The screen fades to white over the first half of the flash's life, is white at half,
// fades back to the game palette over 8 turns and has the local player's own palette
// again on the flash's last turn. Only this machine's screen changes.
void screen_flash(Thing& effect, const EffectKind& k) {
  Player* local = player_get(local_player_number);
  if (!local) return;
  // With a life of 40, health 40 to 21 fades to white, 20 holds it, 19 to 2 fades back and 1
  // restores the palette. effect_update deletes the effect at health 0 without coming here, so the
  // restoring has to happen at 1.
  const int32_t half = k.life / 2;
  const int32_t health = effect.health;
  if (health == k.life) {
    std::memset(flash_palette, 63, sizeof flash_palette);
    KyPaletteFadeStop();  // the fade in starts from the palette shown now
  }
  if (health > half) {
    KyPaletteFade(flash_palette, half, 0);
  } else if (health == half) {
    KyPaletteFadeStop();
    set_player_palette(*local, kPaletteFlash);
  } else if (health > 1) {
    if (const uint8_t* game_palette = palette_of(kPaletteMain)) KyPaletteFade(game_palette, 8, 0);
  } else {
    KyPaletteFadeStop();
    set_player_palette_normal(*local);
  }
}

void make_elements(Thing& effect, const EffectKind& k) {
  switch (k.generation) {
    case 1: spray(effect, k); break;
    // Elapsed life makes the ring grow from radius 0 on the first turn; case 3 passes the
    // remaining life, so that ring shrinks.
    case 2: ring(effect, k, k.life - effect.health); break;
    case 3: ring(effect, k, effect.health); break;
    case 4: if (effect.model == kFlashKind) screen_flash(effect, k); break;
    default: report_error(kModule, __LINE__, "Unknown EffectGenerationType"); break;
  }
}

// Called on each acting turn of the effect: mode 1 hurts, the other mode slows. Targets are
// creatures that pass the hit type, are not immune to areas, are in line of sight and lie nearer
// than radius.
void effect_area_action(Thing& effect, int32_t radius, int32_t damage, int mode) {
  Thing* parent = thing_get(effect.parent);
  const int type = effect_hit_type(effect);
  if (type == 8) return;
  const int32_t cx = effect.pos.x >> 8, cy = effect.pos.y >> 8, cells = radius / 256;
  for_things_in_cells(cx - cells, cy - cells, cx + cells, cy + cells, [&](Thing& t) {
    if (t.thing_class != kThingCreature) return;
    bool passes = false;
    switch (type) {
      case 1: case 9: passes = thing_can_be_shot(t, parent, 0, 0); break;
      case 2: passes = creature_can_be_shot(t, parent, 0, 0); break;
      case 3: passes = shot_target_is_enemy(t, parent, 0, 0); break;
      case 4: passes = shot_target_is_enemy_creature(t, parent, 0, 0); break;
      case 7: passes = shot_target_is_enemy_heart(t, parent, 0, 0); break;
      default: report_error(kModule, __LINE__, "Thing has no hit thing type"); return;
    }
    if (!passes || combat_kind_values(t.model).area_immune) return;
    if (!line_of_sight_3d(effect.pos, t.pos)) return;
    const int32_t d = int32_t(approx_distance_2d(effect.pos, t.pos));
    if (d >= radius) return;
    Person* p = person_of(t);
    if (p) p->possession_flags |= kBehaviourMaySelfSpell;
    if (mode == 1) {
      // Falls off linearly but never below 1. With damage 60 and radius 1280, 60 * 20 / 256 is 4,
      // so the harm is 5 at the centre, 3 at 640 and 1 near the edge.
      const int32_t harm = ((damage * 20) / 256) * (radius - d) / radius + 1;
      creature_take_damage(t, harm, parent ? parent->owner : -1);
    } else if (p && !(p->spell_flags & kSpellSlowed)) {
      const Person* pp = parent ? person_of(*parent) : nullptr;
      apply_spell_effect_to_creature(t, 12, pp ? pp->experience_level : 0);
    }
  });
}

// Doors of other owners are hit whatever the hit type, other things have to pass its test. Unlike
// effect_area_action it makes no line-of-sight check, so walls give no cover.
void hurt_once(Thing& effect) {
  Thing* parent = thing_get(effect.parent);
  const int owner = parent ? parent->owner : -1;
  const int32_t cx = effect.pos.x >> 8, cy = effect.pos.y >> 8;
  for_things_in_cells(cx - 5, cy - 5, cx + 6, cy + 6, [&](Thing& t) {
    const bool door = t.thing_class == kThingDoor && (!parent || t.owner != parent->owner);
    bool passes = door;
    if (!door) {
      switch (effect_hit_type(effect)) {
        case 1: case 9: passes = thing_can_be_shot(t, parent, 0, 0); break;
        case 2: passes = creature_can_be_shot(t, parent, 0, 0); break;
        case 3: passes = shot_target_is_enemy(t, parent, 0, 0); break;
        case 4: passes = shot_target_is_enemy_creature(t, parent, 0, 0); break;
        case 7: passes = shot_target_is_enemy_heart(t, parent, 0, 0); break;
        case 8: passes = true; break;  // a heart's blast spares nothing near it
        default: passes = false; break;
      }
    }
    if (!passes) return;
    const int32_t d = chebyshev_distance_2d(effect.pos, t.pos);
    if (d >= 1280) return;
    // Full harm of 150 within 640, then linear: 75 at 960 and, by integer division, 0 from 1276
    // on.
    const int32_t harm = d < 640 ? 150 : (1280 - d) * 150 / 640;
    creature_take_damage(t, harm, owner);
  });
}

}  // namespace

// Gives null for a kind outside 1 to 68, an owner above 5, no free slot or no light, so callers
// have to test the result. A negative owner cast to unsigned lands above 5 and is refused too.
Thing* create_effect(const Coord3d& pos, uint16_t kind, uint16_t owner) {
  if (kind == 0 || kind >= kEffectKinds || owner > 5) {
    report_error(kModule, __LINE__, "Invalid effect kind");
    return nullptr;
  }
  if (!thing_slot_available(1)) return nullptr;
  const EffectKind& k = effect_kind_row(kind);
  uint16_t light = 0;
  if (k.light_radius) {
    LightDescription d{};
    d.radius = k.light_radius;
    d.intensity = k.light_intensity;
    d.flicker = k.light_flags;
    d.x = pos.x;
    d.y = pos.y;
    d.z = pos.z;
    d.dynamic = 1;
    light = light_create(d);
    if (light == 0) {
      report_error(kModule, __LINE__, "Cannot allocate light for effect");
      return nullptr;
    }
  }
  Thing* effect = alloc_thing_recycling();
  if (!effect) {
    // The light was made first and nothing holds it yet, so it would leak if it were not deleted
    // here.
    if (light) light_delete(light);
    return nullptr;
  }
  effect->thing_class = kThingEffect;
  effect->model = uint8_t(kind);
  effect->creation_turn = game.game_turn;
  effect->pos = pos;
  effect->owner = int8_t(owner);
  // Being its own parent stands for having none: hurt_once and effect_area_action look the parent
  // up, find the effect itself and credit its owner.
  effect->parent = effect->index;
  effect->fall_acceleration = 0;
  effect->ground_friction = 0;
  effect->air_friction = 0;
  effect->bounce = 0;
  effect->draw_flags = uint8_t(effect->draw_flags & ~kDrawHidden);
  effect->health = k.life;
  effect->light = light;
  add_thing_to_class_list(*effect, kListEffects);
  place_thing_in_mapwho(*effect);
  effect->floor_height = uint16_t(get_thing_height_at(*effect, pos));
  if (k.sample) thing_play_sample(*effect, k.sample, 100, 0, 3, 0, 2, 256);
  return effect;
}

// Returns 0 once the effect is deleted, after which it must not be touched, and 1 otherwise. A
// life of 3 gives three acting turns, at health 3, 2 and 1; the fourth call deletes.
int effect_update(Thing& effect) {
  const EffectKind& k = effect_kind_row(effect.model);
  if (effect.health < 1) {
    if (effect.model == kMeltingKind) {
      // The slab turns to lava as the effect ends. A slab is 3 by 3 cells and the middle one is
      // passed: slab 4 covers cells 12 to 14, so cell 13. The rooms around are updated after the
      // slab has changed.
      const int sx = map_to_slab[effect.pos.x >> 8], sy = map_to_slab[effect.pos.y >> 8];
      place_slab_type_on_map(kSlabLava, sx * 3 + 1, sy * 3 + 1, effect.owner, 0);
      update_rooms_around_slab(sx, sy);
    }
    delete_thing(effect);
    return 0;
  }
  // Over the last three turns the light loses a quarter each time, for example 64, 48, 36, 27,
  // instead of going out at once.
  if (effect.light && effect.health < 4) light_set_intensity(effect.light, uint8_t(light_get_intensity(effect.light) * 3 / 4));
  if (!k.near_camera || any_camera_within(effect.pos, kElementCameraRange)) make_elements(effect, k);
  if (k.area == 1 || k.area == 3) effect_area_action(effect, 1280, 60, k.area);
  // The creation turn test makes the blow fall once. An effect first updated on a later turn does
  // not hurt at all.
  if (k.area == 4 && effect.creation_turn == game.game_turn) hurt_once(effect);
  effect.health = int16_t(effect.health - 1);
  effect_move_step(effect);
  return 1;
}

namespace {

int32_t random_in_range(int32_t lo, int32_t hi) { return lo + int32_t(game_random(uint32_t(std::max(hi - lo + 1, 1)))); }

// False when no element could be made, which ends the burst.
bool burst_element(Thing& generator, const EffectGeneratorKind& k) {
  const int32_t range = thing_data_u16(generator, 0);
  const int32_t angle = int32_t(game_random(2048));
  const int32_t r = int32_t(game_random(uint32_t(range + 1)));
  Coord3d pos = clamped(generator.pos.x + ((int64_t(angle_sin(angle)) * r) >> 16),
                        generator.pos.y - ((int64_t(angle_cos(angle)) * r) >> 16), generator.pos.z);
  Thing* e = create_effect_element(pos, k.element, generator.owner);
  if (!e) return false;
  // The size is set before the height is worked out, since the ceiling height and the collision
  // test are both asked for this very element.
  e->solid_width = e->solid_height = 20;
  if (k.absolute_height) {
    pos.z = uint16_t(k.height);
  } else if (k.height == -1) {
    pos.z = 2048;
    pos.z = uint16_t(get_thing_height_under_ceiling(*e, pos));
  } else {
    pos.z = uint16_t(get_floor_height(pos) + uint32_t(k.height));
  }
  move_thing_in_map(*e, pos);
  if (thing_collides_with_map_at(*e, pos)) {
    // An element that collides with the map is dropped, but the burst goes on, so this counts as
    // success.
    delete_thing(*e);
    return true;
  }
  e->velocity_change.x = int16_t(random_in_range(k.x_min, k.x_max));
  e->velocity_change.y = int16_t(random_in_range(k.y_min, k.y_max));
  e->velocity_change.z = int16_t(random_in_range(k.z_min, k.z_max));
  e->move_flags |= kMoveVelocityPending;
  if (k.burst_sample) {
    if (Thing* sound = create_effect(e->pos, kSoundSourceKind, uint16_t(uint8_t(generator.owner))))
      thing_play_sample(*sound, k.burst_sample + int32_t(game_random(uint32_t(std::max(k.burst_sample_count, 1)))), 100,
                        0, 3, 0, 2, 256);
  }
  if (k.element_sample) thing_play_sample(*e, k.element_sample, 100, 0, 3, 0, 2, 256);
  return true;
}

}  // namespace

int effect_generator_update(Thing& generator) {
  // Positive health is the remaining life and 0 ends it; a negative health is not counted down, so
  // such a generator runs on without limit. Life is spent even with no camera near, whereas the
  // countdown to the next burst waits.
  if (generator.health > 0) generator.health = int16_t(generator.health - 1);
  if (generator.health == 0) {
    delete_thing(generator);
    return 0;
  }
  if (!any_camera_within(generator.pos, kElementCameraRange)) return 1;
  uint32_t countdown = (uint32_t(generator.class_data[2]) | (uint32_t(generator.class_data[3]) << 8) |
                        (uint32_t(generator.class_data[4]) << 16) | (uint32_t(generator.class_data[5]) << 24));
  // A stored 3 waits two updates and bursts on the third; 0 and 1 both burst at once.
  if (countdown != 0 && --countdown != 0) {
    set_thing_data_u32(generator, 2, countdown);
    return 1;
  }
  const EffectGeneratorKind& k = effect_generator_kind_row(generator.model);
  for (int i = 0; i < k.per_burst; ++i)
    if (!thing_slot_available(0) || !burst_element(generator, k)) break;
  set_thing_data_u32(generator, 2, uint32_t(random_in_range(k.delay_min, k.delay_max)));
  return 1;
}

// The reach is the whole radius even when it runs far beyond the map (spell 24 spans
// 2048 map cells), so such a blast stays nearly as strong at the map's far side.
int32_t explosion_damage_at(int32_t damage, int32_t range_cells, int32_t distance) {
  // With damage 100 and range 4 the reach is 1024 and 100 * 300 / 256 is 117, which gives 118 at
  // the centre, 59 at 512 and 1 at 1023. From the reach on it is 0.
  const int64_t reach = int64_t(range_cells) * 256;
  if (reach <= 0 || distance >= reach) return 0;
  return int32_t(((int64_t(damage) * 300) / 256) * (reach - std::max<int32_t>(distance, 0)) / reach + 1);
}

void explosion_affecting_area(Thing* parent, const Coord3d& pos, int32_t range_cells, int32_t damage, int hit_type) {
  if (range_cells <= 0) return;
  if (hit_type < 1 || hit_type > 8 || hit_type == 5 || hit_type == 6) {
    report_error(kModule, __LINE__, "Illegal hit thing type for explosion");
    hit_type = 8;
  }
  // The walk needs no more cells than the map has, while reach keeps the full range for the
  // falloff.
  const int32_t cells = std::min<int32_t>(range_cells, 256);
  const int64_t reach = int64_t(range_cells) * 256;
  const int32_t cx = pos.x >> 8, cy = pos.y >> 8;
  for_things_in_cells(cx - cells, cy - cells, cx + cells, cy + cells, [&](Thing& t) {
    if (!(t.flags & kThingInUse) || !explosion_hits(t, parent, hit_type)) return;
    if (!line_of_sight_3d(pos, t.pos)) return;
    const int32_t d = int32_t(approx_distance_2d(pos, t.pos));
    if (d >= reach) return;
    if (t.thing_class == kThingCreature) {
      creature_take_damage(t, explosion_damage_at(damage, range_cells, d), parent ? parent->owner : -1);
      // A creature at health 0 is still spared; below that it is killed here. The return is needed
      // because t may be deleted by then and must not be pushed.
      if (t.health < 0) {
        kill_creature(t, parent, -1, KillFlags::credited);
        return;
      }
    }
    push_from(t, pos, int32_t(((reach - d) * 256) / reach));
  });
}

namespace {

struct Stepper {
  int32_t count;
  int32_t dx, dy, dz;  // × 65536 per step
};

// Cuts the way into steps along its longest axis and keeps fractions in the low 16 bits. For
// offsets of 1000 and 500 and a step of 256 the count is 3, so x moves about 333.33 a step. A way
// shorter than one step, or a step of 0, gives count 0, and the callers then use just the start
// point.
Stepper stepper(const Coord3d& from, const Coord3d& to, int32_t step) {
  const int32_t dx = int32_t(to.x) - from.x, dy = int32_t(to.y) - from.y, dz = int32_t(to.z) - from.z;
  const int32_t major = std::max({std::abs(dx), std::abs(dy), std::abs(dz)});
  const int32_t count = step > 0 ? major / step : 0;
  if (count == 0) return {0, 0, 0, 0};
  return {count, int32_t(int64_t(dx) * 65536 / count), int32_t(int64_t(dy) * 65536 / count),
          int32_t(int64_t(dz) * 65536 / count)};
}

// The elements are things of the game, so their jitter comes from the game's sequence:
// a display draw would put them elsewhere on every machine.
int32_t jitter_step(int32_t j, int32_t limit) {
  // Three of the six values go each way, so the offset wanders by 32 a step; the clamp pulls it in
  // as the limit shrinks.
  j += game_random(6) > 2 ? -32 : 32;
  return std::clamp(j, -limit, limit);
}

}  // namespace

void create_effect_element_line(const Coord3d& from, const Coord3d& to, int32_t step, int element_kind) {
  const Stepper s = stepper(from, to, step);
  const int32_t quarter = std::max(step / 4, 1);
  int64_t x = int64_t(from.x + int32_t(game_random(uint32_t(quarter)))) << 16;
  int64_t y = int64_t(from.y + int32_t(game_random(uint32_t(quarter)))) << 16;
  int64_t z = int64_t(from.z + int32_t(game_random(uint32_t(quarter)))) << 16;
  // Laying the line frees no slot and moves no camera: with the pool full, or with no camera
  // near enough to any point the line can reach (its ends, the start's offset and the
  // jitter, with a margin), every element of it is refused, and only the jitter's three
  // draws a step are made.
  // The ends' fields are copied out: std::min takes references, and Coord3d is packed.
  const int32_t margin = quarter + 256;
  const int32_t x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  const bool seen = element_kind <= 0 || element_kind >= kEffectElementKinds ||
                    any_camera_within_box(std::min(x0, x1) - margin, std::min(y0, y1) - margin,
                                          std::max(x0, x1) + margin, std::max(y0, y1) + margin,
                                          kElementCameraRange);
  if (!seen || !thing_slot_available(0)) {
    // Stands in for the loop below: three draws for each of count + 1 points, so 12 for a count of
    // 3. If jitter_step or the loop changes how often it draws, this number has to follow, or the
    // sequence would run differently with and without a camera near.
    for (int32_t i = 0; i < 3 * (s.count + 1); ++i) game_random(0);
    return;
  }
  int32_t jx = 0, jy = 0, jz = 0;
  for (int32_t i = 0; i <= s.count; ++i) {
    const int32_t px = int32_t(x >> 16), py = int32_t(y >> 16), pz = int32_t(z >> 16);
    const int32_t left = std::max({std::abs(int32_t(to.x) - px), std::abs(int32_t(to.y) - py), std::abs(int32_t(to.z) - pz)});
    // The largest remaining axis distance limits the jitter: 128 from 1024 away on, 64 at 512 and
    // next to nothing at the end, so the line wanders on its way yet still meets its target.
    const int32_t limit = left >= 1024 ? 128 : left * 128 / 1024;
    jx = jitter_step(jx, limit);
    jy = jitter_step(jy, limit);
    jz = jitter_step(jz, limit);
    // 65280 is 255 * 256, so points in the last row or column of cells are left out. Their draws
    // have been made already.
    if (px + jx >= 0 && py + jy >= 0 && px + jx < 65280 && py + jy < 65280)
      create_effect_element(clamped(px + jx, py + jy, pz + jz), element_kind, 0);
    x += s.dx;
    y += s.dy;
    z += s.dz;
  }
}

void draw_ray_between(const Coord3d& from, const Coord3d& to, int32_t step, int elements_per_step) {
  const Stepper s = stepper(from, to, step);
  const EffectElementKind& k = effect_element_kind(9);
  int64_t x = int64_t(from.x) << 16, y = int64_t(from.y) << 16, z = int64_t(from.z) << 16;
  for (int32_t i = 0; i <= s.count; ++i) {
    // The ray opens like a cone: at step 4 the spread is 65 and each offset lies between -65 and
    // 65. The size grows evenly from the kind's smallest to its largest; 20 and 60 over 4 steps
    // would give 30 at step 1.
    const int32_t spread = 16 * i + 1;
    const int32_t size = k.min_size + (s.count ? (int32_t(k.max_size) - k.min_size) * i / s.count : 0);
    for (int c = 0; c < elements_per_step; ++c) {
      const int32_t ox = int32_t(game_random(uint32_t(2 * spread + 1))) - spread;
      const int32_t oy = int32_t(game_random(uint32_t(2 * spread + 1))) - spread;
      const int32_t oz = int32_t(game_random(uint32_t(2 * spread + 1))) - spread;
      if (Thing* e = create_effect_element(clamped(int32_t(x >> 16) + ox, int32_t(y >> 16) + oy, int32_t(z >> 16) + oz), 9, 0))
        e->sprite_size = uint16_t(size);
    }
    x += s.dx;
    y += s.dy;
    z += s.dz;
  }
}

namespace {
// Starts one and a half cells up and lays one effect per cell of height: a height of 4 gives z
// 384, 640 and 896, a height below 2 gives none. The player is clamped because create_effect
// refuses owners above 5.
void rubble_column(int cell_x, int cell_y, int height, int player, bool doubled) {
  if (height < 2) return;
  for (int32_t z = 384; z < height * 256; z += 256) {
    const Coord3d pos = clamped(cell_x * 256 + 128, cell_y * 256 + 128, z);
    create_effect(pos, 26, uint16_t(std::clamp(player, 0, 5)));
    if (doubled) create_effect(pos, 33, uint16_t(std::clamp(player, 0, 5)));
  }
}
}  // namespace

void create_rubble_effect_column(int x, int y, int height, int player) { rubble_column(x, y, height, player, false); }
void create_door_rubble_effect_column(int x, int y, int height, int player) { rubble_column(x, y, height, player, false); }
void create_double_rubble_effect_column(int x, int y, int height, int player) { rubble_column(x, y, height, player, true); }

void create_effects_in_thing_volume(Thing& thing, int effect_kind) {
  // The grid is 256 apart with both sides included, so a width of 512 gives 3 by 3 effects in each
  // layer. The top stops at 2047.
  const int32_t half = thing.solid_width / 2;
  const int32_t z0 = std::max<int32_t>(int16_t(thing.pos.z), 0);
  const int32_t z1 = std::min<int32_t>(z0 + thing.solid_height, 2047);
  for (int32_t z = z0; z <= z1; z += 256)
    for (int32_t y = thing.pos.y - half; y <= thing.pos.y + half; y += 256)
      for (int32_t x = thing.pos.x - half; x <= thing.pos.x + half; x += 256)
        create_effect(clamped(x, y, z), uint16_t(effect_kind), uint16_t(uint8_t(thing.owner)));
}

namespace {

bool blown_thing(const Thing& t) {
  switch (t.thing_class) {
    case kThingShot: return shot_model_row(t.model).blown != 0;
    case kThingEffect: return effect_kind_row(t.model).blown != 0;
    case kThingEffectElement: return true;
    default: return false;
  }
}

// Passes on the shot's own velocity, stronger the nearer: at distance 1023 the factor is 2048 /
// 1024, so a velocity of 40 adds 80. The + 1 keeps distance 0 from dividing by zero.
void push_by_shot(Thing& t, const Thing& shot, int32_t d) {
  t.velocity_change.x = int16_t(t.velocity_change.x + shot.velocity.x * 2048 / (d + 1));
  t.velocity_change.y = int16_t(t.velocity_change.y + shot.velocity.y * 2048 / (d + 1));
  t.velocity_change.z = int16_t(t.velocity_change.z + shot.velocity.z * 2048 / (d + 1));
  t.move_flags |= kMoveVelocityPending;
}

template <typename Fn>
void for_class(int list, Fn fn) {
  const ThingList* l = thing_list_get(list);
  Thing* t = l ? thing_get(uint32_t(l->head)) : nullptr;
  for (int n = 0; t && n < kThingSlots; ++n) {
    Thing* next = thing_get(t->class_next);
    fn(*t);
    t = next;
  }
}

bool held_or_flagged(const Thing& t) { return (t.flags & kThingInLimbo) || (t.move_flags & kMoveCarriedOff); }

// The flag records that the lightning palette is on: it keeps this from setting the palette again,
// and hide_flash restores the normal one only if it is set.
void show_flash(Player& local, const Thing& shot) {
  if (local.view_type == 3 || local.view_type == 6 || local.view_type == 7) return;
  if (local.flags2 & kPlayerSpecialPalette) return;
  if (!camera_within(local_player_number, shot.pos, 11520)) return;
  set_player_palette(local, kPaletteLightning);
  local.flags2 |= kPlayerSpecialPalette;
}

void hide_flash(Player& local, const Thing& shot) {
  if ((local.flags2 & kPlayerSpecialPalette) && camera_within(local_player_number, shot.pos, 11520)) {
    set_player_palette_normal(local);
    local.flags2 = uint8_t(local.flags2 & ~kPlayerSpecialPalette);
  }
}

}  // namespace

void effect_push_creatures_near(Thing& shot) {
  for_class(kListCreatures, [&](Thing& t) {
    if (t.index == shot.parent || t.state == kStateUnconscious || !combat_kind_values(t.model).blown) return;
    const int32_t d = chebyshev_distance_2d(t.pos, shot.pos);
    if (d >= 2047) return;
    initialise_creature_state(t);
    if (Person* p = person_of(t)) set_sight_cache_turn(*p, game.game_turn);
    push_by_shot(t, shot, d);
  });
  auto push = [&](Thing& t) {
    const int32_t d = chebyshev_distance_2d(t.pos, shot.pos);
    if (d >= 2047 || t.index == shot.index || held_or_flagged(t) || !blown_thing(t)) return;
    push_by_shot(t, shot, d);
  };
  // Each push touches its own thing alone, so the order is free. Effect elements and shots
  // stand in the map cells of their positions: the cells within reach hold every one of
  // the two lists that a push may reach, without walking the whole lists. Effects stand
  // in no cell.
  const int32_t x0 = std::max(shot.pos.x - 2046, 0) >> 8, x1 = std::min(shot.pos.x + 2046, 65535) >> 8;
  // 2046 is the largest distance that still pushes. A y of 5000 gives 2954 to 7046, which is cells
  // 11 to 27.
  const int32_t y0 = std::max(shot.pos.y - 2046, 0) >> 8, y1 = std::min(shot.pos.y + 2046, 65535) >> 8;
  walk_things_in_cells(x0, y0, x1, y1, [&](Thing& t) {
    if (t.thing_class == kThingEffectElement || t.thing_class == kThingShot) push(t);
    return false;
  });
  for_class(kListEffects, push);
}

void create_effect_lines_from_camera(Thing& shot) {
  Player* owner = player_get(shot.owner);
  const Camera* camera = owner ? player_camera(*owner) : nullptr;
  const int32_t base = camera ? camera->yaw : 0;
  // Four diagonals, each an eighth of a turn off the axes of the owner's camera. Dividing a sine
  // scaled by 65536 by 64 makes the radius 1024; the lines start there at height 3072 and run to
  // the shot.
  for (int32_t a : {256, 768, 1280, 1792}) {
    const int32_t angle = base + a;
    const Coord3d from = clamped(shot.pos.x + angle_sin(angle) / 64, shot.pos.y - angle_cos(angle) / 64, 3072);
    create_effect_element_line(from, shot.pos, 256, 60);
  }
}

void effect_lightning_flash(Thing& shot) {
  // Drawn on every machine, so that the game sequence stays the same everywhere.
  const uint32_t r = shot.health == 0 || shot.health % 8 == 7 || shot.health == 1 ? 0 : game_random(0);
  Player* local = player_get(local_player_number);
  if (!local) return;
  // Restores without asking for the flag or the camera: hide_flash does nothing once the camera
  // has moved away, so this last turn has to put the palette back.
  if (shot.health == 0) {
    set_player_palette_normal(*local);
    local->flags2 = uint8_t(local->flags2 & ~kPlayerSpecialPalette);
    return;
  }
  // Lit on every eighth turn and at health 1, otherwise by one chance in four. The condition under
  // which r is drawn above has to match the first two tests here.
  if (shot.health % 8 == 7 || shot.health == 1 || (r & 3) == 0) show_flash(*local, shot);
  else hide_flash(*local, shot);
}

void effect_update_none(Thing&) {}

void effect_summon_own_creatures(Thing& shot) {
  if (shot.owner == game.player_numbers.neutral_player_number) return;
  const Dungeon* d = dungeon_get(shot.owner);
  if (!d) return;
  Thing* t = thing_get(d->creature_list);
  for (int n = 0; t && n < kThingSlots; ++n) {
    Person* p = person_of(*t);
    Thing* next = p ? thing_get(p->owner_list_next) : nullptr;
    // What a walking creature is really about is the state it will take on arrival, so that one
    // decides whether it is free to come.
    const int state = t->state == kStateMoveToPosition ? t->pending_state : t->state;
    if (p && !held_or_flagged(*t) && t->state != kStateUnconscious && p->combat_flags == 0 &&
        creature_state_info(state).is_free && chebyshev_distance_2d(t->pos, shot.pos) <= 4096) {
      if (t->state == kStateSleep) add_creature_anger(*t, combat_kind_values(t->model).waking_value, 4);
      // The follow-up state and the gathering data are set only when the walk could be set up;
      // they name the shot's cell and an end 800 turns from now.
      if (setup_person_move_to_cell(*t, shot.pos.x >> 8, shot.pos.y >> 8, 0)) {
        t->pending_state = kStateGatherAtPoint;
        p->gather_end_turn = game.game_turn + 800;
        p->gather_cell_x = uint8_t(shot.pos.x >> 8);
        p->gather_cell_y = uint8_t(shot.pos.y >> 8);
      }
    }
    t = next;
  }
}

void effect_find_nearest_enemy(Thing& shot) {
  const int32_t range = magic_value(std::clamp<int>(thing_data_u8(shot, 6), 0, kPowerConfigRows - 1), 1) * 256;
  uint32_t nearest = UINT32_MAX;
  uint16_t target = 0;
  for_class(kListCreatures, [&](Thing& t) {
    if (t.owner == shot.owner || held_or_flagged(t) || t.health < 0) return;
    const uint32_t d = approx_distance_2d(t.pos, shot.pos);
    if (d >= nearest) return;
    nearest = d;
    if (int64_t(d) <= range && line_of_sight_2d(shot.pos, t.pos)) target = t.index;
  });
  // Written even when it is 0, so a target from the last search does not live on;
  // process_lightning_effect reads it back.
  set_thing_data_u16(shot, 2, target);
}

void process_lightning_effect(Thing& shot) {
  if (shot.health == 0) {
    effect_lightning_flash(shot);
    return;
  }
  // A cycle of 16 turns: turn 0 looks for a target, 1 draws the bolt, 2 does the harm and the
  // other 13 do nothing. The target is held by index and looked up anew each turn, and a null
  // result just skips the step.
  const uint32_t t = (game.game_turn - shot.creation_turn) % 16;
  Thing* target = thing_get(thing_data_u16(shot, 2));
  if (t == 0) {
    effect_find_nearest_enemy(shot);
  } else if (t == 1 && target) {
    create_effect_element_line(shot.pos, target->pos, 96, 60);
  } else if (t == 2 && target) {
    creature_take_damage(*target, shot_model_row(24).damage, shot.owner);
    if (target->health < 0) {
      // Set before the kill, because make_creature_remains reads it to choose the column of
      // effects. With no killer thing, kill_creature can count the kill for the shot's owner but
      // does not take the victim prisoner.
      if (Person* p = person_of(*target)) p->shot_effect = 24;
      kill_creature(*target, nullptr, shot.owner, KillFlags::credited);
    }
    set_thing_data_u16(shot, 2, 0);
  }
}

bool is_near_any_player_camera(const Coord3d& pos) { return any_camera_within(pos, kElementCameraRange); }

bool near_player_camera(int player, const Coord3d& pos) { return camera_within(player, pos, 11520); }
