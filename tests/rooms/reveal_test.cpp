// The starting-area reveal against its plain form on random maps: the plain form clears
// the player's bit on every cell, floods the slabs, then drops the dig tags and reveals
// each seen slab through the one-slab functions. The reveal itself reads only the seen
// slabs and those the revealed-slab index names, so the index is put to work as well:
// between two reveals the one-slab writers change random slabs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "creatures/imptool.h"
#include "host/instruction_sets.h"
#include "creatures/selection_and_discovery.h"
#include "core/program_state.h"
#include "rooms/DUNGEON.h"
#include "rooms/SPECIALS.h"
#include "rooms/reveal_rows.h"
#include "rooms/reveal_rows_avx2.h"
#include "rooms/reveal_rows_avx512.h"
#include "rooms_fixture.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/revealed_slabs.h"

namespace {

constexpr uint8_t kWall = 0x01;
constexpr uint8_t kSeen = 0x02;

uint8_t plain_wall_bit(const SlabMap& s, int player) {
  const uint32_t flags = slab_kind_attributes(s.slab).tall_flags;
  return (flags & 0x29) || ((flags & 0x40) && slab_owner(s) != player) ? kWall : 0;
}

// West, east, north, south; the diagonal between two walled sides is seen too.
void plain_flood(uint8_t* slab, int start) {
  static uint16_t queue[kSlabCount];
  constexpr int kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
  constexpr int kCorners[4][3] = {{2, 1, 0}, {1, 3, 1}, {3, 0, 2}, {0, 2, 3}};  // two sides, then a diagonal
  constexpr int kDiagonal[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  int head = 0, tail = 0;
  slab[start] |= kSeen;
  queue[tail++] = uint16_t(start);
  while (head < tail) {
    const int n = queue[head++], x = n % kSlabsPerSide, y = n / kSlabsPerSide;
    bool wall[4] = {};
    for (int i = 0; i < 4; ++i) {
      if (!slab_on_map(x + kDx[i], y + kDy[i])) continue;
      const int m = n + kDy[i] * kSlabsPerSide + kDx[i];
      if (slab[m] & kWall) {
        slab[m] |= kSeen;
        wall[i] = true;
      } else if (!(slab[m] & kSeen)) {
        slab[m] |= kSeen;
        queue[tail++] = uint16_t(m);
      }
    }
    for (const auto& c : kCorners) {
      const int dx = kDiagonal[c[2]][0], dy = kDiagonal[c[2]][1];
      if (wall[c[0]] && wall[c[1]] && slab_on_map(x + dx, y + dy)) slab[n + dy * kSlabsPerSide + dx] |= kSeen;
    }
  }
}

void plain_reveal(int player, int x, int y) {
  if (player < 0 || player > 3 || x < 0 || y < 0 || x > 255 || y > 255) return;
  static uint8_t slab[kSlabCount];
  for (int n = 0; n < kSlabCount; ++n) slab[n] = plain_wall_bit(game.slab_map[n], player);
  for (MapElement& m : game.map) m.data &= ~(1u << (28 + player));
  plain_flood(slab, std::min(y / 3, kSlabsPerSide - 1) * kSlabsPerSide + std::min(x / 3, kSlabsPerSide - 1));
  for (int n = 0; n < kSlabCount; ++n) {
    if (!(slab[n] & kSeen)) continue;
    drop_invalid_dig_tag(n % kSlabsPerSide, n / kSlabsPerSide, player);
    reveal_slab_for_player(player, n % kSlabsPerSide, n / kSlabsPerSide);
  }
}

// A map of random slabs, owners, cells and bits, and a random player's tasks.
int random_level(std::mt19937& rng) {
  for (SlabMap& s : game.slab_map) {
    const int r = rng() % 10;
    s.slab = uint8_t(r < 4 ? 10 + rng() % 4 : r < 6 ? rng() % 58 : r < 7 ? 70 : rng() % 10);
    s.owner = uint8_t(rng() % 6 | (rng() % 4) << 3);
  }
  const bool bits = rng() % 4 != 0;
  for (MapElement& m : game.map) {
    m.data = bits ? uint32_t(rng()) : uint32_t(rng()) & 0x0FFFFFFFu;
    m.flags = uint8_t(rng() % 3 == 0 ? rng() : rng() & ~0x84u);
  }
  const int player = rng() % 5 == 0 ? int(rng() % 6) - 1 : int(rng() % 4);
  local_player_number = uint8_t(rng() % 3 == 0 ? player : rng() % 5);
  for (Dungeon& d : game.dungeons) {
    d.imp_task_length = 0;
    std::memset(d.imp_tasks, 0, sizeof d.imp_tasks);
  }
  if (player >= 0 && player < 4)
    for (int t = 0, tasks = rng() % 3 == 0 ? 0 : rng() % 60; t < tasks; ++t) add_imp_task(player, 1 + rng() % 3, uint16_t(rng()));
  return player;
}

// Random slabs gain or lose bits through the one-slab writers, now and then the whole map.
void change_random_slabs(std::mt19937 rng) {
  for (int i = 0, count = rng() % 200; i < count; ++i) {
    const int sx = rng() % kSlabsPerSide, sy = rng() % kSlabsPerSide;
    if (rng() % 2) reveal_slab_for_player(rng() % 4, sx, sy);
    else set_slab_revealed_mask(rng() % 16, sx, sy);
  }
  if (rng() % 8 == 0) reveal_whole_map(rng() % 4);
}

class RevealTest : public RoomsTest {
 protected:
  void TearDown() override {
    use_reveal_writer(chosen);
    RoomsTest::TearDown();
  }
  const RevealWriter chosen = reveal_writer();
};

// Through each map writer the processor runs.
TEST_F(RevealTest, TheStartingAreaMatchesItsPlainFormOnRandomMaps) {
  auto before = std::make_unique<GameStructure>();
  auto plain = std::make_unique<GameStructure>();
  for (const auto& [writer, name] : {std::pair{RevealWriter::plain, "plain writer"}, std::pair{RevealWriter::avx2, "avx2 writer"},
                                     std::pair{RevealWriter::avx512, "avx512 writer"}}) {
    if (!reveal_writer_runs(writer)) continue;
    use_reveal_writer(writer);
    SCOPED_TRACE(name);
    for (int seed = 0; seed < 300; ++seed) {
      std::mt19937 rng(seed);
      const int player = random_level(rng);
      const int x = int(rng() % 270) - 5, y = int(rng() % 270) - 5;
      const int second = int(rng() % 4), x2 = int(rng() % 256), y2 = int(rng() % 256);
      const std::mt19937 changes(rng());
      std::memcpy(before.get(), &game, sizeof game);
      plain_reveal(player, x, y);
      change_random_slabs(changes);
      plain_reveal(second, x2, y2);
      std::memcpy(plain.get(), &game, sizeof game);

      std::memcpy(&game, before.get(), sizeof game);
      revealed_map_forgotten();
      reveal_area_from_position(player, x, y);
      change_random_slabs(changes);
      reveal_area_from_position(second, x2, y2);
      ASSERT_TRUE(revealed_slabs_cover_the_map()) << "seed " << seed;
      ASSERT_EQ(std::memcmp(plain.get(), &game, sizeof game), 0) << "seed " << seed << " player " << player;
    }
  }
}

// The index never misses a bit its writers set, and a map written wholesale is read again.
TEST_F(RevealTest, TheIndexCoversEveryBitItsWritersSet) {
  revealed_map_cleared();
  reveal_slab_for_player(2, 10, 11);
  set_slab_revealed_mask(0b1010, 84, 84);
  reveal_whole_map(3);
  EXPECT_TRUE(revealed_slabs_cover_the_map());
  const RevealedSlabs& index = revealed_slabs();
  EXPECT_EQ(index.slab[11 * kSlabsPerSide + 10], 0b1100);
  EXPECT_EQ(index.slab[84 * kSlabsPerSide + 84], 0b1010);
  EXPECT_EQ(index.edge, 0b1000);
  map_element_at(255, 7).data |= 1u << 28;  // written behind the index's back
  EXPECT_FALSE(revealed_slabs_cover_the_map());
  revealed_map_forgotten();
  EXPECT_EQ(revealed_slabs().edge, 0b1001);
  EXPECT_TRUE(revealed_slabs_cover_the_map());
}

// In the sanitized build a wide writer called while the dispatch does not allow it stops the
// program, naming itself, on any machine.
TEST_F(RevealTest, WideWritersStopWhereTheDispatchDoesNotAllowThem) {
#if !defined(GH_CHECK_DISPATCH)
  GTEST_SKIP() << "the writers check the dispatch in the sanitized build only";
#else
  static SlabRowBits untag;
  const std::vector<uint8_t> scratch(kSlabsPerSide * kSlabsPerSide);
  const RevealRows rows{scratch.data(), kSlabsPerSide, 1, 2, 0, false, false};
  EXPECT_DEATH(
      {
        host::hold_dispatch_to(host::InstructionSet::baseline);
        write_seen_rows_avx2(rows, revealed_slabs(), untag);
      },
      "write_seen_rows_avx2 needs AVX2, which the dispatch does not allow");
  EXPECT_DEATH(
      {
        host::hold_dispatch_to(host::InstructionSet::avx2);
        write_seen_rows_avx512(rows, revealed_slabs(), untag);
      },
      "write_seen_rows_avx512 needs AVX-512 VBMI, which the dispatch does not allow");
#endif
}

}  // namespace
