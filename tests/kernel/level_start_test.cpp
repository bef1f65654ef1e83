// Starting a one-player level: the players, cameras, hearts and things where the level
// puts them, and levels that refuse to start leaving the game as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "kernel/PACKET.h"
#include "core/map_coords.h"
#include "kernel/structure_check.h"
#include "render/LIGHT.h"
#include "creatures/creature_kinds.h"
#include "rooms/generation.h"
#include "rooms/traps.h"
#include "rooms/research.h"
#include "tests/kernel/level_fixture.h"
#include "world/SLAB.h"

namespace {

using LevelStart = LevelTest;

TEST_F(LevelStart, OnePlayerStartLeavesPlayersCamerasHeartsAndThings) {
  ErrorCapture errors;
  game.level_campaign.current_level = 1;
  game.players[0].kind = kPlayerKindGaoler;
  ASSERT_EQ(network_start_game(), 1);
  for (const ReportedError& e : errors.all()) ADD_FAILURE() << e.module << ": " << e.message;

  const Player& me = game.players[0];
  EXPECT_TRUE(me.flags & kPlayerInUse);
  EXPECT_EQ(int64_t{me.player_number}, 0);
  EXPECT_EQ(int64_t{me.kind}, kPlayerKindGaoler);
  EXPECT_EQ(int64_t{me.work_state}, 1);
  EXPECT_EQ(int64_t{me.alliances}, 1);
  EXPECT_NE(int64_t{me.pointer_light}, 0);
  const Light* hand_light = light_get(me.pointer_light);
  ASSERT_NE(hand_light, nullptr);
  EXPECT_NE(hand_light->flags & kLightNoCache, 0);  // it moves with the hand: cast every turn
  const Player& heroes = game.players[4];
  EXPECT_EQ(heroes.flags & (kPlayerInUse | kPlayerComputer), kPlayerInUse | kPlayerComputer);

  // Each heart lies at its heart room's middle slab and is its dungeon's heart.
  const Coord3d mine = slab_centre(4, 3);
  const Thing* heart = thing_get(game.dungeons[0].heart_thing);
  ASSERT_NE(heart, nullptr);
  EXPECT_EQ(int64_t{heart->pos.x}, int64_t{mine.x});
  EXPECT_EQ(int64_t{heart->pos.y}, int64_t{mine.y});
  EXPECT_EQ(int64_t{game.dungeons[0].heart_position[0]}, int64_t{mine.x});
  const Thing* hero_heart = thing_get(game.dungeons[4].heart_thing);
  ASSERT_NE(hero_heart, nullptr);
  EXPECT_EQ(int64_t{hero_heart->owner}, 4);
  EXPECT_EQ(int64_t{hero_heart->pos.x}, int64_t{slab_centre(23, 16).x});

  // The cameras look at the heart.
  const Camera iso = me.cameras[kCameraIsometric];
  EXPECT_EQ(int64_t{iso.x}, int64_t{mine.x});
  EXPECT_EQ(int64_t{iso.y}, int64_t{mine.y});
  EXPECT_EQ(int64_t{iso.yaw}, 256);
  EXPECT_EQ(int64_t{iso.zoom}, 10000);
  const Camera front = me.cameras[kCameraFront];
  EXPECT_EQ(int64_t{front.x}, int64_t{mine.x});
  EXPECT_EQ(int64_t{front.zoom}, 65536);

  int creatures = 0, ambient = 0;
  for (const Thing& t : game.things) {
    if (!(t.flags & kThingInUse)) continue;
    creatures += t.thing_class == kThingCreature;
    ambient += t.thing_class == kThingAmbientSound;
  }
  EXPECT_EQ(creatures, 4);
  EXPECT_EQ(ambient, 1);
  EXPECT_EQ(int64_t{game.game_turn}, 0);
  EXPECT_EQ(int64_t{game.header.cd_track}, 3);
  EXPECT_TRUE(game.header.flags13 & kComputerPlayersRun);
  // The heart room's slabs became a room of the player's; the start area is revealed.
  const Room* heart_room = room_get(slab_at(4, 3).room);
  ASSERT_NE(heart_room, nullptr);
  EXPECT_EQ(int64_t{heart_room->owner}, 0);
  EXPECT_TRUE(game.map[(3 * 3 + 1) * 256 + 3 * 4 + 1].data & (1u << 28));
  EXPECT_EQ(game_structure_indices_valid(), 1);
}

// The dungeons' ratings and generation intervals are set as the level starts, so that
// no creature comes every turn before the first rating is due.
TEST_F(LevelStart, GenerationIntervalsAreSetAtTheStart) {
  game.level_campaign.current_level = 1;
  game.players[0].kind = kPlayerKindGaoler;
  ASSERT_EQ(network_start_game(), 1);
  ASSERT_GT(generation_speed(), 0);
  const Dungeon& d = game.dungeons[0];
  EXPECT_GT(int64_t{d.attraction_rating}, 0);
  // The only Gaoler: its own rating is the reference.
  EXPECT_EQ(int64_t{d.generation_interval}, int64_t{generation_speed()});
}

// Each dungeon names its next research item as the level starts: a dungeon without a
// library never has a research turn, and the cleared index would name the list's first
// entry even when it is not researchable.
TEST_F(LevelStart, EachDungeonNamesItsNextResearchItemAtTheStart) {
  bool some_open = false, some_none = false;
  for (const datakit::KitLevel& level : datakit::kit_levels()) {
    clear_game();
    game.level_campaign.current_level = static_cast<uint32_t>(level.number);
    game.players[0].kind = kPlayerKindGaoler;
    ErrorCapture errors;
    ASSERT_EQ(network_start_game(), 1);
    for (int p = 0; p < kPlayerCount; ++p) {
      SCOPED_TRACE(testing::Message() << "level " << level.number << " player " << p);
      const Dungeon& d = game.dungeons[p];
      EXPECT_EQ(int64_t{d.current_research}, int64_t{get_next_research_item(d)});
      (d.current_research < 0 ? some_none : some_open) = true;
    }
  }
  EXPECT_TRUE(some_open);
  EXPECT_TRUE(some_none);
}

TEST_F(LevelStart, EveryKitLevelStartsWithoutReports) {
  for (const datakit::KitLevel& level : datakit::kit_levels()) {
    SCOPED_TRACE(level.number);
    clear_game();
    game.level_campaign.current_level = static_cast<uint32_t>(level.number);
    game.players[0].kind = kPlayerKindGaoler;
    ErrorCapture errors;
    ASSERT_EQ(network_start_game(), 1);
    // A level whose research list holds creatures is told so when the next item is chosen.
    for (const ReportedError& e : errors.all())
      if (e.message != "Illegal research type in getting next research item")
        ADD_FAILURE() << e.module << ": " << e.message;
    EXPECT_NE(int64_t{game.dungeons[0].heart_thing}, 0);
    EXPECT_EQ(game_structure_indices_valid(), 1);
  }
}

// The last level's chat lines are gone when the next one starts: their turns lie ahead of
// the new level's count, which would show them for that long again.
TEST_F(LevelStart, TheLastLevelsChatLinesAreGone) {
  game.players[0].kind = kPlayerKindGaoler;
  game.level_campaign.current_level = 1;
  for (int i = 0; i < kChatMessages; ++i) {
    std::snprintf(game.gui_values.chat_messages[i].text, sizeof game.gui_values.chat_messages[i].text, "LINE %d", i);
    game.gui_values.chat_messages[i].turn = 2600;
  }
  game.gui_values.chat_count = kChatMessages;
  ASSERT_EQ(network_start_game(), 1);
  EXPECT_EQ(int64_t{game.gui_values.chat_count}, 0);
  for (const ChatMessage& m : game.gui_values.chat_messages) EXPECT_STREQ(m.text, "");
}

// A trap the level places starts with its kind's shots and the look of an armed trap.
TEST_F(LevelStart, TrapsTheLevelPlacesStartArmed) {
  game.level_campaign.current_level = 1;
  game.players[0].kind = kPlayerKindGaoler;
  ASSERT_EQ(network_start_game(), 1);
  int traps = 0;
  for (const Thing& t : game.things) {
    if (!(t.flags & kThingInUse) || t.thing_class != kThingTrap) continue;
    ++traps;
    EXPECT_GT(trap_shots(t), 0) << +t.model;
    EXPECT_EQ(trap_shots(t), trap_kind_shots(t.model)) << +t.model;
    EXPECT_EQ(t.draw_flags & 0x30, (trap_kind_translucency(t.model) << 4) & 0x30) << +t.model;
  }
  EXPECT_GT(traps, 0);
}

// An installation in German shows kind 20's animation slot 14 as graphic 48; another
// language shows the kind's own.
TEST_F(LevelStart, TheInstallationLanguageChoosesOneAnimation) {
  const int32_t language = install_language;
  const int own = creature_kind_anim_graphic(20, 14);
  ASSERT_NE(own, 48);
  for (int32_t l : {1, 3}) {
    install_language = l;
    init_game();
    EXPECT_EQ(creature_kind_anim_graphic(20, 14), l == 3 ? 48 : own) << l;
  }
  install_language = language;
  reset_creature_kind_tables();
}

TEST_F(LevelStart, CdTrackFollowsTheLevelNumber) {
  game.level_campaign.current_level = 3;
  ASSERT_EQ(network_start_game(), 1);
  EXPECT_EQ(int64_t{game.header.cd_track}, 5);
}

struct Refusal {
  const char* name;
  int level;
  std::function<void(const std::string& levels)> damage;
};

TEST_F(LevelStart, LevelThatCannotStartLeavesTheGameAsItWas) {
  game.level_campaign.current_level = 1;
  ASSERT_EQ(network_start_game(), 1);
  const Refusal cases[] = {
      {"no such level", 99, [](const std::string&) {}},
      {"slab kinds cut short", 1,
       [](const std::string& dir) { std::filesystem::resize_file(dir + "/map00001.slb", 100); }},
      {"script missing", 1, [](const std::string& dir) { std::filesystem::remove(dir + "/map00001.txt"); }},
      {"packed map corrupt", 1,
       [](const std::string& dir) {
         std::vector<uint8_t> bad = {'R', 'N', 'C', 1, 0, 2, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 1, 0xFF};
         std::ofstream out(dir + "/MAP00001.dat", std::ios::binary | std::ios::trunc);
         out.write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
       }},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage(levels_dir());
    game.level_campaign.current_level = static_cast<uint32_t>(c.level);
    auto before = std::make_unique<GameStructure>(game);
    ErrorCapture errors;
    EXPECT_EQ(network_start_game(), 0);
    EXPECT_TRUE(errors.saw("Level cannot start: its files are missing or malformed"));
    EXPECT_EQ(std::memcmp(before.get(), &game, sizeof game), 0);
  }
}

}  // namespace

namespace {

// A script file that is there but empty is a level without script commands: it
// starts, and the script is reported as not loaded rather than parsed.
TEST_F(LevelStart, EmptyScriptFileStarts) {
  std::ofstream(levels_dir() + "/map00001.txt", std::ios::trunc);
  game.level_campaign.current_level = 1;
  game.players[0].kind = kPlayerKindGaoler;
  ErrorCapture errors;
  EXPECT_EQ(network_start_game(), 1);
  EXPECT_TRUE(errors.saw("Cannot load SCRIPT file"));
  EXPECT_FALSE(errors.saw("No WIN GAME conditions in script file."));
  EXPECT_TRUE(game.players[0].flags & kPlayerInUse);
}

}  // namespace
