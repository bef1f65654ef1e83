// A Gaoler's creature with nothing to do: its free will (lair, jobs, liked jobs, sleep,
// walks), the states reached from there and from its owner's powers, the idle
// self-spells, and every player's two wander lists.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/combat_choice.h"
#include "creatures/combat_states.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/fight_record.h"
#include "creatures/Evil.h"
#include "creatures/Anger.h"
#include "creatures/instances.h"
#include "creatures/moodneed.h"
#include "creatures/life_helpers.h"
#include "core/records/person.h"
#include "creatures/reaction_states.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/turning_and_sight.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/room_kind_common.h"
#include "rooms/doors.h"
#include "rooms/research.h"
#include "rooms/room_kinds.h"
#include "rooms/room_workers.h"
#include "rooms/hatchery.h"
#include "rooms/lairs.h"
#include "rooms/training.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ROUTES.h"
#include "world/SLAB.h"

namespace {

using creature_life::random_step;
using creature_life::turn;
using creature_life::turns_since_above;
using creature_life::walk_to;

constexpr const char* kModule = "Evil";
constexpr int kTotalPay = 4707;
constexpr int kNoLairEvent = 17;

// One bit a job, so that liked_jobs can hold several at once, while main_job is compared as a
// whole value.
enum JobFlag : uint32_t {
  kJobResearch = 4,
  kJobTrain = 8,
  kJobManufacture = 16,
  kJobScavenge = 32,
  kJobTorture = 64,
  kJobFightEvent = 128,
  kJobStalk = 256,
  kJobGuard = 512,
  kJobPray = 4096,
  kJobVisitPrisoners = 8192,
  kJobWanderDungeon = 16384,
};

void tell_owner(const Thing& c, int message, int interval) {
  if (c.owner == local_player_number) play_announcer_message(message, interval, 0);
}
const CreatureStats& stats_of(const Thing& c) { return creature_stats_of(c.model); }

// ---- job choice ----

// The kind-specific condition of a room job.
bool may_take_room_job(const Thing& c, uint32_t job, bool for_choice) {
  // The owner's means to pay for training are asked only with for_choice set, as
  // creature_choose_job does. A liked job comes here without it, so liked training is not held
  // back by this test.
  const CreatureStats& s = stats_of(c);
  switch (job) {
    case kJobTrain: return creature_can_train(c) && (!for_choice || dungeon_can_pay_training(c));
    case kJobResearch: return creature_can_research(c);
    case kJobManufacture: return s.may_manufacture != 0;
    case kJobScavenge: return s.may_scavenge != 0 && dungeon_can_afford_creature(c.owner, c.model);
    default: return true;
  }
}

int room_job_in_nearest(Thing& c, uint32_t job) {
  Room* room = find_nearest_room_with_free_space(c, c.owner, job_flag_room_kind(int(job)), 0, 1);
  return room != nullptr && setup_creature_job_in_room(c, room) ? 1 : 0;
}

int start_stalking(Thing& c) {
  if (!external_set_creature_state(c, kStateStalkEnemy)) return 0;
  // With the target cleared, stalk_enemy_state has nobody to follow until its own search is due
  // and finds a creature.
  set_stalked(*person_of(c), 0, 0);
  return 1;
}

int visit_prisoners(Thing& c) {
  // Needs both instance 7 and one of the owner's prisons with used capacity; an empty prison gives
  // no visit.
  if (!creature_instance_is_available(c, 7) || find_room_with_used_capacity(c, c.owner, kRoomPrison, 0, 1) == nullptr)
    return 0;
  return external_set_creature_state(c, kStateVisitPrisoners);
}

int try_liked_job(Thing& c, uint32_t job) {
  switch (job) {
    case kJobVisitPrisoners: return visit_prisoners(c);
    case kJobStalk: return start_stalking(c);
    case kJobWanderDungeon: return external_set_creature_state(c, kStateWanderDungeon);
    default: return may_take_room_job(c, job, false) ? room_job_in_nearest(c, job) : 0;
  }
}

// The place of the highest set bit, not the number of set bits: 12 (binary 1100) gives 4. A mask
// of 0 gives 0, which liked_job_roll could not divide by; idle_choice turns such creatures away
// first.
int bit_length(uint32_t mask) {
  int n = 0;
  while (mask >> n) ++n;
  return n;
}

// The order in which liked jobs are tried, which is not the order of their bits. An earlier job
// that can start keeps the later ones from being asked.
constexpr uint32_t kLikedJobOrder[] = {kJobTrain,  kJobResearch,       kJobManufacture, kJobScavenge,
                                       kJobTorture, kJobGuard,         kJobVisitPrisoners, kJobStalk,
                                       kJobWanderDungeon, kJobPray};

// One roll of 0..511 serves the whole pass. The threshold grows only while the roll is not above
// it, so a roll above the first step tries the liked jobs in turn until one starts, and a lower
// roll tries none. Liking training and research gives mask 12 and step 512 / 4 = 128: a roll of
// 300 tries training and then research, a roll of 100 tries neither.
int liked_job_roll(Thing& c) {
  const uint32_t mask = stats_of(c).liked_jobs;
  const int32_t step = 512 / bit_length(mask);
  const int32_t r = int32_t(game_random(512));
  int32_t threshold = step;
  for (uint32_t job : kLikedJobOrder) {
    if (!(mask & job)) continue;
    if (threshold < r) {
      if (try_liked_job(c, job)) return 1;
    } else if (job != kJobPray) {
      threshold += step;
    }
  }
  // When nothing started, one pass in a hundred still tries to pray, whether or not the creature
  // likes it.
  return game_random(100) == 0 ? room_job_in_nearest(c, kJobPray) : 0;
}

// ---- free will ----

void look_for_lair(Thing& c, Person& p) {
  const int size = stats_of(c).lair_size;
  // Stamped before the search, so that a failed one also waits more than 128 turns before
  // creature_idle_state asks again.
  set_life_stamp(p, kStampLairSearch, turn());
  if (find_nearest_room_with_free_space(c, c.owner, kRoomLair, 0, size) != nullptr) {
    external_set_creature_state(c, kStateGoToLairTotem);
    return;
  }
  const bool has_lairs = count_player_rooms_of_kind(c.owner, kRoomLair) > 0;
  // The search from the creature's place has failed by now. Message 36 is for an owner who does
  // have a lair with enough space somewhere, 23 for one whose lairs all lack it, and 40 for one
  // without a lair. The event is raised only for owners with lairs.
  if (find_room_with_free_space(c.owner, kRoomLair, size) != nullptr) tell_owner(c, 36, 500);
  else tell_owner(c, has_lairs ? 23 : 40, 500);
  if (has_lairs) create_event_or_update_nearby(c.pos.x, c.pos.y, kNoLairEvent, c.owner, c.index);
}

// Tries a job when its stamp is more than 128 turns old. Only a failure renews the stamp, so a
// creature that did start the job may take it again as soon as it is idle.
bool job_after(Thing& c, Person& p, uint32_t job, LifeStamp stamp) {
  if (job == 0 || !turns_since_above(life_stamp(p, stamp), 128)) return false;
  if (creature_choose_job(c, job)) return true;
  set_life_stamp(p, stamp, turn());
  return false;
}

// Each choice tests its conditions, then stamps the turn before it tries, so that an attempt that
// fails is not repeated every turn. The stamps keep the choices apart, except that going to the
// lair shares its stamp with look_for_lair: either one delays the other.
bool idle_choice(Thing& c, Person& p, int choice) {
  const CreatureStats& s = stats_of(c);
  switch (choice) {
    case 0: {
      Room* lair = room_get(p.lair_room);
      if (lair == nullptr || !turns_since_above(life_stamp(p, kStampLairSearch), 128)) return false;
      set_life_stamp(p, kStampLairSearch, turn());
      if (!setup_move_into_room(c, *lair, 0)) return false;
      // The pending state is the one taken on arrival, so it is changed only once the move has
      // been set up.
      c.pending_state = kStateCreatureIdle;
      return true;
    }
    case 1:
      if (s.heal_threshold == 0 || s.lair_size == 0 || !turns_since_above(life_stamp(p, kStampSleep), 200)) return false;
      set_life_stamp(p, kStampSleep, turn());
      // The order of the tests matters: a lair is chosen only for a creature that can sleep and
      // has none yet.
      return creature_can_go_to_sleep(c) && (p.lair_room != 0 || lair_choose_room(c) != nullptr) &&
             external_set_creature_state(c, kStateGoToLairToSleep);
    default:
      if (!turns_since_above(life_stamp(p, kStampLikedJob), 128) || s.liked_jobs == 0) return false;
      set_life_stamp(p, kStampLikedJob, turn());
      return liked_job_roll(c) != 0;
  }
}

// pos is written only when the owner has an event of kind 2, so the caller must look at the result
// first.
bool owner_event_position(int owner, Coord3d& pos) {
  const Event* e = find_event(2, owner);
  if (e == nullptr) return false;
  pos = Coord3d{uint16_t(e->x), uint16_t(e->y), 0};
  return true;
}

// ---- doors and rooms on the way ----

int door_blocks_move_check(Thing& c) {
  const Person* p = person_of(c);
  if (p == nullptr || p->blocking_door_cell == 0) return 0;
  // The door's place is packed in 16 bits, x in the low byte and y in the high one; 0 means that
  // no door is in the way.
  Thing* door = find_door_on_slab(p->blocking_door_cell & 0xFF, p->blocking_door_cell >> 8);
  return door != nullptr && start_door_combat(c, *door);
}

// Looks one slab (3 cells) away on each side. The start is random and the index wraps, so each
// side is asked at most once: a start of 3 gives 3, 0, 1, 2. Cells beyond the map's edge are
// turned away by creature_go_damage_room_at.
bool damage_neighbour_room(Thing& c) {
  static const int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const uint32_t start = game_random(4);
  for (uint32_t i = 0; i < 4; ++i) {
    const auto& s = kSides[(start + i) & 3];
    if (creature_go_damage_room_at(c, (c.pos.x >> 8) + 3 * s[0], (c.pos.y >> 8) + 3 * s[1])) return true;
  }
  return false;
}

// ---- wander lists ----

WanderList* wander_list(int player, int list) {
  Player* p = player_get(player);
  if (p == nullptr || list < 0 || list > 1) return nullptr;
  return &p->wander_lists[list == 1 ? 0 : 1];
}

// Writes into a ring of 200 places. Points are kept as the centre cell of their slab, so slab
// column 5 becomes cell 16. After place 199 the slot returns to 0; once the count has reached 200
// it stays there and each add replaces an older point.
void wander_add(WanderList& w, int sx, int sy) {
  const int slot = std::clamp(int(w.write_slot), 0, 199);
  w.positions[slot][0] = uint8_t(3 * sx + 1);
  w.positions[slot][1] = uint8_t(3 * sy + 1);
  w.write_slot = (slot + 1) % 200;
  if (w.count < 200) w.count = std::max(int(w.count), 0) + 1;
}

// The slabs a list holds, one flag a slab: a refresh asks about twenty slabs of a list
// of two hundred positions, and a position that is no slab centre is no slab's.
constexpr int kRefreshScan = 20;  // slabs looked at by one refresh

// The slab column or row whose centre is this map cell, or -1.
constexpr std::array<int16_t, 256> kCentreSlab = [] {
  std::array<int16_t, 256> t{};
  // Cell 16 gives slab 5, since 16 % 3 is 1; cells 15 and 17 give -1. Positions are bytes, so 256
  // entries answer for whatever a list may hold.
  for (int c = 0; c < 256; ++c) t[size_t(c)] = int16_t(c % 3 == 1 && c / 3 < kSlabsPerSide ? c / 3 : -1);
  return t;
}();

// Which of the kRefreshScan slabs from `first` (round the end of the map) already hold a
// point of the list, as bits by their place in that run.
uint32_t held_in_scan(const WanderList& w, int first) {
  uint32_t held = 0;
  const int n = std::clamp(int(w.count), 0, 200);
  for (int i = 0; i < n; ++i) {
    const int sx = kCentreSlab[w.positions[i][0]], sy = kCentreSlab[w.positions[i][1]];
    if (sx < 0 || sy < 0) continue;
    // Distance from the start of the run. A slab past the end of the map comes out negative and is
    // brought round: with the run starting 5 slabs before the end, slab 2 gives 7 after the
    // correction and sets bit 7.
    int at = sy * kSlabsPerSide + sx - first;
    if (at < 0) at += kSlabCount;
    if (at < kRefreshScan) held |= 1u << at;
  }
  return held;
}

// The slab a list position is the centre of, or -1.
int centre_slab_of(const uint8_t position[2]) {
  const int sx = kCentreSlab[position[0]], sy = kCentreSlab[position[1]];
  return sx < 0 || sy < 0 ? -1 : sy * kSlabsPerSide + sx;
}

// How many of a list's points lie on each slab, with the points and count it was counted
// from: a refresh that finds a slab which could join asks which of its twenty the list
// holds, and a pass over all two hundred points cost more than the rest of the refresh.
// It is machine-local and never read before it is compared with the list itself, so a
// list changed by anything else (a build, a load, a resynchronisation) is counted again.
struct HeldCount {
  // A byte is enough, as even all 200 points on one slab fit.
  uint8_t on_slab[kSlabCount];
  uint8_t positions[200][2];
  int32_t count;
};
// Starts as zeros, which agrees with an empty list, so the first held_count_sync needs no special
// case. The second index is the storage place, as in wander_list.
HeldCount held_counts[kPlayerCount][2];

void held_count_step(HeldCount& h, int slot, int old_count, const uint8_t now[2], int new_count) {
  const int was = slot < old_count ? centre_slab_of(h.positions[slot]) : -1;
  const int is = slot < new_count ? centre_slab_of(now) : -1;
  if (was == is) return;
  if (was >= 0) --h.on_slab[was];
  if (is >= 0) ++h.on_slab[is];
}

// Brings the counts to the list as it is now.
void held_count_sync(HeldCount& h, const WanderList& w) {
  const int n = std::clamp(int(w.count), 0, 200);
  // Only the first n points are compared, since those beyond the count lie on no slab as far as
  // the counts go.
  if (n == h.count && std::memcmp(h.positions, w.positions, size_t(2 * n)) == 0) return;
  // Runs to the larger of the two counts so that a list that shrank gives its points back: from
  // 200 to 50, slots 50 to 199 are each taken off. The copy below must wait until this loop has
  // read the old points.
  for (int i = 0; i < std::max(n, int(h.count)); ++i) held_count_step(h, i, h.count, w.positions[i], n);
  std::memcpy(h.positions, w.positions, sizeof h.positions);
  h.count = n;
}

// held_in_scan from the counts, which must be in step with the list.
uint32_t held_in_scan_counted(const HeldCount& h, int first) {
  uint32_t held = 0;
  int slab = first;
  // Steps through the run with the same wrap and bit order as held_in_scan, so both results can be
  // masked against scan_candidates.
  for (int i = 0; i < kRefreshScan; ++i, slab = slab + 1 == kSlabCount ? 0 : slab + 1)
    if (h.on_slab[slab] != 0) held |= 1u << i;
  return held;
}

// Shared by all builds and overwritten by each, so its contents mean nothing once
// build_wander_list has returned.
uint16_t wander_scratch[kSlabCount];  // the build's candidates

// A list read from a saved game may hold anything; such a list is treated as empty.
bool wander_list_sane(const WanderList& w) {
  // The count bounds the random draw and the reads of positions, and scan_slab is where a refresh
  // starts counting slabs; values outside these ranges would index past the arrays.
  if (w.count >= 0 && w.count <= 200 && w.write_slot >= 0 && w.write_slot < 200 && w.scan_slab >= 0 &&
      w.scan_slab < kSlabCount)
    return true;
  report_error(kModule, __LINE__, "Wander list out of range");
  return false;
}

}  // namespace

// ---- jobs ----

int creature_model_has_job(const Thing& c, uint32_t job) {
  const CreatureStats& s = stats_of(c);
  // Job 0 is excluded because a kind without a main job would otherwise match it.
  return job != 0 && (s.main_job == job || (s.liked_jobs & job) != 0) ? 1 : 0;
}

// Flags that stand for a kind of room go through the room search; the others are handled one by
// one below. Returns 1 only when the creature has been set on its way or into a state, which
// job_after relies on to decide whether to wait.
int creature_choose_job(Thing& c, uint32_t job) {
  Person* p = person_of(c);
  if (p == nullptr) return 0;
  const int kind = job_flag_room_kind(int(job));
  if (kind != 0) {
    if (!may_take_room_job(c, job, true)) return 0;
    Room* room = find_nearest_room_with_free_space(c, c.owner, kind, 0, 1);
    Coord3d point{};
    // The random point serves only to learn whether the room can be reached. It is not handed to
    // setup_move_into_room.
    if (room == nullptr || !find_random_point_in_room_for_creature(c, room, &point) ||
        !creature_has_path_to(c, point, 0))
      return 0;
    const int work_state = room_kind_work_state(kind);
    // A room kind without a work state would leave the creature nothing to do on arrival, so its
    // state is started afresh and no job is taken.
    if (work_state == 0) {
      char text[48];
      std::snprintf(text, sizeof text, "No arrive at state for room(%d)", kind);
      report_error(kModule, __LINE__, text);
      initialise_creature_state(c);
      return 0;
    }
    if (!setup_move_into_room(c, *room, 0)) return 0;
    c.pending_state = uint8_t(work_state);
    p->job_room = room->index;
    return 1;
  }
  Coord3d pos{};
  switch (job) {
    case 0: case 1: case 2: return 0;
    // Walks to the owner's event and is idle again there, free to choose anew.
    case kJobFightEvent: return owner_event_position(c.owner, pos) && walk_to(c, pos, kStateCreatureIdle) ? 1 : 0;
    case kJobStalk: return start_stalking(c);
    case kJobVisitPrisoners: return visit_prisoners(c);
    case kJobWanderDungeon: return external_set_creature_state(c, kStateWanderDungeon);
    default: {
      char text[80];
      std::snprintf(text, sizeof text, "Illegal Job Preference %u (T%d C%d M%d)", unsigned(job), c.index, c.thing_class,
                    c.model);
      report_error(kModule, __LINE__, text);
      // Clears the given jobs so that an unknown value there is not tried again after each wait.
      p->room_job_flags = 0;
      return 0;
    }
  }
}

// Sends the creature to take pay on arrival, whatever the kind of the room. The path is tested
// first with a random point; nothing about the creature's pending state or job room changes unless
// the move is set up.
int creature_goto_room_job(Thing& c, Room& room) {
  Coord3d point{};
  if (!find_random_point_in_room_for_creature(c, &room, &point) || !creature_has_path_to(c, point, 1)) return 0;
  if (!setup_move_into_room(c, room, 1)) return 0;
  c.pending_state = kStateTakePay;
  person_of(c)->job_room = room.index;
  return 1;
}

// Sends the creature to damage the room at a cell. Cells off the map are accepted as input and
// refused, because damage_neighbour_room may ask for cell -2 from cell 1. The creature's own
// rooms, entrances, hearts and bridges are left alone. Returns 0 without an event or message if no
// move could be started.
int creature_go_damage_room_at(Thing& c, int cell_x, int cell_y) {
  if (cell_x < 0 || cell_y < 0 || cell_x > 255 || cell_y > 255) return 0;
  Room* room = room_at_cell(cell_x, cell_y);
  if (room == nullptr || room->owner == c.owner || room->kind == kRoomEntrance || room->kind == kRoomHeart ||
      room->kind == kRoomBridge)
    return 0;
  Coord3d point{};
  if (!find_first_point_in_room_for_creature(c, *room, &point) || !creature_has_path_to(c, point, 1)) return 0;
  if (!setup_move_to_first_point_in_room(c, *room, 1)) {
    report_error(kModule, __LINE__, "Cannot do this 'destroy room' stuff");
    return 0;
  }
  // The event belongs to the room's owner, not the creature's. Adding 128 puts it in the middle of
  // the cell: cell 10 gives 2688.
  create_event_or_update_nearby(room->centre_x * 256 + 128, room->centre_y * 256 + 128, kEventKindRoomAttacked, room->owner, 0);
  if (room->owner == local_player_number) play_announcer_message(15, 400, 0);
  c.pending_state = kStateDamageRooms;
  person_of(c)->job_room = room->index;
  return 1;
}

// ---- idle self-spells ----

int choose_idle_self_spell(Thing& c) {
  const Person* p = person_of(c);
  if (p == nullptr) return 0;
  // creature_instance_is_available and creature_instance_has_reset with the record read
  // once: the instances asked about are valid numbers.
  auto ready = [&](int instance) { return p->instances_known[instance] && instance_reset_passed(c, *p, instance); };
  // Most creatures know none of the six: then none is ready.
  const uint8_t* known = p->instances_known;
  if ((known[25] | known[11] | known[22] | known[15] | known[24] | known[13]) == 0) return 0;
  if (!(p->spell_flags & 0x40) && ready(25)) return 25;
  // Wanted below two thirds of full health: with a maximum of 300, from 199 down.
  if (c.health < int32_t(p->max_health) * 2 / 3 && ready(11)) return 11;
  // Creatures in the states from arrival at prison to torture get no further than the two
  // instances above. The test depends on these states being numbered in one unbroken run.
  if (c.state >= kStateArriveAtPrison && c.state <= kStateBeingTortured) return 0;
  if ((p->creature_flags & kCreatureMaySelfSpell22) && ready(22)) return 22;
  if (!(p->spell_flags & 0x02) && ready(15)) return 15;
  if (!(p->spell_flags & 0x10) && ready(24)) return 24;
  if (!(p->spell_flags & 0x20) && ready(13)) return 13;
  return 0;
}

int creature_cast_idle_self_spell(Thing& c, const Person& person) {
  const Person* p = &person;
  // Controlled, unconscious and held creatures cast nothing, nor do those in a state of type 0 or
  // already busy with an instance. Starting another would cut into the one in use.
  if ((c.flags & kThingControlled) || c.state == kStateUnconscious || (p->hold_flags & kHoldHungerStopped))
    return 0;
  if (get_creature_state_row(c).state_type == 0 || creature_is_using_instance(c)) return 0;
  const int instance = choose_idle_self_spell(c);
  if (instance == 0) return 0;
  // The creature's own index is the target.
  set_creature_instance(c, instance, c.index, nullptr);
  return 1;
}

// ---- states ----

int creature_idle_state(Thing& c) {
  Person* p = person_of(c);
  if (p == nullptr || turn() <= p->state_sound_turn + 1) return 1;
  if (p->creature_flags & kCreatureWandersInAnger) {
    internal_set_creature_state(c, kStateAngryWander);
    return 1;
  }
  const CreatureStats& s = stats_of(c);
  if (p->lair_room == 0 && s.lair_size != 0 && turns_since_above(life_stamp(*p, kStampLairSearch), 128)) {
    look_for_lair(c, *p);
    // look_for_lair changes the state only if it found a lair. Otherwise the creature is still
    // idle and goes on to look for work this turn.
    if (c.state != kStateCreatureIdle) return 1;
  }
  if (job_after(c, *p, p->room_job_flags, kStampRoomJob) || job_after(c, *p, s.main_job, kStampMainJob)) return 1;
  const uint32_t first = game_random(3);
  for (uint32_t i = 0; i < 3; ++i)
    if (idle_choice(c, *p, int((first + i) % 3))) return 1;
  Coord3d pos{};
  if (turns_since_above(life_stamp(*p, kStampDungeonWalk), 128)) {
    set_life_stamp(*p, kStampDungeonWalk, turn());
    if (get_random_dungeon_position(c.owner, 1, pos) && walk_to(c, pos, kStateCreatureIdle)) return 1;
  }
  internal_set_creature_state(c, kStateWander);
  // Keeps the low 16 bits of the turn for wander_state, which ends the wandering 128 turns later.
  p->state_timer = uint16_t(turn());
  return 1;
}

// Runs until the owner's call ends, which a start turn of 0 marks. An enemy door nearby comes
// first, then a room to damage at the called place. Failing both, one turn in seven moves along
// the route to the place and the others take a random step to a neighbouring cell.
int called_to_arms_state(Thing& c) {
  const Dungeon* d = dungeon_get(c.owner);
  if (d == nullptr || d->call_to_arms_start_turn == 0) {
    initialise_creature_state(c);
    return 1;
  }
  if (Thing* door = find_enemy_door_around(c)) {
    start_door_combat(c, *door);
    return 1;
  }
  if (creature_go_damage_room_at(c, d->call_to_arms_x, d->call_to_arms_y)) return 1;
  const bool walked = game_random(7) == 0
                          ? setup_person_move_to_cell_on_route(c, d->call_to_arms_x, d->call_to_arms_y, 0) != 0
                          : setup_random_adjacent_move(c);
  // That state runs this same function, so the creature keeps answering the call after each step.
  if (walked) c.pending_state = kStateAtCallToArms;
  return 1;
}

int at_call_to_arms_state(Thing& c) { return called_to_arms_state(c); }

int gather_at_point_state(Thing& c) {
  const Person* p = person_of(c);
  // Ends once the turn has passed gather_end_turn; until then one move in four follows the route
  // to the point and the rest are random steps, each leading back to this state.
  if (p == nullptr || turn() > p->gather_end_turn) {
    initialise_creature_state(c);
    return 1;
  }
  const bool walked = game_random(4) == 0 ? setup_person_move_to_cell_on_route(c, p->gather_cell_x, p->gather_cell_y, 0) != 0
                                          : setup_random_adjacent_move(c);
  if (walked) c.pending_state = kStateGatherAtPoint;
  return 1;
}

// Goes round in phases. Phase 0 walks to a target, arrival starts instance 34 and phase 1, and the
// end of that instance sets phase -1, which picks a new random point in the room and returns to
// phase 0. A target of (0, 0) counts as none and also leads to a new point.
int hold_audience_state(Thing& c) {
  Person* p = person_of(c);
  const int32_t phase = audience_phase(*p);
  if (phase == 1) {
    if (!creature_is_using_instance(c)) set_audience_phase(*p, -1);
    return 1;
  }
  if (phase == 0 && (p->move_target.x | p->move_target.y) != 0) {
    // Holds the walk to 256 a turn without changing base_speed.
    const int32_t speed = std::min<int32_t>(p->base_speed, 256);
    const int arrived = creature_move_to(c, p->move_target, speed, p->move_flags, 0);
    if (arrived == 1) {
      set_creature_instance(c, 34, 1, nullptr);
      set_audience_phase(*p, 1);
    } else if (arrived == -1) {
      report_error(kModule, __LINE__, "Hope we never get here...");
      initialise_creature_state(c);
    }
    return 1;
  }
  Coord3d point{};
  const Room* room = room_at_thing_position(c);
  if (room == nullptr || !find_random_point_in_room_for_creature(c, room, &point)) {
    report_error(kModule, __LINE__, "Hope we never get here...");
    initialise_creature_state(c);
    return 1;
  }
  p->move_target = point;
  c.pending_state = kStateHoldAudience;
  set_audience_phase(*p, 0);
  return 1;
}

int hold_audience_cleanup(Thing& c) {
  // Works the speed out anew from the creature when it leaves the audience.
  if (Person* p = person_of(c)) p->base_speed = uint16_t(get_creature_speed(c));
  return 1;
}

// Tries two searches for a treasure room with used capacity, the second with a different path
// argument. If neither leads to a move, one owed pay is struck off, the creature's anger for
// reason 1 rises and its state starts afresh, so it does not keep searching for pay it cannot
// reach.
int go_to_treasury_for_pay_state(Thing& c) {
  Person* p = person_of(c);
  if (Room* room = find_nearest_room_with_used_capacity(c, c.owner, kRoomTreasure, 0, 1)) {
    if (setup_move_into_room(c, *room, 0)) {
      c.pending_state = kStateTakePay;
      // take_pay_move_check compares this with the room under the creature to end the walk early.
      p->job_room = room->index;
      return 1;
    }
  }
  if (Room* room = find_nearest_room_with_used_capacity(c, c.owner, kRoomTreasure, 1, 1)) {
    Coord3d point{};
    if (find_random_point_in_room_for_creature(c, room, &point) && setup_move_into_room(c, *room, 1)) {
      c.pending_state = kStateTakePay;
      return 1;
    }
  }
  if (p->owed_pay > 0) {
    --p->owed_pay;
    add_creature_anger(c, stats_of(c).anger_unpaid, 1);
  }
  initialise_creature_state(c);
  return 1;
}

int take_pay_state(Thing& c) {
  Person* p = person_of(c);
  Dungeon* d = dungeon_get(c.owner);
  const Room* room = room_at_thing_position(c);
  // The creature must stand in its owner's own treasure room, and the room must hold something.
  // Reserve gold lets it be paid anywhere; without either it goes back to look for a treasury.
  const bool at_gold = room != nullptr && room->kind == kRoomTreasure && room->owner == c.owner && room->used_capacity > 0;
  if (d == nullptr || (!at_gold && d->reserve_gold <= 0)) {
    internal_set_creature_state(c, kStateGoToTreasuryForPay);
    return 1;
  }
  const int32_t base = stats_of(c).pay;
  // Adds 35 percent of the base for each experience level: base 100 at level 4 gives 100 + 140 =
  // 240. Multiplying before dividing keeps small amounts: base 10 at level 1 gives 10 + 350 / 100
  // = 13.
  int32_t pay = base + base * p->experience_level * 35 / 100;
  // Halves the pay while the owner has tortured one of this kind, so 240 becomes 120. The model is
  // tested first because it indexes the table.
  if (c.model < 32 && d->tortured_of_kind[c.model] != 0) pay /= 2;
  take_money_from_dungeon(c.owner, pay, 0);
  if (p->owed_pay > 0) --p->owed_pay;
  initialise_creature_state(c);
  // The element may not be created; the pay has been taken all the same, and only the gold shown
  // and the sound are left out.
  if (Thing* element = create_effect_element(c.pos, 41, c.owner)) {
    set_thing_gold(*element, pay);
    thing_play_sample(*element, 32, 100, 0, 3, 0, 2, 256);
  }
  add_dungeon_statistic(c.owner, kTotalPay, int32_t(pay));
  return 1;
}

// Returns 1 when it has changed the state, 0 to let the walk go on. A door in the way makes the
// creature wait. Otherwise the walk ends as soon as any part of the remembered room is reached,
// rather than at the exact target.
int take_pay_move_check(Thing& c) {
  Person* p = person_of(c);
  if (p == nullptr) return 0;
  if (p->blocking_door_cell != 0) {
    if (Thing* door = find_door_on_slab(p->blocking_door_cell & 0xFF, p->blocking_door_cell >> 8)) {
      internal_set_creature_state(c, kStateWaitAtDoor);
      p->door_waited_for = door->index;
      return 1;
    }
  }
  const Room* here = room_at_thing_position(c);
  if (here == nullptr || p->job_room == 0 || here->index != p->job_room) return 0;
  internal_set_creature_state(c, c.pending_state);
  return 1;
}

int wait_at_door_state(Thing& c) {
  Person* p = person_of(c);
  // Raised on each run of the state, so a longer wait makes the creature angrier.
  add_creature_anger(c, stats_of(c).anger_locked_door, 1);
  const Thing* door = thing_get(p->door_waited_for);
  // The index alone does not prove that the door still stands, as its slot may hold something else
  // by now. A missing or unlocked door, or one at most 3 turns old, sends the creature back to
  // look for a treasury.
  if (door == nullptr || door->thing_class != kThingDoor || !door_locked(*door) || turn() - door->creation_turn <= 3) {
    internal_set_creature_state(c, kStateGoToTreasuryForPay);
    return 1;
  }
  bool crowded = false;
  uint32_t index = map_first_thing(map_element_of(c.pos));
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    const Thing* t = thing_get(index);
    if (t == nullptr) break;
    index = t->mapwho_next;
    // Only a waiting creature with a lower index counts as a crowd. With 12, 30 and 41 on one
    // cell, 12 stays and the other two look for another place, instead of all three leaving at
    // once.
    if (t->thing_class == kThingCreature && t->index < c.index &&
        (t->state == kStateWaitAtDoor || t->pending_state == kStateWaitAtDoor))
      crowded = true;
  }
  if (!crowded) {
    creature_turn_to_pos(c, door->pos);
    return 1;
  }
  static const int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const uint32_t start = game_random(4);
  for (uint32_t i = 0; i < 4; ++i) {
    const auto& s = kSides[(start + i) & 3];
    const int x = (c.pos.x >> 8) + s[0], y = (c.pos.y >> 8) + s[1];
    // Here the sides are single cells, not slabs. A cell must lie on the map, be open and hold no
    // thing at all before the creature moves there.
    if (x < 0 || y < 0 || x > 255 || y > 255 || (map_element_at(uint32_t(x), uint32_t(y)).flags & kCellSolid)) continue;
    if (map_first_thing(map_element_at(uint32_t(x), uint32_t(y))) != 0) continue;
    if (setup_person_move_to_cell(c, x, y, 0)) {
      c.pending_state = kStateWaitAtDoor;
      return 1;
    }
  }
  report_error(kModule, __LINE__, "Could not find position");
  return 1;
}

// Walks to random places in the dungeon and sulks when more than 200 turns have passed since the
// last time. If a walk can be started, the sulk waits for its end as the pending state; if not, it
// begins at once. The timer is 50 in both cases.
int angry_wander_state(Thing& c) {
  Person* p = person_of(c);
  const bool sulk_due = turns_since_above(p->last_sulk_turn, 200);
  Coord3d pos{};
  if (get_random_dungeon_position(c.owner, 1, pos) && walk_to(c, pos, sulk_due ? kStateSulk : kStateAngryWander)) {
    if (sulk_due) p->state_timer = 50;
    return 1;
  }
  if (sulk_due) {
    internal_set_creature_state(c, kStateSulk);
    p->state_timer = 50;
  }
  return 1;
}

int stalk_enemy_state(Thing& c) {
  Person* p = person_of(c);
  Thing* target = thing_get(stalked_creature(*p));
  // A slot may have been given to another thing since, so the creation turn kept with the index
  // must also match.
  if (target != nullptr && ((target->flags & kThingInUse) == 0 || target->creation_turn != stalked_creation_turn(*p)))
    target = nullptr;
  // Looks for a nearer victim only when more than 64 turns have passed. The closest creature found
  // replaces even a target that is still good; if none is found the old one stays.
  if (turns_since_above(stalk_search_turn(*p), 64)) {
    set_stalk_search_turn(*p, turn());
    Thing* best = nullptr;
    int64_t best_distance = 0;
    const ThingList* list = thing_list_get(thing_class_list(kThingCreature));
    uint32_t index = list ? uint32_t(list->head) : 0;
    for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
      Thing* t = thing_get(index);
      if (t == nullptr) break;
      // The next index is read before the tests so that skipping a creature still moves on. The
      // guard ends the walk even if the list runs in a circle.
      index = t->class_next;
      if (t->owner == c.owner || !creature_will_attack_creature(c, *t)) continue;
      // The sum of the two axis distances, in 64 bits, which is enough to compare creatures
      // without a square root. On a tie the one earlier in the list stays.
      const int64_t d = std::llabs(int64_t(t->pos.x) - c.pos.x) + std::llabs(int64_t(t->pos.y) - c.pos.y);
      if (best == nullptr || d < best_distance) {
        best = t;
        best_distance = d;
      }
    }
    if (best != nullptr) target = best;
  }
  // Stored on each run, so a target that was lost is forgotten here as well.
  set_stalked(*p, target ? target->index : 0, target ? target->creation_turn : 0);
  if (target != nullptr) {
    const int32_t distance = get_combat_distance(c, *target);
    if (creature_stat_reaches(c, distance)) {
      if (creature_is_using_instance(c)) return 1;
      // For 20 turns after the last step a creature this near stands and plays instance 34 with
      // one of the samples 168 to 170. Then it moves again, three times in four along the route to
      // the target, and the timer starts anew.
      if (distance < 2304 && uint16_t(uint16_t(turn()) - p->state_timer) < 20) {
        set_creature_instance(c, 34, 1, nullptr);
        thing_play_sample(c, 168 + int(display_random(3)), 100, 0, 3, 0, 2, 256);
        return 1;
      }
      const bool walked = game_random(4) != 0
                              ? setup_person_move_to_cell_on_route(c, target->pos.x >> 8, target->pos.y >> 8, 0) != 0
                              : setup_random_adjacent_move(c);
      if (walked) {
        c.pending_state = kStateStalkEnemy;
        p->state_timer = uint16_t(turn());
      }
      return 1;
    }
    // Beyond reach, the target draws the creature only one time in 64; otherwise it roams below as
    // if it had none.
    if (game_random(64) == 0 && setup_person_move_to_cell_on_route(c, target->pos.x >> 8, target->pos.y >> 8, 0)) {
      c.pending_state = kStateStalkEnemy;
      return 1;
    }
  }
  Coord3d pos{};
  // Eleven times in twelve a random step, else a walk to a random place in the dungeon. If the one
  // that was drawn fails, the other is not tried and the stalking ends.
  if (game_random(12) != 0 ? random_step(c, kStateStalkEnemy)
                           : get_random_dungeon_position(c.owner, 1, pos) && walk_to(c, pos, kStateStalkEnemy))
    return 1;
  initialise_creature_state(c);
  return 1;
}

int stalk_enemy_cleanup(Thing& c) {
  if (Person* p = person_of(c)) set_stalked(*p, 0, 0);
  return 1;
}

int wander_state(Thing& c) {
  const Person* p = person_of(c);
  // The difference is cut to 16 bits so that it survives the timer's wrap: a start at 65500 and
  // turn 65600, stored as 64, still give 100.
  if (p != nullptr && uint16_t(uint16_t(turn()) - p->state_timer) < 128) {
    random_step(c, kStateWander);
    return 1;
  }
  initialise_creature_state(c);
  return 1;
}

int damage_rooms_state(Thing& c) {
  // The creature has arrived, so the room it was sent to is dropped before it starts or looks for
  // another.
  person_of(c)->job_room = 0;
  if (room_at_thing_position(c) != nullptr) {
    // Starts instance 37 only when the last one has ended. Once no room lies under the creature, a
    // neighbouring one is tried, and with none there its state starts afresh.
    if (!creature_is_using_instance(c)) set_creature_instance(c, 37, 1, nullptr);
    return 1;
  }
  if (!damage_neighbour_room(c)) initialise_creature_state(c);
  return 1;
}

int damage_rooms_move_check(Thing& c) { return door_blocks_move_check(c); }

int wander_dungeon_state(Thing& c) {
  int32_t x = 0, y = 0;
  // List 1 is asked only if list 0 yields no point. A point of list 0 that cannot be walked to
  // ends the state without trying the other list.
  if ((get_random_wander_point(c.owner, 0, x, y) || get_random_wander_point(c.owner, 1, x, y)) &&
      walk_to(c, Coord3d{uint16_t(x), uint16_t(y), 0}, kStateCreatureIdle))
    return 1;
  initialise_creature_state(c);
  return 1;
}

// Ties each state number to its functions: the turn function, then the cleanup, and last the check
// made during a move. The numbers must agree with the state constants that other code sets, or a
// creature would run the wrong function.
void register_gaoler_job_states() {
  register_creature_state(17, creature_idle_state, nullptr, nullptr, nullptr);
  register_creature_state(39, called_to_arms_state, nullptr, nullptr, nullptr);
  register_creature_state(52, hold_audience_state, hold_audience_cleanup, nullptr, nullptr);
  register_creature_state(75, go_to_treasury_for_pay_state, nullptr, nullptr, nullptr);
  register_creature_state(76, take_pay_state, nullptr, nullptr, take_pay_move_check);
  register_creature_state(99, gather_at_point_state, nullptr, nullptr, nullptr);
  register_creature_state(108, wait_at_door_state, nullptr, nullptr, nullptr);
  register_creature_state(111, angry_wander_state, nullptr, nullptr, nullptr);
  register_creature_state(115, stalk_enemy_state, stalk_enemy_cleanup, nullptr, nullptr);
  register_creature_state(116, at_call_to_arms_state, nullptr, nullptr, nullptr);
  register_creature_state(123, wander_state, nullptr, nullptr, nullptr);
  register_creature_state(135, damage_rooms_state, nullptr, nullptr, damage_rooms_move_check);
  register_creature_state(137, wander_dungeon_state, nullptr, nullptr, nullptr);
}

// ---- wander lists ----

namespace {

// What a slab's centre cell must pass before the one costly test, the path from the
// heart, is asked: only map reads, so a refresh may ask it first of every slab it scans.
// The player's part of it is worked out once for a whole scan.
struct WanderTest {
  int list;
  bool heroes;
  uint32_t revealed_bit;  // the player's bit of a cell's data, 0 for a player without one
};

WanderTest wander_test(int player, int list) {
  return WanderTest{list, player == game.player_numbers.hero_player_number,
                    player >= 0 && player < 4 ? 1u << (28 + player) : 0u};
}

bool wander_cell_may_qualify(const WanderTest& test, int x, int y) {
  const MapElement& m = map_element_at(uint32_t(x), uint32_t(y));
  if ((m.flags & kCellSolid) || (get_navigation_byte(x, y) & 0x10)) return false;
  const bool revealed = (m.data & test.revealed_bit) != 0;
  // List 1 takes cells the player has revealed, and for the heroes all open cells. List 0 takes
  // the unrevealed ones and stays empty for the heroes.
  if (test.list == 1) return test.heroes || revealed;
  return !test.heroes && !revealed;
}

bool wander_slab_may_qualify(int player, int list, uint32_t cell) {
  return wander_cell_may_qualify(wander_test(player, list), int(cell & 0xFF), int((cell >> 8) & 0xFF));
}

// The kRefreshScan slabs from `first` (round the end of the map) that may qualify, as
// bits by their place in that run.
uint32_t scan_candidates(int player, int list, int first) {
  const WanderTest test = wander_test(player, list);
  int sx = first % kSlabsPerSide, sy = first / kSlabsPerSide;
  uint32_t candidates = 0;
  for (int i = 0; i < kRefreshScan; ++i) {
    if (wander_cell_may_qualify(test, 3 * sx + 1, 3 * sy + 1)) candidates |= 1u << i;
    // Column and row are stepped rather than divided out for each slab. Past the last slab the run
    // goes on at slab 0, matching the wrap in held_in_scan.
    if (++sx == kSlabsPerSide) {
      sx = 0;
      if (++sy == kSlabsPerSide) sy = 0;
    }
  }
  return candidates;
}

// The rest of the test, for a cell that passed wander_slab_may_qualify.
bool wander_slab_reachable(int player, int list, uint32_t cell) {
  // Only list 0 asks for a path, from the player's heart to the cell. Without a heart no slab of
  // that list qualifies.
  if (list == 1) return true;
  const Dungeon* d = dungeon_get(player);
  const Thing* heart = d != nullptr ? thing_get(d->heart_thing) : nullptr;
  if (heart == nullptr) return false;
  const int x = int(cell & 0xFF), y = int((cell >> 8) & 0xFF);
  return can_navigate_between(heart->pos, Coord3d{uint16_t(x * 256), uint16_t(y * 256), 0}) != 0;
}

}  // namespace

int wander_slab_qualifies(int player, int list, uint32_t cell) {
  // The map reads come first, so the path is searched only for slabs that pass them.
  return wander_slab_may_qualify(player, list, cell) && wander_slab_reachable(player, list, cell) ? 1 : 0;
}

static uint32_t slab_centre_cell(int slab) {
  // Packs y into the high byte and x into the low one: slab 0 has its centre at cell (1, 1), which
  // gives 257.
  return uint32_t((3 * (slab / kSlabsPerSide) + 1) * 256 + 3 * (slab % kSlabsPerSide) + 1);
}

// Gathers every slab that qualifies in map order, then stores them all if they fit, or 200 spread
// evenly over the map.
void build_wander_list(int player, int list) {
  WanderList* w = wander_list(player, list);
  if (w == nullptr) return;
  w->kind = uint8_t(list);
  w->player = uint8_t(player);
  w->player_bit = uint8_t(1u << (player & 7));
  w->write_slot = 0;
  w->scan_slab = 0;
  w->scan_per_refresh = 20;
  w->adds_per_refresh = 4;
  w->zero = 0;
  int n = 0;
  for (int slab = 0; slab < kSlabCount; ++slab)
    if (wander_slab_qualifies(player, list, slab_centre_cell(slab))) wander_scratch[n++] = uint16_t(slab);
  if (n <= 200) {
    for (int i = 0; i < n; ++i) wander_add(*w, wander_scratch[i] % kSlabsPerSide, wander_scratch[i] / kSlabsPerSide);
    return;
  }
  double f = 0.0;
  for (int i = 0; i < 200; ++i) {
    const int at = std::min(int(f), n - 1);
    wander_add(*w, wander_scratch[at] % kSlabsPerSide, wander_scratch[at] / kSlabsPerSide);
    // The step is n / 200: with 500 candidates it is 2.5, so places 0, 2, 5, 7 and so on are
    // taken. The bound above keeps rounding from reaching past the last candidate.
    f += n * 0.005;
  }
}

// Looks at the next 20 slabs and adds at most 4 that qualify and are not yet held, so a list
// follows the map bit by bit. The cheap map test comes first, then the points already held, and
// the path search last, for the few slabs left.
void refresh_wander_list(Player& player, int list) {
  WanderList& w = player.wander_lists[list == 1 ? 0 : 1];
  if (!wander_list_sane(w)) return;
  // Most scans find no slab that could join, and then which of them the list holds
  // (a pass over its two hundred points) need not be asked.
  const uint32_t candidates = scan_candidates(player.player_number, list, w.scan_slab);
  uint16_t found[kRefreshScan];
  int m = 0;
  const ptrdiff_t index = &player - game.players;
  // A player that is not an element of game.players has no counts, and the list itself is read
  // instead.
  HeldCount* counted = index >= 0 && index < kPlayerCount ? &held_counts[index][list == 1 ? 0 : 1] : nullptr;
  if (candidates != 0) {
    if (counted != nullptr) held_count_sync(*counted, w);
    const uint32_t held = counted != nullptr ? held_in_scan_counted(*counted, w.scan_slab) : held_in_scan(w, w.scan_slab);
    // Takes the set bits from the lowest up, clearing one each time: binary 10100 gives slab 2 and
    // then slab 4 of the run.
    for (uint32_t open = candidates & ~held; open != 0; open &= open - 1) {
      const int i = std::countr_zero(open);
      const int at = (w.scan_slab + i) % kSlabCount;
      if (wander_slab_reachable(player.player_number, list, slab_centre_cell(at))) found[m++] = uint16_t(at);
    }
  }
  // Moves on even when nothing joined, so that later refreshes reach the whole map.
  w.scan_slab = (w.scan_slab + kRefreshScan) % kSlabCount;
  // The counts were brought to the list above whenever m > 0; each add moves them with it.
  auto add = [&](int found_slab) {
    // Both values are taken before wander_add changes them. The counts must also be stepped before
    // the copied point is overwritten, because held_count_step still needs the old one.
    const int slot = std::clamp(int(w.write_slot), 0, 199), before = w.count;
    wander_add(w, found_slab % kSlabsPerSide, found_slab / kSlabsPerSide);
    if (counted == nullptr) return;
    held_count_step(*counted, slot, before, w.positions[slot], w.count);
    // A list whose write slot lies past its count takes in the point at the old count.
    if (w.count != before && slot != before) held_count_step(*counted, before, before, w.positions[before], w.count);
    counted->positions[slot][0] = w.positions[slot][0];
    counted->positions[slot][1] = w.positions[slot][1];
    counted->count = w.count;
  };
  if (m <= 4) {
    for (int i = 0; i < m; ++i) add(found[i]);
    return;
  }
  // Spreads the four picks over what was found: with 10 slabs the step is 2.5 and places 0, 2, 5
  // and 7 are used.
  const double s = m / 4.0;
  for (int i = 0; i < 4; ++i) add(found[int(i * s)]);
}

int get_random_wander_point(int player, int list, int32_t& x, int32_t& y) {
  x = 0;
  y = 0;
  const WanderList* w = wander_list(player, list);
  // An empty list is turned away before the range check, and both come before the draw, so a
  // failure uses up no random number and leaves x and y at 0.
  if (w == nullptr || w->count == 0 || !wander_list_sane(*w)) return 0;
  const int count = w->count;
  const uint32_t r = game_random(uint32_t(count));
  x = w->positions[r][0] * 256;
  y = w->positions[r][1] * 256;
  return 1;
}
