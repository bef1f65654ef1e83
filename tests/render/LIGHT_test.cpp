/*
 * Checks the light pool, the cache rows of dynamic lights and the static light map, all of which
 * live in the global game structure. The fixture zeroes that structure before each test, so slot
 * numbers and list heads are predictable from the first light_create on. Lights are made from
 * descriptions or for a slab, then found again through light_get by the returned index, where 0
 * means refusal. The later tests write map columns directly and compare the light map cell by
 * cell.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "render/LIGHT.h"
#include "support/error_capture.h"

namespace {

class LightTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(&game, 0, sizeof game); }
  static LightDescription described(int cx, int cy, bool dynamic = false, uint16_t slab = 0) {
    LightDescription d{};
    d.radius = 512;
    d.intensity = 30;
    // Puts the light at the centre of its cell, 256 units to a cell: cx 1 gives 1 * 256 + 128 =
    // 384.
    d.x = static_cast<uint16_t>(cx * 256 + 128);
    d.y = static_cast<uint16_t>(cy * 256 + 128);
    d.dynamic = dynamic ? 1 : 0;
    d.slab = slab;
    return d;
  }
};

TEST_F(LightTest, PoolHandsOutAndTakesBackRecords) {
  const uint16_t a = light_create(described(1, 1));
  const uint16_t b = light_create(described(2, 2, true));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  const Light* lb = light_get(b);
  EXPECT_EQ(lb->flags & (kLightAllocated | kLightOn | kLightDynamic | kLightRecast),
            kLightAllocated | kLightOn | kLightDynamic | kLightRecast);
  // The second light holds the first cache row, so the static light before it used none.
  EXPECT_EQ(+lb->cache_row, 1);
  EXPECT_EQ(+game.thing_lists[kListStaticLights].head, a);
  EXPECT_EQ(+game.thing_lists[kListDynamicLights].count, 1);
  light_delete(a);
  EXPECT_FALSE(light_is_allocated(a));
  EXPECT_EQ(+game.thing_lists[kListStaticLights].count, 0);
  EXPECT_EQ(+game.thing_lists[kListStaticLights].head, 0);
  EXPECT_EQ(light_create(described(3, 3)), a);  // the first free record again
  light_reset_all();
  for (int i = 1; i < kLightSlots; ++i) EXPECT_FALSE(light_is_allocated(static_cast<uint32_t>(i)));
  EXPECT_EQ(+game.light_cache[1].bytes[0], 0);
}

TEST_F(LightTest, FullPoolAndCacheRefuse) {
  ErrorCapture errors;
  // Counting from 1 fills the cache with kLightCacheRows - 1 dynamic lights. The next dynamic one
  // is refused while slots remain, and the static loop below can start at kLightCacheRows because
  // that refusal used up no slot.
  for (int i = 1; i < kLightCacheRows; ++i) ASSERT_NE(light_create(described(i, 0, true)), 0);
  EXPECT_EQ(light_create(described(50, 0, true)), 0);
  EXPECT_TRUE(errors.saw("Cannot allocate cache for dynamic light"));
  for (int i = kLightCacheRows; i < kLightSlots; ++i) ASSERT_NE(light_create(described(i % 200, 5)), 0);
  EXPECT_EQ(light_create(described(9, 9)), 0);
  light_delete(0);
  EXPECT_TRUE(errors.saw("Attempt to delete light 0"));
  light_delete(5000);  // out of range: nothing
}

TEST_F(LightTest, SlabBoundLightsAreDeletedByArea) {
  // Cell 10 lies inside the 8 to 12 area deleted below and cell 20 outside it. Slab and position
  // must both match for a light to go.
  const uint16_t in = light_create_for_slab(Coord3d{10 * 256, 10 * 256, 0}, 20, 768, 300);
  const uint16_t other_slab = light_create_for_slab(Coord3d{10 * 256, 10 * 256, 0}, 20, 768, 301);
  const uint16_t outside = light_create_for_slab(Coord3d{20 * 256, 10 * 256, 0}, 20, 768, 300);
  EXPECT_EQ(+light_get(in)->slab, 300u);
  light_delete_bound_to_slab(300, 8, 8, 12, 12);
  EXPECT_FALSE(light_is_allocated(in));
  EXPECT_TRUE(light_is_allocated(other_slab));
  EXPECT_TRUE(light_is_allocated(outside));
}

TEST_F(LightTest, MarkingReachesLightsByRange) {
  const uint16_t near = light_create(described(20, 20));
  const uint16_t far = light_create(described(40, 40));
  const uint16_t dyn = light_create(described(22, 20, true));
  // Clears the recast flag so that finding it later proves the marking set it, and fixes the range
  // at 2 cells. The light at 20 then just reaches the area starting at 22.
  for (uint16_t i : {near, far, dyn}) {
    light_get(i)->flags = static_cast<uint8_t>(light_get(i)->flags & ~kLightRecast);
    light_get(i)->range = 2;
  }
  game.light_work.light_ambient_step = 10;
  for (int y = 20; y <= 26; ++y)
    for (int x = 20; x <= 26; ++x) game.map[y * 256 + x].data = 7;
  mark_dynamic_lights_in_area(22, 18, 30, 30);
  EXPECT_TRUE(light_get(near)->flags & kLightRecast);
  EXPECT_TRUE(light_get(near)->flags & kLightStaticRecast);
  EXPECT_TRUE(light_get(dyn)->flags & kLightRecast);
  EXPECT_FALSE(light_get(far)->flags & kLightRecast);
  // An ambient step of 10 gives 10 * 256 = 2560 in a cell with columns all around it.
  EXPECT_EQ(+game.light_work.static_light_map[22 * 256 + 25], 2560);
  EXPECT_EQ(+game.light_work.static_light_map[20 * 256 + 25], 0);  // the row above has no column
}

// Edges, a box touching them and one inside: a cell is lit when it and its left, upper
// and upper-left neighbours hold columns, a neighbour past the edge being the edge cell.
TEST_F(LightTest, BaseLightFollowsTheColumnsAroundEachCell) {
  uint32_t seed = 12345;
  for (MapElement& m : game.map) {
    seed = seed * 1103515245u + 12345u;
    m.data = (seed >> 16) % 5 == 0 ? 0 : 0x400;  // most cells hold a column
  }
  game.light_work.light_ambient_step = 32;
  const auto column = [](int x, int y) {
    return (game.map[std::clamp(y, 0, 255) * 256 + std::clamp(x, 0, 255)].data & 0x7FF) != 0;
  };
  // The second box overhangs the map on the left and at the bottom, so only x 0 to 3 and y 250 to
  // 255 may change.
  const struct { int x0, y0, x1, y1; } boxes[] = {{0, 0, 255, 255}, {-5, 250, 3, 300}, {100, 40, 120, 41}};
  for (const auto& b : boxes) {
    // Each 16-bit entry starts as 0xABAB, a value the reset does not produce, so a write outside
    // the box shows. A lit cell gets 32 * 256 = 8192.
    std::memset(game.light_work.static_light_map, 0xAB, sizeof game.light_work.static_light_map);
    reset_static_base_light(b.x0, b.y0, b.x1, b.y1);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const bool inside = x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
        const bool lit = column(x, y) && column(x - 1, y) && column(x, y - 1) && column(x - 1, y - 1);
        ASSERT_EQ(+game.light_work.static_light_map[y * 256 + x], !inside ? 0xABAB : lit ? 8192 : 0)
            << x << "," << y << " in box from " << b.x0 << "," << b.y0;
      }
  }
}

}  // namespace
