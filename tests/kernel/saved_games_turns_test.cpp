// A game saved and loaded half-way runs on exactly as one never saved: the same
// structure bytes and the same checksum byte every turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/UPDATE.h"
#include "core/angles.h"
#include "core/install_config.h"
#include "core/random.h"
#include "kernel/saved_games.h"
#include "kernel/thing_create.h"
#include "kernel/thing_updates.h"
#include "kernel_fixture.h"
#include "lens_buffers.h"
#include "render/palettes.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map_build.h"

namespace {

int wander(Thing& t) {
  t.heading = static_cast<uint16_t>((t.heading + game_random(64)) & 2047);
  const Velocity3 v = get_direction_vector(t.heading, 1024, 40);
  move_thing_in_map(t, {static_cast<uint16_t>(t.pos.x + v.x), static_cast<uint16_t>(t.pos.y + v.y), t.pos.z});
  return 1;
}

class SaveLoadTurns : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("gh_kernel_turns_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "SAVE");
    std::strncpy(program_directory, dir_.c_str(), sizeof program_directory - 1);
    init_navigation_map();
    game.game_seed = 99;
    game.display_seed = 5;
    for (int i = 0; i < 40; ++i) {
      Thing* c = create_creature({static_cast<uint16_t>(kMiddle.x + i * 300), kMiddle.y, 0}, 1 + i % 30, i % 4);
      ASSERT_NE(c, nullptr);
      c->anim_speed = static_cast<uint16_t>(64 + i);
      create_effect_element(kMiddle, 3 + i % 40, 0);
      create_object({kMiddle.x, static_cast<uint16_t>(kMiddle.y + i * 100), 0}, 10 + i, 0, kNoParent);
    }
    thing_update_table[kThingCreature] = wander;
    set_up_lens_buffers();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    program_directory[0] = '\0';
    eyelens_free_memory();
    KernelTest::TearDown();
  }
  void run(int turns, std::vector<uint8_t>& log) {
    for (int i = 0; i < turns; ++i) {
      update_game_turn();
      log.push_back(game.packets[0].checksum);
    }
  }
  std::filesystem::path dir_;
};

TEST_F(SaveLoadTurns, SavedAndLoadedRunMatchesTheUnbrokenRun) {
  set_player_palette_normal(game.players[local_player_number]);  // as the level start does
  auto start = std::make_unique<GameStructure>();
  std::memcpy(start.get(), &game, sizeof game);

  std::vector<uint8_t> unbroken;
  run(200, unbroken);
  auto end = std::make_unique<GameStructure>();
  std::memcpy(end.get(), &game, sizeof game);

  std::memcpy(&game, start.get(), sizeof game);
  std::vector<uint8_t> broken;
  run(100, broken);
  ASSERT_EQ(save_game(0), 1);
  run(37, *std::make_unique<std::vector<uint8_t>>());  // play on, then go back
  ASSERT_EQ(load_game(0), 1);
  run(100, broken);

  EXPECT_EQ(broken, unbroken);
  // Saving stamps the header (level and versions) into the running game too.
  std::memcpy(end.get(), &game, 10);
  // A load of a decided level gathers the statistics again, at that moment's clock.
  for (int p = 0; p < kPlayerCount; ++p) {
    const size_t at = offsetof(GameStructure, dungeons) + sizeof(Dungeon) * size_t(p) + 4503 - (5388 - variant::kDungeonSize);
    std::memcpy(reinterpret_cast<uint8_t*>(end.get()) + at, reinterpret_cast<const uint8_t*>(&game) + at, 392);
  }
  // The side-panel-shown bit is machine-local: the load sets it afresh from the view.
  game.header.flags12 = uint8_t((game.header.flags12 & ~kSidePanelShown) | (end->header.flags12 & kSidePanelShown));
  for (int p = 0; p < kPlayerCount; ++p) {  // and so are the view windows, refitted to the panel
    game.players[p].view_width = end->players[p].view_width;
    game.players[p].view_height = end->players[p].view_height;
    game.players[p].view_x = end->players[p].view_x;
    game.players[p].view_y = end->players[p].view_y;
  }
  game.front_end_values = end->front_end_values;  // the side panel's own bytes
  auto* a = reinterpret_cast<const uint8_t*>(&game);
  auto* b = reinterpret_cast<const uint8_t*>(end.get());
  size_t first = 0;
  while (first < sizeof game && a[first] == b[first]) ++first;
  EXPECT_EQ(first, sizeof game) << "first difference at offset " << first;
}

}  // namespace
