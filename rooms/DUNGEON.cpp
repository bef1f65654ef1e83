#include "core/local_player.h"
#include "core/game_rules.h"
#include "rooms/DUNGEON.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/effects.h"
#include "creatures/imptool.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/spells.h"
#include "creatures/Evil.h"
#include "gui/minimap.h"
#include "core/STRUCTS.h"
#include "kernel/dungeon_heart.h"
#include "kernel/objects.h"
#include "core/game_config.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "render/palettes.h"
#include "render/frame_drawing.h"
#include "render/graphic_frames.h"
#include "rooms/EVENTS.h"
#include "rooms/HAND.h"
#include "rooms/MAGIC.h"
#include "rooms/MAGIC_gather.h"
#include "rooms/ROOM.h"
#include "rooms/reveal_rows.h"
#include "creatures/selection_and_discovery.h"
#include "rooms/generation.h"
#include "rooms/room_kind_values.h"
#include "sound/announcer.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/revealed_slabs.h"

namespace {

constexpr const char* kModule = "DUNGEON";
constexpr int kHeartDestroyed = 3;
constexpr int kPaydayEventKind = 12;
constexpr int kPaydayMessage = 90;
constexpr int kLowGoldMessage = 86;

bool heart_standing(const Dungeon& d) {
  const Thing* heart = thing_get(d.heart_thing);
  return heart != nullptr && (heart->flags & kThingInUse) && heart->state != kHeartDestroyed;
}

// Each room of the player's list of a kind, bounded so a damaged list cannot loop.
template <typename Fn>
void for_each_room_of_kind(const Dungeon& d, int kind, Fn fn) {
  Room* room = room_get(d.first_room_of_kind[kind]);
  for (int n = 0; room != nullptr && n < kRoomSlots; ++n) {
    const uint16_t next = room->next_of_kind;
    if (!fn(*room)) return;
    room = room_get(next);
  }
}

// Each gold hoard on the centre cells of the room's slabs, while fn returns true.
template <typename Fn>
void for_each_hoard_in_room(Room& room, Fn fn) {
  uint32_t slab = room.first_slab;
  for (int n = 0; n < room.slab_count && slab < kSlabCount; ++n) {
    const int sx = static_cast<int>(slab % kSlabsPerSide), sy = static_cast<int>(slab / kSlabsPerSide);
    if (Thing* hoard = find_gold_hoard_on_cell(static_cast<uint16_t>(3 * sx + 1), static_cast<uint16_t>(3 * sy + 1)))
      if (!fn(*hoard)) return;
    slab = game.slab_map[slab].next_slab;
  }
}

int32_t take_from_hoards(const Dungeon& d, int32_t remaining) {
  for_each_room_of_kind(d, kRoomTreasure, [&](Room& room) {
    if (room_stored_total(room) == 0) return true;
    for_each_hoard_in_room(room, [&](Thing& hoard) {
      remaining -= remove_gold_from_hoard(hoard, room, remaining);
      return remaining > 0;
    });
    return remaining > 0;
  });
  return remaining;
}

}  // namespace

bool gaoler_in_play(int player) {
  const Player* p = player_get(player);
  return p != nullptr && (p->flags & kPlayerInUse) && p->kind == kPlayerKindGaoler;
}

int dungeon_can_afford_creature(int player, int kind) {
  const Dungeon* d = dungeon_get(player);
  return d != nullptr && d->total_gold > kind_scavenge_fee(kind) ? 1 : 0;
}

int dungeon_can_pay_scavenging(const Thing& creature) {
  return dungeon_can_afford_creature(creature.owner, creature.model);
}

// ---- gold ----

int32_t dungeon_total_gold(int player) {
  const Dungeon* d = dungeon_get(player);
  return d ? d->total_gold : 0;
}

void dungeon_add_total_gold(int player, int32_t amount) {
  if (Dungeon* d = dungeon_get(player))
    d->total_gold = static_cast<int32_t>(static_cast<uint32_t>(d->total_gold) + static_cast<uint32_t>(amount));
}

Coord3d player_heart_position(int player) {
  const Dungeon* d = dungeon_get(player);
  const Thing* heart = d ? thing_get(d->heart_thing) : nullptr;
  return heart ? heart->pos : Coord3d{};
}

int32_t dungeon_hoard_gold(int player) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr) return 0;
  int64_t sum = 0;
  for_each_room_of_kind(*d, kRoomTreasure, [&](Room& room) {
    if (room_stored_total(room) != 0)
      for_each_hoard_in_room(room, [&](Thing& hoard) {
        sum += std::max(0, thing_gold(hoard));
        return true;
      });
    return true;
  });
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

int32_t take_money_from_dungeon(int player, int32_t amount, int exact) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || player == neutral_player()) return -1;
  if (amount <= 0) return 0;
  const int32_t before = d->total_gold;
  if (before < amount) {
    if (exact) return -1;
    amount = std::max(before, 0);
    if (amount == 0) return 0;
  }
  const int32_t reserve = d->reserve_gold > 0 ? d->reserve_gold : 0;
  if (reserve < amount) {
    const int32_t from_hoards = amount - reserve;
    if (dungeon_hoard_gold(player) < from_hoards) {
      char text[64];
      std::snprintf(text, sizeof text, "Cannot remove %d: Reserve %d", amount, d->reserve_gold);
      report_error(kModule, __LINE__, text);
      return -1;
    }
    d->total_gold -= reserve;
    d->reserve_gold = 0;
    take_from_hoards(*d, from_hoards);
    // Only gold taken out of the treasure rooms warns: spending the reserve leaves the
    // hoards the player sees as they were.
    if (player == local_player_number && before > 999 && static_cast<int64_t>(before) - amount < 1000)
      play_announcer_message(kLowGoldMessage, 500, 1);
  } else {
    d->reserve_gold -= amount;
    d->total_gold -= amount;
  }
  return amount;
}

// ---- areas ----

void add_dungeon_area(int player, int n) {
  if (Dungeon* d = dungeon_get(player)) d->owned_area = static_cast<uint16_t>(d->owned_area + n);
}

void subtract_dungeon_area(int player, int n) {
  if (Dungeon* d = dungeon_get(player)) d->owned_area = static_cast<uint16_t>(std::max(0, d->owned_area - n));
}

void add_dungeon_counters(int player, int n) {
  add_dungeon_area(player, n);
  if (Dungeon* d = dungeon_get(player)) d->room_area = static_cast<uint16_t>(d->room_area + n);
}

void subtract_dungeon_counters(int player, int n) {
  subtract_dungeon_area(player, n);
  if (Dungeon* d = dungeon_get(player)) d->room_area = static_cast<uint16_t>(std::max(0, d->room_area - n));
}

void recount_dungeon_areas() {
  for (Dungeon& d : game.dungeons) d.owned_area = d.room_area = 0;
  for (const SlabMap& s : game.slab_map) {
    Dungeon* d = dungeon_get(slab_owner(s));
    if (d == nullptr) continue;
    const uint8_t category = slab_kind_attributes(s.slab).category;
    if (category == kSlabCategoryRoom) {
      ++d->room_area;
      ++d->owned_area;
    } else if (category == kSlabCategoryClaimed) {
      ++d->owned_area;
    }
  }
}

// ---- positions and targets ----

int get_random_dungeon_position(int player, int which, Coord3d& out) {
  if (player == neutral_player()) {
    report_error(kModule, __LINE__, "Attempt to get random position in neutral dungeon");
    return 0;
  }
  if (dungeon_get(player) == nullptr) return 0;
  int32_t x = 0, y = 0;
  if (!get_random_wander_point(player, which != 0 ? 1 : 0, x, y)) return 0;
  out = Coord3d{static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0};
  return 1;
}

int choose_player_to_attack(const Thing& creature) {
  int chosen = -1;
  int64_t best = 0;
  for (int p = 0; p < kPlayerCount; ++p) {
    if (p == creature.owner || !(game.players[p].flags & kPlayerInUse)) continue;
    const Dungeon& d = game.dungeons[p];
    int64_t score = d.score_rating - static_cast<int64_t>(d.score_rating) * d.attack_penalty * 20 / 100;
    score = std::min<int64_t>(score, 0);
    if (chosen < 0 || score > best) {
      chosen = p;
      best = score;
    }
  }
  return chosen;
}

// ---- the starting area ----

namespace {

constexpr uint8_t kScratchWall = 0x01;
constexpr uint8_t kScratchSeen = 0x02;
constexpr uint8_t kScratchKnown = 0x04;     // the other bits have been worked out
constexpr uint8_t kScratchDropsTag = 0x08;  // seen, the player's dig tag goes

// A slab's scratch bits: a wall to the fill, and whether seeing it drops the player's dig
// tag (open ground, whose cells have just lost the player's bit, and another player's
// claimed wall; drop_invalid_dig_tag's rule). They hang on the slab's kind and whether
// the player owns it alone, so they are worked out once for every kind.
struct RevealKinds {
  uint8_t bits[2][kSlabKinds];  // [owned by the player][kind]
};
const RevealKinds& reveal_kinds() {
  static const RevealKinds kinds = [] {
    RevealKinds k{};
    for (int owned = 0; owned < 2; ++owned)
      for (uint32_t kind = 0; kind < kSlabKinds; ++kind) {
        const SlabAttributes& a = slab_kind_attributes(kind);
        const bool solid = (a.tall_flags & 0x29) != 0;
        const bool wall = solid || ((a.tall_flags & 0x40) && !owned);
        const bool drops_tag = !solid || (a.category == kSlabCategoryWall && !owned);
        k.bits[owned][kind] = uint8_t(kScratchKnown | (wall ? kScratchWall : 0) | (drops_tag ? kScratchDropsTag : 0));
      }
    return k;
  }();
  return kinds;
}

// The fill looks only at the slabs beside the ones it reaches, so a slab's bits are
// worked out the first time it is looked at rather than for the whole map. The scratch
// has a border one slab wide, known to be wall, so that the fill needs no test for the
// map's edge: the border stops it as the edge did, and whatever the fill marks on the
// border is never read.
constexpr int kScratchSide = kSlabsPerSide + 2;
constexpr int kScratchCount = kScratchSide * kScratchSide;

struct RevealScratch {
  int player;
  const RevealKinds* kinds;
  uint8_t slab[kScratchCount];
  uint16_t queue[kSlabCount];  // scratch positions

  static int at(int sx, int sy) { return (sy + 1) * kScratchSide + sx + 1; }
  const uint8_t* row(int sy) const { return slab + at(0, sy); }
  void start(int for_player) {
    static const struct Blank {
      uint8_t slab[kScratchCount] = {};
      Blank() {
        for (int i = 0; i < kScratchCount; ++i) {
          const int x = i % kScratchSide, y = i / kScratchSide;
          if (x == 0 || y == 0 || x == kScratchSide - 1 || y == kScratchSide - 1) slab[i] = kScratchKnown | kScratchWall;
        }
      }
    } blank;
    player = for_player;
    kinds = &reveal_kinds();
    std::memcpy(slab, blank.slab, sizeof slab);
  }
  uint8_t& look_at(int i) {
    uint8_t& s = slab[i];
    if (!(s & kScratchKnown)) {
      const int sy = i / kScratchSide - 1;
      const SlabMap& m = game.slab_map[i - kScratchSide - 1 - 2 * sy];
      s = uint8_t(s | kinds->bits[slab_owner(m) == player][m.slab < kSlabKinds ? m.slab : 0]);
    }
    return s;
  }
  static void see(uint8_t& s) { s |= kScratchSeen; }
};

// North 1, east 2, south 4, west 8; the diagonal between two walled sides is seen too.
constexpr int kSideStep[4] = {-kScratchSide, 1, kScratchSide, -1};
constexpr int kDiagonalStep[4] = {-kScratchSide + 1, kScratchSide + 1, kScratchSide - 1, -kScratchSide - 1};

void flood_seen_slabs(RevealScratch& r, int start) {
  int head = 0, tail = 0;
  RevealScratch::see(r.look_at(start));
  r.queue[tail++] = static_cast<uint16_t>(start);
  while (head < tail) {
    const int n = r.queue[head++];
    unsigned walls = 0;
    for (int i = 0; i < 4; ++i) {
      const int m = n + kSideStep[i];
      uint8_t& s = r.look_at(m);
      if (s & kScratchWall) {
        RevealScratch::see(s);
        walls |= 1u << i;
      } else if (!(s & kScratchSeen)) {
        RevealScratch::see(s);
        r.queue[tail++] = static_cast<uint16_t>(m);
      }
    }
    const unsigned corners = walls & (walls >> 1 | walls << 3);  // bit i: sides i and i + 1 walled
    if (corners == 0) continue;
    for (int i = 0; i < 4; ++i)
      if (corners & (1u << i)) RevealScratch::see(r.look_at(n + kDiagonalStep[i]));
  }
}

// The player's bit on the nine cells of each seen slab and off those of every other slab
// the index says may hold it; the index then holds the seen slabs for the player. A seen
// slab that drops the player's dig tag is untagged where that changes something: with
// tasks in the list, or where the local player's dig marks stand. The slabs are gone over
// in map order, eight at a time: most are neither seen nor held.
void apply_seen_slabs(RevealScratch& r, RevealedSlabs& index) {
  const bool has_tasks = imp_task_used_length(r.player) > 0;
  const bool local = r.player == local_player_number;
  const uint8_t player_bit = uint8_t(1u << r.player);
  const uint32_t bit = 1u << (28 + r.player);
  // A slab's three cells in a map row are 15 bytes, read and written as two overlapping
  // little-endian words: flags at bytes 0, 5, 10 and the revealed bits in bytes 4, 9, 14.
  static_assert(sizeof(MapElement) == 5 && offsetof(MapElement, data) == 1);
  const uint8_t top = uint8_t(bit >> 24);
  const uint64_t first = uint64_t(top) << 32, second = uint64_t(top) << 16 | uint64_t(top) << 56;
  const auto apply = [&](int sx, int sy) {
    const int n = sy * kSlabsPerSide + sx;
    const uint8_t scratch = r.row(sy)[sx];
    const bool seen = scratch & kScratchSeen;
    if (!seen && !(index.slab[n] & player_bit)) return;
    bool untag = false;
    auto* row = reinterpret_cast<uint8_t*>(&map_element_at(uint32_t(3 * sx), uint32_t(3 * sy)));
    constexpr std::size_t kRow = kMapCellsPerSide * sizeof(MapElement);
    uint64_t a[3], b[3];
    for (int y = 0; y < 3; ++y) {
      std::memcpy(&a[y], row + y * kRow, 8);
      std::memcpy(&b[y], row + y * kRow + 7, 8);
    }
    if (seen) {
      uint64_t flags = 0;
      for (int y = 0; y < 3; ++y) {
        flags |= a[y] | a[y] >> 40 | b[y] >> 24;
        a[y] |= first;
        b[y] |= second;
      }
      untag = (scratch & kScratchDropsTag) && (has_tasks || (local && (flags & (kCellDigMark | kCellGoldDigMark))));
      index.slab[n] |= player_bit;
    } else {
      for (int y = 0; y < 3; ++y) {
        a[y] &= ~first;
        b[y] &= ~second;
      }
      index.slab[n] = uint8_t(index.slab[n] & ~player_bit);
    }
    for (int y = 0; y < 3; ++y) {
      std::memcpy(row + y * kRow, &a[y], 8);
      std::memcpy(row + y * kRow + 7, &b[y], 8);
    }
    if (untag) untag_slab(3 * sx, 3 * sy, r.player);
  };
  uint64_t seen_lanes = 0, held_lanes = 0;
  std::memset(&seen_lanes, kScratchSeen, sizeof seen_lanes);
  std::memset(&held_lanes, player_bit, sizeof held_lanes);
  for (int sy = 0; sy < kSlabsPerSide; ++sy) {
    int sx = 0;
    for (; sx + 8 <= kSlabsPerSide; sx += 8) {
      uint64_t seen, held;
      std::memcpy(&seen, r.row(sy) + sx, sizeof seen);
      std::memcpy(&held, index.slab + sy * kSlabsPerSide + sx, sizeof held);
      if ((seen & seen_lanes) | (held & held_lanes))
        for (int x = sx; x < sx + 8; ++x) apply(x, sy);
    }
    for (; sx < kSlabsPerSide; ++sx) apply(sx, sy);
  }
}

// The same through the row writer, which leaves the untagging to be done here, in map order.
void apply_seen_rows(RevealScratch& r, RevealedSlabs& index) {
  const RevealRows rows{r.row(0), kScratchSide, kScratchSeen, kScratchDropsTag, r.player, imp_task_used_length(r.player) > 0,
                        r.player == local_player_number};
  static SlabRowBits untag;
  write_seen_rows(rows, index, untag);
  for (int sy = 0; sy < kSlabsPerSide; ++sy)
    for (int i = 0; i < 2; ++i)
      for (uint64_t bits = untag.row[sy][i]; bits != 0; bits &= bits - 1)
        untag_slab(3 * (64 * i + __builtin_ctzll(bits)), 3 * sy, r.player);
}

// Row and column 255, which are no slab's.
void clear_edge(int player, RevealedSlabs& index) {
  const uint8_t player_bit = uint8_t(1u << player);
  if (!(index.edge & player_bit)) return;
  const uint32_t bit = 1u << (28 + player);
  for (int i = 0; i < kMapCellsPerSide; ++i) {
    map_element_at(uint32_t(i), kMapCellsPerSide - 1).data &= ~bit;
    map_element_at(kMapCellsPerSide - 1, uint32_t(i)).data &= ~bit;
  }
  index.edge = uint8_t(index.edge & ~player_bit);
}

bool slab_is_solid(const SlabMap& s) { return (slab_kind_attributes(s.slab).tall_flags & 0x29) != 0; }

}  // namespace

// Every seen slab is revealed and loses the dig tags the player may no longer hold
// there; the player's bit goes from every other cell.
void reveal_area_from_position(int player, int x, int y) {
  if (player < 0 || player > 3 || x < 0 || y < 0 || x > 255 || y > 255) return;
  RevealedSlabs& index = revealed_slabs();
#ifndef NDEBUG
  if (!revealed_slabs_cover_the_map()) {
    report_error("DUNGEON", __LINE__, "A revealed bit was set on the map without marking world/revealed_slabs");
    std::abort();
  }
#endif
  static RevealScratch r;
  r.start(player);
  flood_seen_slabs(r, RevealScratch::at(std::min(x / 3, kSlabsPerSide - 1), std::min(y / 3, kSlabsPerSide - 1)));
  if (dispatch_reveal_writer() != RevealWriter::plain) apply_seen_rows(r, index);
  else apply_seen_slabs(r, index);
  clear_edge(player, index);
  // The whole mini-map is drawn again.
  panmap_update_area(0, 0, 256, 256);
}

void drop_invalid_dig_tag(int sx, int sy, int player) {
  if (!slab_on_map(sx, sy)) return;
  const SlabMap& s = slab_at(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy));
  bool untag;
  if (slab_is_solid(s)) {
    untag = slab_kind_attributes(s.slab).category == kSlabCategoryWall && slab_owner(s) != player;
  } else {
    const uint32_t bit = player >= 0 && player < 4 ? 1u << player : 0;
    untag = (map_revealed_bits(map_element_at(uint32_t(3 * sx), uint32_t(3 * sy))) & bit) == 0;
  }
  if (untag) untag_slab(3 * sx, 3 * sy, player);
}

// ---- the turn ----

namespace {

int32_t read_game_i32(std::size_t xp_offset) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&game) + gs_offset(xp_offset), sizeof v);
  return v;
}

void write_game_i32(std::size_t xp_offset, int32_t v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(xp_offset), &v, sizeof v);
}

constexpr std::size_t kTurnsSincePaydayAt = 1377103;

// The creatures of the dungeon's creature list, bounded against a damaged list.
template <typename Fn>
void for_each_listed_creature(uint16_t first, Fn fn) {
  Thing* t = thing_get(first);
  for (int n = 0; t != nullptr && n < kThingSlots; ++n) {
    const Person* person = person_of(*t);
    const uint16_t next = person ? person->owner_list_next : 0;
    fn(*t);
    t = thing_get(next);
  }
}

void update_game_totals() {
  uint32_t creatures = 0, imps = 0;
  int64_t gold = 0;
  for (int p = 0; p < kPlayerCount; ++p) {
    if (!(game.players[p].flags & kPlayerInUse)) continue;
    creatures += game.dungeons[p].creature_count;
    imps += game.dungeons[p].imp_count;
    gold += game.dungeons[p].total_gold;
  }
  game.player_numbers.total_creatures = static_cast<uint16_t>(creatures);
  game.player_numbers.total_gold = static_cast<int32_t>(static_cast<uint32_t>(gold));
  game.player_numbers.total_imps = static_cast<uint16_t>(imps);
}

}  // namespace

void update_dungeons() {
  check_network_winner();
  check_players_lost();
  update_dungeon_powers();
  update_game_totals();
  dungeon_destruction_update();
  generate_creature();
  process_payday();
  update_held_creatures();
}

void check_network_winner() {
  if (!network_game()) return;
  for (int p = 0; p < kPlayerCount; ++p) {
    if (!gaoler_in_play(p) || game.players[p].victory_state != kVictoryNone) continue;
    bool alone = true;
    for (int o = 0; o < kPlayerCount && alone; ++o)
      if (o != p && gaoler_in_play(o) && heart_standing(game.dungeons[o])) alone = false;
    if (!alone) continue;
    set_player_as_won(game.players[p]);
    return;
  }
}

void check_players_lost() {
  for (int p = 0; p < kPlayerCount; ++p) {
    Player& player = game.players[p];
    if (!gaoler_in_play(p) || player.victory_state != kVictoryNone || heart_standing(game.dungeons[p])) continue;
    kill_player_events(p);
    set_player_as_lost(player);
    if (p == local_player_number) set_player_palette_normal(player);
  }
}

void update_dungeon_powers() {
  for (int p = 0; p < kPlayerCount; ++p) {
    if (!(game.players[p].flags & kPlayerInUse)) continue;
    Dungeon& d = game.dungeons[p];
    if (d.call_to_arms_start_turn != 0) process_call_to_arms(p);
    if (d.hold_audience_start_turn != 0) update_player_power_timeout(p);
    if (d.obey_start_turn != 0) {
      const int64_t period = std::max<int32_t>(1, power_period(game.game_config, kPowerObey));
      const int64_t elapsed = static_cast<int64_t>(game.game_turn) - d.obey_start_turn;
      if (elapsed % period == 0 && take_money_from_dungeon(p, power_cost(game.game_config, kPowerObey, 0), 1) < 0)
        toggle_obey(p);
    }
    ProgramValues& values = game.program_values;
    if (values.armageddon_start_turn != 0 && static_cast<int64_t>(game.game_turn) > values.armageddon_end_turn) {
      values.armageddon_start_turn = 0;
      values.armageddon_end_turn = 0;
    }
  }
}

int32_t creature_wage(const Thing& creature, const Dungeon& owner) {
  const int32_t pay = creature_stats_of(creature.model).pay;
  if (pay == 0) return 0;
  const Person* person = person_of(creature);
  const int32_t level = person ? person->experience_level : 0;
  int32_t wage = pay + pay * level * 35 / 100;
  if (creature.model < 32 && owner.tortured_of_kind[creature.model] != 0) wage >>= 1;
  return wage;
}

int32_t payday_interval() { return game_rules::payday_interval(); }
int32_t turns_since_payday() { return read_game_i32(kTurnsSincePaydayAt); }

int32_t payday_total(int player) {
  const Dungeon* d = dungeon_get(player);
  return d ? d->wage_bill : 0;
}

int32_t dungeon_gold(int player) {
  const Dungeon* d = dungeon_get(player);
  return d ? d->total_gold : 0;
}

void process_payday() {
  const int32_t since = read_game_i32(kTurnsSincePaydayAt) + 1;
  write_game_i32(kTurnsSincePaydayAt, since);
  for (int p = 0; p < kPlayerCount; ++p) {
    if (!gaoler_in_play(p)) continue;
    Dungeon& d = game.dungeons[p];
    int64_t bill = 0;
    for_each_listed_creature(d.creature_list, [&](const Thing& t) { bill += creature_wage(t, d); });
    d.wage_bill = static_cast<int32_t>(std::min<int64_t>(bill, INT32_MAX));
  }
  if (since < game_rules::payday_interval()) return;
  play_announcer_message(kPaydayMessage, 0, 1);
  write_game_i32(kTurnsSincePaydayAt, 0);
  bool marked[kPlayerCount] = {};
  const int heroes = game.player_numbers.hero_player_number;
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse) || t.thing_class != kThingCreature) continue;
    if (t.owner == heroes || t.owner == neutral_player() || t.owner >= kPlayerCount) continue;
    Person* person = person_of(t);
    if (person == nullptr || creature_stats_of(t.model).pay == 0) continue;
    if (person->pay_scratch != 0) {
      --person->pay_scratch;
    } else {
      ++person->owed_pay;
      marked[t.owner] = true;
    }
  }
  for (int p = 0; p < kPlayerCount; ++p)
    if (marked[p]) create_event_or_update_nearby(0, 0, kPaydayEventKind, p, game.dungeons[p].wage_bill);
}
