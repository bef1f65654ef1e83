// Rooms: measures, look-ups, finders, counts and building slab by slab.
#include "core/local_player.h"
#include "core/game_rules.h"
#include "rooms/ROOM.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/creature_kinds.h"
#include "creatures/selection_and_discovery.h"
#include "kernel/INITS.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "creatures/creature_states.h"
#include "rooms/room_building.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// Keeps the rooms: which slabs belong to which room, how large and efficient a room is, and which
// one suits a creature. A room's slabs form a chain from first_slab through next_slab in the slab
// map, whose room field points back at the record, and the two must agree. Rooms are also linked
// per owner and kind, and entrances once more in a list for the level; the finders walk the
// per-kind lists with a test passed in. Building a slab goes through add_slab_to_room, which joins
// neighbours or starts a new room; efficiency and capacity must be brought up to date afterwards.
constexpr const char* kModule = "ROOM";
// Kind-specific values are copied in and out as bytes, so an offset need not suit the type's
// alignment. The caller must keep offset plus size inside kind_data.
template <typename T>
T kind_data_at(const Room& room, int at) {
  T value;
  std::memcpy(&value, room.kind_data + at, sizeof value);
  return value;
}
template <typename T>
void set_kind_data_at(Room& room, int at, T value) {
  std::memcpy(room.kind_data + at, &value, sizeof value);
}

int slab_x(uint32_t slab) { return slab_number_x(slab); }
int slab_y(uint32_t slab) { return slab_number_y(slab); }

bool room_usable_for(Thing& thing, const Room& room, int nav_flag) {
  Coord3d point{};
  if (!find_first_point_in_room_for_creature(thing, room, &point)) return false;
  return thing.thing_class != kThingCreature || creature_has_path_to(thing, point, nav_flag);
}

int distance_to_centre(const Thing& thing, const Room& room) {
  return std::abs((thing.pos.x >> 8) - room.centre_x) + std::abs((thing.pos.y >> 8) - room.centre_y);
}

// The nearest usable room of the kinds that pass `kind_ok` among which `room_ok` holds;
// ties go to the room met first.
template <typename KindOk, typename RoomOk>
Room* nearest_room(Thing& thing, int player, int nav_flag, KindOk kind_ok, RoomOk room_ok) {
  Room* best = nullptr;
  int best_distance = 0;
  for (int kind = 0; kind < kRoomKinds; ++kind) {
    if (!kind_ok(kind)) continue;
    for_each_room_of_kind(player, kind, [&](Room& room) {
      const int d = distance_to_centre(thing, room);
      // The cheap tests come first: a room no nearer than the best so far is dropped before its
      // point and path are searched. The best distance shrinks only once a room proves usable, so
      // a near room that can't be reached doesn't hide a farther one.
      if ((!best || d < best_distance) && room_ok(room) && room_usable_for(thing, room, nav_flag)) {
        best = &room;
        best_distance = d;
      }
      return true;
    });
  }
  return best;
}

template <typename RoomOk>
Room* nearest_of_kind(Thing& thing, int player, int kind, int nav_flag, RoomOk room_ok) {
  // Kind -1 means every kind from 1 up; kind 0 is left out.
  return nearest_room(
      thing, player, nav_flag,
      [kind](int k) { return kind == -1 ? k >= 1 : k == kind; }, room_ok);
}

template <typename RoomOk>
Room* first_of_kind(int player, int kind, RoomOk room_ok) {
  Room* found = nullptr;
  for_each_room_of_kind(player, kind, [&](Room& room) {
    if (room_ok(room)) found = &room;
    return found == nullptr;
  });
  return found;
}

// Counts the kind's rooms that pass room_ok, draws a start and tries each once.
template <typename RoomOk>
Room* random_of_one_kind(Thing& thing, int player, int kind, int nav_flag, RoomOk room_ok) {
  int count = 0;
  for_each_room_of_kind(player, kind, [&](Room& room) {
    count += room_ok(room) ? 1 : 0;
    return true;
  });
  if (count == 0) return nullptr;
  // With 5 matching rooms and a start of 3, the first pass tries rooms 3 and 4 and the second 0, 1
  // and 2. Rooms that fail room_ok don't advance seen, so its numbers agree with the count above.
  const int start = static_cast<int>(game_random(static_cast<uint32_t>(count)));
  Room* found = nullptr;
  for (int pass = 0; pass < 2 && !found; ++pass) {
    int seen = 0;
    for_each_room_of_kind(player, kind, [&](Room& room) {
      if (!room_ok(room)) return true;
      const bool in_pass = pass == 0 ? seen >= start : seen < start;
      ++seen;
      if (in_pass && room_usable_for(thing, room, nav_flag)) found = &room;
      return found == nullptr;
    });
  }
  return found;
}

template <typename RoomOk>
Room* random_room(Thing& thing, int player, int kind, int nav_flag, RoomOk room_ok) {
  if (kind != -1) return random_of_one_kind(thing, player, kind, nav_flag, room_ok);
  // The kind to start at is drawn, then the others follow in order with wrap-around. A kind with
  // many rooms is thus no likelier to be tried first than one with a single room.
  const int first = static_cast<int>(game_random(kRoomKinds));
  for (int i = 0; i < kRoomKinds; ++i) {
    if (Room* r = random_of_one_kind(thing, player, (first + i) % kRoomKinds, nav_flag, room_ok))
      return r;
  }
  return nullptr;
}

bool has_spare_storage(const Room& room) { return room_stored_total(room) < room.total_capacity; }

}  // namespace

// ---- kind-specific stretch ----

int32_t room_stored_total(const Room& room) { return kind_data_at<int32_t>(room, 0); }
void set_room_stored_total(Room& room, int32_t value) { set_kind_data_at(room, 0, value); }
// The entrance links share their bytes with the stored total of other kinds: the total covers
// offsets 0 to 3, the links start at 0 and 2. Writing a stored total to an entrance would
// overwrite both links.
uint16_t room_prev_entrance(const Room& room) { return kind_data_at<uint16_t>(room, 0); }
uint16_t room_next_entrance(const Room& room) { return kind_data_at<uint16_t>(room, 2); }
uint16_t room_arrivals(const Room& room) { return kind_data_at<uint16_t>(room, 4); }
void set_room_prev_entrance(Room& room, uint16_t index) { set_kind_data_at(room, 0, index); }
void set_room_next_entrance(Room& room, uint16_t index) { set_kind_data_at(room, 2, index); }
void set_room_arrivals(Room& room, uint16_t value) { set_kind_data_at(room, 4, value); }

// ---- measures ----

int slab_wall_contact_score(uint32_t slab, int owner) {
  if (slab >= kSlabCount) return 0;
  const SlabMap& self = game.slab_map[slab];
  const int x = slab_x(slab);
  const int y = slab_y(slab);
  // A neighbour matches when its owner and slab kind equal this slab's. The room index isn't
  // compared, so a touching room of the same kind and owner counts too.
  auto same = [&](int nx, int ny) {
    if (!slab_on_map(nx, ny)) return false;
    const SlabMap& n = slab_at(nx, ny);
    return slab_owner(n) == slab_owner(self) && n.slab == self.slab;
  };
  static constexpr int kSide[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
  static constexpr int kCorner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  int score = 0;
  int matched = 0;
  for (const auto& d : kSide) {
    const int nx = x + d[0];
    const int ny = y + d[1];
    if (same(nx, ny)) {
      score += 2;
      ++matched;
      continue;
    }
    // A side off the map scores nothing. A neighbour that doesn't match gives 1 in categories 0 to
    // 2, and in category 4 or 99 it gives 2, as much as a matching slab, if the owner passed in
    // holds it.
    if (!slab_on_map(nx, ny)) continue;
    const int category = slab_kind_category(nx, ny);
    if (category >= 0 && category <= 2) score += 1;
    if ((category == 4 || category == 99) && slab_owner(slab_at(nx, ny)) == owner) score += 2;
  }
  // The corners count only when all four sides match, so the middle slab of a 3 by 3 room scores 4
  // times 2 plus 2, or 10.
  if (matched == 4) {
    int corners = 0;
    for (const auto& d : kCorner) corners += same(x + d[0], y + d[1]) ? 1 : 0;
    if (corners == 4) score += 2;
  }
  return score;
}

int compute_room_efficiency(const Room& room) {
  const int n = room.slab_count;
  if (n == 0) {
    report_error(kModule, __LINE__, "HOW CAN A ROOM EXIST WITH NO SLABS?");
    return 0;
  }
  int sum = 0;
  for_each_room_slab(room, [&](uint32_t slab) {
    sum += slab_wall_contact_score(slab, room.owner);
    return true;
  });
  // A connected room of n slabs shares at least n - 1 sides, each worth 2 from both slabs, which
  // makes 4n - 4, so its scale starts at 0. A 3 by 3 room ringed by its owner's category 4 slabs
  // sums to 9 times 8 plus 2, or 74; if the table gave 1 for it, that is 42 * 256 / 42, the full
  // 256.
  const int t = room_efficiency_table(n);
  return std::min(256, ((sum - 4 * n + 4) * 256) / (4 * n + 2 * t + 4));
}

void update_room_efficiency(Room& room) {
  // Clamped from below because a negative result stored in 16 unsigned bits would turn into a huge
  // efficiency.
  room.efficiency = static_cast<uint16_t>(std::max(0, compute_room_efficiency(room)));
}

int update_room_capacity(Room& room, int only_if_follows_walls) {
  const RoomKind& row = room_kind_row(room.kind);
  if (only_if_follows_walls && !row.capacity_follows_walls) return 0;
  room.health = static_cast<uint16_t>(room.slab_count * game_rules::room_health_per_slab());
  if (row.capacity_fn) row.capacity_fn(room);
  if (row.storage_fn) row.storage_fn(room);
  if (row.worker_fn) row.worker_fn(room);
  if (room.kind != kRoomHeart) start_room_sparkle(room);
  return 1;
}

void recompute_room_centre(Room& room) {
  int sum_x = 0;
  int sum_y = 0;
  int count = 0;
  for_each_room_slab(room, [&](uint32_t slab) {
    sum_x += slab_x(slab);
    sum_y += slab_y(slab);
    ++count;
    return true;
  });
  if (count == 0) return;
  const int ax = sum_x / count;
  const int ay = sum_y / count;
  // The average may fall outside the room, as in a 3 by 3 ring whose middle slab is missing, so
  // the spiral is followed until it meets a slab of this room. If its 256 steps find none, the old
  // centre stays.
  for (int i = 0; i < 256; ++i) {
    const int sx = ax + spiral_offsets[i].dx;
    const int sy = ay + spiral_offsets[i].dy;
    if (!slab_on_map(sx, sy) || slab_at(sx, sy).room != room.index) continue;
    // A slab is three cells wide, and adding 1 picks the middle one: slab 10 gives cell 31.
    room.centre_x = static_cast<uint8_t>(sx * 3 + 1);
    room.centre_y = static_cast<uint8_t>(sy * 3 + 1);
    return;
  }
}

void start_room_sparkle(Room& room) {
  if (room.kind == kRoomHeart) return;
  for_each_room_slab(room, [&](uint32_t slab) {
    // Looks for the first listed slab whose neighbour one row up is not in the room. The bounds
    // test keeps the unsigned subtraction from wrapping on the top row.
    if (slab >= static_cast<uint32_t>(kSlabsPerSide) &&
        game.slab_map[slab - kSlabsPerSide].room == room.index)
      return true;
    room.sparkle_slab = static_cast<uint16_t>(slab);
    room.sparkle_direction = 1;
    room.sparkle_phase = 0;
    return false;
  });
}

// ---- look-ups by position ----

Room* room_of_slab(uint32_t slab) {
  return slab < kSlabCount ? room_get(game.slab_map[slab].room) : nullptr;
}

Room* room_at_cell(int x, int y) {
  if (x < 0 || y < 0 || x >= kMapCellsPerSide || y >= kMapCellsPerSide) return nullptr;
  if (!(map_element_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)).flags & kCellRoom)) return nullptr;
  return room_get(slab_at_cell(x, y).room);
}

Room* room_at_thing_position(const Thing& thing) {
  return room_at_cell(thing.pos.x >> 8, thing.pos.y >> 8);
}

Room* room_at_coord(const Coord3d& pos) { return room_at_cell(pos.x >> 8, pos.y >> 8); }

// ---- finders ----

Room* first_player_room_of_kind(int player, int kind) {
  return first_of_kind(player, kind, [](const Room&) { return true; });
}

Room* find_nearest_room_of_kind(Thing& thing, int player, int kind, int nav_flag) {
  return nearest_of_kind(thing, player, kind, nav_flag, [](const Room&) { return true; });
}

Room* find_nearest_room_except_kinds(Thing& thing, int player, int kind_a, int kind_b,
                                     int nav_flag) {
  return nearest_room(
      thing, player, nav_flag, [&](int k) { return k >= 1 && k != kind_a && k != kind_b; },
      [](const Room&) { return true; });
}

Room* find_nearest_room_with_used_capacity(Thing& thing, int player, int kind, int nav_flag,
                                           int amount) {
  return nearest_of_kind(thing, player, kind, nav_flag,
                         [amount](const Room& r) { return r.used_capacity >= amount; });
}

Room* find_nearest_room_with_free_space(Thing& thing, int player, int kind, int nav_flag,
                                        int amount) {
  return nearest_of_kind(thing, player, kind, nav_flag, [amount](const Room& r) {
    return r.total_capacity >= r.used_capacity + amount;
  });
}

Room* find_nearest_room_with_spare_storage(Thing& thing, int player, int kind, int nav_flag) {
  return nearest_of_kind(thing, player, kind, nav_flag, has_spare_storage);
}

Room* find_room_with_used_capacity(Thing& thing, int player, int kind, int nav_flag, int amount) {
  // Takes the first match in list order rather than the nearest, and searches for a path only
  // after the cheap capacity test has passed.
  return first_of_kind(player, kind, [&](const Room& r) {
    return r.used_capacity >= amount && room_usable_for(thing, r, nav_flag);
  });
}

Room* find_room_with_free_space(int player, int kind, int amount) {
  return first_of_kind(player, kind, [amount](const Room& r) {
    return r.total_capacity >= r.used_capacity + amount;
  });
}

Room* find_room_with_free_capacity(int player, int kind, int amount) {
  return find_room_with_free_space(player, kind, amount);
}

Room* find_room_with_spare_storage(int player, int kind) {
  return first_of_kind(player, kind, has_spare_storage);
}

Room* find_random_room_of_kind(Thing& thing, int player, int kind, int nav_flag) {
  return random_room(thing, player, kind, nav_flag, [](const Room&) { return true; });
}

Room* find_random_room_with_capacity(Thing& thing, int player, int kind, int nav_flag) {
  return random_room(thing, player, kind, nav_flag, has_spare_storage);
}

Room* find_random_room_of_kind_simple(int player, int kind) {
  // The draw follows the dungeon's own count, so a list that lost a room is reported.
  const Dungeon* dungeon = dungeon_get(player);
  const int count = dungeon && kind >= 0 && kind < kDungeonRoomKinds ? dungeon->room_count_of_kind[kind] : 0;
  if (count == 0) return nullptr;
  int r = static_cast<int>(game_random(static_cast<uint32_t>(count)));
  // r counts down once per room: a draw of 2 passes over two rooms and takes the third. A list
  // shorter than the stored count may run out first, which is the case reported below.
  Room* found = first_of_kind(player, kind, [&r](const Room&) { return r-- == 0; });
  if (!found) report_error(kModule, __LINE__, "THIS SHOULD NOT HAPPEN - ROOM COUNT WRONG?");
  return found;
}

// ---- counts and sums ----

int count_player_rooms_of_kind(int player, int kind) {
  int count = 0;
  for_each_room_of_kind(player, kind, [&count](const Room&) { return ++count, true; });
  return count;
}

bool room_kind_available(int player, int kind) {
  const Dungeon* d = dungeon_get(player);
  return d && kind >= 0 && kind < kDungeonRoomKinds && d->room_available[kind] != 0;
}

int room_kind_used_ratio(int player, int kind) {
  int used = 0;
  int total = 0;
  for_each_room_of_kind(player, kind, [&](const Room& r) {
    used += r.used_capacity;
    total += r.total_capacity;
    return true;
  });
  // Scaled so that 256 means full: 30 used of 40 gives 192. With no capacity at all the answer is
  // -1, which callers must tell apart from the 0 of empty rooms.
  return total == 0 ? -1 : (used * 256) / total;
}

int sum_player_room_values_of_kind(int player, int kind) {
  int sum = 0;
  for_each_room_of_kind(player, kind, [&sum](const Room& r) { return sum += r.slab_count, true; });
  return sum;
}

int dungeon_room_slabs_of_kind(const Dungeon& dungeon, int kind) {
  // The player number comes from the record's place in the array, so the reference must be to an
  // element of game.dungeons and not to a copy.
  const int player = static_cast<int>(&dungeon - game.dungeons);
  return sum_player_room_values_of_kind(player, kind);
}

int is_used_record_with_id(const Room* room, int kind) {
  return room && (room->flags & kRoomInUse) && room->kind == kind;
}

// ---- other queries ----

Thing* find_random_thing_spot_in_room(uint8_t thing_class, int16_t model, const Room* room) {
  if (room == nullptr) {
    report_error(kModule, __LINE__, "INVALID ROOM PASSED");
    return nullptr;
  }
  // The walk follows the slab list itself: a search here never allocates.
  int listed = 0;
  for_each_room_slab(*room, [&](uint32_t) { return ++listed, true; });
  if (listed == 0) return nullptr;
  // The draw goes by the stored slab_count, and the modulo brings it within the length just
  // walked, so the start stays on the chain even if the two differ.
  const int skip = int(game_random(uint32_t(room->slab_count > 0 ? room->slab_count : 1)) % uint32_t(listed));
  const int first_cell = int(game_random(9));
  uint32_t slab = room->first_slab;
  for (int n = 0; n < skip; ++n) slab = game.slab_map[slab].next_slab;
  for (int n = 0; n < listed; ++n) {
    for (int c = 0; c < 9; ++c) {
      const int cell = (first_cell + c) % 9;
      const int x = slab_number_x(slab) * 3 + cell % 3, y = slab_number_y(slab) * 3 + cell / 3;
      if (Thing* t = find_thing_on_cell(thing_class, model, uint16_t(x), uint16_t(y))) return t;
    }
    const uint32_t next = game.slab_map[slab].next_slab;
    // At the chain's end the search goes back to the first slab: 5 slabs with a skip of 3 are
    // tried as 3, 4, 0, 1, 2.
    slab = next != 0 && n + 1 < listed ? next : room->first_slab;
  }
  return nullptr;
}

int room_borders_slab_kind(const Room& room, int slab_kind) {
  bool borders = false;
  for_each_room_slab(room, [&](uint32_t slab) {
    static constexpr int kSide[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    for (const auto& d : kSide) {
      const int nx = slab_x(slab) + d[0];
      const int ny = slab_y(slab) + d[1];
      if (slab_on_map(nx, ny) && slab_at(nx, ny).slab == slab_kind) borders = true;
    }
    return !borders;
  });
  return borders;
}

namespace {
struct RoomJob {
  int kind;
  int flag;
  int work_state;
};
// One row per working kind, with its job flag and work state. The look-ups below search by kind
// and by flag and take the first hit, so neither may appear in two rows.
constexpr RoomJob kRoomJobs[] = {
    {kRoomResearch, 4, 30},   {kRoomTraining, 8, 32}, {kRoomWorkshop, 16, 44},
    {kRoomScavenger, 32, 46}, {kRoomTemple, 4096, 82}, {kRoomGuardPost, 512, 104},
    {kRoomTorture, 64, 109},
};
const RoomJob* room_job_of_kind(int kind) {
  for (const RoomJob& job : kRoomJobs)
    if (job.kind == kind) return &job;
  return nullptr;
}
}  // namespace

int room_kind_job_flag(int kind) {
  // The torture room's flag maps back to it but is not its own flag.
  const RoomJob* job = room_job_of_kind(kind);
  return job && kind != kRoomTorture ? job->flag : 0;
}

int creature_kind_lacks_room_job(const Thing& creature, const Room& room) {
  // Answers 1 when the creature's refused_jobs does not hold the room's flag. Kinds whose flag
  // comes back as 0, the torture room among them, therefore give 1 for every creature.
  return (creature_stats_of(creature.model).refused_jobs & room_kind_job_flag(room.kind)) == 0;
}

int job_flag_room_kind(int flag) {
  for (const RoomJob& job : kRoomJobs)
    if (job.flag == flag) return job.kind;
  return 0;
}

int room_kind_work_state(int kind) {
  const RoomJob* job = room_job_of_kind(kind);
  return job ? job->work_state : 0;
}

// ---- building ----

namespace {

// Also rewrites the room field of the slabs it passes, which is how slabs taken over from another
// room come to name their new one.
void recount_room_slabs(Room& room) {
  int count = 0;
  for_each_room_slab(room, [&](uint32_t slab) {
    game.slab_map[slab].room = static_cast<uint8_t>(room.index);
    ++count;
    return true;
  });
  room.slab_count = static_cast<uint16_t>(count);
}

void link_entrance(Room& room) {
  LevelValues& lv = game.level_values;
  const uint16_t head = lv.entrance_head;
  set_room_next_entrance(room, head);
  set_room_prev_entrance(room, 0);
  if (Room* old = room_get(head)) set_room_prev_entrance(*old, room.index);
  lv.entrance_head = room.index;
  lv.entrance_count = static_cast<uint16_t>(lv.entrance_count + 1);
}

void unlink_entrance(Room& room) {
  LevelValues& lv = game.level_values;
  Room* prev = room_get(room_prev_entrance(room));
  Room* next = room_get(room_next_entrance(room));
  if (lv.entrance_head == room.index) {
    lv.entrance_head = room_next_entrance(room);
  } else if (!prev) {
    return;  // not in the list
  }
  if (prev) set_room_next_entrance(*prev, room_next_entrance(room));
  if (next) set_room_prev_entrance(*next, room_prev_entrance(room));
  if (lv.entrance_count > 0) lv.entrance_count = static_cast<uint16_t>(lv.entrance_count - 1);
  set_room_prev_entrance(room, 0);
  set_room_next_entrance(room, 0);
}

// Appends a slab or another room's slab list behind the room's last slab.
void append_slabs(Room& room, uint32_t first, uint32_t last) {
  // A last_slab of 0 stands for an empty chain. The link behind the new last slab isn't written,
  // so it must already be 0 for the chain to end.
  if (room.last_slab != 0 && room.last_slab < kSlabCount)
    game.slab_map[room.last_slab].next_slab = static_cast<uint16_t>(first);
  else
    room.first_slab = static_cast<uint16_t>(first);
  room.last_slab = static_cast<uint16_t>(last);
}

void absorb_room(Room& receiver, Room& absorbed) {
  const uint16_t absorbed_first = absorbed.first_slab;
  append_slabs(receiver, absorbed.first_slab, absorbed.last_slab);
  // Recounting after the chains are joined gives the receiver its new size and relabels the
  // absorbed slabs; the capacity callback then works from that.
  recount_room_slabs(receiver);
  if (const RoomCallback fn = room_kind_row(receiver.kind).capacity_fn) fn(receiver);
  absorbed.first_slab = absorbed_first;
  // Creatures must change rooms before the record is freed, or unlink_and_free_room would restart
  // them and take them off. The slab fields are emptied next so that the freed record no longer
  // leads into the receiver's chain.
  move_room_creatures(absorbed, receiver);
  absorbed.first_slab = absorbed.last_slab = 0;
  unlink_and_free_room(absorbed);
}

}  // namespace

Room* join_adjacent_rooms(int player, int kind, int x, int y) {
  const int sx = x / 3;
  const int sy = y / 3;
  if (!slab_on_map(sx, sy)) return nullptr;
  const uint32_t s = static_cast<uint32_t>(sy * kSlabsPerSide + sx);
  static constexpr int kSide[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  Room* receiver = nullptr;
  for (const auto& d : kSide) {
    if (!slab_on_map(sx + d[0], sy + d[1])) continue;
    Room* r = room_get(slab_at(sx + d[0], sy + d[1]).room);
    // A neighbour may already be the receiver, as when the new slab fills a notch, or may have
    // become part of it when its room was absorbed. Absorbing the receiver into itself would close
    // its chain into a loop.
    if (!r || r->owner != player || r->kind != kind || r == receiver) continue;
    if (!receiver) {
      receiver = r;
      // The old capacity is dropped as the size changes. It stays 0 here unless a second room is
      // absorbed and the capacity callback runs, so callers need a capacity update afterwards.
      receiver->total_capacity = 0;
      game.slab_map[s].next_slab = 0;
      append_slabs(*receiver, s, s);
      // Every slab already in the list names the receiver: only the new one is counted.
      game.slab_map[s].room = static_cast<uint8_t>(receiver->index);
      receiver->slab_count = static_cast<uint16_t>(receiver->slab_count + 1);
    } else {
      absorb_room(*receiver, *r);
    }
  }
  return receiver;
}

Room* create_room(int player, int kind, int x, int y) {
  Room* room = add_slab_to_room(player, kind, x, y);
  if (room) recompute_room_centre(*room);
  return room;
}

Room* add_slab_to_room(int player, int kind, int x, int y) {
  const int sx = x / 3;
  const int sy = y / 3;
  if (!slab_on_map(sx, sy) || kind <= 0 || kind >= kRoomKinds) return nullptr;
  Room* room = join_adjacent_rooms(player, kind, x, y);
  if (!room) {
    if (free_room_index() == 0 || !(room = alloc_room())) return nullptr;
    room->owner = static_cast<int8_t>(player);
    room->kind = static_cast<uint16_t>(kind);
    if (kind == kRoomEntrance) link_entrance(*room);
    // Owner and kind must be set by now, as the room is filed under them. The slab chain follows,
    // and the recount then labels the slab and sets the count to 1.
    link_room_to_owner(*room);
    const uint32_t s = static_cast<uint32_t>(sy * kSlabsPerSide + sx);
    room->first_slab = room->last_slab = static_cast<uint16_t>(s);
    game.slab_map[s].next_slab = 0;
    recount_room_slabs(*room);
    place_room_flag(*room);
  }
  return room;
}

void link_room_to_owner(Room& room) {
  Dungeon* dungeon = dungeon_get(room.owner);
  // Neutral rooms are in no per-kind list, so the finders and counts that walk those lists don't
  // meet them.
  if (!dungeon || is_neutral_number(room.owner) || room.kind >= kRoomKinds) return;
  room.next_of_kind = dungeon->first_room_of_kind[room.kind];
  room.prev_of_kind = 0;
  if (Room* old = room_get(room.next_of_kind)) old->prev_of_kind = room.index;
  dungeon->first_room_of_kind[room.kind] = room.index;
  dungeon->room_count_of_kind[room.kind] = static_cast<uint8_t>(dungeon->room_count_of_kind[room.kind] + 1);
}

void unlink_room_from_owner(Room& room) {
  Dungeon* dungeon = dungeon_get(room.owner);
  if (dungeon && !is_neutral_number(room.owner) && room.kind < kRoomKinds) {
    Room* next = room_get(room.next_of_kind);
    Room* prev = room_get(room.prev_of_kind);
    if (dungeon->first_room_of_kind[room.kind] == room.index) {
      dungeon->first_room_of_kind[room.kind] = room.next_of_kind;
      if (next) next->prev_of_kind = 0;
    } else {
      if (prev) prev->next_of_kind = room.next_of_kind;
      if (next) next->prev_of_kind = room.prev_of_kind;
    }
    if (dungeon->room_count_of_kind[room.kind] > 0)
      dungeon->room_count_of_kind[room.kind] = static_cast<uint8_t>(dungeon->room_count_of_kind[room.kind] - 1);
  }
  room.next_of_kind = 0;
  room.prev_of_kind = 0;
}

void unlink_and_free_room(Room& room) {
  // Creatures still listed leave through their state's cleanup while the record holds.
  for_each_room_creature(room, [&](Thing& creature) {
    initialise_creature_state(creature);
    remove_creature_from_given_room(creature, room);
    return true;
  });
  // Both lists are mended before free_room, while the record's kind, owner and links can still be
  // read.
  if (room.kind == kRoomEntrance) unlink_entrance(room);
  unlink_room_from_owner(room);
  free_room(&room);
}

void clear_entrance_room_chain() {
  game.level_values.entrance_head = 0;
  game.level_values.entrance_count = 0;
}

// ---- zooming to rooms (the local player's side panel and key bindings) ----

namespace {

// Per kind, the local player's room last zoomed to: machine-local, outside the structure.
uint16_t last_zoomed_room[kRoomKinds];

}  // namespace

Room* next_room_of_kind_for_zoom(int kind) {
  if (kind <= 0 || kind >= kRoomKinds) return nullptr;
  const Room* last = room_get(last_zoomed_room[kind]);
  // The remembered room may have been freed or reused for another kind or owner since, and
  // following next_of_kind from it would then lead into the wrong list.
  const bool resume = last && (last->flags & kRoomInUse) && last->owner == local_player_number && last->kind == kind;
  Room* next = resume ? room_get(last->next_of_kind) : nullptr;
  // Past the end of the list, or with nothing to resume, the search starts over at the first room,
  // so a single room is returned again and again.
  if (!next) next = first_player_room_of_kind(local_player_number, kind);
  if (next) last_zoomed_room[kind] = next->index;
  return next;
}

void zoom_to_next_room_of_kind(int kind) {
  if (const Room* room = next_room_of_kind_for_zoom(kind)) send_local_action(PCKT_ZOOM_TO_ROOM, room->index, 0);
}

void zoom_to_next_room_centre(int kind) {
  // Converts the centre cell to the middle of that cell in position units: cell 31 becomes 31 *
  // 256 + 128, or 8064.
  if (const Room* room = next_room_of_kind_for_zoom(kind))
    send_local_action(PCKT_ZOOM_TO_POSITION, uint16_t(room->centre_x * 256 + 128), uint16_t(room->centre_y * 256 + 128));
}
