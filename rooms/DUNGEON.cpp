#include "rooms/DUNGEON.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "creatures/creature_anger.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/effects.h"
#include "creatures/possession_and_hand.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/spells.h"
#include "creatures/gaoler_jobs.h"
#include "gui/minimap.h"
#include "kernel/STRUCTS.h"
#include "kernel/objects.h"
#include "kernel/game_config.h"
#include "kernel/game_support.h"
#include "kernel/program_state.h"
#include "kernel/random.h"
#include "kernel/report_error.h"
#include "render/palettes.h"
#include "render/LIGHT.h"
#include "render/frame_drawing.h"
#include "render/graphic_frames.h"
#include "rooms/EVENTS.h"
#include "rooms/HAND.h"
#include "rooms/MAGIC.h"
#include "creatures/imp_tasks.h"
#include "creatures/selection_and_discovery.h"
#include "rooms/generation.h"
#include "rooms/room_kind_values.h"
#include "sound/announcer.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/world_services.h"

namespace {

constexpr const char* kModule = "DUNGEON";
constexpr int kHeartDestroyed = 3;
constexpr int kPaydayEventKind = 12;
constexpr int kPaydayMessage = 90;
constexpr int kLowGoldMessage = 86;

bool network_game() { return (game.header.network_flags & kNetworkGame) != 0; }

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
  uint32_t slab = room_first_slab(room);
  for (int n = 0; n < room_slab_count(room) && slab < kSlabCount; ++n) {
    const int sx = static_cast<int>(slab % kSlabsPerSide), sy = static_cast<int>(slab / kSlabsPerSide);
    if (Thing* hoard = find_gold_hoard_on_cell(static_cast<uint16_t>(3 * sx + 1), static_cast<uint16_t>(3 * sy + 1)))
      if (!fn(*hoard)) return;
    slab = game.slab_map[slab].next_slab;
  }
}

int32_t take_from_hoards(const Dungeon& d, int32_t remaining) {
  for_each_room_of_kind(d, kTreasureRoomKind, [&](Room& room) {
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
  for_each_room_of_kind(*d, kTreasureRoomKind, [&](Room& room) {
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
  } else {
    d->reserve_gold -= amount;
    d->total_gold -= amount;
  }
  if (player == local_player_number && before > 999 && static_cast<int64_t>(before) - amount < 1000)
    play_announcer_message(kLowGoldMessage, 500, 1);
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
// claimed wall; drop_invalid_dig_tag's rule).
uint8_t reveal_bits(const SlabMap& s, int player) {
  const SlabAttributes& a = slab_kind_attributes(s.slab);
  const bool solid = (a.tall_flags & 0x29) != 0;
  const bool wall = solid || ((a.tall_flags & 0x40) && slab_owner(s) != player);
  const bool drops_tag = !solid || (a.category == kSlabCategoryWall && slab_owner(s) != player);
  return kScratchKnown | (wall ? kScratchWall : 0) | (drops_tag ? kScratchDropsTag : 0);
}

// The fill looks only at the slabs beside the ones it reaches, so a slab's bits are
// worked out the first time it is looked at rather than for the whole map.
struct RevealScratch {
  int player;
  uint8_t slab[kSlabCount];
  uint16_t queue[kSlabCount];
  uint16_t seen[kSlabCount];  // every slab seen, in the order seen
  int seen_count;
  bool row_seen[kSlabsPerSide];

  void start(int for_player) {
    player = for_player;
    std::memset(slab, 0, sizeof slab);
    std::memset(row_seen, 0, sizeof row_seen);
    seen_count = 0;
  }
  uint8_t& look_at(int n) {
    uint8_t& s = slab[n];
    if (!(s & kScratchKnown)) s = uint8_t(s | reveal_bits(game.slab_map[n], player));
    return s;
  }
  void see(uint8_t& s, int n) {
    if (s & kScratchSeen) return;
    s |= kScratchSeen;
    seen[seen_count++] = static_cast<uint16_t>(n);
    row_seen[n / kSlabsPerSide] = true;
  }
};

// West 8, east 2, north 1, south 4; the diagonal between two walled sides is seen too.
constexpr int kSideDx[4] = {-1, 1, 0, 0};
constexpr int kSideDy[4] = {0, 0, -1, 1};
constexpr uint8_t kSideBit[4] = {8, 2, 1, 4};
struct Diagonal {
  uint8_t sides;
  int8_t dx, dy;
};
constexpr Diagonal kDiagonals[4] = {{1 | 2, 1, -1}, {2 | 4, 1, 1}, {4 | 8, -1, 1}, {1 | 8, -1, -1}};

void flood_seen_slabs(RevealScratch& r, int start) {
  int head = 0, tail = 0;
  r.see(r.look_at(start), start);
  r.queue[tail++] = static_cast<uint16_t>(start);
  while (head < tail) {
    const int n = r.queue[head++];
    const int x = n % kSlabsPerSide, y = n / kSlabsPerSide;
    uint8_t walls = 0;
    for (int i = 0; i < 4; ++i) {
      if (!slab_on_map(x + kSideDx[i], y + kSideDy[i])) continue;
      const int m = n + kSideDy[i] * kSlabsPerSide + kSideDx[i];
      uint8_t& s = r.look_at(m);
      if (s & kScratchWall) {
        r.see(s, m);
        walls |= kSideBit[i];
      } else if (!(s & kScratchSeen)) {
        r.see(s, m);
        r.queue[tail++] = static_cast<uint16_t>(m);
      }
    }
    for (const Diagonal& d : kDiagonals)
      if ((walls & d.sides) == d.sides && slab_on_map(x + d.dx, y + d.dy)) {
        const int m = n + d.dy * kSlabsPerSide + d.dx;
        r.see(r.look_at(m), m);
      }
  }
}

// A map row as bytes and as 16-byte vectors. A cell is 5 bytes, so each cell's revealed
// bits sit in every fifth byte, and so do its flags; 16 cells make five whole vectors.
using Lanes = uint64_t __attribute__((vector_size(16)));
constexpr std::size_t kRowBytes = kMapCellsPerSide * sizeof(MapElement);
constexpr std::size_t kBlockBytes = 16 * sizeof(MapElement);
constexpr std::size_t kBlockLanes = kBlockBytes / sizeof(Lanes);
constexpr std::size_t kSlabBytes = 3 * sizeof(MapElement);
constexpr std::size_t kRevealedByte = offsetof(MapElement, data) + 3;  // bits 24..31, little-endian
static_assert(kRowBytes % kBlockBytes == 0 && sizeof(game.map) == kMapCellsPerSide * kRowBytes);

Lanes load_lanes(const uint8_t* at) {
  Lanes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void store_lanes(uint8_t* at, Lanes v) { std::memcpy(at, &v, sizeof v); }

struct BlockMask {
  Lanes lanes[kBlockLanes];
};
// `value` in the byte at `at` of every cell of a block.
BlockMask block_mask(std::size_t at, uint8_t value) {
  uint8_t bytes[kBlockBytes] = {};
  for (std::size_t b = at; b < kBlockBytes; b += sizeof(MapElement)) bytes[b] = value;
  BlockMask m;
  for (std::size_t k = 0; k < kBlockLanes; ++k) m.lanes[k] = load_lanes(bytes + sizeof(Lanes) * k);
  return m;
}

// The player's revealed bit on every map cell becomes the seen set: set on the nine
// cells of each seen slab, clear on every other cell (row and column 255 belong to no
// slab). Each map row is compared with the bits it should hold, and written only when
// it differs, so that a row already right, as most are, is only read. The dig marks
// of the cells are looked for on the way.
class RevealedRows {
 public:
  void set_player(int player) {
    const uint8_t bit = uint8_t(1u << (4 + player));
    bit_ = block_mask(kRevealedByte, bit);
    const BlockMask marks = block_mask(offsetof(MapElement, flags), kCellDigMark | kCellGoldDigMark);
    for (std::size_t k = 0; k < kBlockLanes; ++k) bit_or_marks_.lanes[k] = bit_.lanes[k] | marks.lanes[k];
    for (std::size_t c = 0; c < 3; ++c) seen_slab_[sizeof(MapElement) * c + kRevealedByte] = bit;
  }

  // Brings the three map rows of slab row sy (one for the last) to the seen slabs of that
  // row; whether one of those map rows holds a dig mark.
  bool apply_slab_row(const RevealScratch& r, int sy) {
    const bool any_seen = sy < kSlabsPerSide && r.row_seen[sy];
    if (any_seen)  // a slab's 16 bytes reach into the next slab, which then writes its own
      for (int sx = 0; sx < kSlabsPerSide; ++sx)
        std::memcpy(want_ + kSlabBytes * sx, r.slab[sy * kSlabsPerSide + sx] & kScratchSeen ? seen_slab_ : kUnseenSlab,
                    sizeof seen_slab_);
    bool marked = false;
    for (int y = 3 * sy; y < std::min(3 * sy + 3, kMapCellsPerSide); ++y)
      marked |= apply_row(reinterpret_cast<uint8_t*>(game.map) + std::size_t(y) * kRowBytes, any_seen ? want_ : kNone);
    return marked;
  }

 private:
  bool apply_row(uint8_t* at, const uint8_t* want) const {
    Lanes diff[kBlockLanes] = {};
    for (std::size_t b = 0; b < kRowBytes; b += kBlockBytes)
      for (std::size_t k = 0; k < kBlockLanes; ++k)
        diff[k] |= (load_lanes(at + b + sizeof(Lanes) * k) & bit_or_marks_.lanes[k]) ^ load_lanes(want + b + sizeof(Lanes) * k);
    Lanes differs{};
    for (const Lanes& d : diff) differs |= d;
    if ((differs[0] | differs[1]) == 0) return false;
    // A bit to change or a dig mark: the row again, alone.
    Lanes marks{}, changes{};
    for (std::size_t b = 0; b < kRowBytes; b += kBlockBytes)
      for (std::size_t k = 0; k < kBlockLanes; ++k) {
        const Lanes v = load_lanes(at + b + sizeof(Lanes) * k), w = load_lanes(want + b + sizeof(Lanes) * k);
        marks |= v & ~bit_.lanes[k] & bit_or_marks_.lanes[k];
        changes |= (v & bit_.lanes[k]) ^ w;
      }
    if ((changes[0] | changes[1]) != 0)
      for (std::size_t b = 0; b < kRowBytes; b += kBlockBytes)
        for (std::size_t k = 0; k < kBlockLanes; ++k) {
          uint8_t* lane = at + b + sizeof(Lanes) * k;
          store_lanes(lane, (load_lanes(lane) & ~bit_.lanes[k]) | load_lanes(want + b + sizeof(Lanes) * k));
        }
    return (marks[0] | marks[1]) != 0;
  }

  static constexpr uint8_t kUnseenSlab[16] = {};
  static constexpr uint8_t kNone[kRowBytes] = {};
  BlockMask bit_{}, bit_or_marks_{};
  uint8_t seen_slab_[16] = {};
  uint8_t want_[kRowBytes + 1] = {};  // the slab row being applied; its last cell stays clear
};

bool slab_has_dig_mark(int sx, int sy) {
  uint8_t flags = 0;
  for (int j = 0; j < 9; ++j) flags |= map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3)).flags;
  return (flags & (kCellDigMark | kCellGoldDigMark)) != 0;
}

bool slab_is_solid(const SlabMap& s) { return (slab_kind_attributes(s.slab).tall_flags & 0x29) != 0; }

}  // namespace

// Every seen slab is revealed and loses the dig tags the player may no longer hold
// there. An untag changes something only where a task or a local dig mark stands.
void reveal_area_from_position(int player, int x, int y) {
  if (player < 0 || player > 3 || x < 0 || y < 0 || x > 255 || y > 255) return;
  static RevealScratch r;
  r.start(player);
  const int sx = std::min(x / 3, kSlabsPerSide - 1), sy = std::min(y / 3, kSlabsPerSide - 1);
  flood_seen_slabs(r, sy * kSlabsPerSide + sx);

  static RevealedRows rows;
  rows.set_player(player);
  bool marked[kSlabsPerSide + 1];
  bool any_marked = false;
  for (int slab_y = 0; slab_y <= kSlabsPerSide; ++slab_y) any_marked |= marked[slab_y] = rows.apply_slab_row(r, slab_y);

  const bool has_tasks = imp_task_used_length(player) > 0;
  if (has_tasks || (any_marked && player == local_player_number))
    for (int i = 0; i < r.seen_count; ++i) {
      const int n = r.seen[i], slab_x = n % kSlabsPerSide, slab_y = n / kSlabsPerSide;
      if (!(r.slab[n] & kScratchDropsTag)) continue;
      if (has_tasks || (player == local_player_number && marked[slab_y] && slab_has_dig_mark(slab_x, slab_y)))
        untag_slab(3 * slab_x, 3 * slab_y, player);
    }
  // The whole mini-map is drawn again before it is next shown.
  panmap_mark_changed(0, 0, 256, 256);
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

constexpr std::size_t kPayIntervalAt = 1377099;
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
  dungeon_destruction_update();
  update_game_totals();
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

int32_t payday_interval() { return read_game_i32(kPayIntervalAt); }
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
  if (since < read_game_i32(kPayIntervalAt)) return;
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
