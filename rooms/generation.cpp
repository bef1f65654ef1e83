/*
 * Brings new creatures into the players' dungeons through their entrances. Once the generation
 * speed has elapsed, generate_creature rates the dungeons and then derives their intervals, in
 * that order, since an interval is divided by the dungeon's attraction. A dungeon still in play
 * whose interval has run out gets one attempt: a weighted draw among the kinds that may come,
 * checks on gold and lair space, then the arrival. The creature pool is shared by all players, so
 * an arrival in one dungeon can exhaust a kind for the others.
 */
#include "rooms/generation.h"

#include <algorithm>

#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/creature_work_values.h"
#include "rooms/entrances.h"
#include "rooms/room_utilities.h"
#include "rooms/room_workers.h"
#include "sound/announcer.h"

namespace {

constexpr const char* kModule = "Generation";
constexpr int kNoLairRoomEvent = 17;

constexpr uint8_t kKindWeights[32] = {0,  12, 11, 6,  7,  7,  14, 16, 6,  6,  12, 5, 6,  13, 14, 10,
                                      11, 13, 10, 3,  13, 11, 12, 2,  6,  14, 8,  10, 5, 10, 10, 0};

void set_last_rating_turn(int32_t turn) { game.level_values.last_rating_turn = turn; }

bool valid_kind(int kind) { return kind >= 0 && kind < 32; }

// Stricter than gaoler_in_play, which alone decides who is rated: a player who has lost may still
// be rated but receives no creatures.
bool gaoler_playing(int player) {
  return gaoler_in_play(player) && game.players[player].victory_state != kVictoryLost;
}

// Arrivals continue through the delay: with a start at turn 1000 and a delay of 500, they stop
// from turn 1500. Rating stops earlier, as soon as the start turn is set. The sum is made in 64
// bits so that it cannot overflow.
bool armageddon_blocks_arrivals() {
  const ProgramValues& values = game.program_values;
  if (values.armageddon_start_turn == 0) return false;
  return int64_t(game.game_turn) >= int64_t(values.armageddon_start_turn) + game.armageddon.delay;
}

// Calls fn before reading the link to the next creature, so fn must not unlink or delete the thing
// it is given. The person may be null; the walk ends after such a thing.
template <typename Fn>
void for_each_owned_creature(uint16_t first, Fn fn) {
  const Thing* t = thing_get(first);
  for (int n = 0; t != nullptr && n < kThingSlots; ++n) {
    const Person* person = person_of(*t);
    fn(*t, person);
    t = thing_get(person ? person->owner_list_next : 0);
  }
}

int64_t capped(int64_t v, int64_t cap) { return v < cap ? v : cap; }

// The dungeon's total T of the rating formula, and the creature count used.
int64_t rating_total(const Dungeon& d) {
  int kinds_with_rooms = 0;
  for (int k = 0; k < kDungeonRoomKinds; ++k)
    if (d.room_count_of_kind[k] > 0) ++kinds_with_rooms;
  // Copies of the packed fields, so that no reference binds to them.
  const int64_t won = d.script_counters[2], lost = d.script_counters[1];
  const int64_t gained = d.creatures_scavenged_gained, given = d.creatures_scavenged_lost;
  const int64_t misses = d.scavenge_misses_this_turn, gold = d.total_gold;
  const int64_t training = d.training_points, research = d.research_points_total;
  const int64_t manufacture = d.manufacture_points_total;
  const int64_t entrances = capped(d.room_count_of_kind[kRoomEntrance], 4);
  const int64_t battles = capped(std::max<int64_t>(0, won - lost), 40);
  const int64_t scavenged = capped(std::max<int64_t>(0, gained - given), 40);
  // Two entrances, 50 slabs of room area and 3 misses give (10 + 50 + 3) * 10 = 630, which the
  // return line multiplies by 400. The caps keep any one strength from dominating.
  const int64_t area = (entrances * 5 + capped(d.room_area, 128) + capped(misses, 10)) * 10;
  const int64_t points =
      capped(training / 256, 96000) / 2 + capped(research / 256, 96000) / 2 + capped(manufacture / 256, 96000) / 2;
  // Gold owed (a negative total) counts against the dungeon as it stands.
  return (area + capped(d.imp_count, 20)) * 400 + (battles + scavenged) * 1000 + int64_t(kinds_with_rooms) * 1024 +
         capped(d.owned_area, 512) * 128 + points + capped(gold, 30000) * 3;
}

// The divisors are the totals with every capped term full and 17 room kinds: 1036944 without the
// crowd, and 65536 more, 1102480, with 128 creatures. Full marks therefore give 1000, and the
// floor is 1. Creatures raise the score but lower the attraction, so a crowded dungeon draws
// newcomers more slowly.
void rate_dungeon(Dungeon& d) {
  const int64_t n = d.creature_count;
  // The annoyed share in 256ths: 3 of 12 creatures give 64, which leaves 192/256, or three
  // quarters, of the attraction. An empty dungeon counts as having none annoyed, which also avoids
  // dividing by zero.
  const int64_t annoyed = n > 0 ? int64_t(d.script_counters[0]) * 256 / n : 0;
  const int64_t t = rating_total(d);
  const int64_t crowd = capped(n, 128) * 512;
  const int32_t score = int32_t(std::max<int64_t>(1, (t + crowd) * 1000 / 1102480));
  d.score_rating = score;
  d.attraction_rating =
      int32_t(std::max<int64_t>(1, (256 - annoyed) * (std::max<int64_t>(0, t - crowd) * 1000 / 1036944) / 256));
  if (score > d.best_score_rating) d.best_score_rating = score;
}

// The weighted draw over the kinds that may come; 0 when none may.
int choose_kind(const Dungeon& d, int player) {
  // Running totals: a kind that may not come repeats the total before it and so can never be the
  // first one above r. If only kinds 2 and 4 may come, with shares 5 and 3, the totals are 0, 5,
  // 5, 8 for kinds 1 to 4; r = 4 picks kind 2 and r = 5 picks kind 4. Each permitted kind has a
  // share of at least 1.
  int64_t cumulative[32] = {};
  int64_t total = 0;
  for (int kind = 1; kind < 32; ++kind) {
    if (creature_kind_can_come(d, kind))
      total += std::max(1, creature_kind_room_score(kind, player) + kKindWeights[kind]);
    cumulative[kind] = total;
  }
  if (total == 0) return 0;
  const int64_t r = int64_t(game_random(0) % uint64_t(total));
  for (int kind = 1; kind < 32; ++kind)
    if (cumulative[kind] > r) return kind;
  report_error(kModule, __LINE__, "HOW DID I GET THIS FAR!");
  return 0;
}

void hear(int player, int message) {
  if (player == local_player_number) play_announcer_message(message, 500, 1);
}

void bring_creature(int player, int kind) {
  Room* entrance = find_random_room_of_kind_simple(player, kRoomEntrance);
  if (entrance == nullptr) {
    report_error(kModule, __LINE__, "COULD NOT GET A RANDOM ENTRANCE");
    return;
  }
  // The pool falls only when the creature really arrived. An unlimited kind, held as -1, fails the
  // test above 0 and stays unlimited.
  if (create_creature_at_entrance(*entrance, kind) != nullptr && game.creature_pool.count[kind] > 0)
    game.creature_pool.count[kind] -= 1;
}

// The kind is drawn before the gold is looked at, because the pay compared is that kind's own. The
// pay is a threshold here; nothing is deducted.
void try_generation(int player, Dungeon& d) {
  if (d.room_count_of_kind[kRoomEntrance] == 0 || d.creature_count >= d.max_creatures) return;
  const int kind = choose_kind(d, player);
  if (kind == 0) return;
  const int32_t lair_space = get_free_lair_capacity(d);
  if (d.total_gold < creature_pay(kind)) {
    hear(player, 86);
    return;
  }
  if (lair_space <= 0) {
    const bool has_lairs = d.room_count_of_kind[kRoomLair] > 0;
    hear(player, has_lairs ? 23 : 40);
    if (has_lairs) create_event_or_update_nearby(0, 0, kNoLairRoomEvent, player, 0);
    // Exactly no free space still lets one creature in after the message. A newcomer without a
    // lair then counts against the capacity, so the next attempt finds it negative and stops here.
    if (lair_space < 0) return;
  }
  bring_creature(player, kind);
}

}  // namespace

int creature_kind_weight(int kind) { return valid_kind(kind) ? kKindWeights[kind] : 0; }

int16_t generation_speed() { return game.level_values.generation_speed; }

void set_generation_speed(int16_t speed) { game.level_values.generation_speed = speed; }

int32_t last_rating_turn() { return game.level_values.last_rating_turn; }

void add_to_creature_pool(int kind, int32_t count, int retain_unlimited) {
  if (!valid_kind(kind)) return;
  const int32_t pool = game.creature_pool.count[kind];
  if (count == -1 || count == 0) {
    game.creature_pool.count[kind] = count;
  } else if (pool == -1) {
    if (!retain_unlimited) game.creature_pool.count[kind] = count;
  } else {
    // Added as unsigned so that an overflow wraps instead of being undefined.
    game.creature_pool.count[kind] = int32_t(uint32_t(pool) + uint32_t(count));
  }
}

int remove_creature_from_pool(int kind) {
  if (!valid_kind(kind)) return 0;
  const int32_t pool = game.creature_pool.count[kind];
  if (pool == 0) {
    report_error(kModule, __LINE__, "Trying to remove an unavailable creature from the creature pool");
    return 0;
  }
  // An unlimited pool (-1) skips the subtraction but still reports success.
  if (pool > 0) game.creature_pool.count[kind] = pool - 1;
  return 1;
}

// Up to three room requirements must all be met, and a requirement of kind 0 is an empty slot. The
// range test stands first so that the slab lookup is not made with a kind out of range.
bool creature_kind_can_come(const Dungeon& d, int kind) {
  if (!valid_kind(kind) || game.creature_pool.count[kind] == 0 || !d.creature_available[kind]) return false;
  for (int n = 0; n < 3; ++n) {
    const RequiredRoom need = creature_required_room(kind, n);
    if (need.kind == 0) continue;
    // A room kind outside the dungeon's kinds can never be met.
    if (need.kind >= kDungeonRoomKinds || dungeon_room_slabs_of_kind(d, need.kind) < need.slabs) return false;
  }
  return true;
}

int creature_kind_room_score(int kind, int player) { return room_need_score(creature_required_room(kind, 0).kind, player, kind); }

int32_t get_free_lair_capacity(const Dungeon& d) {
  // The player number comes from the record's place in the array, so the reference must be to an
  // element of game.dungeons; a local copy would give a meaningless number.
  const int player = int(&d - game.dungeons);
  int64_t free_space = 0;
  int guard = 0;
  for (Room* room = first_player_room_of_kind(player, kRoomLair); room != nullptr && guard < kRoomSlots; ++guard) {
    free_space += int64_t(room->total_capacity) - room->used_capacity;
    room = room->next_of_kind != 0 ? room_get(room->next_of_kind) : nullptr;
  }
  // Creatures without a lair reserve their space in advance: 20 places with 12 used and two
  // homeless creatures of size 2 leave 8 - 4 = 4. The result can be negative.
  for_each_owned_creature(d.creature_list, [&](const Thing& t, const Person* person) {
    if (person != nullptr && person->lair_room == 0) free_space -= creature_lair_size(t.model);
  });
  return int32_t(std::clamp<int64_t>(free_space, INT32_MIN, INT32_MAX));
}

void compute_attraction_ratings() {
  for (int p = 0; p < kPlayerCount; ++p)
    if (gaoler_in_play(p)) rate_dungeon(game.dungeons[p]);
}

void set_creature_generation_intervals() {
  int64_t reference = 0;
  for (int p = 0; p < kPlayerCount; ++p)
    if (gaoler_in_play(p) && game.dungeons[p].score_rating > reference) reference = game.dungeons[p].attraction_rating;
  const int16_t speed = generation_speed();
  for (int p = 0; p < kPlayerCount; ++p) {
    if (!gaoler_in_play(p)) continue;
    Dungeon& d = game.dungeons[p];
    // A loaded rating below 1 counts as 1.
    const int64_t rating = d.attraction_rating;
    const int64_t attraction = rating < 1 ? 1 : rating;
    // With speed 400, reference 300 and attraction 150 the interval is 800 turns; at attraction
    // 300 it is 400. Speed -1 gives 0, which makes an attempt due every turn.
    d.generation_interval = speed == -1 ? 0 : int32_t(int64_t(speed) * reference / attraction);
  }
}

void generate_creature() {
  const int16_t speed = generation_speed();
  const bool rating_due = speed == -1 || uint32_t(game.game_turn - uint32_t(last_rating_turn())) >= uint32_t(speed);
  if (rating_due && game.program_values.armageddon_start_turn == 0) {
    compute_attraction_ratings();
    set_creature_generation_intervals();
    set_last_rating_turn(int32_t(game.game_turn));
  }
  for (int p = 0; p < kPlayerCount; ++p) {
    if (!gaoler_playing(p)) continue;
    Dungeon& d = game.dungeons[p];
    const bool due = d.generation_interval != -1 &&
                     int64_t(game.game_turn) - int64_t(d.last_generation_turn) >= d.generation_interval;
    if (!armageddon_blocks_arrivals() && due) {
      try_generation(p, d);
      // Set whether or not a creature came, so a refused attempt waits a full interval before the
      // next.
      d.last_generation_turn = int32_t(game.game_turn);
    }
    // Cleared after the rating above, which therefore still sees the misses gathered since the
    // last pass.
    d.scavenge_misses_this_turn = 0;
  }
}
