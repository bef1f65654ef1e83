#pragma once
// A fresh level for the script: a cleared game structure with players 0 and 1 as
// Gaolers and the heroes as player 4, the kit's action points 1-5 and hero gates 1-2,
// no computer players set up.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "computer/computer_players.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/kind_swaps.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "script/COMMAND.h"
#include "script/SCRIPT.h"
#include "script/script_state.h"
#include "core/records/script_tables.h"
#include "support/error_capture.h"
#include "tools/datakit/map_builder.h"
#include "world/NAVIGATE_map.h"
#include "world/ceiling.h"
#include "tools/datakit/scripts.h"

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const std::unique_ptr<GameStructure> level = [] {
      std::memset(&game, 0, sizeof game);  // as a level start leaves it
      game.player_numbers.hero_player_number = 4;
      game.player_numbers.neutral_player_number = 5;
      for (int p = 0; p < kPlayerCount; ++p) game.dungeons[p].owner = static_cast<int8_t>(p);
      for (int p : {0, 1, 4}) {
        game.players[p].flags = kPlayerInUse;
        game.players[p].player_number = static_cast<uint8_t>(p);
      }
      // Open floor inside a rock border, so that creatures made anywhere stand free.
      std::vector<std::string> rows(85, "#" + std::string(83, '_') + "#");
      rows.front() = rows.back() = std::string(85, '#');
      EXPECT_EQ(datakit::build_ascii_map(game, rows), "");
      ceiling_setup(12, 4, 1);
      ceiling_compute_all();
      init_navigation_map();
      datakit::lay_script_markers();
      return std::make_unique<GameStructure>(game);
    }();
    std::memcpy(&game, level.get(), sizeof game);
    init_thing_tables();
    local_player_number = 0;
    reset_creature_kind_tables();
    reset_creature_swaps();
    reset_level_script();
  }
  void TearDown() override {
    reset_creature_swaps();
    clear_creature_state_registrations();
  }

  // Parses lines one by one, raising the line number as the loader does.
  void lines(std::initializer_list<const char*> text) {
    for (const char* l : text) {
      parse_script_line(l);
      set_script_line_number(script_line_number() + 1);
    }
  }

  static void parse_text(const std::string& text) {
    parse_script_text(text.data(), text.size());
  }

  static ScriptTables& t() { return script_tables(); }

  // The whole game structure with the script block left out: what commands change.
  static std::vector<uint8_t> world_bytes() {
    const auto* p = reinterpret_cast<const uint8_t*>(&game);
    std::vector<uint8_t> bytes(p, p + sizeof game);
    const size_t at = gs_offset(kScriptTablesOffset);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + kScriptTablesSize), 0);
    return bytes;
  }

  static int count_creatures(int kind, int owner) {
    int n = 0;
    for (int i = 1; i < kThingSlots; ++i) {
      const Thing& th = game.things[i];
      n += (th.flags & kThingInUse) && th.thing_class == kThingCreature && th.model == kind && th.owner == owner;
    }
    return n;
  }

};
