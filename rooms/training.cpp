// The training room's states and moves.
#include "rooms/training.h"

#include "creatures/combat_choice.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/instances.h"
#include "creatures/turning_and_sight.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/random.h"
#include "rooms/ROOM.h"
#include "core/records/dungeon_record.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_kind_fields.h"
#include "rooms/room_kind_values.h"
#include "rooms/room_utilities.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "TRAINING";
constexpr int kStatTrained = 4671;
constexpr int kStrikeInstance = 1;

// A round goes kWalk, kAtPost, kToSide, kFacePost, kStrike and back to kWalk through
// training_pick_position; kSpar replaces it while two creatures are paired. The order of the
// values matters: trainer_at treats whatever is above kWalk as holding a place. Values without a
// case in training_step are handled as kWalk.
enum TrainingMode : uint8_t { kWalk = 1, kAtPost = 2, kToSide = 3, kFacePost = 4, kStrike = 5, kSpar = 6 };

Thing* own_post_at(int cx, int cy, int owner) {
  Thing* post = nullptr;
  for_each_thing_on_cell(cx, cy, [&](Thing& t) {
    if (t.thing_class == kThingObject && t.model == kTrainingPostModel && t.owner == owner) {
      post = &t;
      return false;
    }
    return true;
  });
  return post;
}

bool any_post_at(int cx, int cy) {
  return find_thing_on_cell(kThingObject, kTrainingPostModel, uint16_t(cx), uint16_t(cy)) != nullptr;
}

int32_t capped_speed(const Thing& creature) {
  const int32_t speed = get_creature_speed(creature);
  return speed > 256 ? 256 : speed;
}

// Sets the target at a cell's centre; a target inside the map reports and ends training.
bool set_target_cell(Thing& creature, Person& p, int cx, int cy) {
  Coord3d target = cell_centre(cx, cy);
  // The height goes in before the collision test, which is given the whole position. On false the
  // creature has already been sent to its default state, so callers touch the mode or countdown
  // only after true.
  target.z = uint16_t(get_thing_height_at(creature, target));
  if (thing_collides_with_map_at(creature, target)) {
    room_kind_report(kModule, __LINE__, "Illegal setup to X%d Y%d", cx, cy);
    to_default_state(creature);
    return false;
  }
  set_room_kind_target(p, kTrainingTargetAt, target);
  return true;
}

bool instance_running(const Person& p) { return p.current_instance != 0; }

// A creature merely walking across does not hold the cell; one past kWalk does. It is matched by
// where it stands, not by its target, so two trainers can head for the same side. training_step
// therefore asks again on arrival.
bool trainer_at(int cx, int cy, const Thing& except, int owner) {
  bool found = false;
  for_each_thing_on_cell(cx, cy, [&](Thing& t) {
    const Person* op = person_of(t);
    if (&t != &except && t.thing_class == kThingCreature && t.owner == owner && op && t.state == kStateTrain &&
        op->training_mode > kWalk) {
      found = true;
      return false;
    }
    return true;
  });
  return found;
}

// 1 arrived, -1 failed (reported, default state), 0 under way.
int walk_to_target(Thing& creature, Person& p) {
  const int r = creature_move_to(creature, room_kind_target(p, kTrainingTargetAt), capped_speed(creature), 0, 0);
  if (r < 0) {
    room_kind_report(kModule, __LINE__, "Training move failed");
    to_default_state(creature);
  }
  return r;
}

// Each move of training gives the result of the move, turn or instance call it made (0 when
// none): a walk that finds no route gives -1, which ends the creature's turn.
int walk_about(Thing& creature, Person& p, Room& room) {
  // A running instance freezes both the walk and the countdown, so the 50 counts only free turns.
  if (instance_running(p)) return 0;
  const int countdown = int(kPostCountdown(p)) - 1;
  kPostCountdown.set(p, uint32_t(countdown > 0 ? countdown : 0));
  if (countdown <= 0) {
    Room* here = room_at_thing_position(creature);
    Thing* post = nullptr;
    if (here != nullptr && here->slab_count > 0) {
      uint32_t slab = here->first_slab;
      // The search starts at a random slab, goes once round the room's list and keeps the last
      // post it meets, so the start decides between posts. With 8 slabs and posts at list places 2
      // and 5, starting at 3 visits 3 to 7, then 0 to 2, and takes the post at 2; starting at 0
      // takes the one at 5.
      const int start = int(game_random(here->slab_count));
      for (int i = 0; i < start && slab != 0; ++i) slab = game.slab_map[slab].next_slab;
      for (int n = 0; n < here->slab_count; ++n) {
        if (slab == 0 || slab >= uint32_t(kSlabCount)) slab = here->first_slab;
        if (Thing* t = own_post_at(slab_number_x(slab) * 3 + 1, slab_number_y(slab) * 3 + 1, creature.owner)) post = t;
        slab = game.slab_map[slab].next_slab;
      }
    }
    if (post == nullptr) training_pick_position(creature, room, 1);
    else if (set_target_cell(creature, p, cell_x(*post), cell_y(*post))) kPostCountdown.set(p, 50);
    return 0;
  }
  const int moved = walk_to_target(creature, p);
  if (moved != 1) return moved;
  // On an own post the round begins. Elsewhere another spot is picked without resetting the
  // countdown, so wandering does not put off the search for a post.
  if (own_post_at(cell_x(creature), cell_y(creature), creature.owner) != nullptr) {
    p.training_mode = kAtPost;
    kPostCountdown.set(p, 50);
  } else {
    training_pick_position(creature, room, 0);
  }
  return moved;
}

// Tries the north, east, south and west sides in that order and takes the first whose neighbouring
// slab is this owner's training room without a post at its centre, and whose cell no trainer
// holds. For a creature at cell (13, 16), slab (4, 5), the east side is cell (14, 16), the
// neighbour's centre is (16, 16) and the cell to face later is (13, 16).
void choose_side(Thing& creature, Person& p, Room& room) {
  static constexpr int kDx[4] = {0, 1, 0, -1}, kDy[4] = {-1, 0, 1, 0};
  const int px = cell_x(creature), py = cell_y(creature);
  const int sx = px / 3, sy = py / 3;
  for (int d = 0; d < 4; ++d) {
    const int nx = sx + kDx[d], ny = sy + kDy[d];
    if (nx < 0 || ny < 0 || nx >= kSlabsPerSide || ny >= kSlabsPerSide) continue;
    const Room* side = room_of_slab(uint32_t(ny * kSlabsPerSide + nx));
    if (side == nullptr || side->kind != kRoomTraining || side->owner != creature.owner) continue;
    if (any_post_at(nx * 3 + 1, ny * 3 + 1)) continue;
    const int cx = sx * 3 + 1 + kDx[d], cy = sy * 3 + 1 + kDy[d];
    if (trainer_at(cx, cy, creature, creature.owner)) continue;
    kPostCellX.set(p, uint32_t(sx * 3 + 1));
    kPostCellY.set(p, uint32_t(sy * 3 + 1));
    if (set_target_cell(creature, p, cx, cy)) p.training_mode = kToSide;
    return;
  }
  training_pick_position(creature, room, 1);
}

// A bout set to 75 first gets here at 74, so strikes fall at 72, 64 and so on down to 8, nine at
// most. A strike due while another instance still runs is dropped, not delayed.
void strike_every_eighth(Thing& creature, const Person& p, int countdown) {
  if (countdown % 8 == 0 && !instance_running(p)) set_creature_instance(creature, kStrikeInstance, 0, nullptr);
}

void strike_post(Thing& creature, Person& p, Room& room) {
  const int countdown = int(kBoutCountdown(p)) - 1;
  if (countdown <= 0) {
    // The bout does not end in mid-swing: while an instance runs the count is put back to 1, so
    // the next turn comes to 0 and tests again.
    if (!instance_running(p)) training_pick_position(creature, room, 1);
    else kBoutCountdown.set(p, 1);
    return;
  }
  kBoutCountdown.set(p, uint32_t(countdown));
  strike_every_eighth(creature, p, countdown);
}

void clear_partner(Person& p) {
  kPartner.set(p, 0);
  kPartnerCreated.set(p, 0);
}

int spar(Thing& creature, Person& p, Room& room) {
  Thing* partner = thing_get(kPartner(p));
  const Person* pp = partner ? person_of(*partner) : nullptr;
  // The index alone is not enough, since a slot can come to hold a new thing; the creation turn
  // tells them apart. The partner must also still train in this room and name this creature in
  // return, so when one side leaves, the other drops out on its next turn.
  const bool same = pp != nullptr && (partner->flags & kThingInUse) && partner->creation_turn == kPartnerCreated(p) &&
                    partner->state == kStateTrain && kPartner(*pp) == creature.index &&
                    room_at_thing_position(*partner) == &room;
  if (!same) {
    clear_partner(p);
    training_pick_position(creature, room, 0);
    return 0;
  }
  const int32_t distance = get_combat_distance(creature, *partner);
  // Above 284 the creature closes in, below 156 it steps back, and in between it turns to the
  // partner and fights: at 300 it walks, at 150 it retreats, at 200 it stays. The bout's count
  // runs only in the middle band, once the creature roughly faces its partner.
  if (distance > 284) {
    const int moved = creature_move_to(creature, partner->pos, capped_speed(creature), 0, 0);
    if (moved < 0) {
      room_kind_report(kModule, __LINE__, "Sparring move failed");
      clear_partner(p);
      training_pick_position(creature, room, 0);
    }
    return moved;
  }
  if (distance < 156) return combat_step_away(creature, *partner, kStateTrain, 0);
  const int left = creature_turn_to_pos(creature, partner->pos);
  if (left >= 56) return left;
  const int countdown = int(kBoutCountdown(p)) - 1;
  if (countdown <= 0) {
    if (instance_running(p)) kBoutCountdown.set(p, 1);
    else {
      training_pick_position(creature, room, 0);
      clear_partner(p);
    }
    p.experience += uint32_t(kind_training_value(creature.model) * room.efficiency);
    return left;
  }
  kBoutCountdown.set(p, uint32_t(countdown));
  strike_every_eighth(creature, p, countdown);
  return left;
}

bool admitted(const Thing& creature) {
  if (!creature_can_train(creature)) return false;
  if (dungeon_can_pay_training(creature)) return true;
  if (player_is_local(creature.owner)) play_announcer_message(89, 500, 1);
  return false;
}

}  // namespace

int creature_can_train(const Thing& creature) {
  const Person* p = person_of(creature);
  const Dungeon* d = dungeon_get(creature.owner);
  if (p == nullptr || d == nullptr || kind_training_value(creature.model) == 0) return 0;
  // The level must be below the dungeon's limit for the kind and, unless the kind may go beyond 9,
  // below 9 as well. Level 5 with a limit of 5 is refused; level 9 with a limit of 10 passes only
  // for a kind that trains beyond 9.
  if (p->experience_level >= d->max_level_of_kind[creature.model & 31]) return 0;
  return p->experience_level < 9 || kind_trains_beyond_9(creature.model) ? 1 : 0;
}

int dungeon_can_pay_training(const Thing& creature) {
  const Dungeon* d = dungeon_get(creature.owner);
  return d != nullptr && d->total_gold >= kind_training_fee(creature.model) ? 1 : 0;
}

void training_pick_position(Thing& creature, Room& room, int reset_countdown) {
  Person* p = person_of(creature);
  if (p == nullptr) return;
  if (reset_countdown) kPostCountdown.set(*p, 50);
  const int chance = kind_sparring_chance(creature.model);
  // One pick in chance leads to sparring, for instance one in three for 3; a chance of 0 rules it
  // out before game_random is asked.
  if (chance != 0 && game_random(uint32_t(chance)) == 0) {
    Thing* found = nullptr;
    for_each_room_creature(room, [&](Thing& t) {
      if (&t != &creature && kPartner(*person_of(t)) == 0) {
        found = &t;
        return false;
      }
      return true;
    });
    if (found != nullptr) {
      Person* fp = person_of(*found);
      // Both records are written together, because spar accepts a pair only if each names the
      // other. The partner's former mode is overwritten, even if it was striking a post.
      p->training_mode = kSpar;
      fp->training_mode = kSpar;
      kBoutCountdown.set(*p, 75);
      kBoutCountdown.set(*fp, 75);
      kPartner.set(*p, found->index);
      kPartnerCreated.set(*p, found->creation_turn);
      kPartner.set(*fp, creature.index);
      kPartnerCreated.set(*fp, creature.creation_turn);
      return;
    }
  }
  p->training_mode = kWalk;
  Coord3d target{};
  if (!find_random_point_in_room_for_creature(creature, &room, &target)) target = creature.pos;
  target.z = uint16_t(get_floor_height(target));
  if (thing_collides_with_map_at(creature, target)) {
    room_kind_report(kModule, __LINE__, "Illegal setup to X%d Y%d", target.x >> 8, target.y >> 8);
    to_default_state(creature);
    return;
  }
  set_room_kind_target(*p, kTrainingTargetAt, target);
  // walk_about waits while an instance runs, so this swing is played out before the creature sets
  // off.
  if (!instance_running(*p)) set_creature_instance(creature, kStrikeInstance, 0, nullptr);
}

int training_step(Thing& creature, Room& room) {
  Person* p = person_of(creature);
  if (p == nullptr) return 0;
  switch (p->training_mode) {
    case kAtPost: choose_side(creature, *p, room); return 0;
    case kToSide: {
      const int moved = walk_to_target(creature, *p);
      if (moved == 1) {
        if (trainer_at(cell_x(creature), cell_y(creature), creature, creature.owner)) training_pick_position(creature, room, 1);
        else p->training_mode = kFacePost;
      }
      return moved;
    }
    case kFacePost: {
      const int left = creature_turn_to_pos(creature, cell_centre(int(kPostCellX(*p)), int(kPostCellY(*p))));
      if (left < 56) {
        p->training_mode = kStrike;
        kBoutCountdown.set(*p, 75);
      }
      return left;
    }
    case kStrike: strike_post(creature, *p, room); return 0;
    case kSpar: return spar(creature, *p, room);
    default: return walk_about(creature, *p, room);
  }
}

int training_start_state(Thing& creature) {
  clear_target_room(creature);
  Person* p = person_of(creature);
  Room* room = own_room_here(creature, kRoomTraining);
  if (p != nullptr && admitted(creature) && room != nullptr && add_creature_to_room(creature, *room)) {
    // The state is set before the picking, since training_pick_position may itself send the
    // creature to its default state and that must not be overwritten.
    internal_set_creature_state(creature, kStateTrain);
    clear_partner(*p);
    training_pick_position(creature, *room, 1);
    kFeeCounter.set(*p, 0);
    return 1;
  }
  return to_default_state(creature);
}

int training_state(Thing& creature) {
  Person* p = person_of(creature);
  Room* room = own_work_room_here(creature, kRoomTraining);
  // Admission is tested again on each turn, so training stops once the gold falls short of the fee
  // or the level limit is reached. The creature gives up its place in the room before it changes
  // state.
  if (p == nullptr || !admitted(creature) || room == nullptr) {
    remove_creature_from_room(creature);
    return to_default_state(creature);
  }
  uint32_t counter = kFeeCounter(*p);
  pay_room_fee(creature, counter, game_rules::training_fee_interval(), kind_training_fee(creature.model));
  kFeeCounter.set(*p, counter);
  // The level check waits for the swing to end. On the turn a level comes, the creature gets no
  // gain and makes no step; the statistic counts even if the celebrating state is refused.
  if (!instance_running(*p) && creature_check_level_up(creature)) {
    if (external_set_creature_state(creature, kStateCelebrate)) p->state_timer = 50;  // the cheer's length
    add_dungeon_statistic(creature.owner, kStatTrained, 1);
    return 1;
  }
  const int32_t gain = scale_creature_value(creature, kind_training_value(creature.model) * room->efficiency);
  p->experience += uint32_t(gain);
  if (Dungeon* d = dungeon_get(creature.owner)) d->training_points += gain;
  return training_step(creature, *room);
}
