/*
 * Drives the end of a level (winning, losing, quitting, leaving) and checks what it writes into
 * the player, dungeon and campaign fields, then tries several small helpers such as the drop test
 * and the things checksum. The KernelTest fixture clears the shared game structure and makes
 * player 0 the local player before a test, so a test sets just the fields its call depends on. The
 * calls act on that global state, which is why tests making several calls reset flags or fields in
 * between. The two plain tests need no game at all.
 */
#include <gtest/gtest.h>

#include "support/packed_value.h"

#include <filesystem>
#include <string>

#include "kernel/game_support.h"
#include "kernel/thing_create.h"
#include "kernel_fixture.h"
#include "support/temp_dir.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

using GameSupport = KernelTest;

TEST_F(GameSupport, ScoresOnWinningAndLosing) {
  struct Case {
    bool network;
    bool win;
    int32_t final_score;
  };
  // From a score of 1000, a single-player win gives half as much again (1500) and a loss takes a
  // quarter off (750). In a network game a win doubles the score and a loss leaves it as it is.
  for (const Case c : {Case{false, true, 1500}, Case{false, false, 750}, Case{true, true, 2000},
                       Case{true, false, 1000}}) {
    // The fixture is set up again by hand because a player who has already won or lost ignores a
    // second call; without the reset the later cases would keep the first case's score.
    SetUp();
    game.level_campaign.current_level = 5;
    game.dungeons[0].score = 1000;
    if (c.network) game.header.network_flags |= kNetworkGame;
    game.game_turn = 10;
    if (c.win) set_player_as_won(game.players[0]);
    else set_player_as_lost(game.players[0]);
    EXPECT_EQ(pv(game.dungeons[0].final_score), pv(c.final_score));
    // The end screen is due 300 turns after the end in single player, 10 + 300 = 310; a network
    // game leaves the turn at 0.
    EXPECT_EQ(pv(game.players[0].end_screen_turn), pv(c.network ? 0u : 310u));
  }
}

TEST_F(GameSupport, SecondEndOfLevelChangesNothing) {
  Player& p = game.players[0];
  game.dungeons[0].score = 100;
  set_player_as_won(p);
  const int32_t score = game.dungeons[0].final_score;
  // Raised so far that a second scoring would show: the first call's result must survive both
  // calls below.
  game.dungeons[0].score = 9000;
  set_player_as_lost(p);
  set_player_as_won(p);
  EXPECT_EQ(pv(p.victory_state), kVictoryWon);
  EXPECT_EQ(pv(game.dungeons[0].final_score), score);
}

// The local player's win marks the level won in the extra levels' completion file; another
// machine's player winning marks nothing here.
TEST_F(GameSupport, ALocalWinIsRecordedInTheCompletionFile) {
  TempDir dir;
  dir.enter();
  std::filesystem::create_directories(dir / "SAVE");
  game.level_campaign.current_level = 7;
  // The cleared structure gives player 1 the number 0, which equals the local player's, so without
  // this line the win would pass for a local one.
  game.players[1].player_number = 1;
  set_player_as_won(game.players[1]);
  EXPECT_FALSE(std::filesystem::exists(dir / "SAVE/XLVCOMP.DAT"));
  set_player_as_won(game.players[0]);
  const std::vector<uint8_t> table = dir.read("SAVE/XLVCOMP.DAT");
  ASSERT_EQ(table.size(), 1024u);
  // The table holds a byte per level, found by the level number itself: level 7 marks byte 7.
  EXPECT_EQ(table[7], 1);
}

TEST_F(GameSupport, LosingClearsTheDungeonsHold) {
  Player& p = game.players[0];
  Dungeon& d = game.dungeons[0];
  Thing* held = create_object(kMiddle, 10, 0, kNoParent);
  d.held_thing = held->index;
  d.lost_block[3] = 9;
  d.call_to_arms_start_turn = 5;
  d.dungeon_flags = 0x01;
  p.work_state = 7;
  set_player_as_lost(p);
  EXPECT_EQ(pv(d.held_thing), 0);
  // Zero flags mean the held object is deleted, not merely let go. The pointer still reads its
  // slot in the game's thing table.
  EXPECT_EQ(pv(held->flags), 0);
  EXPECT_EQ(pv(d.lost_block[3]), 0);
  EXPECT_EQ(pv(d.call_to_arms_start_turn), 0);
  EXPECT_EQ(pv(d.dungeon_flags & 0x01), 0);
  EXPECT_EQ(pv(p.work_state), 1);
  EXPECT_EQ(pv(p.view_type), 1);
}

TEST_F(GameSupport, AllianceBitToggles) {
  // The result is the mask of the bit that was flipped, 1 << 2 = 4, whether it went on or off; the
  // new state has to be read from the player. A refused pair gives 0 and changes nothing.
  EXPECT_EQ(toggle_alliance_bit(0, 2), 4);
  EXPECT_EQ(pv(game.players[0].alliances), 4);
  EXPECT_EQ(toggle_alliance_bit(0, 2), 4);
  EXPECT_EQ(pv(game.players[0].alliances), 0);
  EXPECT_EQ(toggle_alliance_bit(0, 9), 0);
  EXPECT_EQ(toggle_alliance_bit(5, 1), 0);
  EXPECT_EQ(pv(game.players[0].alliances), 0);
}

TEST_F(GameSupport, QuitRaisesTheLevelCountUnlessBonus) {
  Player& p = game.players[0];
  game.level_campaign.campaign_level = 3;
  game.level_campaign.current_level = 3;
  local_player_quits(p);
  EXPECT_TRUE(leave_level);  // the level ends, the program goes on
  EXPECT_FALSE(quit_game);
  EXPECT_EQ(pv(game.level_campaign.campaign_level), 4);
  EXPECT_EQ(pv(game.header.next_level), 4u);
  // Level 102 lies outside the campaign, so quitting it leaves the next level at 4.
  game.level_campaign.current_level = 102;
  local_player_quits(p);
  EXPECT_EQ(pv(game.header.next_level), 4u);
  // Lowered again because the quits above raised it; otherwise the last check could not tell
  // whether player 1's quit did anything.
  leave_level = false;
  game.players[1].player_number = 1;
  local_player_quits(game.players[1]);  // not the local player
  EXPECT_FALSE(leave_level);
}

// In a network game the local player's quitting or leaving stops the network and ends
// the level; the program goes on to the front end.
TEST_F(GameSupport, NetworkQuitAndLeaveEndTheLevelNotTheProgram) {
  game.header.network_flags |= kNetworkGame;
  for (void (*end)(Player&) : {local_player_quits, local_player_leaves}) {
    leave_level = false;
    quit_game = false;
    end(game.players[0]);
    EXPECT_TRUE(leave_level);
    EXPECT_FALSE(quit_game);
  }
  game.header.network_flags = 0;
}

TEST_F(GameSupport, DropTestAtTheMapEdgeAndOnNeutralPaths) {
  // Reveals the whole map first, so that the refusals below come from the edge, the owner or the
  // cell flags.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) map_element_at(x, y).data |= 1u << 28;  // revealed to player 0
  SlabMap& own = slab_at_cell(30, 30);
  slab_set_owner(own, 0);
  EXPECT_TRUE(can_drop_thing_at_cell(30, 30, 0, false));
  EXPECT_FALSE(can_drop_thing_at_cell(255, 30, 0, false));
  EXPECT_FALSE(can_drop_thing_at_cell(30, -1, 0, false));
  SlabMap& path = slab_at_cell(60, 60);
  path.slab = 10;
  slab_set_owner(path, 5);
  EXPECT_FALSE(can_drop_thing_at_cell(60, 60, 0, false));
  // The last argument admits a path of the neutral player 5, which is refused without it.
  EXPECT_TRUE(can_drop_thing_at_cell(60, 60, 0, true));
  map_element_at(31, 31).flags |= kCellDoor;  // the slab's centre cell holds a door
  EXPECT_FALSE(can_drop_thing_at_cell(30, 30, 0, false));
  // Cleared so that the next refusal comes from the solid flag on the tested cell alone.
  map_element_at(31, 31).flags = 0;
  map_element_at(30, 30).flags |= kCellSolid;
  EXPECT_FALSE(can_drop_thing_at_cell(30, 30, 0, false));
}

TEST(GameSupportPlain, PointerYInTheHighMode) {
  // In this mode 40 is taken off the height and the result stops at 0: 100 gives 60, while 30
  // would give -10. The last argument switches the offset off, and mode 1 doubles 30 to 60 without
  // one.
  EXPECT_EQ(pointer_y_in_game_units(30, 1, 13, false), 0);
  EXPECT_EQ(pointer_y_in_game_units(100, 1, 13, false), 60);
  EXPECT_EQ(pointer_y_in_game_units(100, 1, 13, true), 100);
  EXPECT_EQ(pointer_y_in_game_units(30, 2, 1, false), 60);
}

TEST(GameSupportPlain, ConcatenationCannotOverflow) {
  EXPECT_STREQ(concat_two_strings("SAVE\\", "GAME0001.SAV"), "SAVE\\GAME0001.SAV");
  const std::string long_part(600, 'x');
  const std::string joined = concat_two_strings(long_part.c_str(), "tail");
  // The 604 characters are cut to 511, which leaves room for the terminator in 512 bytes.
  EXPECT_EQ(pv(joined.size()), 511u);
}

TEST_F(GameSupport, ThingsChecksumSkipsAmbientSounds) {
  Thing* o = create_object({10, 20, 0}, 10, 1, kNoParent);
  o->heading = 5;
  // The height is read back from the object, since creation may have changed the 0 passed in.
  const int32_t sum = 1 + 10 + 20 + static_cast<int16_t>(o->pos.z) + 5;
  EXPECT_EQ(things_checksum(), sum);
  // Its position alone would add 603 to the sum if it were counted.
  create_thing({300, 300, 3}, kThingAmbientSound, 1, 1, kNoParent);
  EXPECT_EQ(things_checksum(), sum);
}

}  // namespace
