/*
 * Tests how lights spread over the 256 by 256 cell map, how pillars block them and how the result
 * is read back. The fixture lays a flat floor, the tests add pillars and lights, and relight_area
 * turns these into game.cell_light_map, which is then checked through cell or
 * get_light_at_position. Static lights also show in light_work.static_light_map, while a dynamic
 * light can be re-applied from a cache row. The map and the lights live in the global game
 * structure, so SetUp must run before a light is made. Brightness is intensity times 256, so an
 * ambient level of 10 appears as 2560.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/settings.h"
#include "render/LIGHT.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"

namespace {

constexpr uint32_t kFloor = 1;   // floor height 1: below a light at height level 1
constexpr uint32_t kPillar = 2;  // height 4: above it

class LightCastTest : public ::testing::Test {
 protected:
  // Zeroing comes first because the steps after it write into game. Column 0 keeps height 0 from
  // the memset, which one test uses for a cell lower than the floor. Some tests call SetUp again
  // midway to drop the pillars and lights made so far.
  void SetUp() override {
    std::memset(&game, 0, sizeof game);
    // The height sits above the low four bits, so 1 << 4 is height 1 and 4 << 4 is height 4.
    game.columns[kFloor].height_bits = 1 << 4;
    game.columns[kPillar].height_bits = 4 << 4;
    for (MapElement& m : game.map) map_set_column_index(m, kFloor);
    light_reset_all();
    set_light_quality(1);
  }
  static void pillar(int x, int y) { map_set_column_index(game.map[y * 256 + x], kPillar); }
  // Positions count 256 units to a cell, so the centre of cell 10 is 10 * 256 + 128. The fixed z
  // of 384 is one and a half cells up, over the floor's 256 and under the pillar's 1024. The
  // returned index is what light_get and the setters take.
  static uint16_t make_light(int x, int y, bool dynamic, uint8_t intensity = 48, uint16_t radius = 2560,
                             uint8_t flicker = 0) {
    LightDescription d{};
    d.radius = radius;
    d.intensity = intensity;
    d.flicker = flicker;
    d.x = static_cast<uint16_t>(x);
    d.y = static_cast<uint16_t>(y);
    d.z = 384;
    d.dynamic = dynamic ? 1 : 0;
    return light_create(d);
  }
  static uint16_t cell(const uint16_t* map, int x, int y) { return map[y * 256 + x]; }
  // Returns a copy, so that one result can be compared with the next after relight_area has
  // overwritten the live map.
  static std::vector<uint16_t> final_map() {
    return std::vector<uint16_t>(std::begin(game.cell_light_map), std::end(game.cell_light_map));
  }
};

// In whole numbers the range is (brightness - ambient) / (brightness / radius in cells) + 1. The
// first case gives 9728 / 1228 = 7, plus 1 is 8. Quality 0 raises the ambient to 8192, so 4096 /
// 1228 = 3 and the range is 4. By the same sum the last case would reach 246, but the range is
// capped at 31.
TEST_F(LightCastTest, RangeFollowsIntensityRadiusAndStep) {
  struct Case {
    uint8_t intensity;
    uint16_t radius;
    uint8_t flicker;
    int quality;
    int range;
  } cases[] = {
      {48, 2560, 0, 1, 8},  // (12288 - 2560) / (12288 / 10) + 1
      {48, 2560, 3, 1, 8},  // (12545 - 2560) / 1254 + 1
      {48, 2560, 0, 0, 4},  // step 32: (12288 - 8192) / 1228 + 1
      {5, 2560, 0, 1, 0},   // below the ambient level
      {48, 200, 0, 1, 1},   // a radius under one cell
      {255, 65535, 0, 1, 31},
  };
  for (const Case& c : cases) {
    SetUp();
    set_light_quality(c.quality);
    const uint16_t i = make_light(10 * 256 + 128, 10 * 256 + 128, false, c.intensity, c.radius, c.flicker);
    light_apply(*light_get(i));
    // Unary plus makes an int of the field, so a failure prints a number and the macro binds no
    // reference to the field itself.
    EXPECT_EQ(+light_get(i)->range, c.range) << int(c.intensity) << "/" << c.radius << " q" << c.quality;
  }
}

TEST_F(LightCastTest, OffsetTableIsSortedAndHoldsEveryRing) {
  const int used = static_cast<int>(game.light_work.offset_table_used);
  ASSERT_GT(used, 600);
  ASSERT_LE(used, 1024);
  EXPECT_EQ(+game.light_work.tables_built, 1);
  // Equal distances may follow each other, so the order is checked with LE, not LT.
  for (int e = 1; e < used; ++e) EXPECT_LE(+game.light_offsets[e - 1].distance, +game.light_offsets[e].distance);
  EXPECT_EQ(std::abs(game.light_offsets[0].dx) + std::abs(game.light_offsets[0].dy), 1);
  EXPECT_EQ(+game.light_offsets[0].distance, 256);
  int max_ring = 0;
  for (int e = 0; e < used; ++e) max_ring = std::max<int>(max_ring, game.light_offsets[e].ring);
  EXPECT_EQ(max_ring, 15);
}

TEST_F(LightCastTest, PillarCastsAShadowAndASolidCellLightsNothing) {
  pillar(12, 10);
  make_light(10 * 256 + 128, 10 * 256 + 128, false);
  relight_area(0, 0, 40, 40);
  const uint16_t* map = game.cell_light_map;
  // Values belong to cell corners: from the light at the cell's centre to corner (10, 10) is 128 *
  // sqrt(2), about 181 units, which lowers 12288 to 11419.
  EXPECT_EQ(cell(map, 10, 10), 12288 * (2560 - 181) / 2560);  // own cell, d = 181
  EXPECT_GT(cell(map, 12, 10), 2560);   // the pillar's face towards the light
  EXPECT_EQ(cell(map, 13, 10), 2560);   // behind it: the ambient base only
  EXPECT_EQ(cell(map, 14, 10), 2560);
  EXPECT_GT(cell(map, 8, 10), 2560);    // the same distance the other way
  EXPECT_GT(cell(map, 10, 13), 2560);
  EXPECT_EQ(cell(map, 25, 10), 2560);   // beyond the range

  SetUp();
  pillar(10, 10);
  make_light(10 * 256 + 128, 10 * 256 + 128, false);
  relight_area(0, 0, 40, 40);
  for (int y = 0; y <= 40; ++y)
    for (int x = 0; x <= 40; ++x) ASSERT_EQ(cell(game.cell_light_map, x, y), 2560) << x << "," << y;
}

// The same light is applied in three ways, by a first cast, from its cache row and by a cast with
// the size flag set, and the whole maps must match. The two pillars put shadows in range, so the
// cache has to reproduce those as well.
TEST_F(LightCastTest, CachedDynamicLightEqualsAFreshCast) {
  pillar(22, 20);
  pillar(19, 23);
  const uint16_t i = make_light(20 * 256, 20 * 256, true, 40, 2048);
  relight_area(0, 0, 50, 50);  // cast, filling the cache row
  EXPECT_FALSE(light_get(i)->flags & kLightRecast);
  const std::vector<uint16_t> fresh = final_map();
  EXPECT_GT(cell(game.cell_light_map, 20, 21), 2560);
  relight_area(0, 0, 50, 50);  // re-applied from the cache row
  EXPECT_EQ(final_map(), fresh);
  light_set_size_flag(i);  // cast every turn, no cache
  relight_area(0, 0, 50, 50);
  EXPECT_EQ(final_map(), fresh);
}

// A static light is kept in its own map, so moving it or turning it off must take its old
// contribution out again: the cell it left returns to exactly 2560.
TEST_F(LightCastTest, MovingAStaticLightRebuildsTheStaticMap) {
  const uint16_t i = make_light(10 * 256 + 128, 10 * 256 + 128, false);
  relight_area(0, 0, 60, 60);
  EXPECT_GT(cell(game.light_work.static_light_map, 10, 10), 2560);
  light_set_position(i, Coord3d{40 * 256 + 128, 40 * 256 + 128, 384});
  relight_area(0, 0, 60, 60);
  EXPECT_EQ(cell(game.cell_light_map, 10, 10), 2560);
  EXPECT_GT(cell(game.cell_light_map, 40, 40), 2560);
  light_turn_off(i);
  relight_area(0, 0, 60, 60);
  EXPECT_EQ(cell(game.cell_light_map, 40, 40), 2560);
}

TEST_F(LightCastTest, QualityOffLeavesTheStaticBase) {
  map_set_column_index(game.map[5 * 256 + 5], 0);
  make_light(10 * 256 + 128, 10 * 256 + 128, false);
  make_light(12 * 256, 12 * 256, true);
  set_light_quality(0);
  relight_area(0, 0, 30, 30);
  EXPECT_EQ(cell(game.cell_light_map, 10, 10), 8192);
  EXPECT_EQ(cell(game.cell_light_map, 12, 12), 8192);
  for (auto [x, y] : {std::pair{5, 5}, {6, 5}, {5, 6}, {6, 6}}) EXPECT_EQ(cell(game.cell_light_map, x, y), 0);
  EXPECT_EQ(cell(game.cell_light_map, 7, 7), 8192);
  EXPECT_EQ(get_light_at_position(Coord3d{5 * 256 + 200, 5 * 256 + 200, 0}), 2048);
  // Halfway between corners of 0 and 8192 the blend is 4096, and 2048 is expected on top, 6144 in
  // all. The check above shows the same 2048 over four dark corners, while the fully lit spot
  // below stays at 8192.
  EXPECT_EQ(get_light_at_position(Coord3d{6 * 256 + 128, 5 * 256 + 128, 0}), 4096 + 2048);
  EXPECT_EQ(get_light_at_position(Coord3d{20 * 256 + 10, 20 * 256 + 99, 0}), 8192);
}

TEST_F(LightCastTest, LightAtPositionIsBilinear) {
  game.cell_light_map[10 * 256 + 10] = 10000;
  game.cell_light_map[10 * 256 + 11] = 20000;
  game.cell_light_map[11 * 256 + 10] = 30000;
  game.cell_light_map[11 * 256 + 11] = 40000;
  EXPECT_EQ(get_light_at_position(Coord3d{10 * 256, 10 * 256, 0}), 10000);
  EXPECT_EQ(get_light_at_position(Coord3d{10 * 256 + 128, 10 * 256 + 128, 0}), 25000);
  EXPECT_EQ(get_light_at_position(Coord3d{10 * 256 + 128, 10 * 256, 0}), 15000);
  // 65535 is cell 255 with offset 255 of 256, so nearly all the weight falls on corner 256, which
  // lies past the map.
  game.cell_light_map[255 * 256 + 255] = 9000;
  EXPECT_EQ(get_light_at_position(Coord3d{65535, 65535, 0}), 9000);  // the map's last corner repeats
}

// A span runs from its first angle up to but not including its last, on a circle of 2048. From 100
// to 103 it marks 100 and 102 but not 103, so the sum is 2. Marks accumulate, hence the memset
// between the two spans.
TEST_F(LightCastTest, ShadowSpansWrapPastZero) {
  mark_shadow_span(2040, 10);
  for (int a = 0; a < 2048; ++a) EXPECT_EQ(game.shadow_angles[a] != 0, a >= 2040 || a < 10) << a;
  std::memset(game.shadow_angles, 0, sizeof game.shadow_angles);
  mark_shadow_span(100, 103);
  EXPECT_EQ(game.shadow_angles[100] + game.shadow_angles[102] + game.shadow_angles[103], 2);
}

// The distances noted beside the lights are the larger of the two axis differences: (6000, 6500)
// is 1000 and 1500 away, which counts as 1500. The setting shadow_lights limits how many are
// returned, and 0 returns none.
TEST_F(LightCastTest, NearestLightsSkipTheSameRowOrColumn) {
  settings.shadow_lights = 3;
  const Coord3d thing{5000, 5000, 0};
  make_light(5000, 6000, false);         // same x: skipped
  make_light(5100, 5100, false);         // 100
  make_light(6000, 6500, true);          // 1500
  make_light(9000, 5300, false);         // 4000: too far
  Coord3d out[4]{};
  EXPECT_EQ(find_nearest_lights(thing, out), 2);
  EXPECT_EQ(+out[0].x, 6000);  // the last one taken stands first
  EXPECT_EQ(+out[1].x, 5100);
  settings.shadow_lights = 0;
  EXPECT_EQ(find_nearest_lights(thing, out), 0);
}

// Each relight_area moves the radius one step. 1300 + 300 is held at 1500 and the direction turns;
// 1200 - 300 then lands exactly on 900, and the following step, which would reach 600, is held at
// 900, so that value appears twice.
TEST_F(LightCastTest, AnimatedRadiusBouncesBetweenItsBounds) {
  const uint16_t i = make_light(20 * 256, 20 * 256, true, 40, 1000);
  Light& l = *light_get(i);
  l.flags |= kLightRadiusAnimates;
  l.radius_direction = 1;
  l.radius_step = 300;
  l.radius_max = 1500;
  l.radius_min = 900;
  std::vector<int> radii;
  for (int t = 0; t < 5; ++t) {
    relight_area(0, 0, 50, 50);
    radii.push_back(light_get(i)->radius);
  }
  EXPECT_EQ(radii, (std::vector<int>{1300, 1500, 1200, 900, 900}));
}

TEST_F(LightCastTest, MisuseIsReportedAndChangesNothing) {
  ErrorCapture errors;
  const uint16_t i = make_light(2560, 2560, true);
  struct Case {
    // Lambdas without captures convert to a plain function pointer, so calls with different
    // parameters fit in one table.
    void (*call)(uint32_t);
    uint32_t index;
    const char* report;
  } cases[] = {
      {[](uint32_t n) { light_turn_on(n); }, 0, "Attempt to turn on light 0"},
      {[](uint32_t n) { light_turn_off(n); }, 77, "Attempt to turn off unallocated light structure"},
      {[](uint32_t n) { light_set_intensity(n, 3); }, 0, "Attempt to set intensity of light 0"},
      {[](uint32_t n) { light_get_intensity(n); }, 77, "Attempt to get intensity of unallocated light structure"},
      {[](uint32_t n) { light_set_size_flag(n); }, 0, "Attempt to set size of light 0"},
      {[](uint32_t n) { light_set_minimum_size(n, 2, 2); }, 77,
       "Attempt to set minimum light size for unallocated light structure"},
  };
  for (const Case& c : cases) {
    c.call(c.index);
    EXPECT_TRUE(errors.saw(c.report)) << c.report;
  }
  light_set_minimum_size(i, 3, 20);  // clears the on flag; the light stays listed
  EXPECT_FALSE(light_get(i)->flags & kLightOn);
  EXPECT_EQ(+light_get(i)->min_radius, 3);
  light_turn_on(i);
  EXPECT_TRUE(errors.saw("Light is already in list"));
  // The minimum size applies to dynamic lights only; for a static one the call is reported and the
  // intensity still reads 48.
  const uint16_t s = make_light(256, 256, false);
  light_set_minimum_size(s, 3, 20);
  EXPECT_TRUE(errors.saw("Attempt to set_minimum light size to cache on non dynamic light"));
  EXPECT_EQ(light_get_intensity(s), 48);
}

}  // namespace
