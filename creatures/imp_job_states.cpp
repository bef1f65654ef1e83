// The states imps pass through at work: each checks on arrival that the job still
// holds, faces the work and starts the instance that does it; the instance repeats while
// the state keeps starting it. Every failure sends the imp to look for its next job.
#include "creatures/imp_job_states.h"

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "creatures/damage_and_death.h"
#include "creatures/imp_common.h"
#include "creatures/imp_job_choice.h"
#include "creatures/imp_job_internal.h"
#include "creatures/imp_predicates.h"
#include "creatures/imp_searches.h"
#include "creatures/imp_tasks.h"
#include "creatures/imptool.h"
#include "creatures/instances.h"
#include "creatures/turning_and_sight.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/room_storage.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MOVE.h"
#include "world/collide.h"

using namespace imp;

namespace {

// Runs an imp's work as a chain of state functions called through the table that
// register_imp_job_states fills. A walk ends in an arrival state, which hands over to a working
// state, and that one keeps testing the job until stop_work leads to the next-job state. That
// state runs the loop of the current work mode, or resets the imp when there is nothing to do. The
// task slot, task cell, wall cell and work mode kept on the Person link the steps, and the state
// numbers also tell other imps which cells are taken.
constexpr int kInstanceDig = 30, kInstanceClaim = 31, kInstanceConvert = 32, kInstanceReinforce = 35;
constexpr int kInstanceIdleA = 46, kInstanceIdleB = 47;

int look_for_next_job(Thing& imp) {
  internal_set_creature_state(imp, kStateImpLooksForNextJob);
  return 1;
}

// The instance is cleared first, because one left running would stop start_instance_unless_running
// from starting the next job's.
int stop_work(Thing& imp) {
  clear_creature_instance(imp);
  return look_for_next_job(imp);
}

// Working states run repeatedly while an instance plays, so starting it without this test would
// restart it each time.
void start_instance_unless_running(Thing& imp, int instance) {
  if (!creature_is_using_instance(imp)) set_creature_instance(imp, instance, 0, nullptr);
}

int own_slab_x(const Thing& imp) { return thing_slab_x(imp); }
int own_slab_y(const Thing& imp) { return thing_slab_y(imp); }

int arrive_at_dig(Thing& imp, int next_state) {
  Person* p = person_of(imp);
  if (!p) return 0;
  // Another imp may have begun digging from this cell during the walk. The same task is then tried
  // again through imp_dig_again before the imp gives it up.
  if (cell_has_digging_imp(imp, thing_cell_x(imp), thing_cell_y(imp))) {
    if (!imp_dig_again(imp, creature_task_cell(*p))) look_for_next_job(imp);
    return 1;
  }
  internal_set_creature_state(imp, next_state);
  return 1;
}

bool dig_task_holds(const Thing& imp, const Person& p) {
  const int slot = imp_task_slot(p);
  const uint16_t cell = creature_task_cell(p);
  // The slot may have been freed or reused since the walk began, so it must still hold the cell
  // the imp was sent to.
  if (imp_task_cell(imp.owner, slot) != cell) return false;
  if (!on_target_cell(imp)) return false;
  const int sx = map_to_slab[cell_x(cell)], sy = map_to_slab[cell_y(cell)];
  // Gem work ends when the pile under the imp is full, since surplus gold is dropped there.
  // find_dig_approach refuses such cells too, so a new search leads elsewhere.
  return !(slab_on_map(sx, sy) && slab_kind_at(sx, sy) == kSlabGem &&
           cell_has_full_gold_pile(uint16_t(thing_cell_x(imp)), uint16_t(thing_cell_y(imp))));
}

// A mining imp over its limit: to the treasury at most once every 128 turns, else the
// surplus drops beside it.
bool shed_surplus_gold(Thing& imp, Person& p) {
  const int32_t limit = gold_limit(imp);
  if (gold_carried(imp) <= limit) return false;
  if (game.game_turn - imp_treasury_turn(p) > kTreasuryRetryTurns) {
    if (imp_take_gold_to_treasury(imp)) return true;
    // Stamped only when the trip could not start; a trip that starts returns above with the whole
    // load still carried.
    set_imp_treasury_turn(p, game.game_turn);
  }
  // With a limit of 100 and 130 carried, 30 go to the pile and 100 stay with the imp.
  add_gold_to_pile_at(gold_carried(imp) - limit, imp.pos);
  set_gold_carried(imp, limit);
  return false;
}

// Serves both the digging and the mining state; the kind stored in the task, not the state,
// decides whether surplus gold is shed. Returns 0 while the imp is still turning, so the instance
// starts only once it faces the task.
int dig_or_mine(Thing& imp) {
  Person* p = person_of(imp);
  if (!p) return 0;
  if (!dig_task_holds(imp, *p)) return stop_work(imp);
  const uint16_t cell = creature_task_cell(*p);
  if (creature_turn_to_pos(imp, cell_centre(cell_x(cell), cell_y(cell))) != 0) return 0;
  const int kind = imp_task_kind(imp.owner, imp_task_slot(*p));
  if (kind == kTaskFree) return stop_work(imp);
  start_instance_unless_running(imp, kInstanceDig);
  if (kind == kTaskMine) shed_surplus_gold(imp, *p);
  return 1;
}

// Both lookups must agree on the room. The room reference is written even when the answer is
// false, so it may be used only after true.
bool in_own_treasury(const Thing& imp, Room*& room) {
  room = room_at_thing_position(imp);
  if (!room || room->kind != kRoomTreasure || room->owner != imp.owner) return false;
  return room_get(slab_at_cell(uint32_t(thing_cell_x(imp)), uint32_t(thing_cell_y(imp))).room) == room;
}

// Gold is kept at the slab's centre cell, whichever cell the imp stands on. The imp loses only
// what the hoard accepted, so an overflow, or a hoard that could not be created, leaves the rest
// with it.
void store_gold(Thing& imp, Room& room) {
  const int x = 3 * thing_slab_x(imp) + 1, y = 3 * thing_slab_y(imp) + 1;
  const int32_t gold = gold_carried(imp);
  if (Thing* hoard = find_gold_hoard_on_cell(uint16_t(x), uint16_t(y))) {
    set_gold_carried(imp, gold - add_gold_to_hoard(*hoard, room, gold));
    return;
  }
  Coord3d pos = cell_centre(x, y);
  pos.z = imp.pos.z;
  if (Thing* hoard = create_gold_hoard(room, pos, gold)) set_gold_carried(imp, gold - thing_gold(*hoard));
}

int8_t spin_element_kind(int owner) {
  static const int8_t kKind[6] = {54, 79, 80, 81, 82, 82};
  // The range test protects the table; an owner outside 0 to 5 gets 82.
  return owner >= 0 && owner < 6 ? kKind[owner] : 82;
}

}  // namespace

int imp_idle_state(Thing& imp) {
  Person* p = person_of(imp);
  if (!p) return 0;
  // Nothing is tried in the first two turns: with a stored turn of 500, turns 500 and 501 return
  // here and 502 goes on.
  if (int32_t(game.game_turn - p->state_sound_turn) <= 1) return 0;
  // The order sets the priority: each call runs only if the one before it gave 0, so an idle pause
  // is rolled only when no work was found.
  if (imp_state_job_loop(imp) || imp_state_find_job(imp) || imp_random_idle(imp)) return 1;
  if (setup_random_adjacent_move(imp)) {
    imp.pending_state = kStateImpIdle;
    return 1;
  }
  // Counted only when not even a random step could start. The sum is done unsigned so that it
  // wraps without signed overflow.
  if (Dungeon* d = dungeon_get(imp.owner)) d->imps_without_work = int32_t(uint32_t(d->imps_without_work) + 1u);
  return 0;
}

int imp_arrives_at_dig_state(Thing& imp) { return arrive_at_dig(imp, kStateImpDigs); }
int imp_arrives_at_mine_state(Thing& imp) { return arrive_at_dig(imp, kStateImpMines); }
int imp_digs_state(Thing& imp) { return dig_or_mine(imp); }
int imp_mines_state(Thing& imp) { return dig_or_mine(imp); }

int imp_takes_gold_to_treasury_state(Thing& imp) {
  if (gold_carried(imp) <= 0) return initialise_creature_state(imp);
  Room* room = nullptr;
  if (!in_own_treasury(imp, room)) return look_for_next_job(imp);
  store_gold(imp, *room);
  thing_play_sample(imp, 32 + int(display_random(3)), 100, 0, 3, 0, 2, 256);
  // The capacities are read after storing, so an imp with gold left moves on to another slab of
  // the room and enters this same state again.
  if (gold_carried(imp) > 0 && room->used_capacity < room->total_capacity && find_treasure_slab_with_space(imp, *room)) {
    imp.pending_state = kStateImpTakesGoldToTreasury;
    return 1;
  }
  return look_for_next_job(imp);
}

// Only the work mode's loop is asked here; the job stack is read from the idle state.
int imp_looks_for_next_job_state(Thing& imp) {
  if (imp_state_job_loop(imp)) return 1;
  return initialise_creature_state(imp);
}

int imp_arrives_at_claim_path_state(Thing& imp) {
  const bool valid = slab_is_claimable_path(imp, own_slab_x(imp), own_slab_y(imp));
  internal_set_creature_state(imp, valid ? kStateImpClaimsPath : kStateImpLooksForNextJob);
  return 1;
}

int imp_claims_path_state(Thing& imp) {
  // Tested on each run, so the imp also leaves when the slab stops being path or another creature
  // is claiming it.
  if (!on_target_cell(imp) || !slab_is_claimable_path(imp, own_slab_x(imp), own_slab_y(imp))) return stop_work(imp);
  start_instance_unless_running(imp, kInstanceClaim);
  return 1;
}

int imp_idle_animation_state(Thing& imp) {
  Person* p = person_of(imp);
  if (!p) return 0;
  creature_heal(imp, 10);
  if (p->state_timer > 0) --p->state_timer;
  const bool busy = creature_is_using_instance(imp);
  // The timer does not cut an animation short: at zero, the switch waits until the running
  // instance has ended.
  if (p->state_timer == 0) {
    if (!busy) internal_set_creature_state(imp, imp.pending_state);
    return 1;
  }
  if (!busy) set_creature_instance(imp, (game_random(0) & 7) == 0 ? kInstanceIdleA : kInstanceIdleB, 0, nullptr);
  return 1;
}

int imp_picks_up_gold_state(Thing& imp) {
  const int32_t room_left = gold_limit(imp) - gold_carried(imp);
  if (room_left > 0) {
    // Takes no more than the free load: with a limit of 100 and 80 carried, at most 20.
    const int32_t got = take_gold_from_cell(thing_cell_x(imp), thing_cell_y(imp), room_left);
    set_gold_carried(imp, gold_carried(imp) + got);
  }
  return look_for_next_job(imp);
}

int imp_arrives_at_claim_room_state(Thing& imp) {
  const bool valid = slab_is_convertible(imp, own_slab_x(imp), own_slab_y(imp));
  internal_set_creature_state(imp, valid ? kStateImpClaimsRoom : kStateImpLooksForNextJob);
  return 1;
}

int imp_claims_room_state(Thing& imp) {
  if (!on_target_cell(imp)) return stop_work(imp);
  const int sx = own_slab_x(imp), sy = own_slab_y(imp);
  if (slab_is_convertible(imp, sx, sy)) {
    // This early return means the owner is warned only when a new convert instance starts, not on
    // each run.
    if (creature_is_using_instance(imp)) return 1;
    set_creature_instance(imp, kInstanceConvert, 0, nullptr);
    if (slab_kind_attributes(slab_kind_at(sx, sy)).category != kSlabCategoryRoom) return 1;
    const Room* room = room_get(slab_at(uint32_t(sx), uint32_t(sy)).room);
    if (!room) return 1;
    // Turns the centre cell into a position at the middle of that cell: cell 10 becomes 10 * 256 +
    // 128 = 2688. The event goes to the owner of the room, not of the imp.
    create_event_or_update_nearby(room->centre_x * 256 + 128, room->centre_y * 256 + 128, 19, room->owner, 0);
    if (room->owner == local_player_number) play_announcer_message(15, 400, 0);
    return 1;
  }
  if (slab_is_claimable_path(imp, sx, sy)) {
    const Person* p = person_of(imp);
    // Once the slab has become plain path, the same state goes on to claim it. The test is for the
    // claim instance, not for any instance, so a convert instance still running is replaced.
    if (p && p->current_instance != kInstanceClaim) set_creature_instance(imp, kInstanceClaim, 0, nullptr);
    return 1;
  }
  return stop_work(imp);
}

int new_imp_emerges_state(Thing& imp) {
  if (thing_on_floor(imp)) {
    if (!imp_find_job_near(imp)) initialise_creature_state(imp);
    return 1;
  }
  const uint32_t turns = game.game_turn - imp.creation_turn;
  if (turns % 2 == 0) create_effect_element(imp.pos, spin_element_kind(imp.owner), imp.owner);
  const uint32_t spin = creature_stats_of(imp.model).max_turn_rate;
  // The angle comes from the age, not from the last angle: 21 turns at a rate of 100 give 2100,
  // which wraps to 52 of 2048.
  creature_turn_to_angle(imp, int32_t((turns * spin) % 2048u));
  return 0;
}

int imp_arrives_at_reinforce_state(Thing& imp) {
  Person* p = person_of(imp);
  if (!p) return 0;
  // As with digging, a cell taken during the walk leads to another try at the same wall before the
  // imp looks elsewhere.
  if (cell_has_reinforcing_imp(imp, thing_cell_x(imp), thing_cell_y(imp))) {
    if (!imp_reinforce_again(imp, imp_wall_cell(*p))) look_for_next_job(imp);
    return 1;
  }
  internal_set_creature_state(imp, kStateImpReinforces);
  return 1;
}

int imp_reinforces_state(Thing& imp) {
  Person* p = person_of(imp);
  if (!p || !on_target_cell(imp)) return stop_work(imp);
  const uint16_t wall = imp_wall_cell(*p);
  switch (slab_is_reinforceable_wall(imp, map_to_slab[cell_x(wall)], map_to_slab[cell_y(wall)])) {
    case 1:
      if (creature_turn_to_pos(imp, cell_centre(cell_x(wall), cell_y(wall))) == 0)
        start_instance_unless_running(imp, kInstanceReinforce);
      return 1;
    case -1:
      // The wall now has a dig task. The mode is changed before stop_work, so the next-job state
      // goes on with the digging loop.
      set_imp_work_mode(*p, kModeDig);
      set_creature_task_cell(*p, slab_centre_cell(own_slab_x(imp), own_slab_y(imp)));
      return stop_work(imp);
    default: return stop_work(imp);
  }
}

// These numbers are written as plain literals elsewhere: the job takers route to 9, 70 and 73, and
// the predicates look for 4, 5, 10, 74 and 98. Renumbering a row means changing those places too.
void register_imp_job_states() {
  register_creature_state(1, imp_idle_state, nullptr, nullptr, nullptr);
  register_creature_state(2, imp_arrives_at_dig_state, nullptr, nullptr, nullptr);
  register_creature_state(3, imp_arrives_at_mine_state, nullptr, nullptr, nullptr);
  register_creature_state(4, imp_digs_state, nullptr, nullptr, nullptr);
  register_creature_state(5, imp_mines_state, nullptr, nullptr, nullptr);
  register_creature_state(7, imp_takes_gold_to_treasury_state, nullptr, nullptr, nullptr);
  register_creature_state(8, imp_looks_for_next_job_state, nullptr, nullptr, nullptr);
  register_creature_state(9, imp_arrives_at_claim_path_state, nullptr, nullptr, nullptr);
  register_creature_state(10, imp_claims_path_state, nullptr, nullptr, nullptr);
  register_creature_state(69, imp_idle_animation_state, nullptr, nullptr, nullptr);
  register_creature_state(70, imp_picks_up_gold_state, nullptr, nullptr, nullptr);
  register_creature_state(73, imp_arrives_at_claim_room_state, nullptr, nullptr, nullptr);
  register_creature_state(74, imp_claims_room_state, nullptr, nullptr, nullptr);
  register_creature_state(81, new_imp_emerges_state, nullptr, nullptr, nullptr);
  register_creature_state(97, imp_arrives_at_reinforce_state, nullptr, nullptr, nullptr);
  register_creature_state(98, imp_reinforces_state, nullptr, nullptr, nullptr);
}
