// The per-class updates that update_thing runs around its generic steps, and the
// ambient sound and power hazard updates that the turn calls directly. The creature
// update is in kernel/creature_update.cpp, the object functions in kernel/objects.cpp.
#include "kernel/thing_updates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/player.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "core/records/creature_stats.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "core/records/person.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/shot_model.h"
#include "creatures/shots.h"
#include "creatures/turning_and_sight.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "kernel/cell_things.h"
#include "core/distance.h"
#include "core/game_rules.h"
#include "core/install_config.h"
#include "core/model_tables.h"
#include "kernel/creature_update.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_update_table.h"
#include "platform/Kymath.h"
#include "render/graphic_frames.h"
#include "render/palettes.h"
#include "rooms/MAGIC_casts.h"
#include "rooms/doors.h"
#include "rooms/graveyard.h"
#include "rooms/hatchery.h"
#include "rooms/room_building.h"
#include "rooms/traps.h"
#include "sound/SOUND.h"
#include "sound/SOUND3D.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/collide.h"

namespace {

constexpr char kModule[] = "THINGS";
constexpr int kWaterCube = 39;
constexpr int kPowerHazardKind = 7;

bool being_dragged(const Thing& t) { return (t.flags & kThingDragged) || (t.move_flags & kMoveBeingDragged); }
uint16_t top_cube_under(const Thing& t) { return get_top_cube_at(t.pos.x >> 8, t.pos.y >> 8); }
bool lava_cube(uint16_t cube) { return cube == 40 || cube == 41; }

// ---- effect elements ----

constexpr int16_t kBounceVelocity[16] = {-160, -160, -120, -120, -80, -40, -20, 0,
                                         20,   40,   80,   120,  120, 160, 160, 160};

// Both marks are cleared first, so an element that has risen off the floor or drifted onto other
// ground does not keep an old one.
void element_notes_terrain(Thing& e) {
  e.physics_flags = static_cast<uint8_t>(e.physics_flags & ~(kPhysOnWater | kPhysOnLava));
  if (!thing_on_floor(e)) return;
  const uint16_t cube = top_cube_under(e);
  if (cube == kWaterCube) e.physics_flags |= kPhysOnWater;
  else if (lava_cube(cube)) e.physics_flags |= kPhysOnLava;
}

// Sets the vertical velocity by the move type; false when the element must not move.
bool element_velocity(Thing& e, int move_type) {
  switch (move_type) {
    case 1: return true;
    case 2: {
      // Sideways speed loses a third each turn, and truncation takes it to 0. Vertical speed
      // settles at 16 from either side: 60 goes to 40, 26, 16, and -40 goes to -26, -17, -11, 5,
      // 16.
      e.velocity.x = static_cast<int16_t>(e.velocity.x * 2 / 3);
      e.velocity.y = static_cast<int16_t>(e.velocity.y * 2 / 3);
      const int32_t vz = e.velocity.z;
      if (vz > 32) e.velocity.z = static_cast<int16_t>(vz * 2 / 3);
      else if (vz > 16) e.velocity.z = 16;
      else if (vz >= -16) e.velocity.z = static_cast<int16_t>(std::min(vz + 16, 16));
      else e.velocity.z = static_cast<int16_t>(vz * 2 / 3);
      return true;
    }
    case 3: e.velocity.z = 32; return true;
    case 4: {
      // The remaining life picks the speed: 15 gives 160, 7 gives 0 and 0 gives -160, a rise that
      // turns into a fall. A life outside the table is reported and the old velocity stays, but
      // the element still moves.
      const int32_t life = e.health;
      if (life >= 0 && life < 16) {
        e.velocity.z = kBounceVelocity[life];
      } else {
        char text[64];
        std::snprintf(text, sizeof text, "Illegal effect element bounce life: %d", static_cast<int>(life));
        report_error(kModule, __LINE__, text);
      }
      return true;
    }
    case 5: return false;
    default: report_error(kModule, __LINE__, "Invalid effect element move type!"); return false;
  }
}

// Shows the slope of the movement as a still frame. The arctangent is shifted by 512, wrapped into
// 0 to 2047, folded into 0 to 1024 and cut into steps of 128: 300 becomes 1836, folds to 812 and
// shows frame 6. Speed 0 keeps the animation on that frame, and anim_pos holds it in 1/256 frames.
void element_faces_movement(Thing& e) {
  e.heading = static_cast<uint16_t>(KyArcTan(e.velocity.x, e.velocity.y) & 2047);
  const int32_t horizontal = static_cast<int32_t>(approx_distance_ints(0, 0, e.velocity.x, e.velocity.y));
  int32_t p = ((KyArcTan(e.velocity.z, horizontal) - 512) % 2048 + 2048) % 2048;
  if (p > 1024) p -= 1024;
  const int frame = p / 128;
  e.anim_speed = 0;
  e.current_frame = static_cast<uint8_t>(frame);
  e.anim_pos = frame * 256;
}

// ---- shots ----

bool thing_is_heart(const Thing& t) { return t.thing_class == kThingObject && t.model == kModelHeart; }

// 1 passes, 0 refuses, -1 for a filter outside the table.
int shot_filter_passes(const Thing& t, int owner, int filter) {
  const bool creature = t.thing_class == kThingCreature, heart = thing_is_heart(t);
  const bool enemy = t.owner != owner, own = t.owner == owner;
  switch (filter) {
    case 1: return creature || heart;
    case 2: return creature;
    case 3: return (creature || heart) && enemy;
    case 4: return creature && enemy;
    case 5: return (creature || heart) && own;
    case 6: return creature && own;
    case 8: return 1;
    default: return -1;
  }
}

// Steers toward the creature whose index is in the shot's data; if that slot no longer holds a
// creature, the shot keeps its course. Heading and pitch turn at once, the velocity only
// gradually.
void shot_homes(Thing& shot) {
  Thing* target = thing_get(thing_data_u16(shot, 0));
  if (target == nullptr || target->thing_class != kThingCreature) return;
  Coord3d aim = target->pos;
  aim.z = static_cast<uint16_t>(aim.z + target->solid_height / 2);
  shot.heading = static_cast<uint16_t>(get_angle_xy(shot.pos, aim));
  shot.pitch = static_cast<int16_t>(get_angle_xyz(shot.pos, aim));
  const Velocity3 want = get_direction_vector(shot.heading, shot.pitch, shot_model[shot.model % kShotModelRows].speed);
  auto step = [](int16_t have, int16_t to) {
    // Limits the change on each axis: going from 100 to 400 asks for 128, not 300.
    return static_cast<int16_t>(std::clamp<int32_t>(to - have, -128, 128));
  };
  shot.velocity_change = {step(shot.velocity.x, want.x), step(shot.velocity.y, want.y), step(shot.velocity.z, want.z)};
  shot.move_flags |= kMoveVelocityPending;
}

// Elements scattered round the shot: each axis offset by half − (a draw mod modulus).
void shot_elements(Thing& shot, int count, int kind, int32_t half, uint32_t modulus) {
  // With half 64 and modulus 127 the offsets run from 64 down to -62. Each element takes three
  // draws in x, y, z order from the shared game seed; changing their number or order changes later
  // random results.
  for (int i = 0; i < count; ++i) {
    Coord3d pos = shot.pos;
    pos.x = static_cast<uint16_t>(pos.x + half - static_cast<int32_t>(game_random(modulus)));
    pos.y = static_cast<uint16_t>(pos.y + half - static_cast<int32_t>(game_random(modulus)));
    pos.z = static_cast<uint16_t>(pos.z + half - static_cast<int32_t>(game_random(modulus)));
    create_effect_element(pos, kind, shot.owner);
  }
}

// The answer depends on the local player and camera, so it differs between machines and may steer
// nothing but the local view.
bool shot_is_local_lightning(const Thing& shot) {
  Player* local = player_get(local_player_number);
  if (local == nullptr || shot.owner != local_player_number || local->controlled_thing != shot.parent) return false;
  return near_player_camera(local_player_number, shot.pos);
}

// Runs what a model does while in flight; models without a case do nothing here. A step may end
// with the shot's slot freed, which update_shot checks before moving it.
void shot_alive_step(Thing& shot) {
  switch (shot.model) {
    case 2: shot_elements(shot, 2, 1, 64, 127); break;
    case 4:
      if (shot_is_local_lightning(shot)) {
        Player* local = player_get(local_player_number);
        set_player_palette(*local, kPaletteLightning);
        local->flags2 |= kPlayerSpecialPalette;
      }
      break;
    case 6: shot_homes(shot); break;
    case 8:
      shot_elements(shot, 10, 12, 512, 1024);
      effect_push_creatures_near(shot);
      break;
    case 11: shot.heading = static_cast<uint16_t>((shot.heading + 113) & 2047); break;
    case 15:
    case 20: boulder_move(shot); break;
    case 16:
      create_effect_lines_from_camera(shot);
      effect_lightning_flash(shot);
      break;
    case 18: effect_update_none(shot); break;
    case 19: effect_summon_own_creatures(shot); break;
    case 24: process_lightning_effect(shot); break;
    case 29:
      if (game.game_turn % 16 == 0) effect_find_nearest_enemy(shot);
      break;
    default: break;
  }
}

// Whoever fired it: a lightning flash lights the local view for any owner's shot.
void restore_local_palette() {
  Player* local = player_get(local_player_number);
  if (local == nullptr) return;
  set_player_palette_normal(*local);
  local->flags2 = static_cast<uint8_t>(local->flags2 & ~kPlayerSpecialPalette);
}

// The closing effects read the shot's position and owner, so they come before the deletion. The 0
// tells the caller that the shot is gone.
int shot_life_over(Thing& shot) {
  switch (shot.model) {
    case 4:
    case 16:
    case 24: restore_local_palette(); break;
    case 11:
      create_effect(shot.pos, 50, static_cast<uint16_t>(shot.owner));
      create_effect(shot.pos, 9, static_cast<uint16_t>(shot.owner));
      explosion_affecting_area(&shot, shot.pos, 256, shot_model[11].damage, 1);
      break;
    case 15: create_effects_in_thing_volume(shot, 26); break;
    default: break;
  }
  delete_thing(shot);
  return 0;
}

// ---- power hazards ----

constexpr int8_t kAround9[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

void hazard_ceiling_element(const Thing& hazard, int32_t duration) {
  // One draw picks a direction and two more the distances, each up to 703 units. All three are
  // made before the map-edge test, so their number does not depend on where the hazard stands.
  // From x 200, direction -1 and draw 500 give -300, and nothing is placed.
  const int k = static_cast<int>(game_random(9));
  const int32_t x = hazard.pos.x + kAround9[k][0] * static_cast<int32_t>(game_random(704));
  const int32_t y = hazard.pos.y + kAround9[k][1] * static_cast<int32_t>(game_random(704));
  if (x < 0 || y < 0 || x > 65535 || y > 65535) return;
  Coord3d pos{static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0};
  // Half a cell below the ceiling, but held at 0 or more, since a negative height would wrap to a
  // great one in the unsigned cast.
  pos.z = static_cast<uint16_t>(std::max<int32_t>(static_cast<int32_t>(get_map_ceiling_height(pos)) - 128, 0));
  if (Thing* e = create_effect_element(pos, 48, hazard.owner)) e->health = static_cast<int16_t>(duration);
}

bool creature_flees_hazard(const Thing& c) {
  return c.state == kStateFleeHazard || (c.state == kStateMoveToPosition && c.pending_state == kStateFleeHazard);
}

// Whether a creature stands in the map cells (x0, y0)-(x1, y1). With fewer creatures than
// cells to look at, the creatures are looked over instead of the cells' lists: a creature
// in the map stands in the list of its position's cell.
bool creature_in_cells(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // For the 3 by 3 block of a blow, up to nine creatures are checked through their list, and ten
  // or more through the cells.
  const ThingList* creatures = thing_list_get(kListCreatures);
  if (creatures != nullptr && creatures->count <= (x1 - x0 + 1) * (y1 - y0 + 1)) {
    const Thing* c = thing_get(uint32_t(creatures->head));
    for (int n = 0; c != nullptr && n < kThingSlots; ++n, c = thing_get(c->class_next)) {
      const int32_t x = c->pos.x >> 8, y = c->pos.y >> 8;
      // A creature out of the map still has a position but stands in no cell list; without the
      // flag test the two ways of looking could disagree.
      if ((c->flags & kThingInMap) && x >= x0 && x <= x1 && y >= y0 && y <= y1) return true;
    }
    return false;
  }
  return walk_things_in_cells(x0, y0, x1, y1, [](const Thing& t) { return t.thing_class == kThingCreature; });
}

void hazard_cave_in_blow(const Thing& hazard) {
  const int32_t cx = hazard.pos.x >> 8, cy = hazard.pos.y >> 8;
  // Most blows fall where no creature stands, and then leave every cell as it was.
  if (!creature_in_cells(cx - 1, cy - 1, cx + 1, cy + 1)) return;
  for (int i = 0; i < 9; ++i) {
    const int32_t x = cx + kAround9[i][0], y = cy + kAround9[i][1];
    // A kill can change the cell list under the walk, so the walk stops there and starts again
    // from the head, until a pass ends without a death. Creatures met before the victim are
    // damaged again on the new pass.
    for (int restart = 0; restart < kThingSlots; ++restart) {
      bool again = false;
      walk_cell_things(x, y, [&](Thing& c) {
        if (c.thing_class != kThingCreature) return false;
        creature_take_damage(c, game_rules::cave_in_damage(), hazard.owner);
        if (c.health < 0) {
          kill_creature(c, nullptr, hazard.owner, KillFlags::never_imprison);
          again = true;
          return true;
        }
        // Creatures already fleeing keep their state, which a fresh cleanup at every blow would
        // throw away. Controlled ones take the damage but are given no new state.
        if (!(c.flags & kThingControlled) && !creature_flees_hazard(c)) {
          cleanup_creature_state(c);
          if (creature_flee_cave_in(c)) c.pending_state = kStateFleeHazard;
        }
        return false;
      });
      if (!again) break;
    }
  }
}

bool cell_holds_hazard(int32_t x, int32_t y) {
  return walk_cell_things(x, y, [](Thing& t) { return t.thing_class == kThingPowerHazard; }) != nullptr;
}

void hazard_spreads(const Thing& hazard, int32_t duration) {
  // Moves in whole slabs and lands on the slab's middle cell: from cell 31, in slab 10, direction
  // +1 gives slab 11 and cell 34.
  const int k = static_cast<int>(game_random(9));
  const int32_t sx = (hazard.pos.x >> 8) / 3 + kAround9[k][0], sy = (hazard.pos.y >> 8) / 3 + kAround9[k][1];
  const int32_t x = sx * 3 + 1, y = sy * 3 + 1;
  if (x < 0 || y < 0 || x > 254 || y > 254) return;
  if (!is_open_cell_of_player(hazard.owner, x, y) || cell_holds_hazard(x, y)) return;
  const int level = thing_data_u8(hazard, 2);
  // These two bytes hold the cell the reach is measured from. Each spread copies them, so a chain
  // of spreads stays bounded around one point.
  const int32_t fx = thing_data_u8(hazard, 0), fy = thing_data_u8(hazard, 1);
  const int32_t reach = power_config_value(game.game_config, kPowerHazardKind, 11 + std::min(level, 8));
  if (std::max(std::abs(x - fx), std::abs(y - fy)) > reach) return;
  const Coord3d at{static_cast<uint16_t>(x * 256 + 128), static_cast<uint16_t>(y * 256 + 128), 0};
  Thing* spread = create_class13_thing(at, level, hazard.owner);
  if (spread == nullptr) return;
  // The new hazard gets the parent's remaining life plus 5, so 305 from a parent with 300 left,
  // instead of the life it was created with.
  const int32_t health = hazard.health + 5;
  spread->health = static_cast<int16_t>(health);
  if (health > 0) {
    set_thing_data_u8(*spread, 0, static_cast<uint8_t>(fx));
    set_thing_data_u8(*spread, 1, static_cast<uint8_t>(fy));
  }
  (void)duration;
}

// ---- corpses ----

bool body_bleeds(int kind) {
  if (!creature_stats_of(kind).bleeds) return false;
  return !(install_language == 3 && kind >= 1 && kind <= 13);
}

// Gives 0 when the body was freed.
int dead_creature_decays(Thing& body) {
  // State 1 counts health down, bleeding each turn if the kind does; at 0 the body takes up state
  // 2 and its animation, and later turns go to the checks below.
  if (body.state == 1) {
    if (body_bleeds(body.model)) {
      Coord3d pos = body.pos;
      pos.z = static_cast<uint16_t>(pos.z + body.solid_height * 3 / 4);
      create_effect(pos, 65, static_cast<uint16_t>(body.owner));
    }
    if (--body.health <= 0) {
      body.state = 2;
      set_thing_sprite_animation(body, creature_kind_anim_graphic(body.model, 16), 64, -1, 255, 0, 2);
    }
    return 1;
  }
  // A held body is left as it is, but its age by creation turn goes on growing meanwhile.
  if (!dead_creature_not_held(body)) return 1;
  // A nonzero byte 1 marks a body in a graveyard: it lasts by its health, and the graveyard must
  // let go of it before its slot is freed.
  if (thing_data_u8(body, 1) != 0) {
    if (--body.health > 0) return 1;
    remove_body_from_graveyard(body);
    delete_thing(body);
    return 0;
  }
  // Other bodies last by age since creation, the time in state 1 included. A corpse life of 100
  // deletes at age 101.
  if (game.game_turn - body.creation_turn > static_cast<uint32_t>(game_rules::corpse_life())) {
    delete_thing(body);
    return 0;
  }
  return 1;
}

}  // namespace

// Indexed by thing_class, so the rows must follow the class numbers. The functions share one
// signature, and the compiler cannot notice a row out of place.
ThingUpdateFunction thing_update_table[kThingClassCount] = {
    nullptr,                  // 0
    update_object,            // 1
    update_shot,              // 2
    update_effect_element,    // 3
    update_dead_creature,     // 4
    update_creature,          // 5
    effect_update,            // 6
    effect_generator_update,  // 7
    update_trap,              // 8
    update_door,              // 9
    nullptr,                  // 10
    nullptr,                  // 11
    nullptr,                  // 12 ambient sound: called directly
    nullptr,                  // 13 power hazard: called directly
};

// Runs the model's function, then the state's, then terrain and movement. A result of 0 or less
// from either function ends the update at once, because the object may no longer exist.
int update_object(Thing& o) {
  const ObjectUpdateFunction by_model = o.model < kObjectUpdateModels ? object_update_tables.by_model[o.model] : nullptr;
  if (by_model != nullptr) {
    const int result = by_model(o);
    if (result <= 0) return result;
  }
  const ObjectUpdateFunction by_state = o.state < kObjectUpdateStates ? object_update_tables.by_state[o.state] : nullptr;
  if (by_state != nullptr) {
    const int result = by_state(o);
    if (result <= 0) return result;
  }
  // Clearing comes before the no-movement return, so an object that does not move carries neither
  // mark after its update.
  o.physics_flags = static_cast<uint8_t>(o.physics_flags & ~(kPhysOnWater | kPhysOnLava));
  if (o.physics_flags & kPhysNoMovement) return 1;
  if (thing_on_floor(o)) {
    if (cell_has_hazard_floor(o.pos.x >> 8, o.pos.y >> 8)) {
      o.physics_flags |= kPhysOnLava;
      if (o.model < kObjectModelRows && object_model_info(o.model).destroyed_on_hazard && !being_dragged(o)) {
        if (o.model == kModelFood) food_thing_remove(o);
        else delete_thing(o);
        return -1;
      }
    } else if (top_cube_under(o) == kWaterCube) {
      o.physics_flags |= kPhysOnWater;
    }
  }
  return object_move_step(o);
}

void change_effect_element_kind(Thing& e, int kind) {
  const EffectElementKind& row = effect_element_kind(kind);
  e.model = static_cast<uint8_t>(kind);
  // The added 1 makes both ends possible: 3 to 5 draws modulo 3. The draws must stay in this
  // order, speed before size before life.
  const int speed = row.min_speed + static_cast<int>(game_random(uint32_t(row.max_speed - row.min_speed + 1)));
  const int size = row.min_size + static_cast<int>(game_random(uint32_t(row.max_size - row.min_size + 1)));
  set_thing_sprite_animation(e, row.graphic, speed, size, row.draw_flag, 0, 2);
  e.draw_flags = static_cast<uint8_t>((e.draw_flags & ~kDrawFullLight) | (row.full_light ? kDrawFullLight : 0));
  e.draw_flags = static_cast<uint8_t>((e.draw_flags & ~0x30) | ((row.translucency & 3) << 4));
  e.fall_acceleration = row.fall_acceleration;
  e.ground_friction = row.ground_friction;
  e.air_friction = row.air_friction;
  // Without a minimum life, the element lives for one run of its animation: 8 frames at speed 128
  // give 8 * 256 / 128 = 16 turns. The new animation must be set first for its frame count. Speed
  // 0 gives life 0.
  if (row.min_life < 1) {
    e.health = static_cast<int16_t>(speed > 0 ? (e.frame_count * 256) / speed : 0);
  } else {
    e.health = static_cast<int16_t>(row.min_life + static_cast<int>(game_random(uint32_t(row.max_life - row.min_life + 1))));
  }
}

int update_effect_element(Thing& e) {
  const EffectElementKind& row = effect_element_kind(e.model);
  if (e.health <= 0) {
    if (row.follow_on_kind == 0) {
      delete_thing(e);
      return 0;
    }
    change_effect_element_kind(e, row.follow_on_kind);
  }
  // Looked up again because the model may just have changed; the rest of the update must use the
  // new kind's row.
  const EffectElementKind& kind = effect_element_kind(e.model);
  --e.health;
  if (!kind.stay_animated && e.floor_height >= e.pos.z) e.anim_speed = 0;
  if (kind.terrain) element_notes_terrain(e);
  // Age 0 passes too: an interval of 4 spawns at ages 0, 4, 8. A zero interval is ruled out first
  // because the remainder would divide by it.
  if (kind.spawn_kind != 0 && kind.spawn_interval != 0 &&
      (game.game_turn - e.creation_turn) % kind.spawn_interval == 0)
    create_effect_element(e.pos, kind.spawn_kind, e.owner);
  // The velocity set here moves the element from the next turn: this turn's movement was
  // taken from it before the class update.
  if (element_velocity(e, kind.move_type) && kind.move_type != 5) effect_element_move_step(e);
  if (kind.face_movement) element_faces_movement(e);
  return 1;
}

int update_dead_creature(Thing& body) {
  // A dragged body does not decay. After a 0 the body is gone and nothing below may read it.
  if (!(body.flags & kThingDragged) && dead_creature_decays(body) == 0) return 0;
  if (top_cube_under(body) == kWaterCube) body.physics_flags |= kPhysOnWater;
  if (body.flags & kThingControlled) return 1;
  if (cell_has_hazard_floor(body.pos.x >> 8, body.pos.y >> 8) && !being_dragged(body)) {
    delete_thing(body);
    return 0;
  }
  // A body in a door's cell is replaced by a new one, created in mode 2 with the same kind, owner
  // and level. These are copied first because deletion gives the slot back. The 0 reports the old
  // body gone.
  if (map_element_of(body.pos).flags & kCellDoor) {
    const Coord3d pos = body.pos;
    const int kind = body.model, owner = body.owner, level = thing_data_u8(body, 0);
    delete_thing(body);
    create_dead_creature(pos, kind, 2, owner, level);
    return 0;
  }
  return dead_creature_move_step(body);
}

int update_trap(Thing& trap) {
  if (trap.health < 0) {
    delete_thing(trap);
    return 0;
  }
  if (trap_is_armed(trap)) process_trap_trigger(trap);
  // Triggering can free the trap's slot, so this is checked before its position is read.
  if (!(trap.flags & kThingInUse)) return 0;
  if (cell_has_hazard_floor(trap.pos.x >> 8, trap.pos.y >> 8) && !being_dragged(trap)) {
    delete_thing(trap);
    return 0;
  }
  return 1;
}

int update_ambient_sound(Thing& thing) {
  if (thing.sound_emitter != 0) {
    if (sound_emitter_is_silent(thing.sound_emitter)) {
      sound_emitter_delete(thing.sound_emitter);
      thing.sound_emitter = 0;
    } else {
      sound_emitter_set_position(thing.sound_emitter, thing.pos.x, thing.pos.y, thing.pos.z);
    }
  }
  return 1;
}

int update_power_hazard(Thing& hazard) {
  hazard.draw_flags |= kDrawHidden;
  const int32_t before = hazard.health;
  hazard.health = static_cast<int16_t>(before - 1);
  if (before <= 1) {
    delete_thing(hazard);
    return 1;
  }
  const int32_t duration = thing_data_u16(hazard, 3);
  // This period and the tenth below are 0 for short durations, so each is tested before it serves
  // as a divisor.
  const int32_t period = duration / 5;
  const uint32_t age = game.game_turn - hazard.creation_turn;
  if (game.game_turn % 3 == 0) hazard_ceiling_element(hazard, duration);
  // Fires once per fifth of the duration, about three quarters through it: a duration of 100 gives
  // period 20 and fires at ages 15, 35, 55 and so on.
  if (age != 0 && period != 0 && static_cast<int32_t>(age % uint32_t(period)) == (period / 4) * 3) {
    Coord3d at{static_cast<uint16_t>(hazard.pos.x + 128), static_cast<uint16_t>(hazard.pos.y + 128), 0};
    at.z = static_cast<uint16_t>(get_floor_height(at) + 384);
    create_effect(at, 31, static_cast<uint16_t>(hazard.owner));
  }
  const int32_t interval = game_rules::cave_in_interval();
  // Age 0 counts as a multiple, so a hazard updated in the turn of its creation strikes at once.
  if (interval > 0 && age % uint32_t(interval) == 0) hazard_cave_in_blow(hazard);
  const int32_t tenth = duration / 10, health = hazard.health;
  // Spreading is tried only at whole tenths of the duration while 20 to 80 percent of it remains:
  // with 100, at health 80, 70 and so on down to 20.
  if (tenth != 0 && health >= duration * 2 / 10 && health <= duration * 8 / 10 && health % tenth == 0)
    hazard_spreads(hazard, duration);
  return 1;
}

int update_shot(Thing& shot) {
  const ShotModel& model = shot_model_row(shot.model);
  const int sample = model.flight_sample;
  if (sample != 0 && !thing_sample_playing(shot, sample)) thing_play_sample(shot, sample, 100, 0, 3, 0, 2, 256);
  if (model.decays) shot.health = static_cast<int16_t>(shot.health - 1);
  if (shot.health <= 0) return shot_life_over(shot);
  shot_alive_step(shot);
  if (!(shot.flags & kThingInUse)) return 0;
  return shot_move_step(shot);
}

uint16_t shot_hit_target(Thing& shot, int filter) {
  // The filter number is tested by passing the shot itself: -1 depends on that number alone, so
  // one call settles it before the search.
  if (shot_filter_passes(shot, shot.owner, filter) < 0) {
    report_error(kModule, __LINE__, "Illegal primary target type for shot");
    return 0;
  }
  const int32_t cx = shot.pos.x >> 8, cy = shot.pos.y >> 8;
  const int32_t x0 = std::max(cx - 20, 0), x1 = std::min(cx + 20, 255);
  const int32_t y0 = std::max(cy - 20, 0), y1 = std::min(cy + 20, 255);
  Thing* best = nullptr;
  // With the strict comparison, 39 admits differences up to 38, just under 7 degrees. Among equal
  // ones the first found stays, going row by row.
  int32_t best_difference = 39;
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      walk_cell_things(x, y, [&](Thing& t) {
        // The shot may stand in the cells it searches, and filter 8 would accept it.
        if (&t == &shot || shot_filter_passes(t, shot.owner, filter) != 1) return false;
        const int32_t d = get_angle_difference(get_angle_xy(shot.pos, t.pos), shot.heading);
        if (d < best_difference) {
          best = &t;
          best_difference = d;
        }
        return false;
      });
    }
  }
  // The thing faced most directly is the one aimed at: hidden, it is not hit, and no
  // other is taken in its place.
  return best != nullptr && creature_sees_thing(shot, *best) ? best->index : 0;
}
