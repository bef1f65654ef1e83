// Sight of evil: the record in the dungeon, the cast and close, the mask and its
// lending to the map while a frame is drawn.
#include "rooms/SIGHT.h"

#include "core/model_tables.h"

#include <algorithm>
#include <cstring>

#include "core/STRUCTS.h"
#include "core/map_coords.h"
#include "core/program_state.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "rooms/MAGIC.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/revealed_slabs.h"

namespace {

constexpr uint8_t kRecastPending = 0x04;
constexpr int kHalf = kSightMaskSide / 2;  // the mask spans ox - 13 .. ox + 12
constexpr int kCloseSteps[kPowerMaxLevel + 1] = {4, 4, 5, 5, 6, 6, 7, 7, 8};


// The sight object's map cell, or false when the player has none.
bool sight_origin(const Dungeon& d, int& ox, int& oy) {
  const Thing* sight = thing_get(d.sight_thing);
  if (sight == nullptr) return false;
  ox = sight->pos.x >> 8;
  oy = sight->pos.y >> 8;
  return true;
}

// Sets every cell between the first and last marked cell of each row, then column.
template <typename Get, typename Set>
void fill_between_marks(Get get, Set set) {
  // Pass 0 runs along rows, pass 1 along columns. When set writes what get reads, the column pass
  // also joins cells the row pass filled; when it writes elsewhere, both passes work from the same
  // marks.
  for (int pass = 0; pass < 2; ++pass)
    for (int line = 0; line < kSightMaskSide; ++line) {
      int first = -1, last = -1;
      for (int i = 0; i < kSightMaskSide; ++i)
        if (get(pass, line, i)) {
          if (first < 0) first = i;
          last = i;
        }
      // Marks at 3 and 7 set 3 to 7, ends included. A line without marks leaves first at -1, and
      // the test on first keeps that from being used as an index.
      for (int i = first; first >= 0 && i <= last; ++i) set(pass, line, i);
    }
}

int mask_index(int pass, int line, int i) { return pass == 0 ? line * kSightMaskSide + i : i * kSightMaskSide + line; }

}  // namespace

int sight_close_steps(int level) { return kCloseSteps[std::clamp(level, 0, kPowerMaxLevel)]; }

int cast_sight(int player, int x, int y, int level) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || !cell_on_map(x, y)) return 0;
  level = std::clamp(level, 0, kPowerMaxLevel);
  // While a sight object exists, a cast takes no money and creates nothing. It starts closing the
  // present sight and, if that one is younger than its strength in turns, notes the target cell
  // for a recast.
  if (const Thing* sight = thing_get(d->sight_thing)) {
    const int64_t age = static_cast<int64_t>(game.game_turn) - sight->creation_turn;
    start_sight_close(player);
    if (age < power_strength(kPowerSight, d->sight_level)) {
      d->dungeon_flags |= kRecastPending;
      d->sight_recast_x = static_cast<uint8_t>(x);
      d->sight_recast_y = static_cast<uint8_t>(y);
    }
    return 0;
  }
  if (take_money_from_dungeon(player, power_level_cost(kPowerSight, level), 1) < 0) {
    if (player == local_player_number) play_announcer_message(87, 0, 0);
    return 0;
  }
  const Coord3d pos{static_cast<uint16_t>(x * 256 + 128), static_cast<uint16_t>(y * 256 + 128), kSightHeight};
  Thing* sight = create_object(pos, kModelSight, static_cast<uint16_t>(player), -1);
  if (sight == nullptr) return 0;
  d->sight_start_turn = static_cast<int32_t>(game.game_turn);
  sight->health = 2;
  d->sight_level = static_cast<uint8_t>(level);
  d->sight_thing = sight->index;
  std::memset(d->sight_mask, 0, sizeof d->sight_mask);
  thing_play_sample(*sight, 51, 100, 255, 3, 0, 3, 256);
  return 1;
}

void close_sight(int player) {
  const Dungeon* d = dungeon_get(player);
  // start_sight_close does not look for a sight object, so without this test a player with no
  // sight would have sight_start_turn rewritten.
  if (d != nullptr && d->sight_thing != 0) start_sight_close(player);
}

void start_sight_close(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return;
  const int32_t open_time = power_strength(kPowerSight, d->sight_level);
  const int32_t steps = sight_close_steps(d->sight_level);
  const int64_t sixteenth = open_time / 16;
  const int64_t elapsed = std::clamp<int64_t>(static_cast<int64_t>(game.game_turn) - d->sight_start_turn, 0, sixteenth);
  // At least 1, since a short open time can bring sixteenth / steps to 0 and the next line divides
  // by step.
  const int64_t step = std::max<int64_t>(1, sixteenth / steps);
  // Backdates the start so that the sight's age becomes open_time + steps - elapsed / step. With
  // open_time 640 and 4 steps, sixteenth is 40 and step is 10: a sight 25 turns old gets age 642,
  // leaving 2 closing steps, while a fully opened one gets 640 and keeps all 4.
  d->sight_start_turn = static_cast<int32_t>(static_cast<int64_t>(game.game_turn) - open_time + elapsed / step - steps);
}

int get_heart_area_value(int x, int y, int player) {
  const Dungeon* d = dungeon_get(player);
  int ox, oy;
  if (d == nullptr || !sight_origin(*d, ox, oy)) return 0;
  const int mx = x - ox + kHalf, my = y - oy + kHalf;
  if (mx < 0 || my < 0 || mx >= kSightMaskSide || my >= kSightMaskSide) return 0;
  return d->sight_mask[my * kSightMaskSide + mx];
}

void fill_sight_area_mask(int player) {
  Dungeon* d = dungeon_get(player);
  int ox, oy;
  if (d == nullptr || !sight_origin(*d, ox, oy)) return;
  // Near the map's edge part of the mask lies off the map; those cells are left unmarked.
  auto inside = [&](int idx) { return cell_on_map(ox - kHalf + idx % kSightMaskSide, oy - kHalf + idx / kSightMaskSide); };
  fill_between_marks([&](int pass, int line, int i) { return d->sight_mask[mask_index(pass, line, i)] != 0; },
                     [&](int pass, int line, int i) {
                       const int idx = mask_index(pass, line, i);
                       if (inside(idx)) d->sight_mask[idx] = 1;
                     });
}

namespace {

// What a frame's lending changed, kept outside the structure and put back after it.
struct SightLending {
  bool active = false;
  int ox = 0, oy = 0;
  // Bit 0 is the player's revealed bit, bit 1 the cell's flag 0x04, bit 2 its flag 0x80. Cells off
  // the map are neither saved nor restored.
  uint8_t saved[kSightMaskSide * kSightMaskSide];
};
SightLending lending[4];

}  // namespace

void reveal_sight_area_for_drawing(int player) {
  Dungeon* d = dungeon_get(player);
  // A second call during an active lending would save the lent state as the original, and the
  // restore would then leave it in place.
  if (player < 0 || player >= 4 || d == nullptr || lending[player].active) return;
  SightLending& l = lending[player];
  // The origin is kept in the record, so the restore reaches the same cells even if the sight
  // object has gone by then.
  if (!sight_origin(*d, l.ox, l.oy)) return;
  l.active = true;
  const uint32_t bit = 1u << (28 + player);
  for (int idx = 0; idx < kSightMaskSide * kSightMaskSide; ++idx) {
    const int x = l.ox - kHalf + idx % kSightMaskSide, y = l.oy - kHalf + idx / kSightMaskSide;
    if (!cell_on_map(x, y)) continue;
    const MapElement& m = map_element_at(uint32_t(x), uint32_t(y));
    l.saved[idx] = static_cast<uint8_t>(((m.data & bit) ? 1 : 0) | ((m.flags & 0x04) ? 2 : 0) | ((m.flags & 0x80) ? 4 : 0));
  }
  fill_between_marks([&](int pass, int line, int i) { return d->sight_mask[mask_index(pass, line, i)] != 0; },
                     [&](int pass, int line, int i) {
                       const int idx = mask_index(pass, line, i);
                       const int x = l.ox - kHalf + idx % kSightMaskSide, y = l.oy - kHalf + idx / kSightMaskSide;
                       if (!cell_on_map(x, y)) return;
                       MapElement& m = map_element_at(uint32_t(x), uint32_t(y));
                       m.data |= bit;
                       revealed_cell_marked(player, x, y);
                       if (slab_kind_attributes(slab_at_cell(uint32_t(x), uint32_t(y)).slab).diggable == 0)
                         m.flags = static_cast<uint8_t>(m.flags & ~0x84);
                     });
}

void restore_sight_area_after_drawing(int player) {
  if (player < 0 || player >= 4 || !lending[player].active) return;
  SightLending& l = lending[player];
  const uint32_t bit = 1u << (28 + player);
  for (int idx = 0; idx < kSightMaskSide * kSightMaskSide; ++idx) {
    const int x = l.ox - kHalf + idx % kSightMaskSide, y = l.oy - kHalf + idx / kSightMaskSide;
    if (!cell_on_map(x, y)) continue;
    MapElement& m = map_element_at(uint32_t(x), uint32_t(y));
    // This covers the whole square, not just the lent cells, so a reveal made here between the two
    // calls is undone as well.
    m.data = (l.saved[idx] & 1) ? (m.data | bit) : (m.data & ~bit);
    if (l.saved[idx] & 1) revealed_cell_marked(player, x, y);
    // The lending only takes these two flags off, so setting the saved ones again is enough.
    if (l.saved[idx] & 2) m.flags |= 0x04;
    if (l.saved[idx] & 4) m.flags |= 0x80;
  }
  l.active = false;
}

int has_unrevealed_open_neighbour(int x, int y, int player) {
  if (!cell_on_map(x, y) || player < 0 || player >= 4) return 0;
  // A slab is three cells wide: cell (10, 7) is in slab (3, 2), and its neighbour (2, 2) is judged
  // by its middle cell (7, 7).
  const int sx = x / 3, sy = y / 3;
  static const int kSide[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& s : kSide) {
    const int nx = sx + s[0], ny = sy + s[1];
    if (!slab_on_map(nx, ny)) continue;
    // Slabs with any of these bits do not count as open.
    if (slab_kind_attributes(slab_at(uint32_t(nx), uint32_t(ny)).slab).tall_flags & 0x29) continue;
    if (!((map_revealed_bits(map_element_at(uint32_t(3 * nx + 1), uint32_t(3 * ny + 1))) >> player) & 1)) return 1;
  }
  return 0;
}
