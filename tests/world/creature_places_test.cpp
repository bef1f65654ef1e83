// The filing of creatures by place against walks of the creatures' list: the same creatures
// in the same order after every kind of change of place and of the list, and after the
// game structure is replaced as a load or a resynchronisation replaces it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/STRUCTS.h"
#include "thing_fakes.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/collide.h"
#include "world/creature_places.h"

namespace {

class CreaturePlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::reset_world();
    init_thing_tables();
  }

  static Thing& make(uint16_t x, uint16_t y, uint16_t width = 300) {
    Thing& t = *alloc_thing();
    t.thing_class = kThingCreature;
    t.solid_width = width;
    t.pos = Coord3d{x, y, 0};
    add_thing_to_class_list(t, kListCreatures);
    place_thing_in_mapwho(t);
    return t;
  }

  // The creatures of the list within the box, in list order, as a walk of the list finds them.
  static std::vector<uint16_t> walked_in_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<uint16_t> found;
    for (uint32_t i = uint32_t(game.thing_lists[kListCreatures].head); i != 0; i = game.things[i].class_next) {
      const Thing& t = game.things[i];
      if (t.pos.x >= x0 && t.pos.x <= x1 && t.pos.y >= y0 && t.pos.y <= y1) found.push_back(uint16_t(i));
    }
    return found;
  }

  static std::vector<uint16_t> filed_in_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    uint16_t out[kThingSlots];
    const int n = creatures_in_box(x0, y0, x1, y1, [&](const Thing& t) {
      return t.pos.x >= x0 && t.pos.x <= x1 && t.pos.y >= y0 && t.pos.y <= y1;
    }, out);
    return std::vector<uint16_t>(out, out + n);
  }

  // The creatures of the box a visit that never stops meets, by index.
  static std::vector<uint16_t> visited_in_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<uint16_t> found;
    visit_creatures_in_box(x0, y0, x1, y1, [&](const Thing& t) {
      if (t.pos.x >= x0 && t.pos.x <= x1 && t.pos.y >= y0 && t.pos.y <= y1) found.push_back(uint16_t(&t - game.things));
      return false;
    });
    std::sort(found.begin(), found.end());
    return found;
  }

  // The searches agree with the walks at a spread of points and boxes.
  static void expect_as_walked(const char* when) {
    for (uint16_t y = 0; y < 60000; y += 7919) {
      for (uint16_t x = 0; x < 60000; x += 6007) {
        ASSERT_EQ(nearest_creature_to(x, y), find_nearest_thing_of_class_model(x, y, kThingCreature, -1))
            << when << " nearest (" << x << ", " << y << ")";
        const int32_t r = 3000 + (x ^ y) % 5000, x0 = x - r, y0 = y - r, x1 = x + r, y1 = y + r;
        const std::vector<uint16_t> walked = walked_in_box(x0, y0, x1, y1);
        ASSERT_EQ(filed_in_box(x0, y0, x1, y1), walked) << when << " box round (" << x << ", " << y << ")";
        std::vector<uint16_t> by_index = walked;
        std::sort(by_index.begin(), by_index.end());
        ASSERT_EQ(visited_in_box(x0, y0, x1, y1), by_index) << when << " visit round (" << x << ", " << y << ")";
      }
    }
  }
};

// Creatures made, moved across blocks, picked up, carried off and moved while off the map,
// put back and deleted, in a seeded random order; on a coarse grid of places, so that many
// are equally near a point and the list's order decides.
TEST_F(CreaturePlacesTest, EveryChangeOfPlaceAndListIsFollowed) {
  std::mt19937 random(64);
  auto place = [&] { return uint16_t(512 * (random() % 120)); };
  std::vector<Thing*> made;
  for (int step = 0; step < 300; ++step) {
    const int what = made.size() < 8 ? 0 : int(random() % 6);
    Thing* t = made.empty() ? nullptr : made[random() % made.size()];
    switch (what) {
      case 0:
        made.push_back(&make(place(), place(), uint16_t(random() % 700)));
        break;
      case 1:
        move_thing_in_map(*t, Coord3d{place(), place(), 0});
        break;
      case 2:  // into a hand
        remove_thing_from_mapwho(*t);
        t->flags |= kThingInLimbo;
        break;
      case 3:  // carried off: off the map, yet where its carrier takes it
        remove_thing_from_mapwho(*t);
        t->flags &= uint8_t(~kThingInLimbo);
        t->move_flags |= kMoveCarriedOff;
        t->pos = Coord3d{place(), place(), 0};
        break;
      case 4:  // back on the map
        if (!(t->flags & kThingInMapwho)) {
          t->flags &= uint8_t(~kThingInLimbo);
          t->move_flags &= uint8_t(~kMoveCarriedOff);
          place_thing_in_mapwho(*t);
        }
        break;
      case 5:
        remove_thing_from_mapwho(*t);
        remove_thing_from_class_list(*t, kListCreatures);
        free_thing(*t);
        std::erase(made, t);
        break;
    }
    expect_as_walked("after a change");
    if (HasFatalFailure()) return;
  }
}

// A load or a resynchronisation replaces the whole game structure and then runs
// init_thing_tables: the filing must be taken again, even when the list has the same head
// and length and only the places differ.
TEST_F(CreaturePlacesTest, AReplacedGameIsFiledAgain) {
  for (uint16_t i = 0; i < 6; ++i) make(uint16_t(2000 + 9000 * i), uint16_t(30000 - 4000 * i));
  auto saved = std::make_unique<GameStructure>();
  std::memcpy(saved.get(), &game, sizeof game);
  for (uint32_t i = uint32_t(game.thing_lists[kListCreatures].head); i != 0; i = game.things[i].class_next)
    move_thing_in_map(game.things[i], Coord3d{uint16_t(60000 - game.things[i].pos.x), 1000, 0});
  expect_as_walked("after the moves");
  std::memcpy(&game, saved.get(), sizeof game);
  init_thing_tables();
  expect_as_walked("after the game was replaced");
}

}  // namespace
