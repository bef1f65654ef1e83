#pragma once
// A cleared game structure with players 0 and 1 as Gaolers, 4 the heroes and 5 the
// neutral player, and creatures made through the real creation path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/records/person.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "tools/datakit/map_builder.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ceiling.h"

class CreatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&game, 0, sizeof game);
    game.player_numbers.hero_player_number = 4;
    game.player_numbers.neutral_player_number = 5;
    free_all_structures();
    init_thing_tables();
    local_player_number = 0;
    for (int p = 0; p < 2; ++p) {
      game.players[p].flags = kPlayerInUse;
      game.players[p].player_number = uint8_t(p);
    }
    reset_creature_kind_tables();
  }
  void TearDown() override { clear_creature_state_registrations(); }

  static Coord3d at_cell(int x, int y) { return Coord3d{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0}; }
  static Thing& make(int kind, int owner, int x = 10, int y = 10) {
    Thing* t = create_creature(at_cell(x, y), kind, owner);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  static Person& person(Thing& t) { return *person_of(t); }

  // Slab rows from the top left (owner rows '0'..'5', anything else neutral); the rest
  // of the map is rock. Rooms or doors placed by hand go in before `finish_map`.
  static void ascii_map(const std::vector<std::string>& rows, const std::vector<std::string>& owners = {}) {
    datakit::install_shared_map_data(game);
    ASSERT_EQ(datakit::build_ascii_map(game, rows, owners), "");
  }
  // Ceiling heights and the navigation map over the map as it stands now.
  static void finish_map() {
    ceiling_setup(12, 4, 1);
    ceiling_compute_all();
    init_navigation_map();
    navigation_map_built = 1;
  }
  static void reveal_all_to_player_0() {
    for (auto& m : game.map) m.data |= 1u << 28;
  }
};
