#include "kernel/saved_games.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "gui/side_panel.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/level_start.h"
#include "kernel/thing_delete.h"
#include "lens_buffers.h"
#include "program_directory_fixture.h"
#include "render/palettes.h"
#include "rooms/research.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map_build.h"

namespace {

constexpr size_t kBytes = sizeof(GameStructure);
constexpr const char* kLevelRestartRefused = "Level cannot start: its files are missing or malformed";

std::string game_bytes() { return std::string(reinterpret_cast<const char*>(&game), kBytes); }

// The offset of the first byte where the game differs from the bytes, or -1.
// The side-panel-shown bit of the flag byte at 12 is machine-local: a load sets it
// afresh from the view, so it is not compared.
long first_difference(const std::string& bytes) {
  std::string now = game_bytes();
  if (now.size() > 12 && bytes.size() > 12) now[12] = char((now[12] & ~0x20) | (bytes[12] & 0x20));
  // So is each player's view window, which the load refits to the panel.
  for (int p = 0; p < kPlayerCount; ++p) {
    const size_t at = offsetof(GameStructure, players) + sizeof(Player) * size_t(p) + offsetof(Player, view_width);
    if (at + 8 <= now.size() && at + 8 <= bytes.size()) now.replace(at, 8, bytes, at, 8);
  }
  // And the side panel's own bytes at the end, which the load's panel rebuild writes.
  const size_t panel = offsetof(GameStructure, front_end_values);
  if (panel + sizeof(PanelLocalValues) <= now.size() && panel + sizeof(PanelLocalValues) <= bytes.size())
    now.replace(panel, sizeof(PanelLocalValues), bytes, panel, sizeof(PanelLocalValues));
  auto mismatch = std::mismatch(now.begin(), now.end(), bytes.begin(), bytes.end());
  return mismatch.first == now.end() ? -1 : static_cast<long>(mismatch.first - now.begin());
}

class SavedGames : public ProgramDirectoryTest {
 protected:
  void SetUp() override {
    ProgramDirectoryTest::SetUp();
    // A running game whose state the refresh after loading leaves as it is.
    std::memset(&game, 0, kBytes);
    free_all_structures();
    for (size_t i = 0; i < sizeof game.map; ++i) reinterpret_cast<uint8_t*>(game.map)[i] = uint8_t(i * 7);
    // The dig-mark bits are rebuilt from the imp tasks on load; there are none here.
    for (MapElement& m : game.map) m.flags = static_cast<uint8_t>(m.flags & ~0x84u);
    clear_all_mapwho_lists();  // no thing stands anywhere
    init_navigation_map();  // derived from the map, as a running game has it
    game.level_campaign.current_level = 7;
    game.game_turn = 1234;
    game.game_seed = 0xDEADBEEF;
    game.players[0].flags = kPlayerInUse;
    game.players[0].view_mode = 2;
    game.players[0].base_palette = kPaletteMain;  // as the level start leaves it
    local_player_number = 0;
    moon_phase = -1.0f;
    ingame.text_box_number = -1;
    set_up_lens_buffers();
  }
  void TearDown() override {
    eyelens_free_memory();
    ProgramDirectoryTest::TearDown();
  }
  void expect_catalogue_file(const SaveCatalogueEntry* expected) {
    EXPECT_EQ(read("SAVE/XP1SAVE.CAT"), std::string(reinterpret_cast<const char*>(expected), 136));
  }
  void write_save(int slot, const std::string& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "SAVE/XP1G%04d.SAV", slot);
    write(name, bytes);
  }
};

TEST_F(SavedGames, SaveThenLoadGivesBackTheSameBytes) {
  set_save_catalogue_entry(game.save_catalogue, 3, "A rather long slot name");
  EXPECT_STREQ(game.save_catalogue[3].name, "A rather long ");
  ASSERT_EQ(save_game(3), 1);
  std::string saved = game_bytes();
  EXPECT_TRUE(read("SAVE/XP1G0003.SAV") == saved);
  EXPECT_EQ(saved[0], 7);  // the header: level, versions 1 and 12, zero
  EXPECT_EQ(uint32_t{game.header.version1}, 1u);
  EXPECT_EQ(uint32_t{game.header.version2}, 12u);
  expect_catalogue_file(game.save_catalogue);

  game.game_turn = 99;
  std::memset(game.map, 0, sizeof game.map);
  game.packet_recording.file_open = 1;
  ASSERT_EQ(load_game(3), 1);
  EXPECT_EQ(first_difference(saved), -1);
}

// Loading frees the lens buffers and sets up the saved game's lens again; a refused save
// leaves the running game's lens as it was.
TEST_F(SavedGames, TheSavedLensIsSetUpAgainAndARefusedSaveKeepsTheRunningOne) {
  eyelens_setup(1);
  ASSERT_EQ(game.header.lens_kind_in_use, 1);
  ASSERT_EQ(save_game(2), 1);
  eyelens_setup(0);
  ASSERT_EQ(load_game(2), 1);
  EXPECT_EQ(game.header.lens_kind_in_use, 1);
  EXPECT_TRUE(game.header.flags18 & kLensMemoryAvailable);

  write_save(2, game_bytes().substr(0, 40) + std::string(kBytes - 40, '\xff'));
  ErrorCapture errors;
  EXPECT_EQ(load_game(2), 0);
  EXPECT_EQ(game.header.lens_kind_in_use, 1);
  EXPECT_TRUE(game.header.flags18 & kLensMemoryAvailable);
}

// The research lists live in the dungeon records: a load gives back each player's list,
// count and current entry; a current entry past the list that a file brings is dropped
// (−1, reported) when it is next used, not read.
TEST_F(SavedGames, ResearchListsSurviveASaveAndLoad) {
  ASSERT_EQ(add_research_item(0, kResearchPower, 5, 200), 1);
  ASSERT_EQ(add_research_item(0, kResearchRoom, 6, 300), 1);
  ASSERT_EQ(add_research_item(1, kResearchCreature, 16, 400), 1);
  game.dungeons[0].current_research = 1;
  game.dungeons[1].current_research = 0;
  ASSERT_EQ(save_game(2), 1);
  for (int p = 0; p < 2; ++p) {
    clear_research(p);
    game.dungeons[p].current_research = -1;
  }
  ASSERT_EQ(load_game(2), 1);
  EXPECT_EQ(game.dungeons[0].research_count, 2);
  EXPECT_EQ(game.dungeons[1].research_count, 1);
  EXPECT_EQ(int32_t{game.dungeons[0].current_research}, 1);
  const ResearchItem second = research_entry(game.dungeons[0], 1);
  EXPECT_EQ(second.kind, kResearchRoom);
  EXPECT_EQ(second.item, 6);
  EXPECT_EQ(second.cost, 300);
  EXPECT_EQ(research_entry(game.dungeons[1], 0).item, 16);
  EXPECT_EQ(get_research_cost(1), int64_t{400} * 256);

  game.dungeons[1].current_research = 5;  // past its one entry, as a damaged file may hold
  ASSERT_EQ(save_game(2), 1);
  ASSERT_EQ(load_game(2), 1);
  ErrorCapture errors;
  EXPECT_EQ(get_research_cost(1), 0);
  EXPECT_EQ(int32_t{game.dungeons[1].current_research}, -1);
  EXPECT_TRUE(errors.saw("Current research outside the research list"));
}

TEST_F(SavedGames, LoadClearsThePacketFileAndRefreshesLocalState) {
  game.packet_recording.file_open = 1;
  game.packet_recording.file_handle = 0x55;
  game.players[0].flags |= kPlayerChatTyping | kPlayerOptionsOverView;
  game.players[0].power_charge = 40;
  moon_phase = 0.01f;
  ASSERT_EQ(save_game(0), 1);
  ASSERT_EQ(load_game(0), 1);
  EXPECT_EQ(game.packet_recording.file_open, 0);
  EXPECT_EQ(uint32_t{game.packet_recording.file_handle}, 0u);
  EXPECT_EQ(game.players[0].flags, kPlayerInUse);
  EXPECT_EQ(int32_t{game.players[0].power_charge}, 0);
  EXPECT_EQ(game.gui_values.full_moon, 1);
}

TEST_F(SavedGames, RefusedSaveLeavesTheGameUntouched) {
  ErrorCapture errors;
  ASSERT_EQ(save_game(1), 1);
  std::string file = game_bytes();
  reinterpret_cast<GameStructure*>(file.data())->free_things.used = 5000;  // out of range
  write_save(1, file);
  game.game_turn = 77;
  std::string running = game_bytes();
  EXPECT_EQ(load_game(1), 0);
  EXPECT_EQ(first_difference(running), -1);
  EXPECT_FALSE(errors.saw(kLevelRestartRefused));
}

TEST_F(SavedGames, UnreadableSaveFreesItsSlot) {
  set_save_catalogue_entry(game.save_catalogue, 2, "two");
  set_save_catalogue_entry(game.save_catalogue, 4, "four");
  ASSERT_EQ(save_game(4), 1);
  write_save(2, "short");
  EXPECT_EQ(load_game(2), 0);
  EXPECT_EQ(game.save_catalogue[2].in_use, 0);
  EXPECT_EQ(game.save_catalogue[4].in_use, 1);
  expect_catalogue_file(game.save_catalogue);
  EXPECT_EQ(load_game(5), 0);  // no file at all
  EXPECT_EQ(load_game(8), 0);  // no such slot
}

TEST_F(SavedGames, OtherVersionsAndSizesRestartTheSavedLevel) {
  struct Case {
    uint32_t version1, version2;
    size_t size;
    bool in_place;
  } cases[] = {{1, 12, kBytes, true}, {1, 9, kBytes, true}, {1, 0, kBytes, true}, {1, 11, kBytes, false},
               {1, 13, kBytes, false}, {2, 12, kBytes, false}, {1, 12, kBytes - 1, false}, {1, 12, 10, false}};
  for (const Case& c : cases) {
    SetUp();
    game.level_campaign.current_level = 7;
    ASSERT_EQ(save_game(6), 1);
    std::string file = game_bytes();
    file.resize(c.size);
    file[0] = 5;  // the saved level
    std::memcpy(&file[1], &c.version1, 4);
    std::memcpy(&file[5], &c.version2, 4);
    write_save(6, file);
    local_player_number = 2;
    game.header.network_flags = kNetworkGame;
    const std::string running = game_bytes();
    ErrorCapture errors;
    // The kit has no level 5 here, so a restart is tried and refused, and the running
    // game goes on as it was.
    EXPECT_EQ(load_game(6), c.in_place ? 1 : 0) << c.version2 << " " << c.size;
    EXPECT_EQ(errors.saw(kLevelRestartRefused), !c.in_place) << c.version2 << " " << c.size;
    if (!c.in_place) {
      EXPECT_EQ(first_difference(running), -1) << c.version2 << " " << c.size;
      EXPECT_EQ(local_player_number, 2);  // the lens buffers too: their bit is in the header
    }
  }
}

TEST_F(SavedGames, FailedSaveLeavesTheCatalogueAsItWas) {
  set_save_catalogue_entry(game.save_catalogue, 0, "kept");
  ASSERT_EQ(save_game(0), 1);
  SaveCatalogueEntry before[kSaveSlots];
  std::memcpy(before, game.save_catalogue, sizeof before);
  // A directory where the slot's file should be: the game file cannot be written.
  std::filesystem::create_directories(path("SAVE/XP1G0005.SAV"));
  set_save_catalogue_entry(game.save_catalogue, 5, "lost");
  EXPECT_EQ(save_game(5), 0);
  EXPECT_EQ(ingame.text_box_number, kTextSaveFailed);
  expect_catalogue_file(before);
  EXPECT_EQ(std::memcmp(game.save_catalogue, before, sizeof before), 0);
}

TEST_F(SavedGames, CatalogueFileIsReadOnlyWhenWhole) {
  SaveCatalogueEntry cat[kSaveSlots];
  std::memset(cat, 0x41, sizeof cat);
  load_save_catalogue(cat);  // missing
  for (auto& e : cat) EXPECT_EQ(e.in_use, 0);
  write("SAVE/XP1SAVE.CAT", std::string(137, '\x01'));
  load_save_catalogue(cat);
  for (auto& e : cat) EXPECT_EQ(e.in_use, 0);
  write("SAVE/XP1SAVE.CAT", std::string(136, 'Z'));  // names without terminators
  load_save_catalogue(cat);
  EXPECT_EQ(cat[7].in_use, 'Z');
  EXPECT_EQ(std::string(cat[7].name), std::string(14, 'Z'));
}

}  // namespace

namespace {

TEST_F(SavedGames, ContinueFileCarriesTheLevelInItsHeader) {
  ErrorCapture errors;
  EXPECT_EQ(read_continue_level(), -1);  // none yet
  EXPECT_EQ(save_continue_game(4, 1), static_cast<int32_t>(kBytes));
  EXPECT_EQ(read_continue_level(), 4);
  EXPECT_EQ(game.header.zero, 0);  // the running game keeps its zero byte
  EXPECT_EQ(save_continue_game(9, 0), static_cast<int32_t>(kBytes));
  EXPECT_EQ(read_continue_level(), 0);
  EXPECT_TRUE(errors.saw("Why are we here when it's not a new level"));
}

// A continue file of another size is ignored and left as it lies, without a report.
TEST_F(SavedGames, ContinueFileOfAnotherSizeIsLeftUntouched) {
  for (size_t size : {kBytes - 1, kBytes + 1}) {
    const std::string other(size, '\x05');
    write("SAVE/CONTINUE.SAV", other);
    ErrorCapture errors;
    EXPECT_EQ(read_continue_level(), -1) << size;
    EXPECT_EQ(read("SAVE/CONTINUE.SAV"), other) << size;
    EXPECT_FALSE(exists("SAVE/CONTINUE.BAD")) << size;
    EXPECT_TRUE(errors.all().empty()) << size;
  }
}

// The base build once wrote its progress under this build's name: such a file is moved
// to the base build's own name, not written over, and this build's progress goes in.
TEST_F(SavedGames, BaseBuildsContinueFileIsMovedToItsOwnName) {
  const std::string base(1382437, '\x05');
  write("SAVE/CONTINUE.SAV", base);
  EXPECT_EQ(save_continue_game(2, 1), static_cast<int32_t>(kBytes));
  EXPECT_EQ(read_continue_level(), 2);
  EXPECT_EQ(read("SAVE/CONTINUE.SAV").size(), kBytes);
  EXPECT_EQ(read("SAVE/GAMECONT.SAV"), base);
  // the base build's own file is never replaced by an old one under the shared name
  const std::string older(1382437, '\x03');
  write("SAVE/CONTINUE.SAV", older);
  EXPECT_EQ(read_continue_level(), -1);
  EXPECT_EQ(read("SAVE/GAMECONT.SAV"), base);
}

}  // namespace
