// Hatchery food: growth, chickens, counting, eating, and the hungry creature's states.
#include "rooms/hatchery.h"

#include "core/model_tables.h"

#include <cstdlib>

#include "creatures/Anger.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/fight_record.h"
#include "creatures/instances.h"
#include "creatures/possession_and_hand.h"
#include "creatures/spells.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/graphic_frames.h"
#include "rooms/DUNGEON.h"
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
#include "world/collide.h"
#include "world/creature_places.h"

namespace {

constexpr const char* kModule = "HATCHERY";
constexpr int kWalkGraphic = 819, kPauseGraphic = 820;
constexpr int kChickenSpell = 27;

bool is_food_model(int model) {
  return model == kFoodNew || model == kModelFood || model == kFoodStage1 || model == kFoodStage2 ||
         model == kFoodStage3;
}
bool neutral(int player) { return player == game.player_numbers.neutral_player_number; }
int16_t food_timer(const Thing& f) { return int16_t(thing_data_u16(f, kFoodTimerAt)); }
void set_food_timer(Thing& f, int v) { set_thing_data_u16(f, kFoodTimerAt, uint16_t(v)); }

// Turns for one full run of the animation, with 256 as one frame a turn: 8 frames at speed 128
// take 16 turns. A speed of 0 is taken as 256 to avoid the division by zero, and the result is at
// least 1.
int animation_cycle(const Thing& t) {
  const int speed = t.anim_speed != 0 ? t.anim_speed : 256;
  const int turns = int(t.frame_count) * 256 / speed;
  return turns > 0 ? turns : 1;
}

// The owner's hatchery the thing stands in, or none.
Room* owners_hatchery_here(const Thing& t) {
  // A thing in another owner's hatchery gets none, so it neither joins nor leaves that room's
  // count.
  Room* room = room_at_thing_position(t);
  return room != nullptr && room->kind == kRoomHatchery && room->owner == t.owner ? room : nullptr;
}

// The timer has two meanings for a chicken: -1 marks it as included in a hatchery's used capacity,
// while other values are the turns it has left outside the count. Whatever changes one side must
// change the other, or the room's count drifts.
bool chicken_is_counted(const Thing& f) { return f.model == kModelFood && food_timer(f) == -1; }

// Call it before the food is deleted or its timer is changed, since it reads the mark, owner and
// position. A count already at 0 stays there.
void leave_count(Thing& food) {
  if (neutral(food.owner) || !chicken_is_counted(food)) return;
  if (Room* room = owners_hatchery_here(food); room && room->used_capacity > 0) --room->used_capacity;
}

void play_eat_sample(Thing& t) { thing_play_sample(t, 112 + int(display_random(3)), 100, 0, 3, 0, 2, 256); }

bool is_chicken_creature(const Thing& t) {
  const Person* p = person_of(t);
  return t.thing_class == kThingCreature && p != nullptr && (p->creature_flags & kCreatureChicken);
}

// No turns left: the creature's own spell countdown takes the spell off on its next turn,
// wherever it is then (a creature in a hand keeps it until it is dropped).
void end_spell_at_next_turn(Thing& creature, int spell_kind) {
  // The slot is kept with 0 turns instead of being removed here, so the spell's own ending still
  // runs.
  const int slot = creature_spell_slot(creature, spell_kind);
  if (slot >= 0) set_spell_slot(*person_of(creature), slot, uint8_t(spell_kind), 0);
}

}  // namespace

// ---- growth ----

void hatchery_grow_food(Room& room) {
  if (room.used_capacity >= room.total_capacity || room.slab_count == 0) return;
  // Larger hatcheries grow food more often: a growth period of 2000 with a capacity of 8 gives
  // 2000 / 8 + 1 = 251 turns between attempts. The added 1 keeps the period above zero for the
  // remainder below.
  const uint32_t period = uint32_t(game_rules::food_growth_period()) / (room.total_capacity ? room.total_capacity : 1) + 1;
  if (game.game_turn % period != 0) return;
  // Starts at a random slab and then visits as many slabs as the room has, returning to the first
  // when the chain ends. At most one piece of food is made per call.
  uint32_t slab = room.first_slab;
  const int start = int(game_random(room.slab_count));
  for (int i = 0; i < start && slab != 0; ++i) slab = game.slab_map[slab].next_slab;
  for (int n = 0; n < room.slab_count; ++n) {
    if (slab == 0 || slab >= uint32_t(kSlabCount)) slab = room.first_slab;
    const int sx = slab_number_x(slab), sy = slab_number_y(slab);
    // The link is taken before the cells are tried, so the next round moves on even when all nine
    // cells are refused.
    slab = game.slab_map[slab].next_slab;
    // The nine cells are tried in a ring from a random start: starting at 7 the order is 7, 8, 0,
    // 1 and so on to 6. Cells with a solid column, or with growing food already on them, are
    // passed over.
    const int c = int(game_random(9));
    for (int k = 0; k < 9; ++k) {
      const int cell = (c + k) % 9;
      const int cx = sx * 3 + cell % 3, cy = sy * 3 + cell / 3;
      if (cell_has_solid_column(cx, cy) || find_thing_on_cell(kThingObject, kFoodNew, uint16_t(cx), uint16_t(cy)) ||
          find_thing_on_cell(kThingObject, 4, uint16_t(cx), uint16_t(cy)))
        continue;
      Coord3d pos = cell_centre(cx, cy);
      Thing* food = create_object(pos, kFoodNew, uint16_t(room.owner), -1);
      if (food == nullptr) {
        room_kind_report(kModule, __LINE__, "Cannot Create Food!");
        return;
      }
      // The height is worked out for the object itself, so it must exist before its final place
      // can be set.
      pos.z = uint16_t(get_thing_height_at(*food, pos));
      if (thing_collides_with_map_at(*food, pos)) room_kind_report(kModule, __LINE__, "Created chicken in a wall");
      move_thing_in_map(*food, pos);
      // Food takes up capacity from this moment, long before it is a chicken. Its later stages
      // inherit the place, so they do not add to the count.
      ++room.used_capacity;
      set_food_timer(*food, animation_cycle(*food));
      return;
    }
  }
}

int food_growth_update(Thing& food) {
  // Other models share the object state number; only growing food grows.
  if (food.model != kFoodNew && food.model != kFoodStage1 && food.model != kFoodStage2 && food.model != kFoodStage3)
    return 1;
  // The timer must reach 0 first; the change to the next stage comes on the update after that.
  const int timer = food_timer(food);
  if (timer > 0) {
    set_food_timer(food, timer - 1);
    return 1;
  }
  int next = 0;
  // The next stage follows from the graphic shown, not from the model, and two graphics lead to
  // each stage. With any other graphic the food stays as it is.
  switch (food.graphic) {
    case 893: case 897: next = kFoodStage1; break;
    case 894: case 898: next = kFoodStage2; break;
    case 895: case 899: next = kFoodStage3; break;
    case 896: case 900: next = kModelFood; break;
    default: return 1;
  }
  // Copied out because the old object is deleted before its successor is made. The result is -1
  // even after a successful growth, as the thing passed in no longer exists.
  const Coord3d pos = food.pos;
  const int owner = food.owner;
  delete_thing(food);
  Thing* grown = create_object(pos, uint16_t(next), uint16_t(owner), -1);
  if (grown == nullptr) return -1;
  if (next == kFoodStage1 || next == kFoodStage3) set_food_timer(*grown, animation_cycle(*grown));
  else if (next == kFoodStage2) set_food_timer(*grown, 3 * animation_cycle(*grown) - 3);
  else {
    grown->heading = uint16_t(game_random(2047));
    set_thing_data_u8(*grown, kFoodWalkAt, uint8_t(game_random(57)));
    set_thing_data_u8(*grown, kFoodPauseAt, 0);
    thing_play_sample(*grown, 80 + int(display_random(3)), 100, 0, 3, 0, 2, 256);
    if (!neutral(owner)) add_dungeon_statistic(owner, kStatHatched, 1);
    // The new chicken is marked as counted straight away, because the food it grew from already
    // held a place in the hatchery.
    set_food_timer(*grown, -1);
  }
  return -1;
}

// ---- chickens ----

namespace {

// The nearest creature to the first chicken of the hatchery updated this turn.
Thing* nearest_creature_cached(Room& room, const Thing& chicken) {
  // The room's kind data holds the turn of the last search in bytes 0 to 3 and the creature's
  // index in bytes 4 and 5. The first chicken to ask in a turn does the search and the others
  // reuse its answer, so they all run from the same creature even if another is nearer to them.
  // Index 0 stands for no creature. The bytes are copied with memcpy because they need not be
  // aligned for these types.
  uint32_t stamp;
  std::memcpy(&stamp, room.kind_data, 4);
  uint16_t index;
  if (stamp != game.game_turn) {
    const Thing* t = nearest_creature_to(chicken.pos.x, chicken.pos.y);
    index = t ? t->index : 0;
    stamp = game.game_turn;
    std::memcpy(room.kind_data, &stamp, 4);
    std::memcpy(room.kind_data + 4, &index, 2);
  }
  std::memcpy(&index, room.kind_data + 4, 2);
  return thing_get(index);
}

bool chicken_lives(Thing& chicken, bool possessed) {
  const int timer = food_timer(chicken);
  // A counted chicken has no life countdown, and a possessed one has its countdown suspended.
  if (possessed || timer < 0) return true;
  Room* room = neutral(chicken.owner) ? nullptr : owners_hatchery_here(chicken);
  // A chicken that was outside the count and now stands in its owner's hatchery takes a free place
  // there, which ends its countdown.
  if (room != nullptr && room->used_capacity < room->total_capacity) {
    ++room->used_capacity;
    set_food_timer(chicken, -1);
    return true;
  }
  // A timer of 2 drops to 1 and the chicken lives on; a timer of 1 drops to 0 and it dies in this
  // same update. After false the chicken is deleted and must not be used.
  set_food_timer(chicken, timer - 1);
  if (timer > 1) return true;
  if (!neutral(chicken.owner)) add_dungeon_statistic(chicken.owner, kStatLost, 1);
  create_effect(chicken.pos, 51, uint16_t(chicken.owner));
  create_effect(chicken.pos, 7, uint16_t(chicken.owner));
  delete_thing(chicken);
  return false;
}

// Fleeing from a creature nearby; returns the flee sample chosen or 0.
bool chicken_flees(Thing& chicken, int& sample) {
  // Only counted chickens in their own hatchery flee. The result tells whether this one does; a
  // sample is chosen only now and then and goes out through the reference, which is otherwise left
  // alone.
  if (!chicken_is_counted(chicken)) return false;
  Room* room = owners_hatchery_here(chicken);
  if (room == nullptr) return false;
  const Thing* creature = nearest_creature_cached(*room, chicken);
  // 768 units are three cells.
  if (creature == nullptr || chebyshev(creature->pos, chicken.pos) > 768) return false;
  // The angle runs from the creature to the chicken, so following it leads away.
  set_thing_data_u16(chicken, kFoodHeadingAt, uint16_t(get_angle_xy(creature->pos, chicken.pos)));
  if (chicken.sound_emitter == 0 && display_random(16) == 0) sample = 109 + int(display_random(3));
  return true;
}

// Handles the chicken while it stands. A walk count of 0 means that a walk has just ended and a
// pause must begin; -1 means that the pause is under way. The pause is counted in runs of its
// animation, not in turns.
void chicken_pause(Thing& chicken, bool possessed, bool fleeing) {
  int walk = int8_t(thing_data_u8(chicken, kFoodWalkAt));
  int pause = thing_data_u8(chicken, kFoodPauseAt);
  if (walk == 0) {
    walk = -1;
    set_thing_sprite_animation(chicken, kPauseGraphic, chicken.anim_speed, chicken.sprite_size, 255, 0, chicken.draw_class);
    // A possessed chicken gets 6, which is above the limit of 5 used below, so neither flight nor
    // the animation shortens it; chicken_update takes it down by one a turn instead.
    pause = possessed ? 6 : 1 + int(game_random(4));
  }
  // Values of 5 and more hold against flight, which is how food frozen for its eater stays put.
  // The random heading set here is replaced on the next update if the chicken is still fleeing.
  if ((fleeing && pause < 5) || pause == 0) {
    set_thing_sprite_animation(chicken, kWalkGraphic, chicken.anim_speed, chicken.sprite_size, 255, 0, chicken.draw_class);
    walk = int(game_random(57));
    set_thing_data_u16(chicken, kFoodHeadingAt, uint16_t(game_random(2047)));
    pause = 0;
  } else if (chicken.current_frame + 1 >= chicken.frame_count && pause < 5 && pause > 0) {
    --pause;
  }
  set_thing_data_u8(chicken, kFoodWalkAt, uint8_t(int8_t(walk)));
  set_thing_data_u8(chicken, kFoodPauseAt, uint8_t(pause));
}

// One step of a walk: look ahead, turn, then move if the chicken faces nearly the right way.
// Headings run from 0 to 2047 for a full circle, and sine and cosine carry 16 fraction bits, so *
// 32 >> 16 gives a step of up to 32 units.
void chicken_walk(Thing& chicken, int& sample, bool flee_sample) {
  int32_t heading = thing_data_u16(chicken, kFoodHeadingAt);
  Coord3d ahead = chicken.pos;
  ahead.x = uint16_t(int32_t(ahead.x) + (angle_sin(heading) * 32 >> 16));
  ahead.y = uint16_t(int32_t(ahead.y) - (angle_cos(heading) * 32 >> 16));
  // A blocked chicken takes a random new heading without testing it; if that is blocked too, the
  // next update draws another.
  if (thing_collides_with_map_at(chicken, ahead)) {
    heading = int32_t(game_random(2047));
    set_thing_data_u16(chicken, kFoodHeadingAt, uint16_t(heading));
  }
  const int32_t diff = get_angle_difference(chicken.heading, heading);
  // Turns by at most 62 a turn along the shorter way. From 2000 towards 100 the masked difference
  // is 148, below 1024, so it turns upwards: 2062, which wraps to 14.
  const int32_t step = diff < 62 ? diff : 62;
  const int32_t sign = ((heading - chicken.heading) & 2047) < 1024 ? 1 : -1;
  chicken.heading = uint16_t((chicken.heading + sign * step) & 2047);
  // It moves only when within 284 of its heading, about 50 degrees. The walk count falls only on
  // such turns, so time spent turning round does not shorten the walk.
  if (get_angle_difference(chicken.heading, heading) <= 284) {
    const Velocity3 v{int16_t(angle_sin(chicken.heading) * 32 >> 16), int16_t(-(angle_cos(chicken.heading) * 32 >> 16)), 0};
    add_velocity(chicken, v);
    set_thing_data_u8(chicken, kFoodWalkAt, uint8_t(int8_t(thing_data_u8(chicken, kFoodWalkAt)) - 1));
  }
  // The idle sound gives way to a flee sample already chosen for this turn.
  if (chicken.sound_emitter == 0 && !flee_sample && display_random(80) == 0) sample = 100 + int(display_random(9));
}

}  // namespace

// The order is deliberate: a chicken marked for killing goes first, then a possessed one sits out
// its pause, then the life countdown runs, and only a survivor may flee, stand or walk. Fleeing is
// settled before movement because it sets the heading that the walk follows. The result is -1 once
// the chicken has been deleted, else 1.
int chicken_update(Thing& chicken) {
  if (chicken.model != kModelFood) return 1;
  if (thing_data_u8(chicken, kFoodKillAt) != 0) {
    food_thing_remove(chicken);
    return -1;
  }
  const bool possessed = creature_is_player_controlled(chicken) != 0;
  if (possessed && thing_data_u8(chicken, kFoodPauseAt) != 0) {
    set_thing_data_u8(chicken, kFoodPauseAt, uint8_t(thing_data_u8(chicken, kFoodPauseAt) - 1));
    return 1;
  }
  if (!chicken_lives(chicken, possessed)) return -1;
  int sample = 0;
  const bool fleeing = chicken_flees(chicken, sample);
  const bool flee_sample = sample != 0;
  if (int8_t(thing_data_u8(chicken, kFoodWalkAt)) < 1) chicken_pause(chicken, possessed, fleeing);
  else chicken_walk(chicken, sample, flee_sample);
  if (sample != 0) thing_play_sample(chicken, sample, 100, 0, 3, 0, 2, 256);
  return 1;
}

// ---- counting ----

namespace {
// Food deleted from walls during a recount and still owed to the room.
struct FoodCount {
  int growing = 0;
  int chickens = 0;
};

// The last growing stage is repaid as a full chicken; earlier stages are repaid as new food and
// start growing again.
void delete_counted(Thing& t, FoodCount& lost) {
  if (t.model == kModelFood || t.model == kFoodStage3) ++lost.chickens;
  else ++lost.growing;
  delete_thing(t);
}

// The second pass only places the food still owed: what it finds on the floor was
// counted by the first, and counting it again would fill the room with food it does
// not hold and delete real food as beyond its capacity.
void count_cell(Room& room, int cx, int cy, FoodCount& lost, bool second_pass) {
  const bool wall = cell_has_solid_column(cx, cy);
  bool held = false;
  for_each_thing_on_cell(cx, cy, [&](Thing& t) {
    if (t.thing_class != kThingObject || !is_food_model(t.model)) return true;
    // Food stuck in a wall is owed to the room before capacity is considered; food standing
    // properly is counted, or deleted when the room is already full.
    if (wall || thing_collides_with_map_at(t, t.pos)) delete_counted(t, lost);
    else if (second_pass) held = true;
    else if (room.used_capacity < room.total_capacity) {
      ++room.used_capacity;
      held = true;
    } else delete_thing(t);
    return true;
  });
  // A cell receives at most one replacement, and none if counted food already stands there.
  if (wall || held || room.used_capacity >= room.total_capacity) return;
  if (lost.growing == 0 && lost.chickens == 0) return;
  // Growing food is repaid before chickens. The model is fixed before the next line lowers the
  // debt, so both lines judge by the same numbers: with one of each owed, this cell gets new food
  // and a later cell the chicken.
  const int model = lost.growing > 0 ? kFoodNew : kModelFood;
  --(lost.growing > 0 ? lost.growing : lost.chickens);
  if (Thing* food = create_object(cell_centre(cx, cy), uint16_t(model), uint16_t(room.owner), -1)) {
    // A replaced chicken gets the counted mark to match the place it takes below; growing food
    // gets a fresh timer.
    if (model == kModelFood) set_food_timer(*food, -1);
    else set_food_timer(*food, animation_cycle(*food));
    ++room.used_capacity;
  }
}
}  // namespace

// Recounts from zero and moves food out of walls. Replacements can already be placed in the first
// pass, on cells after the one where the food was lost; the second pass runs only if some is still
// owed and space remains, and offers the earlier cells.
void count_hatchery_food(Room& room) {
  room.used_capacity = 0;
  FoodCount lost;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && ((lost.growing == 0 && lost.chickens == 0) || room.used_capacity >= room.total_capacity)) break;
    for_each_room_slab(room, [&](uint32_t slab) {
      for (int cell = 0; cell < 9; ++cell)
        count_cell(room, slab_number_x(slab) * 3 + cell % 3, slab_number_y(slab) * 3 + cell / 3, lost, pass == 1);
      return true;
    });
  }
}

// ---- eating ----

int creature_is_hungry(const Thing& creature) {
  const Person* p = person_of(creature);
  // Appetite itself is not read here: the answer is whether the creature's condition and present
  // state allow it to go and eat. hatchery_go_eat_state looks at the meals wanted.
  if (p == nullptr || p->slap_haste_turns != 0 || (p->creature_flags & 0x0A)) return 0;
  return can_change_creature_state(creature, creature.state, kStateGoToGardenToEat) ? 1 : 0;
}

// Holds food still for its eater in two ways. A creature turned chicken gets a flag that both of
// its chicken states test before moving. A plain chicken is put into a pause of 127, which
// chicken_pause neither counts down nor breaks for flight because it is not below 5.
void freeze_food(Thing& food) {
  if (Person* p = person_of(food)) {
    p->hold_flags |= kHoldFoodFrozen;
    return;
  }
  set_thing_data_u8(food, kFoodWalkAt, uint8_t(int8_t(-1)));
  set_thing_data_u8(food, kFoodPauseAt, 127);
}

void start_eating_food(Thing& creature, Thing& food, Room* room) {
  play_eat_sample(creature);
  internal_set_creature_state(creature, kStateEating);
  // When the eating is over, hatchery_eating_state goes on to this state, so a creature that wants
  // more meals looks for the next one.
  creature.pending_state = kStateGoToGardenToEat;
  set_creature_instance(creature, kInstanceEat, 0, nullptr);
  // Adding the negated value cancels the anger of kind 2, the same kind that go_eat_elsewhere
  // raises when there is nothing to eat.
  if (const Person* p = person_of(creature)) add_creature_anger(creature, -p->anger[2], 2);
  if (is_chicken_creature(food)) {
    // Eaten, it dies and leaves nothing behind. Running its spell out instead would only
    // turn it back into itself, and, held still for its eater, it would never finish
    // turning back.
    kill_creature(food, nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
  } else {
    // Only real chickens take up the hatchery's capacity, so a creature turned chicken leaves the
    // count alone. The room may be null. In either case the food is gone afterwards and the caller
    // must not use it.
    if (room != nullptr && room->used_capacity == 0) room_kind_report(kModule, __LINE__, "No food to take from room");
    else if (room != nullptr) --room->used_capacity;
    delete_thing(food);
  }
  add_dungeon_statistic(creature.owner, kStatEaten, 1);
}

// The chicken gives up its place in the room and its timer changes from the counted mark to a life
// countdown. If it later stands in its owner's hatchery with a place free, chicken_lives takes it
// back. Returns 0 and changes nothing when it was not counted.
int take_food_out_of_hatchery(Thing& food) {
  if (neutral(food.owner) || !chicken_is_counted(food)) return 0;
  Room* room = owners_hatchery_here(food);
  if (room == nullptr) return 0;
  if (room->used_capacity > 0) --room->used_capacity;
  set_food_timer(food, game_rules::chicken_life());
  return 1;
}

void food_thing_remove(Thing& food) {
  if (!neutral(food.owner)) add_dungeon_statistic(food.owner, kStatLost, 1);
  if (Thing* effect = create_effect(food.pos, 49, uint16_t(food.owner)))
    thing_play_sample(*effect, 112 + int(display_random(3)), 100, 0, 3, 0, 2, 256);
  create_effect(food.pos, 51, uint16_t(food.owner));
  Coord3d above = food.pos;
  above.z = uint16_t(above.z + 256);
  create_effect(above, 7, uint16_t(food.owner));
  // Must come before the deletion, since it needs the chicken's position and timer to give its
  // place back.
  leave_count(food);
  delete_thing(food);
}

// Nothing is deleted during the scan: chickens are only marked, and chicken_update removes each
// one on its next update. Those in limbo or carried off are not marked. Creatures turned chicken
// are not killed; their spell is brought to its end instead. The scan starts at 1 because index 0
// stands for no thing.
void kill_player_chickens(int player) {
  for (int i = 1; i < kThingSlots; ++i) {
    Thing& t = game.things[i];
    if (!(t.flags & kThingInUse) || t.owner != player) continue;
    if (t.thing_class == kThingObject && t.model == kModelFood && !(t.flags & kThingInLimbo) &&
        !(t.move_flags & kMoveCarriedOff))
      set_thing_data_u8(t, kFoodKillAt, 1);
    else if (is_chicken_creature(t))
      end_spell_at_next_turn(t, kChickenSpell);
  }
}

namespace {

// Searches every cell of the room. Creatures turned chicken count as food while their spell has
// turns left, and the eater is left out because it may be one itself. At equal distances the first
// one found is kept.
Thing* nearest_food_in_room(const Thing& creature, const Room& room) {
  Thing* best = nullptr;
  int32_t best_d = 0;
  for_each_room_slab(room, [&](uint32_t slab) {
    for (int cell = 0; cell < 9; ++cell) {
      for_each_thing_on_cell(slab_number_x(slab) * 3 + cell % 3, slab_number_y(slab) * 3 + cell / 3, [&](Thing& t) {
        const bool food = (t.thing_class == kThingObject && t.model == kModelFood) ||
                          (is_chicken_creature(t) && get_spell_duration_left(t, kChickenSpell) > 0);
        const int32_t d = chebyshev(creature.pos, t.pos);
        if (food && &t != &creature && (best == nullptr || d < best_d)) {
          best = &t;
          best_d = d;
        }
        return true;
      });
    }
    return true;
  });
  return best;
}

int go_eat_elsewhere(Thing& creature, Room& room) {
  // The room found may be the present one, because the used capacity also includes food that is
  // still growing and cannot be eaten yet.
  Room* with_food = find_nearest_room_with_used_capacity(creature, creature.owner, kRoomHatchery, 0, 1);
  if (with_food != nullptr) {
    if (setup_move_into_room(creature, *with_food, 0)) {
      creature.pending_state = kStateEatInGarden;
      return 1;
    }
    room_kind_report(kModule, __LINE__,
                     "Attempting to move to garden we cannot navigate to - this should not be possible");
    return to_default_state(creature);
  }
  // With no food anywhere the creature grows angrier and walks to a point in this hatchery. Its
  // pending state then makes it look again, so the anger can be added once per search.
  add_creature_anger(creature, kind_hunger_anger(creature.model), 2);
  if (setup_move_to_room_work_point(creature, room)) {
    creature.pending_state = kStateEatInGarden;
    return 1;
  }
  return to_default_state(creature);
}

}  // namespace

// Chooses the nearest food and sends the creature to it. Returns 0 without changing anything when
// that food is under a player's control.
int hatchery_choose_food(Thing& creature, Room& room) {
  Thing* food = nearest_food_in_room(creature, room);
  if (food == nullptr) return go_eat_elsewhere(creature, room);
  if (creature_is_player_controlled(*food)) return 0;
  // Without a route the food is eaten from where the creature stands, so that it does not search
  // for the same unreachable food again and again.
  if (!setup_person_move_to_cell_on_route(creature, cell_x(*food), cell_y(*food), 0)) {
    room_kind_report(kModule, __LINE__, "Cannot route to food: eaten where it stands");
    start_eating_food(creature, *food, &room);
    return 1;
  }
  // Frozen only after the route exists; otherwise food that nobody comes for would be held still.
  // The food is remembered by index and tested again on arrival.
  freeze_food(*food);
  creature.pending_state = kStateArriveAtFood;
  if (Person* p = person_of(creature)) kChosenFood.set(*p, food->index);
  return 1;
}

// ---- states ----

int hatchery_go_eat_state(Thing& creature) {
  // Three kinds of want are told apart. With no hatchery at all there is a message and an event
  // and the creature gives up. With a hatchery it can be sent to but no food, the message and
  // event come and it goes there all the same. If none can be found for it, there is a message
  // only and it gives up.
  const Person* p = person_of(creature);
  if (p == nullptr || p->meals_wanted == 0) return to_default_state(creature);
  const int owner = creature.owner;
  if (first_player_room_of_kind(owner, kRoomHatchery) == nullptr) {
    if (player_is_local(owner)) play_announcer_message(41, 500, 1);
    create_event_or_update_nearby(0, 0, 23, owner, 0);
    return to_default_state(creature);
  }
  Room* target = find_nearest_room_with_used_capacity(creature, owner, kRoomHatchery, 0, 1);
  if (target == nullptr) {
    if (find_nearest_room_of_kind(creature, owner, kRoomHatchery, 0) != nullptr) {
      if (player_is_local(owner)) play_announcer_message(22, 500, 1);
      create_event_or_update_nearby(0, 0, 23, owner, 0);
    } else {
      if (player_is_local(owner)) play_announcer_message(34, 500, 1);
      return to_default_state(creature);
    }
    target = find_nearest_room_of_kind(creature, owner, kRoomHatchery, 0);
  }
  if (target != nullptr && setup_move_into_room(creature, *target, 0)) {
    creature.pending_state = kStateEatInGarden;
    if (Person* pm = person_of(creature)) pm->target_room = target->index;
    return 1;
  }
  room_kind_report(kModule, __LINE__, "Attempting to move to garden we cannot navigate to - this should not be possible");
  return to_default_state(creature);
}

int hatchery_look_for_food_state(Thing& creature) {
  clear_target_room(creature);
  // The creature may have been moved, or the room lost, during the walk, so its own hatchery must
  // be under it before it chooses food.
  Room* room = own_room_here(creature, kRoomHatchery);
  if (room == nullptr) return to_default_state(creature);
  return hatchery_choose_food(creature, *room);
}

int hatchery_reach_food_state(Thing& creature) {
  Person* p = person_of(creature);
  Thing* food = p ? thing_get(kChosenFood(*p)) : nullptr;
  Room* room = food ? room_here_of_kind(*food, kRoomHatchery) : nullptr;
  // The thing behind the index may have been eaten, carried off or replaced by something else
  // during the walk, so its flags, class and model are all tested again. Food is null whenever the
  // person is, so edible also guarantees p for the lines below.
  const bool edible = food != nullptr && room != nullptr && (food->flags & kThingInUse) &&
                      !(food->flags & kThingInLimbo) && !(food->move_flags & kMoveCarriedOff) &&
                      !creature_is_player_controlled(*food) &&
                      ((food->thing_class == kThingObject && food->model == kModelFood) || is_chicken_creature(*food));
  if (!edible) return to_default_state(creature);
  // Cleared before eating, because the food behind the index is about to be deleted or killed.
  kChosenFood.set(*p, 0);
  start_eating_food(creature, *food, room);
  return 1;
}

int hatchery_eating_state(Thing& creature) {
  const Person* p = person_of(creature);
  // Waits with 0 while the eating instance runs; only then does the creature move on.
  if (p != nullptr && p->current_instance == kInstanceEat) return 0;
  internal_set_creature_state(creature, creature.pending_state ? creature.pending_state : kStateGoToGardenToEat);
  return 1;
}

int chicken_creature_wander_state(Thing& creature) {
  Person* p = person_of(creature);
  if (p == nullptr || (p->hold_flags & kHoldFoodFrozen)) return 0;
  // Acts once in 16 turns, spread out by index so that the creatures do not all search for routes
  // together: index 5 acts when the turn modulo 16 is 11.
  if (((game.game_turn + creature.index) & 15) != 0) return 0;
  Coord3d target{};
  Room* room = own_room_here(creature, kRoomHatchery);
  // The target is sought in widening steps: a point in the hatchery it stands in, then in another
  // of its owner's, and last any position in the dungeon. If no route is found it stays as it is
  // and tries again 16 turns later.
  if (room == nullptr) room = find_random_room_of_kind(creature, creature.owner, kRoomHatchery, 0);
  bool found = room != nullptr && find_random_point_in_room_for_creature(creature, room, &target);
  if (!found) found = get_random_dungeon_position(creature.owner, 1, target) != 0;
  if (!found || !setup_person_move_to_coord_on_route(creature, target, 0)) return 0;
  set_room_kind_target(*p, kWalkTargetAt, target);
  internal_set_creature_state(creature, kStateChickenMoves);
  // Written again after the state change, so the move state finds the target whatever the change
  // does to these fields.
  set_room_kind_target(*p, kWalkTargetAt, target);
  return 1;
}

int chicken_creature_move_state(Thing& creature) {
  Person* p = person_of(creature);
  if (p == nullptr || (p->hold_flags & kHoldFoodFrozen)) return 0;
  int32_t speed = get_creature_speed(creature);
  // At most one cell of 256 units a turn.
  if (speed > 256) speed = 256;
  const int result = creature_move_to(creature, room_kind_target(*p, kWalkTargetAt), speed, 0, 0);
  // Any result other than 0 ends the walk, and the wander state then picks a new target.
  if (result != 0) {
    internal_set_creature_state(creature, kStateChickenWanders);
    return 1;
  }
  return 0;
}
