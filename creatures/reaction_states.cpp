// The states of a creature's own control logic that are not a job, a room or a fight:
// unconsciousness, landing after the hand, arriving from the ceiling, the slap and the
// short timed reactions, the chicken change and back, stepping out of a room, fleeing a
// hazard floor and wandering; with the cleanups and operations the table shares.

#include "creatures/reaction_states.h"

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/player.h"
#include "creatures/carry_states.h"
#include "creatures/combat_choice.h"
#include "creatures/combat_states.h"
#include "creatures/creature_graphics.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/group.h"
#include "creatures/hand.h"
#include "creatures/imp_common.h"
#include "creatures/imp_searches.h"
#include "creatures/instances.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/turning_and_sight.h"
#include "kernel/INITS.h"
#include "core/distance.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "render/graphic_frames.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/doors.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "rooms/room_states.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MOVE.h"
#include "world/collide.h"

using namespace imp;

namespace {

constexpr int kChickenSprite = 819;
constexpr int kShrinkElement = 59;

// Dereferences person_of without a test, so the creature must have a person record. Functions here
// that may be given a thing without one test person_of before calling this.
Person& person(Thing& creature) { return *person_of(creature); }

void set_captive(Thing& creature, bool on) {
  Person& p = person(creature);
  p.person_state_flags = uint8_t(on ? (p.person_state_flags | kPersonCaptive) : (p.person_state_flags & ~kPersonCaptive));
}

// Both ends belong to the range, which makes nine cube numbers, 294 to 302.
bool sacrifice_pool_cube(uint16_t cube) { return cube >= 294 && cube <= 302; }

bool flyer(const Thing& t) { return (t.physics_flags & kPhysNoGravity) != 0; }

// A fight the creature starts on landing: with an enemy, or a non-imp with an enemy heart.
bool start_landing_fight(Thing& creature) {
  // The order sets the priority: a creature that cannot fight stops here, an enemy found by
  // creature_choose_combat comes next, and a visible enemy heart is tried last. Imps never go for
  // the heart from here.
  if (!creature_can_fight(creature)) return false;
  if (creature_choose_combat(creature)) return true;
  if (creature.model == kImpKind) return false;
  Thing* heart = find_visible_enemy_dungeon_heart(creature);
  if (!heart) return false;
  // Seen, the heart ends the landing even when the present state refuses the fight.
  start_object_combat(creature, *heart);
  return true;
}

// Returns 2 on every path, so the landing is over once this has run. A fight takes precedence over
// sinking. On a slab of its own owner the creature is freed and initialised first, so a fight
// begun there does not start from the captive state.
int land_on_pool(Thing& creature, int slab_owner_here) {
  if (slab_owner_here == creature.owner) {
    set_captive(creature, false);
    initialise_creature_state(creature);
  }
  if (start_landing_fight(creature)) return 2;
  // Membership of a group ends before the creature sinks, so the group does not keep a member that
  // is going down in the pool.
  if (person(creature).group_leader != 0) remove_creature_from_group(creature);
  set_captive(creature, true);
  cleanup_and_set_creature_state(creature, kStateSinkInTemplePool);
  return 2;
}

bool leader_far_away(Thing& creature) {
  Thing* leader = get_group_leader(creature);
  // A creature without a leader, or one that leads the group itself, has nobody to be far from.
  if (!leader || leader->index == creature.index) return false;
  // A leader that is in limbo or being carried off has no useful position, so the distance is not
  // judged and the creature stays in the group.
  if ((leader->flags & kThingInLimbo) || (leader->move_flags & kMoveCarriedOff)) return false;
  // 1536 is six cells of 256 units, taken on the larger of the two axes. A leader exactly six
  // cells away is still near; one seven cells away in x (1792) is far, however small the
  // difference in y.
  return chebyshev_distance_2d(leader->pos, creature.pos) > 1536;
}

// Step 3 of a landing: the creature picks up a fight, a door or nearby work.
int land_and_look_around(Thing& creature, int slab_owner_here) {
  if (creature.model == kBileDemonKind)
    if (Dungeon* d = dungeon_get(creature.owner)) d->shake_turns = 96;
  initialise_creature_state(creature);
  // Captivity now follows the ground: cleared on a slab of the creature's owner, set on any other
  // slab, neutral ones included.
  set_captive(creature, slab_owner_here != creature.owner);
  reveal_area_at_slab(creature, thing_cell_x(creature), thing_cell_y(creature));
  if (leader_far_away(creature)) remove_creature_from_group(creature);
  // A result of 0 lets dropped_by_hand_state go on to land_in_room, while 2 means that something
  // to do was found and the landing is finished.
  if (!creature_can_fight(creature)) return 0;
  if (start_landing_fight(creature)) return 2;
  if (Thing* door = find_enemy_door_around(creature)) {
    start_door_combat(creature, *door);
    return 2;
  }
  // Neutral ground counts as own for an imp looking for work. The captive flag was set above in
  // that case because the owners differ, so it has to be cleared once a job is found.
  const bool own_ground = slab_owner_here == creature.owner || is_neutral(slab_owner_here);
  if (creature.model == kImpKind && own_ground && imp_find_job_near(creature)) {
    set_captive(creature, false);
    return 2;
  }
  return 0;
}

// Step 4: a job in the room the creature was dropped into.
int land_in_room(Thing& creature, uint16_t top_cube) {
  Room* room = room_at_thing_position(creature);
  if (!room) return 0;
  // Prisons and torture rooms take a creature whoever owns them. Any other room must belong to the
  // creature's owner, or the result is 0 and the caller gives it a fresh state.
  const bool any_owner = room->kind == kRoomPrison || room->kind == kRoomTorture;
  if (room->owner != creature.owner && !any_owner) return 0;
  if ((room->kind == kRoomEntrance || any_owner) && person(creature).group_leader != 0)
    remove_creature_from_group(creature);
  if (room->kind == kRoomTemple && sacrifice_pool_cube(top_cube)) return 0;
  const bool chicken = (person(creature).creature_flags & kCreatureChicken) != 0;
  // A chicken gets no job in a room other than a temple; it is initialised and the landing counts
  // as done.
  if (chicken && room->kind != kRoomTemple) {
    initialise_creature_state(creature);
    return 2;
  }
  if (!setup_creature_job_in_room(creature, room)) return 0;
  // Written after the setup has succeeded, so a refused job leaves the flags at the 0 that
  // dropped_by_hand_state put there.
  person(creature).room_job_flags = uint16_t(room_kind_job_flag(room->kind));
  return 2;
}

// The timer of a timed reaction, counted down while it runs; true when it has ended.
bool timer_ended(Person& p) {
  // The test comes before the decrement, so a timer of 3 gives false three times and true on the
  // fourth call.
  if (p.state_timer == 0) return true;
  --p.state_timer;
  return false;
}

void sound_every_32_turns(Thing& creature, Person& p, int occasion) {
  // The gap must be more than 32 turns: after a sound on turn 100 the next can come on turn 133.
  // The turn is kept in state_sound_turn, a field in which leave_room_state expects a room index,
  // so the two uses must not overlap.
  if (game.game_turn - p.state_sound_turn <= 32) return;
  thing_play_creature_sound(creature, occasion, 3, 0);
  p.state_sound_turn = game.game_turn;
}

int cheer_or_refuse(Thing& creature, int occasion, int instance) {
  Person& p = person(creature);
  if (timer_ended(p)) {
    // An instance still running when the timer ends is left to finish. The state is called again
    // on later turns and initialises the creature once the instance is over.
    if (!creature_is_using_instance(creature)) initialise_creature_state(creature);
    return 0;
  }
  sound_every_32_turns(creature, p, occasion);
  // While the timer runs, the instance is started again whenever the last one has ended, so the
  // gesture repeats for the whole reaction.
  if (!creature_is_using_instance(creature)) {
    set_creature_instance(creature, instance, 0, nullptr);
    p.instance_repeat = 1;
  }
  return 0;
}

// The creature's own animation holds still while the element stands in for it.
void show_shrink_element(Thing& creature, int sprite, int speed, int size) {
  creature.draw_flags |= kDrawHidden;
  creature.draw_class |= kDrawSkipAnimationOnce;
  // A new element is made on each call, with the size for that turn. If none can be created, the
  // creature stays hidden and nothing stands in for it on that turn.
  Thing* element = create_effect_element(creature.pos, kShrinkElement, creature.owner);
  if (!element) return;
  set_thing_sprite_animation(*element, sprite, speed, size, 0, 0, 2);
  element->draw_flags = uint8_t((element->draw_flags & ~0x20) | 0x10);
}

// Five tries of a walk to the cell plus a random offset of -2..2 in x, then in y.
bool wander_around(Thing& creature, int cx, int cy, bool new_centre) {
  for (int k = 0; k < 5; ++k) {
    const int x = cx + int(game_random(5)) - 2;
    const int y = cy + int(game_random(5)) - 2;
    // A try that falls off the 256 by 256 cell map is used up, not drawn again, so fewer than five
    // walks may be attempted near an edge.
    if (x < 0 || y < 0 || x > 255 || y > 255) continue;
    if (setup_person_move_to_cell(creature, x, y, 0)) {
      // The centre becomes the chosen destination, not the cell passed in. Later walks from
      // wander_near_point_state spread around that point.
      if (new_centre) set_wander_centre(person(creature), uint16_t(x), uint16_t(y));
      creature.pending_state = kStateWanderNearPoint;
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- captivity and landing ----

int unconscious_state(Thing& creature) {
  Person& p = person(creature);
  // The last turn counts down and wakes in the same call: with 1 left, the counter reaches 0 and
  // the drag links are cleared at once. A counter already at 0 does the same.
  if (p.unconscious_turns > 0) --p.unconscious_turns;
  if (p.unconscious_turns != 0) return 0;
  clear_drag_links(creature);
  return 1;
}

int unconscious_cleanup(Thing& creature) {
  // Runs as the cleanup of state 67, so the links are also dropped when the state is left before
  // the countdown has ended.
  clear_drag_links_of_dragged(creature);
  return 1;
}

int captive_flag_cleanup(Thing& creature) {
  // Tests for a person first because set_captive dereferences the record.
  if (person_of(creature)) set_captive(creature, false);
  return 1;
}

int dropped_by_hand_state(Thing& creature) {
  // Results: 0 for a thing without a person, 1 while the creature is still falling, 2 once it has
  // landed and been given something to do.
  if (!person_of(creature)) return 0;
  // The creature is held captive while it falls; the landing steps below decide whether it stays
  // so.
  set_captive(creature, true);
  const int x = thing_cell_x(creature), y = thing_cell_y(creature);
  const uint16_t top = get_top_cube_at(uint32_t(x), uint32_t(y));
  const int slab_owner_here = owner_of_cell_slab(x, y);
  // The pool is tested before the floor, so a creature over pool cubes goes to land_on_pool even
  // if it has not touched down yet. A flyer need not reach the floor in the other case either.
  if (sacrifice_pool_cube(top)) return land_on_pool(creature, slab_owner_here);
  if (!thing_on_floor(creature) && !flyer(creature)) return 1;
  Person& p = person(creature);
  p.room_job_flags = 0;
  // Chickens skip the search for fights, doors and work and go straight to the room step.
  if (!(p.creature_flags & kCreatureChicken)) {
    const int r = land_and_look_around(creature, slab_owner_here);
    if (r) return r;
  }
  if (land_in_room(creature, top)) return 2;
  set_captive(creature, false);
  initialise_creature_state(creature);
  return 2;
}

int arrive_from_ceiling_state(Thing& creature) {
  Person& p = person(creature);
  // The timer is read as signed because it passes below zero. Starting at 2, it counts for two
  // turns, places the creature under the ceiling on the third and stores -1. From then on the
  // negative value means falling, and each turn tests for the landing.
  const int16_t timer = int16_t(p.state_timer);
  if (timer == 0) {
    Coord3d pos = creature.pos;
    const int32_t z = int32_t(get_map_ceiling_height(pos)) - int32_t(creature.solid_height) - 1;
    // Height is unsigned, so a negative result would wrap to a great height; it is held at 0. With
    // a ceiling at 2048 and a solid height of 256 the creature starts at 1791.
    pos.z = uint16_t(z < 0 ? 0 : z);
    move_thing_in_map(creature, pos);
  } else if (timer < 0 && (thing_on_floor(creature) || flyer(creature))) {
    initialise_creature_state(creature);
    return 0;
  }
  p.state_timer = uint16_t(timer - 1);
  return 0;
}

// ---- the slap and the timed reactions ----

int slapped_state(Thing& creature) {
  Person& p = person(creature);
  // The reaction ends in the same call that brings the counter to 0, so a count of 1 goes straight
  // on to choosing the next state.
  if (p.slap_reaction_turns != 0) {
    --p.slap_reaction_turns;
    if (p.slap_reaction_turns != 0) return 0;
  }
  const int saved = p.saved_state, pending = p.saved_pending_state;
  // The interrupted state and its pending state are resumed directly if neither has a cleanup
  // hook. Otherwise a prisoner or a tortured creature gets its state from the room it is in, and
  // any other creature starts afresh.
  const bool cleanup = (creature_state_info(saved).hooks & kHasCleanup) ||
                       (pending != 0 && (creature_state_info(pending).hooks & kHasCleanup));
  if (!cleanup) {
    internal_set_creature_state(creature, saved);
    creature.pending_state = uint8_t(pending);
  } else if (saved == kStateInPrison || saved == kStateBeingTortured || pending == kStateInPrison ||
             pending == kStateBeingTortured) {
    set_creature_state_from_room(creature);
  } else {
    initialise_creature_state(creature);
  }
  p.need_scratch[2] = 0;  // the 16-bit scratch at +53
  p.need_scratch[3] = 0;
  return 1;
}

int celebrate_state(Thing& creature) { return cheer_or_refuse(creature, 3, 34); }
int refuse_job_state(Thing& creature) { return cheer_or_refuse(creature, 4, 44); }

int sulk_state(Thing& creature) {
  Person& p = person(creature);
  if (timer_ended(p)) {
    // Recorded when the sulk ends, so a wait measured from last_sulk_turn does not include the
    // sulk itself.
    p.last_sulk_turn = game.game_turn;
    initialise_creature_state(creature);
    return 0;
  }
  sound_every_32_turns(creature, p, 4);
  return 0;
}

int alert_enemy_seen_state(Thing& creature) {
  Person& p = person(creature);
  if (timer_ended(p)) {
    p.last_alert_turn = game.game_turn;
    initialise_creature_state(creature);
    return 0;
  }
  // This runs every turn of the alert, so without the test the sample would be started again each
  // time.
  if (!thing_sample_playing(creature, 171)) thing_play_sample(creature, 171, 100, 0, 3, 1, 6, 256);
  return 0;
}

// ---- the chicken ----

int become_chicken_state(Thing& creature) {
  Person& p = person(creature);
  creature_set_speed(creature, 0);
  // The count drops before the drawing, so a timer of 10 is first drawn at 9 with size 1380,
  // shrinks by 120 a turn to 420 at 1, and the change happens on the tenth call.
  if (p.state_timer > 0) --p.state_timer;
  if (p.state_timer != 0) {
    show_shrink_element(creature, kChickenSprite, 0, 120 * p.state_timer + 300);
    return 0;
  }
  // The flag changes before set_creature_size is called, so that call already sees the new form.
  // The draw flag cleared next is the one show_shrink_element set; without this the creature would
  // stay invisible.
  p.creature_flags |= kCreatureChicken;
  creature.draw_flags &= uint8_t(~kDrawHidden);
  set_creature_size(creature);
  internal_set_creature_state(creature, kStateChickenWanders);
  return 1;
}

int stop_being_chicken_state(Thing& creature) {
  Person& p = person(creature);
  creature_set_speed(creature, 0);
  if (p.state_timer > 0) --p.state_timer;
  if (p.state_timer != 0) {
    // Grows to nearly full size as the timer falls. At experience level 4 the full size is 360, so
    // a timer of 9 gives 36 and a timer of 1 gives 324. The timer must not exceed 10 here, or the
    // size turns negative.
    const int size = (300 + 15 * p.experience_level) * (10 - p.state_timer) / 10;
    show_shrink_element(creature, creature_anim_sprite(creature, 0), 256, size);
    return 1;
  }
  creature.draw_flags &= uint8_t(~kDrawHidden);
  p.hold_flags &= uint8_t(~0x01);
  p.creature_flags &= uint8_t(~kCreatureChicken);
  set_creature_size(creature);
  initialise_creature_state(creature);
  return 1;
}

// ---- leaving a room, hazards and wandering ----

int leave_room_state(Thing& creature) {
  Person& p = person(creature);
  Room* room = room_at_thing_position(creature);
  // For this state the low 16 bits of state_sound_turn hold the index of the room to leave.
  // Whoever starts the state must store it there, and no sound turn may be written over it
  // meanwhile.
  const uint16_t stored = uint16_t(p.state_sound_turn & 0xFFFF);
  // Standing in a different room counts as being out, as does standing on a cell without the room
  // flag.
  const bool in_room = (map_element_of(creature.pos).flags & kCellRoom) && room && room->index == stored;
  if (!in_room) {
    initialise_creature_state(creature);
    return 1;
  }
  Coord3d out{};
  const int way = find_way_out_of_room(creature, out, room);
  p.room_job_flags = 0;
  // No route this time: the state is kept, and the next call draws another starting slab. A
  // negative result means that there is no slab to go to, so the creature gives up and is
  // initialised.
  if (way == 0) return 1;
  if (way < 0) {
    initialise_creature_state(creature);
    return 1;
  }
  // The pending state brings the creature back here after the walk, where the room test above ends
  // the state if it is really out.
  if (setup_person_move_to_cell(creature, out.x >> 8, out.y >> 8, 0)) creature.pending_state = kStateLeaveRoom;
  else report_error("CRTRSTAT", __LINE__, "Cannot nav outside room");
  return 1;
}

// No flight is set up here: the creature is given a fresh state, and the result of that call is
// passed on.
int flee_hazard_state(Thing& creature) { return initialise_creature_state(creature); }

int neutral_wander_state(Thing& creature) {
  // Moves one step at a time and names itself as the pending state, so the wandering continues
  // after each step.
  if (setup_random_adjacent_move(creature)) creature.pending_state = kStateNeutralWanders;
  return 1;
}

int wander_near_start_state(Thing& creature) {
  if (wander_around(creature, thing_cell_x(creature), thing_cell_y(creature), true)) {
    // Ten further walks are allowed after this first one, which makes eleven at most.
    set_wander_count(person(creature), 10);
    return 1;
  }
  initialise_creature_state(creature);
  return 0;
}

int wander_near_point_state(Thing& creature) {
  Person& p = person(creature);
  if (wander_count(p) != 0) {
    set_wander_count(p, uint16_t(wander_count(p) - 1));
    // The lowered count is kept aside and written back after the walk is set up, so it holds
    // whatever the setup does to the person record. The centre is not moved, so every destination
    // stays within two cells of it in x and y and the creature does not drift away.
    const uint16_t count = wander_count(p);
    if (wander_around(creature, wander_centre_x(p), wander_centre_y(p), false)) {
      set_wander_count(p, count);
      return 1;
    }
  }
  // Reached when the count has run out or when none of the five tries gave a walk.
  initialise_creature_state(creature);
  return 0;
}

// ---- shared pieces ----

int room_work_state_cleanup(Thing& creature) {
  remove_creature_from_room(creature);
  return 1;
}

int tunnel_state_enter_slab(Thing& creature) {
  Person* p = person_of(creature);
  if (!p) return 0;
  for (int player = 0; player < 5; ++player) {
    const Player* pl = player_get(player);
    const Dungeon* d = dungeon_get(player);
    // The heart is checked here because its position is used below without another test.
    if (!pl || !(pl->flags & kPlayerInUse) || pl->kind != 1 || !d || !thing_get(d->heart_thing)) continue;
    // One bit per player remembers that this creature has already been announced: player 2 has bit
    // value 4. This keeps the counter, the event and the message to one per creature and player.
    if (p->role_137[1] & (1u << player)) continue;
    const Thing* heart = thing_get(d->heart_thing);
    // A player is alerted if the creature can reach the heart and its cell is revealed to that
    // player. If either fails, the bit stays clear and the test is repeated on a later slab.
    if (!creature_has_path_to(creature, heart->pos, 0)) continue;
    if (!cell_revealed(thing_cell_x(creature), thing_cell_y(creature), player)) continue;
    p->role_137[1] = uint8_t(p->role_137[1] | (1u << player));
    Dungeon* dm = dungeon_get(player);
    dm->script_counters[5] = uint16_t(dm->script_counters[5] + 1);
    create_event(creature.pos.x, creature.pos.y, 4, player, 0);
    if (player == local_player_number) play_announcer_message(7, 0, 0);
  }
  return 1;
}

Thing* find_enemy_door_around(Thing& creature) {
  static const int kDir[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  // A random first direction avoids favouring one side. Starting at 2, the order is 2, 3, 0, 1,
  // and the creature's own slab comes last as the fifth try.
  int d = int(game_random(4));
  const int sx = thing_slab_x(creature), sy = thing_slab_y(creature);
  for (int k = 0; k < 5; ++k) {
    const int x = k < 4 ? sx + kDir[d][0] : sx, y = k < 4 ? sy + kDir[d][1] : sy;
    if (slab_on_map(x, y)) {
      // Cells are three to a slab, so 3 * x + 1 is the middle one. Any door with another owner is
      // accepted.
      Thing* door = find_door_on_slab(3 * x + 1, 3 * y + 1);
      if (door && door->owner != creature.owner) return door;
    }
    d = (d + 1) % 4;
  }
  return nullptr;
}

int setup_move_to_nearby_free_cell(Thing& creature) {
  static const int kCell[9][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  // Looks through the first 32 spiral offsets and takes the first cell that a walk can be set up
  // to. Slabs off the map or without floor are passed over before any random number is drawn for
  // them.
  for (int i = 0; i < 32; ++i) {
    const int sx = thing_slab_x(creature) + spiral_offsets[i].dx, sy = thing_slab_y(creature) + spiral_offsets[i].dy;
    if (!slab_on_map(sx, sy) || !slab_kind_attributes(slab_kind_at(sx, sy)).is_floor) continue;
    const int start = int(game_random(9));
    // Goes through all nine cells of the slab once from a random start, wrapping round. Slab 10 in
    // x covers cells 30 to 32.
    for (int k = 0; k < 9; ++k) {
      const int x = 3 * sx + 1 + kCell[(start + k) % 9][0], y = 3 * sy + 1 + kCell[(start + k) % 9][1];
      if (map_element_at(uint32_t(x), uint32_t(y)).flags & kCellSolid) continue;
      if (setup_person_move_to_cell(creature, x, y, 0)) return 1;
    }
  }
  return 0;
}

int find_way_out_of_room(Thing& creature, Coord3d& out, Room* room) {
  // Index steps to the eight surrounding slabs on a map 85 slabs wide: 85 is one row, 1 is one
  // column.
  static const int kNeighbour[8] = {-86, -85, -84, -1, 1, 84, 85, 86};
  if (!room || room->slab_count == 0) return -1;
  const uint32_t start = game_random(room->slab_count);
  const SlabMap& here = slab_at_cell(uint32_t(thing_cell_x(creature)), uint32_t(thing_cell_y(creature)));
  // Two passes: from the drawn slab to the end, then from the first slab.
  for (int pass = 0; pass < 2; ++pass) {
    uint32_t position = 0;
    int result = -1;
    for_each_room_slab(*room, [&](uint32_t slab) {
      // Together the passes visit each slab of the room once. With five slabs and a start of 3,
      // the first pass looks at 3 and 4, the second at 0, 1 and 2.
      const bool in_pass = pass == 0 ? position >= start : position < start;
      ++position;
      if (!in_pass) return true;
      for (int n : kNeighbour) {
        const int32_t other = int32_t(slab) + n;
        if (other < 0 || other >= kSlabCount) continue;
        const SlabMap& s = game.slab_map[other];
        // A slab counts as outside if it is safe land and differs in kind or owner from the slab
        // the creature stands on.
        if (!slab_is_safe_land(s.slab) || (s.slab == here.slab && slab_owner(s) == slab_owner(here))) continue;
        const int x = 3 * (other % kSlabsPerSide) + 1, y = 3 * (other / kSlabsPerSide) + 1;
        out = cell_centre(x, y);
        out.z = uint16_t(get_thing_height_at(creature, out));
        // The search stops at the first outside slab even if no route leads there, so 0 speaks for
        // that slab alone and a later call may do better. In that case out has already been
        // overwritten.
        result = init_creature_route_to(creature, out, 0) ? 1 : 0;
        return false;
      }
      // Returning true moves on to the next room slab; false ends the walk over the room.
      return true;
    });
    if (result >= 0) return result;
  }
  return -1;
}

void register_carry_and_reaction_states() {
  // Each row gives the state number, the function that runs the state and then its optional hooks,
  // the cleanup first; nullptr means none. The numbers must agree with the state constants used
  // elsewhere, since a creature's state is looked up by number.
  register_creature_state(11, imp_pick_up_crate_for_trap_state, nullptr, nullptr, nullptr);
  register_creature_state(12, imp_arm_trap_state, drop_carried_thing_cleanup, nullptr, nullptr);
  register_creature_state(13, imp_pick_up_crate_for_workshop_state, nullptr, nullptr, nullptr);
  register_creature_state(16, imp_drop_crate_in_workshop_state, drop_carried_thing_cleanup, nullptr, nullptr);
  register_creature_state(48, neutral_wander_state, nullptr, nullptr, neutral_wanders_move_check);
  register_creature_state(53, wander_near_start_state, nullptr, nullptr, nullptr);
  register_creature_state(54, wander_near_point_state, nullptr, nullptr, nullptr);
  register_creature_state(66, slapped_state, nullptr, nullptr, nullptr);
  register_creature_state(67, unconscious_state, unconscious_cleanup, nullptr, nullptr);
  register_creature_state(68, imp_pick_up_unconscious_state, nullptr, nullptr, nullptr);
  register_creature_state(72, imp_drop_unconscious_in_prison_state, imp_drop_unconscious_cleanup, nullptr, nullptr);
  register_creature_state(91, dropped_by_hand_state, captive_flag_cleanup, nullptr, nullptr);
  register_creature_state(96, arrive_from_ceiling_state, nullptr, nullptr, nullptr);
  register_creature_state(100, imp_pick_up_spellbook_state, nullptr, nullptr, nullptr);
  register_creature_state(101, imp_drop_spellbook_state, drop_carried_thing_cleanup, nullptr, nullptr);
  register_creature_state(102, imp_pick_up_body_state, nullptr, nullptr, nullptr);
  register_creature_state(103, imp_drop_body_state, drop_carried_thing_cleanup, nullptr, nullptr);
  register_creature_state(107, leave_room_state, nullptr, nullptr, nullptr);
  register_creature_state(120, become_chicken_state, nullptr, nullptr, nullptr);
  register_creature_state(121, stop_being_chicken_state, nullptr, nullptr, nullptr);
  register_creature_state(124, alert_enemy_seen_state, nullptr, nullptr, nullptr);
  register_creature_state(125, sulk_state, nullptr, nullptr, nullptr);
  register_creature_state(127, celebrate_state, nullptr, nullptr, nullptr);
  register_creature_state(140, refuse_job_state, nullptr, nullptr, nullptr);
  register_creature_state(143, flee_hazard_state, nullptr, nullptr, nullptr);
}
