/*
 * Sends single player actions through the packet code and checks what they change in the game. The
 * fixture prepares player 0 of a one-player game with a few things and a room; its send helper
 * fills that player's packet and processes the turn at once, so a test can look at the result
 * straight away. Refused actions are judged by comparing the whole game structure with a turn that
 * had no action. The tests share global state, such as the game, the settings and the program
 * directory, so they set what they depend on before sending.
 */
#include "kernel/player_actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kernel/PACKET.h"
#include "core/local_player.h"
#include "core/settings.h"
#include "core/install_config.h"
#include "kernel/saved_games.h"
#include "kernel/level_start.h"
#include "kernel/objects.h"
#include "kernel_fixture.h"
#include "support/error_capture.h"
#include "support/temp_dir.h"

namespace {

// Keeps its things by index, since that is what packets carry. Room 3 is set up as in use.
class PlayerActions : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    game_kind = kGameKindOnePlayer;
    Player& p = game.players[0];
    p.view_type = 1;
    p.work_state = 1;
    trap_ = raw_thing(8).index;
    door_ = raw_thing(9).index;
    box_ = raw_thing(1).index;
    // Allocated and freed again, which yields an index within range whose slot is not in use.
    Thing* freed = alloc_thing();
    free_slot_ = freed->index;
    free_thing(*freed);
    game.rooms[3].flags = kRoomInUse;
    game.rooms[3].index = 3;
    game.rooms[3].kind = 6;
  }
  // Negative parameters travel as 16-bit patterns: -1 is sent as 65535. The packet is processed
  // before the call returns.
  void send(uint8_t action, int16_t p1 = 0, int16_t p2 = 0) {
    set_packet_action(game.packets[0], action, static_cast<uint16_t>(p1), static_cast<uint16_t>(p2));
    process_packets();
  }
  uint16_t trap_ = 0, door_ = 0, box_ = 0, free_slot_ = 0;
};

// Copies the structure byte for byte, padding included, so that memcmp can later compare it as a
// whole. The copy lives on the heap, as the structure is large for a stack.
std::unique_ptr<GameStructure> snapshot() {
  auto copy = std::make_unique<GameStructure>();
  std::memcpy(copy.get(), &game, sizeof game);
  return copy;
}

// Runs each case twice from the same state, once without the action and once with it. The two
// results must match in every byte, and the refusal must be reported exactly once.
TEST_F(PlayerActions, OutOfRangeParametersAreDroppedAndChangeNothing) {
  struct Case {
    uint8_t action;
    int p1, p2;
    uint8_t view_type;
  };
  // Indices are known only after SetUp has run, so the table holds these markers, and resolve
  // swaps in the real index just before sending.
  const int T = -1001, D = -1002, B = -1003, F = -1004;  // the fixture's things
  const Case cases[] = {
      {PCKT_SET_CAMERA_POSITION, 256, 0, 1}, {PCKT_SET_CAMERA_POSITION, 0, -1, 1},
      {PCKT_LEAVE_PARCHMENT_AT, -1, 0, 4},   {PCKT_DROP_THING_AT, 0, 300, 1},
      {PCKT_SET_MAP_ZOOM, 0, 0, 1},          {PCKT_SET_WORK_STATE, 0, 0, 1},
      {PCKT_SET_WORK_STATE, 28, 0, 1},       {PCKT_SET_WORK_STATE, 2, 256, 1},
      {PCKT_SET_VIEW_MODE, 4, 0, 1},         {PCKT_SET_VIEW_MODE, 0, 0, 1},
      {PCKT_TOGGLE_TENDENCY, 3, 0, 1},       {PCKT_SET_VIEW_TYPE, 0, 0, 1},
      {PCKT_SET_VIEW_TYPE, 7, 0, 1},         {PCKT_SET_VIEW_TYPE_SAVE_MODE, 7, 0, 1},
      {PCKT_SET_VIEW_TYPE_AND_MODE, -1, 0, 1},
      {PCKT_SET_PALETTE, 256, 0, 1},         {PCKT_SET_PALETTE, -1, 0, 1},
      {PCKT_ZOOM_TO_EVENT, 0, 0, 1},         {PCKT_ZOOM_TO_EVENT, 100, 0, 1},
      {PCKT_CLOSE_EVENT, 100, 0, 1},         {PCKT_SHOW_EVENT, -1, 0, 1},
      {PCKT_SHOW_EVENT, 1, 0, 1},            {PCKT_CLOSE_EVENT, 1, 0, 1},  // not in use
      {PCKT_TOGGLE_OBEY, 0, 0, 1},           {PCKT_ARMAGEDDON, 0, 0, 1},   // powers not held
      {PCKT_HOLD_AUDIENCE, 0, 0, 1},         {PCKT_USE_POWER_ON_THING, 8, T, 1},
      {PCKT_ZOOM_TO_ROOM, 0, 0, 1},          {PCKT_ZOOM_TO_ROOM, 150, 0, 1},
      {PCKT_ZOOM_TO_ROOM, 4, 0, 1},          {PCKT_ZOOM_TO_TRAP, D, 0, 1},
      {PCKT_ZOOM_TO_TRAP, 2048, 0, 1},       {PCKT_ZOOM_TO_DOOR, T, 0, 1},
      {PCKT_PICK_UP_THING, 0, 0, 1},         {PCKT_PICK_UP_THING, F, 0, 1},
      {PCKT_ZOOM_TO_BATTLE, 0, 0, 1},        {PCKT_ZOOM_TO_BATTLE, 33, 0, 1},
      {PCKT_ZOOM_TO_POWER, 20, 0, 1},        {PCKT_ZOOM_TO_POWER, -1, 0, 1},
      {PCKT_SPEAK, -1, 0, 1},                {PCKT_SPEAK, 146, 0, 1},
      {PCKT_SET_ASSIST_TYPE, 0, 0, 1},       {PCKT_SET_ASSIST_TYPE, 5, 0, 1},
      {PCKT_TOGGLE_ALLY, 5, 0, 1},           {PCKT_TOGGLE_ALLY, -1, 0, 1},
      {PCKT_LEAVE_RIDE_ALONG, 0, 0, 3},      {PCKT_LEAVE_POSSESSION, 5000, 0, 2},
      {PCKT_CHOOSE_INSTANCE, 0, 0, 2},       {PCKT_CHOOSE_INSTANCE, 999, 0, 2},
      {PCKT_RESURRECT_CHOICE, T, 0x9112, 1}, {PCKT_RESURRECT_CHOICE, B, 0x9002, 1},
      {PCKT_RESURRECT_CHOICE, B, 0x9115, 1}, {PCKT_RESURRECT_CHOICE, B, static_cast<int16_t>(0xA112), 1},
      {PCKT_TRANSFER_CHOICE, B, 0, 1},       {PCKT_TRANSFER_CHOICE, F, B, 1},
      {PCKT_START, 1, 0, 1},                 {PCKT_START_CHECKSUM, 0, 0, 1},
      {PCKT_CHAT_CHAR, 300, 0, 1},
      {2, 0, 0, 1},                          {200, 0, 0, 1},
  };
  auto resolve = [&](int v) -> int16_t {
    if (v == T) return static_cast<int16_t>(trap_);
    if (v == D) return static_cast<int16_t>(door_);
    if (v == B) return static_cast<int16_t>(box_);
    if (v == F) return static_cast<int16_t>(free_slot_);
    // Values such as 0x9112 turn negative here, but send converts them back to the same 16 bits.
    return static_cast<int16_t>(v);
  };
  for (const Case& c : cases) {
    // Set before the snapshot, so both runs start in the view the case asks for.
    game.players[0].view_type = c.view_type;
    const auto before = snapshot();
    process_packets();  // the same turn without the action
    const auto expected = snapshot();
    // Goes back to the state before the plain turn; otherwise the action would run one turn later
    // than the state it is compared with.
    std::memcpy(&game, before.get(), sizeof game);
    ErrorCapture errors;
    send(c.action, resolve(c.p1), resolve(c.p2));
    SCOPED_TRACE("action " + std::to_string(c.action) + " p1 " + std::to_string(c.p1));
    // The packets are part of the game structure, so this also covers what is left in them after
    // processing.
    EXPECT_EQ(std::memcmp(&game, expected.get(), sizeof game), 0);
    ASSERT_EQ(errors.all().size(), 1u);
    EXPECT_EQ(errors.all()[0].module, "PACKET");
    // Undoes the turn, so no case depends on the ones before it.
    std::memcpy(&game, before.get(), sizeof game);
  }
}

TEST_F(PlayerActions, CameraPositionMovesTheThreeDungeonCameras) {
  // A mark on the first-person camera, which the action must leave alone.
  game.players[0].cameras[kCameraFirstPerson].x = 99;
  send(PCKT_SET_CAMERA_POSITION, 5, 6);
  for (uint32_t c : {kCameraIsometric, kCameraParchment, kCameraFront}) {
    // Cells become coordinates without the half-cell offset: 5 gives 1280 and 6 gives 1536. The
    // plus sign makes a plain copy of the packed field, as the check cannot bind a reference to
    // it.
    EXPECT_EQ(+game.players[0].cameras[c].x, 5 * 256);
    EXPECT_EQ(+game.players[0].cameras[c].y, 6 * 256);
  }
  EXPECT_EQ(+game.players[0].cameras[kCameraFirstPerson].x, 99);
}

// The option is the parameter's low byte, on every machine; only the sender's own
// settings keep it.
TEST_F(PlayerActions, DisplayOptionTakesTheLowByte) {
  settings.display_option = 9;
  // The packet still comes from player 0, so this machine now belongs to somebody else. 0x0103
  // gives option 3 for the player, and the settings keep their 9.
  local_player_number = 1;
  send(PCKT_SET_DISPLAY_OPTION, 0x0103, 0);
  EXPECT_EQ(+game.players[0].display_option, 3);
  EXPECT_EQ(+settings.display_option, 9);
  // Now the sender is the local player, so the low byte of 0x0204, 4, reaches the settings as
  // well.
  local_player_number = 0;
  send(PCKT_SET_DISPLAY_OPTION, 0x0204, 0);
  EXPECT_EQ(+game.players[0].display_option, 4);
  EXPECT_EQ(+settings.display_option, 4);
}

TEST_F(PlayerActions, HandPickUpStopsAtEightThings) {
  Thing& food = *thing_get(box_);  // the hand takes only what the player may pick up
  food.model = kModelFood;
  food.owner = 0;
  // A full hand: the count stays at 8, and the thing must not turn up in any slot of the array.
  game.dungeons[0].hand_count = 8;
  send(PCKT_PICK_UP_THING, static_cast<int16_t>(box_));
  EXPECT_EQ(+game.dungeons[0].hand_count, 8);
  for (int i = 0; i < kDungeonHandSize; ++i) EXPECT_NE(+game.dungeons[0].hand_things[i], box_) << i;
  // With room for one more, the count reaches 8 and the new thing goes into slot 0, the front of
  // the hand.
  game.dungeons[0].hand_count = 7;
  send(PCKT_PICK_UP_THING, static_cast<int16_t>(box_));
  EXPECT_EQ(+game.dungeons[0].hand_count, 8);
  EXPECT_EQ(+game.dungeons[0].hand_things[0], box_);
}

// The continue file names the level to play next: a win on level 7 stores 8, and any other outcome
// here stores 7. In a network game nothing is written, and reading the level gives -1.
TEST_F(PlayerActions, QuitAndFinishWriteTheContinueFileOnlyInAOnePlayerGame) {
  struct Case {
    uint8_t action;
    bool network;
    uint8_t victory;
    bool leaves_game;  // through player_leave_game: the local player's level ends
    int continue_level;
  };
  const Case cases[] = {
      {PCKT_QUIT_LEVEL, false, kVictoryWon, true, 8},
      {PCKT_QUIT_LEVEL, false, kVictoryNone, true, 7},
      {PCKT_QUIT_LEVEL, true, kVictoryWon, true, -1},
      {PCKT_FINISH_LEVEL, false, kVictoryWon, true, 8},
      {PCKT_FINISH_LEVEL, false, kVictoryLost, true, 7},
      {PCKT_FINISH_LEVEL, true, kVictoryWon, true, -1},
  };
  for (const Case& c : cases) {
    // Starts each case from a fresh fixture, as the case before it ended the level. The new
    // temporary directory likewise holds no continue file yet.
    SetUp();
    TempDir dir;
    std::filesystem::create_directories(dir / "SAVE");
    std::strncpy(program_directory, dir.path().c_str(), sizeof program_directory - 1);
    game.level_campaign.current_level = 7;
    game.players[0].victory_state = c.victory;
    if (c.network) game.header.network_flags = kNetworkGame;
    uint8_t* dungeon = reinterpret_cast<uint8_t*>(&game.dungeons[0]);
    // A pattern over the whole block; its first and last bytes, 4503 and 4503 + 391, show later
    // whether finishing the level touched it.
    std::memset(dungeon + 4503, 0xAB, 392);  // the end-of-level statistics
    // Written after the fill, so the pattern cannot overwrite it.
    game.dungeons[0].won = 1;                 // a score waits for the high-score screen
    send(c.action);
    if (c.action == PCKT_FINISH_LEVEL) {
      EXPECT_EQ(dungeon[4503], 0xAB);
      EXPECT_EQ(dungeon[4503 + 391], 0xAB);
      EXPECT_EQ(int32_t{game.dungeons[0].won}, 1);
    }
    if (c.leaves_game) EXPECT_TRUE(leave_level) << int(c.action) << " " << c.network;
    EXPECT_EQ(read_continue_level(), c.continue_level) << int(c.action) << " " << c.network;
    EXPECT_EQ(game.players[0].victory_state, c.victory);
    // The temporary directory goes out of scope here, so the global path must not keep pointing at
    // it.
    program_directory[0] = '\0';
  }
}

// Work state 18 becomes 16, while 16 and 2 stay as they are. The camera target is set in every
// case, to the trap's exact position and not to its cell.
TEST_F(PlayerActions, ZoomToTrapSwitchesThePlacingToolOnlyWhilePlacing) {
  Thing& trap = game.things[trap_];
  trap.pos = {0x1234, 0x2345, 0};
  trap.model = 3;
  struct Case {
    uint8_t work_state, after;
  } const cases[] = {{18, 16}, {16, 16}, {2, 2}};
  for (const Case& c : cases) {
    game.players[0].work_state = c.work_state;
    send(PCKT_ZOOM_TO_TRAP, static_cast<int16_t>(trap_));
    EXPECT_EQ(game.players[0].work_state, c.after);
    EXPECT_EQ(+game.players[0].zoom_target_x, 0x1234);
    EXPECT_EQ(+game.players[0].zoom_target_y, 0x2345);
  }
}

// The parameter is a player number and picks the bit: 2 gives 1 << 2 = 0x04. Sending it again
// clears the same bit.
TEST_F(PlayerActions, AllianceToggleFlipsOneBitEachWay) {
  send(PCKT_TOGGLE_ALLY, 2);
  EXPECT_EQ(game.players[0].alliances, 0x04);
  send(PCKT_TOGGLE_ALLY, 2);
  EXPECT_EQ(game.players[0].alliances, 0);
}

// Each step starts from the pause state left by the one before, so their order matters: toggle on,
// set off, set on with the menu bit, toggle off.
TEST_F(PlayerActions, PauseEndsThePlayersTurnProcessing) {
  send(PCKT_TOGGLE_PAUSE, 0);
  EXPECT_NE(game.header.flags12 & kGamePaused, 0);
  // The first parameter decides the pause, so 0 ends it even though the second is 1.
  send(PCKT_SET_PAUSE, 0, 1);
  EXPECT_EQ(game.header.flags12 & kGamePaused, 0);
  // The pause and its menu bit are flags: any value other than 0 sets them.
  send(PCKT_SET_PAUSE, 2, -1);
  EXPECT_NE(game.header.flags12 & kGamePaused, 0);
  EXPECT_NE(game.header.flags12 & kGamePausedSilently, 0);
  send(PCKT_TOGGLE_PAUSE, 5);
  EXPECT_EQ(game.header.flags12 & kGamePaused, 0);
}

}  // namespace
