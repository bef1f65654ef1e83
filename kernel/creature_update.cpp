// A creature's turn, in its fixed order: death on a door cell, armageddon, instance and
// statistics, the state machine, velocity and the move step, the floor under it, lava,
// disease and the per-turn counters. Each step calls the creature code's declared
// interface.
#include "kernel/creature_update.h"

#include <algorithm>
#include <cstdio>

#include "core/player.h"
#include "creatures/Anger.h"
#include "creatures/creature_graphics.h"
#include "creatures/combat_states.h"
#include "creatures/creature_kinds.h"
#include "core/records/creature_stats.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/fight_record.h"
#include "creatures/Evil.h"
#include "creatures/group.h"
#include "creatures/hand.h"
#include "creatures/instances.h"
#include "creatures/moodneed.h"
#include "core/records/person.h"
#include "creatures/reaction_states.h"
#include "creatures/spells.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "kernel/cell_things.h"
#include "core/game_rules.h"
#include "kernel/objects.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_update_table.h"
#include "render/palettes.h"
#include "rooms/ROOM.h"
#include "core/records/armageddon.h"
#include "rooms/barracks.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"

namespace {

// The CREATURE tag goes with each error report made here.
constexpr char kModule[] = "CREATURE";
constexpr uint8_t kMovingVelocitySet = 0x01;  // Person moving flag: the walk set its velocity
constexpr uint8_t kKeepForwardSpeed = 0x40, kKeepSidewaysSpeed = 0x80;  // person_state_flags
constexpr int kCreatureCountdownAt = 4;  // creature class data u16
constexpr int kDiseaseSpell = 26;
constexpr uint16_t kTeleportEffect = 27;
// The creature's own cell comes first, then the four cells sharing an edge with it, then the
// corners. A pick-up stops at the first cell with a find, so this order is its preference.
constexpr int8_t kAround[9][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

bool in_limbo(const Thing& t) { return (t.flags & kThingInLimbo) || (t.move_flags & kMoveCarriedOff); }
bool controlled(const Thing& t) { return (t.flags & kThingControlled) != 0; }

// ---- step 1 and 2 ----

bool creature_dies_where_it_lies(Thing& c) {
  // An unconscious creature on a door cell dies whatever its health; elsewhere 0 health still
  // lives, and death needs a value below 0.
  const bool on_door = c.state == kStateUnconscious && (map_element_of(c.pos).flags & kCellDoor);
  if (!on_door && c.health >= 0) return false;
  kill_creature(c, nullptr, -1, KillFlags::never_imprison);
  return true;
}

void creature_armageddon_step(Thing& c, Person& p) {
  if (game.armageddon.duration == 0 || p.armageddon_arrival_turn == 0 ||
      p.armageddon_arrival_turn > game.game_turn)
    return;
  // Zero means no arrival is due, so clearing it keeps the creature from being moved again next
  // turn. The effect is made before the move, so it appears where the creature left.
  p.armageddon_arrival_turn = 0;
  create_effect(c.pos, kTeleportEffect, static_cast<uint16_t>(c.owner));
  move_thing_in_map(c, Coord3d{game.armageddon.x, game.armageddon.y, game.armageddon.z});
}

// ---- step 3: statistics ----

int state_type_to_gui_state(int type) {
  // Folds state types into three job columns; a type not listed counts in column 0.
  switch (type) {
    case 1:
    case 8:
    case 13:
    case 14: return 1;
    case 5:
    case 11:
    case 12: return 2;
    default: return 0;
  }
}

// ---- step 4: the state machine ----

bool gold_pile_with_gold(const Thing& t) { return t.thing_class == kThingObject && t.model == kModelGoldPile; }

// Food lying in a room of kind 4, 5 or 13 is left alone; food in other rooms or outside rooms
// counts.
bool food_outside_rooms(const Thing& t) {
  if (t.thing_class != kThingObject || t.model != kModelFood) return false;
  const Room* room = room_at_thing_position(t);
  return room == nullptr || (room->kind != 4 && room->kind != 5 && room->kind != 13);
}

void creature_takes_gold_pile(Thing& c, Thing& pile) {
  const int32_t in_pile = thing_gold(pile);
  if (in_pile <= 0) {
    report_error(kModule, __LINE__, "GoldPile with no gold!");
    delete_thing(pile);
    return;
  }
  const int32_t held = thing_gold(c);
  // A creature already at or over its limit has room 0. With gold_hold 500, 450 held and a pile of
  // 120, it takes 50, ends at 500 and leaves 70 in the pile.
  const int32_t room = std::max<int32_t>(creature_stats_of(c.model).gold_hold - held, 0);
  const int32_t taken = std::min(room, in_pile);
  set_thing_gold(c, held + taken);
  thing_play_creature_sound(c, 6, 3, 0);
  if (in_pile - taken <= 0) delete_thing(pile);
  else set_thing_gold(pile, in_pile - taken);
}

void creature_picks_up_nearby(Thing& c) {
  const int32_t cx = c.pos.x >> 8, cy = c.pos.y >> 8;
  // Away from the map's edges every cell round it is on the map.
  const bool inside = cx > 0 && cy > 0 && cx < 255 && cy < 255;
  for (const auto& offset : kAround) {
    const int32_t x = cx + offset[0], y = cy + offset[1];
    // Near an edge the offsets can step outside 0 to 255, and the uint32_t casts below would turn
    // -1 into a huge index.
    if (!inside && (x < 0 || y < 0 || x > 255 || y > 255)) continue;
    const MapElement& cell = map_element_at(uint32_t(x), uint32_t(y));
    if (cell.flags & kCellSolid) continue;
    Thing* found = walk_things_of_cell(cell, [](Thing& t) { return gold_pile_with_gold(t) || food_outside_rooms(t); });
    if (found == nullptr) continue;
    if (found->model == kModelGoldPile) creature_takes_gold_pile(c, *found);
    else creature_eat_food(*found, c);
    // One cell with a find ends the search, so a creature handles at most one pile or one piece of
    // food a turn.
    return;
  }
}

void set_controlled_palette(const Thing& c, const Person& p) {
  Player* player = player_get(c.owner);
  if (player == nullptr) return;
  // Acts only when the freeze and the player's palette flag disagree, so a view that already
  // matches is left as it is.
  const bool frozen = (p.hold_flags & kHoldFrozen) != 0;
  const bool blue = (player->flags2 & kPlayerBluePalette) != 0;
  if (frozen && !blue) set_player_palette(*player, kPaletteBlue);
  else if (!frozen && blue) set_player_palette_normal(*player);
}

// Gives 0 when the turn ends here. A held creature runs no state, but its owner's
// palette still follows it: a frozen possessed creature turns the view blue.
int creature_state_step(Thing& c, Person& p) {
  // Decided before the countdown, so the turn that takes the pause from 1 to 0 still runs no
  // state. A hold also stops the countdown itself.
  const bool runs_state = p.hold_flags == 0 && p.state_pause_turns == 0;
  if (p.hold_flags == 0 && p.state_pause_turns != 0) --p.state_pause_turns;
  if (runs_state) {
    const int result = process_creature_state(c);
    // process_creature_state also gives 0 for a creature removed on the way, so its result alone
    // cannot tell; the flag must be tested before the creature is used further.
    if (!(c.flags & kThingInUse)) return 0;
    // For a creature no player controls, a nonzero result skips the movement, floor and
    // end-of-turn steps. A controlled one carries on with them, and a result of 1 is reported.
    if (controlled(c)) {
      if (result == 1) report_error(kModule, __LINE__, "A state return type for a human controlled creature?");
    } else if (result != 0) {
      return 0;
    }
  }
  if (controlled(c)) set_controlled_palette(c, p);
  return 1;
}

// ---- step 5: velocity ----

int32_t sin_(int32_t a) { return angle_sin(a); }
int32_t cos_(int32_t a) { return angle_cos(a); }
// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536 instead of being
// clamped.
int16_t wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }

// Treats sine and cosine as fractions of 65536. A cosine of 65536 with v 100 gives 25600 after the
// first shift and y -100 after the second, so that heading points to lower y. The negation sits
// between the shifts, which affects rounding, as a right shift rounds down.
Velocity3 walking_velocity(int32_t heading, int32_t v) {
  return Velocity3{wrap16((int64_t(sin_(heading)) * v) >> 16), wrap16(-((int64_t(cos_(heading)) * v) >> 8) >> 8), 0};
}

Velocity3 flying_velocity(int32_t heading, int32_t pitch, int32_t v) {
  // t is the level part of the speed, shortened by the pitch and kept with 8 fraction bits. The
  // heading's sine and cosine drop 8 bits as well, so the products need a shift by 16 in all.
  const int64_t t = (int64_t(cos_(pitch)) * v) >> 8;
  return Velocity3{wrap16((t * (sin_(heading) >> 8)) >> 16), wrap16((-((t * (cos_(heading) >> 8)) >> 8)) >> 8),
                   wrap16((int64_t(sin_(pitch)) * v) >> 16)};
}

// A possessed creature's sideways speed lives in its owner's steering, not in the creature.
Velocity3 sideways_velocity(int32_t heading, int32_t w) {
  // 512 is a quarter of the 2048-step circle, so a positive w pushes at a right angle to the
  // heading, towards the smaller angle.
  const int32_t side = heading - 512;
  return Velocity3{wrap16((int64_t(sin_(side)) * w) >> 16), wrap16(-((int64_t(cos_(side)) * w) >> 8) >> 8), 0};
}

int32_t steer_sideways_of(const Thing& c) {
  const Player* owner = player_get(c.owner);
  return owner != nullptr ? owner->steer_sideways : 0;
}

void steer_flier(const Thing& c, Velocity3& velocity) {
  const int32_t floor = static_cast<int32_t>(floor_height_under_thing(c));
  // The goal is 256 above the floor, approached by at most 32 a turn. With the floor at 512 and z
  // at 700, d is 68 and the correction is 32; at z 760, d is 8 and so is the correction, which
  // avoids an overshoot.
  const int32_t d = floor - static_cast<int32_t>(c.pos.z) + 256;
  if (d > 0) velocity.z = wrap16(velocity.z + std::min(d, 32));
  else if (d < 0) velocity.z = wrap16(velocity.z - std::min(-d, 32));
}

void creature_velocity_step(Thing& c, Person& p) {
  Velocity3 velocity{0, 0, 0};
  bool set = false;
  const int32_t v = p.move_speed;
  // A held creature loses its stored vector and its speed, and the flag is dropped with them so
  // that no old walk resumes on release. An uncontrolled flier still gets its height correction
  // below.
  if (p.hold_flags != 0) {
    set_creature_movement_vector(p, Velocity3{0, 0, 0});
    p.move_speed = 0;
    p.moving_flag = static_cast<uint8_t>(p.moving_flag & ~kMovingVelocitySet);
  } else if (controlled(c)) {
    if (v != 0) {
      velocity = (c.physics_flags & kPhysNoGravity) ? flying_velocity(c.heading, c.pitch, v) : walking_velocity(c.heading, v);
      set = true;
    }
    if (const int32_t w = steer_sideways_of(c); w != 0) {
      const Velocity3 side = sideways_velocity(c.heading, w);
      velocity.x = wrap16(velocity.x + side.x);
      velocity.y = wrap16(velocity.y + side.y);
      set = true;
    }
  } else if (p.moving_flag & kMovingVelocitySet) {
    // The stored vector is good for one turn, so the flag must be set again for the next. While
    // set, it replaces move_speed rather than adding to it.
    p.moving_flag = static_cast<uint8_t>(p.moving_flag & ~kMovingVelocitySet);
    velocity = creature_movement_vector(p);
    set = true;
  } else if (v != 0) {
    velocity = walking_velocity(c.heading, v);
    set = true;
  }
  // An uncontrolled flier corrects its height even when it has no speed; a controlled one climbs
  // and sinks by its pitch.
  if ((c.physics_flags & kPhysNoGravity) && !controlled(c)) {
    steer_flier(c, velocity);
    set = true;
  }
  if (set || velocity.x != 0 || velocity.y != 0 || velocity.z != 0) {
    // Added to what c.movement already holds, so movement given to the creature from elsewhere is
    // kept.
    c.movement.x = wrap16(c.movement.x + velocity.x);
    c.movement.y = wrap16(c.movement.y + velocity.y);
    c.movement.z = wrap16(c.movement.z + velocity.z);
  }
  creature_move_step(c);
  if (controlled(c)) {
    // Unless the keep flag is set, the speed fades by halves after the move, such as 100, 50, 25,
    // 12, and ends at 0.
    if (!(p.person_state_flags & kKeepForwardSpeed)) p.move_speed = static_cast<int16_t>(p.move_speed / 2);
    Player* owner = player_get(c.owner);
    if (owner != nullptr && !(p.person_state_flags & kKeepSidewaysSpeed)) owner->steer_sideways = static_cast<int16_t>(owner->steer_sideways / 2);
  } else {
    p.move_speed = 0;
  }
}

// ---- step 6: the floor ----

Coord3d stepping_side(const Thing& c) {
  // Odd and even frames pick opposite sides, so the prints alternate like left and right feet. The
  // offset of 64 is a quarter of a 256-unit cell.
  const int32_t side = (c.current_frame & 1) ? c.heading + 512 : c.heading - 512;
  Coord3d at = c.pos;
  at.x = static_cast<uint16_t>(at.x + ((sin_(side) * 64) >> 16));
  at.y = static_cast<uint16_t>(at.y - (((cos_(side) * 64) >> 8) >> 8));
  return at;
}

void footprint(Thing& c, Person& p, const Coord3d& at) {
  create_effect_element(at, 23, c.owner);
  // Counts the prints still to be left; the test keeps it from wrapping below 0.
  if (p.unnamed_66 != 0) --p.unnamed_66;
}

void creature_floor_step(Thing& c, Person& p) {
  process_creature_spell_effects(c);
  if (!(c.flags & kThingInUse)) return;
  // The three ground flags are worked out afresh each turn. They are cleared before the height
  // test, so a creature off the floor carries none of them.
  c.physics_flags = static_cast<uint8_t>(c.physics_flags & ~(kPhysOnWater | kPhysOnLava | kPhysOnPath));
  if (static_cast<uint32_t>(c.pos.z) != get_floor_height(c.pos)) return;
  const uint16_t cube = get_top_cube_at(c.pos.x >> 8, c.pos.y >> 8);
  if (cube == 40 || cube == 41) {
    creature_take_damage(c, creature_stats_of(c.model).lava_damage, -1);
    c.physics_flags |= kPhysOnLava;
  } else if (cube == 39) {
    c.physics_flags |= kPhysOnWater;
  }
  const bool walk_frame = creature_walk_frame_reached(c) != 0;
  if (c.physics_flags & kPhysOnWater) {
    if (walk_frame) create_effect(c.pos, 19, static_cast<uint16_t>(c.owner));
    p.unnamed_66 = 0;
  } else if (p.unnamed_66 != 0) {
    // This call can spend the last print, so the counter is read again before the next one.
    leave_creature_footprints(c);
    if (walk_frame && p.unnamed_66 != 0) footprint(c, p, stepping_side(c));
  } else if (game.level_campaign.texture_set == 2 &&
             slab_at_cell(c.pos.x >> 8, c.pos.y >> 8).slab == 10) {
    c.physics_flags |= kPhysOnPath;
    if (walk_frame) create_effect_element(stepping_side(c), 94, c.owner);
  }
  // Runs after the prints, so stepping on a body starts a trail from the next turn on.
  creature_steps_on_corpse(c);
}

// ---- step 7: lava ----

bool already_fleeing(const Thing& c) {
  // A creature on its way to a free cell is in the move state with the flight pending. It must
  // count as fleeing too, or its move would be set up again.
  return c.state == kStateFleeHazard || (c.state == kStateMoveToPosition && c.pending_state == kStateFleeHazard);
}

void creature_flees_lava(Thing& c, Person& p) {
  if (controlled(c) || !(c.physics_flags & kPhysOnLava) || creature_stats_of(c.model).lava_damage == 0 || already_fleeing(c))
    return;
  // An attempt at turn 100 allows the next at 164, and 0 means no attempt yet. The stamp is set
  // before the cleanup, so a failed attempt waits too.
  if (p.last_hazard_escape_turn != 0 && game.game_turn - p.last_hazard_escape_turn < 64) return;
  p.last_hazard_escape_turn = game.game_turn;
  if (!cleanup_creature_state(c)) return;
  // By now the old state has been cleaned up, so without a free cell to go to the creature must be
  // given a new initial state.
  if (setup_move_to_nearby_free_cell(c)) c.pending_state = kStateFleeHazard;
  else initialise_creature_state(c);
}

// ---- step 8 ----

void move_dragged_thing(Thing& c, const Person& p) {
  // The link alone is not enough: the thing must itself be marked as dragged, or a leftover link
  // would pull it along.
  Thing* dragged = thing_get(p.drag_link);
  if (dragged != nullptr && (dragged->move_flags & kMoveBeingDragged)) move_thing_in_map(*dragged, c.pos);
}

// Gives 0 when the creature is gone.
int creature_end_of_turn(Thing& c, Person& p) {
  process_creature_disease(c);
  if (!(c.flags & kThingInUse)) return 0;
  settle_creature_in_map(c);
  update_creature_graphics(c, p);
  if (effect_timer_kind(p) != 0) process_creature_effect_timer(c);
  const uint16_t countdown = thing_data_u16(c, kCreatureCountdownAt);
  // Read as signed, so 0 and values with the top bit set stay as they are.
  if (static_cast<int16_t>(countdown) > 0) set_thing_data_u16(c, kCreatureCountdownAt, uint16_t(countdown - 1));
  if (creature_is_group_leader(c)) update_group_formation(c);
  move_dragged_thing(c, p);
  if (creature_process_level_up(c) == -1) return 0;
  creature_cast_idle_self_spell(c, p);
  // The vector and the keep-speed flags last one turn; they must be set again before the next
  // velocity step to have an effect.
  set_creature_movement_vector(p, Velocity3{0, 0, 0});
  p.person_state_flags = static_cast<uint8_t>(p.person_state_flags & ~(kKeepForwardSpeed | kKeepSidewaysSpeed));
  // The armour flag stays: it is the protect spell's, which its timer ends; cleared here
  // each turn, the spell would shield for one turn and its orbit would outlive a death.
  update_creature_spell_timers(c, p);
  return 1;
}

}  // namespace

// The state step of a creature's turn: needs, combat, the group, the legal-state check,
// pick-ups, then its state's own process (whose −1 makes this 1).
int process_creature_state(Thing& c) {
  update_creature_needs(c);
  creature_combat_check(c);
  if (!(c.flags & kThingInUse)) return 0;
  if (c.flags & kThingFollower) party_member_update(c);
  // Legal states run from 1 to 144. A bad one is reported and replaced before run_state_process is
  // reached, and the turn goes on.
  if (c.state == 0 || c.state > 144) {
    char text[96];
    std::snprintf(text, sizeof text, "Creature has illegal state[1], T%d, S%d, TCS%d", c.index, c.state,
                  c.pending_state);
    report_error(kModule, __LINE__, text);
    initialise_creature_state(c);
  }
  if (!(c.physics_flags & kPhysNoGravity) && c.model != kImpKind) creature_picks_up_nearby(c);
  if (!(c.flags & kThingInUse)) return 0;
  return run_state_process(c) == -1 ? 1 : 0;
}

void count_creature_statistics(Thing& c) {
  if (c.owner < 0 || c.owner > game.player_numbers.hero_player_number || in_limbo(c) || c.state == kStateUnconscious)
    return;
  Dungeon* d = dungeon_get(c.owner);
  // The dungeon's tables are indexed by model, so models from 32 up are left out.
  if (d == nullptr || c.model >= 32) return;
  const CreatureStateInfo* row = &creature_state_info(c.state);
  // For type 6 the pending state is looked up instead, so a creature on its way to a task is
  // counted under that task.
  if (row->state_type == 6) row = &creature_state_info(c.pending_state);
  const int type = std::min<int>(row->state_type, 14);
  ++d->creatures_by_state_type[c.model][type];
  const Person* p = person_of(c);
  const int column = state_type_to_gui_state(type);
  // The group is the leader field alone: the count bits beside it outlive a group.
  if (own_creature_can_be_handled(c, c.owner) && p != nullptr && group_leader_index(*p) == 0)
    ++d->creatures_by_job_column[c.model][column];
  // Annoyed creatures are tallied without the handling and group tests above, so this table can
  // count a creature the other leaves out.
  if (creature_is_annoyed(c)) ++d->creatures_by_job_column_b[c.model][column];
}

void leave_creature_footprints(Thing& c) {
  Person* p = person_of(c);
  if (p == nullptr) return;
  const int foot = creature_model_info(c.model).foot_type;
  // Foot types 3 and 4 leave no prints here, and type 5 leaves them at its middle instead of to
  // alternating sides.
  if (foot == 3 || foot == 4 || !creature_walk_frame_reached(c)) return;
  footprint(c, *p, foot == 5 ? c.pos : stepping_side(c));
}

void creature_steps_on_corpse(Thing& c) {
  Person* p = person_of(c);
  if (p == nullptr) return;
  Thing* body = walk_cell_things(c.pos.x >> 8, c.pos.y >> 8, [](Thing& t) { return t.thing_class == kThingDeadCreature; });
  if (body == nullptr) return;
  // Sets the count to 20 rather than adding to it, so standing on a body does not build up a
  // longer trail. It comes before the owner test: the hero player's creatures leave prints but
  // take no anger.
  p->unnamed_66 = 20;
  if (c.owner == game.player_numbers.hero_player_number) return;
  const CreatureStats& stats = creature_stats_of(c.model);
  add_creature_anger(c, body->owner == c.owner ? stats.corpse_anger_own : stats.corpse_anger_enemy, 4);
}

void process_creature_disease(Thing& c) {
  Person* p = person_of(c);
  if (p == nullptr || spell_turns_left(*p, kDiseaseSpell) <= 0) return;
  // One roll covers the whole turn: when it succeeds, the disease is cast on each fitting creature
  // in the nine cells.
  if (static_cast<int32_t>(game_random(100)) < game_rules::disease_chance()) {
    const int32_t cx = c.pos.x >> 8, cy = c.pos.y >> 8;
    for (int i = 0; i < 9; ++i) {
      walk_cell_things(cx + kAround[i][0], cy + kAround[i][1], [&](Thing& t) {
        // Passes over imps, the creature itself, the creatures of the player behind the disease
        // and those already ill, so neighbours do not keep restarting each other's illness.
        if (t.thing_class == kThingCreature && t.model != kImpKind && &t != &c && t.owner != p->disease_source &&
            get_spell_duration_left(t, kDiseaseSpell) <= 0) {
          apply_spell_effect_to_creature(t, kDiseaseSpell, p->experience_level);
          // The first source is handed on, so creatures further down the chain spare the same
          // player's creatures and name the same source for their damage.
          if (Person* tp = person_of(t)) tp->disease_source = p->disease_source;
        }
        return false;
      });
    }
  }
  const int32_t period = game_rules::disease_period();
  // Damage falls on whole periods after the start, not on the start turn itself. With a period of
  // 50 and a start at turn 1000 it comes at 1050 and 1100; max_health 400 at 5 percent loses 20
  // each time.
  const uint32_t ill_for = game.game_turn - p->disease_start_turn;
  if (period > 0 && ill_for != 0 && ill_for % uint32_t(period) == 0)
    creature_take_damage(c, p->max_health * game_rules::disease_percent() / 100, p->disease_source);
}

// Gives 0 when the turn was cut short, because the creature is gone or its state step ended it,
// and 1 when it ran to the end or the thing has no person record.
int update_creature(Thing& c) {
  Person* person = person_of(c);
  if (person == nullptr) return 1;
  Person& p = *person;
  // What the creature moved lasts one whole turn: the move step sets it, and the walk pose
  // and the footsteps after the thing updates read it, so it is spent only when the next
  // turn begins.
  p.distance_moved = 0;
  if (creature_dies_where_it_lies(c)) return 0;
  creature_armageddon_step(c, p);
  if (p.slap_turns != 0) --p.slap_turns;
  if (p.marker_turns != 0) --p.marker_turns;
  // A state pause stops the instance as well as the state, while a hold does not stop it here.
  if (p.state_pause_turns == 0) process_creature_instance(c);
  if (!(c.flags & kThingInUse)) return 0;
  // Counted before the state step, so the figures show the state the creature was in before that
  // step could change it.
  count_creature_statistics(c);
  if (creature_state_step(c, p) == 0) return 0;
  creature_velocity_step(c, p);
  if (!(c.flags & kThingInUse)) return 0;
  creature_floor_step(c, p);
  if (!(c.flags & kThingInUse)) return 0;
  creature_flees_lava(c, p);
  return creature_end_of_turn(c, p);
}
