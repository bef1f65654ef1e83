/*
 * Checks the turn cycle of player packets: an action placed in game.packets is carried out by
 * process_packets(), compared between machines, exchanged with peers, and written to or read from
 * a recording. The tests work through the global game state: they fill a packet slot, run a turn
 * and look at the players afterwards. The Packets fixture prepares that state and undoes it.
 * Recordings are checked byte by byte: a 15-byte header, then 72-byte records, each holding four
 * 17-byte packets and a 32-bit checksum of the things.
 */
#include "kernel/PACKET.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/game_support.h"
#include "kernel/player_actions.h"
#include "kernel/level_start.h"
#include "kernel_fixture.h"
#include "network/KyNetwork.h"
#include "network/memory_peers.h"
#include "network/net_player_slots.h"
#include "platform/Kyfile.h"
#include "support/error_capture.h"
#include "support/temp_dir.h"

namespace {

// The base fixture's SetUp runs first, so the values set here are laid over its state. TearDown
// works in the opposite order and calls the base last, while the file handle kept in the game
// state can still be used.
class Packets : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    game_kind = kGameKindOnePlayer;
    game.packet_recording.checksum_active = 1;
    game.packet_recording.quit_turn = -1;
    game.packet_recording.log_from_turn = -1;
    game.players[0].view_type = 1;
  }
  void TearDown() override {
    // A test that closes the recording itself must also clear file_open, or the same handle would
    // be closed a second time here.
    if (game.packet_recording.file_open) KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
    for (NetPlayerInfo& info : net_player_info) info.active = 0;
    net_local_slot = 0;
    game_kind = kGameKindOnePlayer;
    KernelTest::TearDown();
  }
  // Replaces all the flags of player n, so a computer flag has to be added after this call. The
  // slot is the index into game.packets that the player reads, and it need not equal n: the
  // recording test puts player 2 on slot 0.
  void add_human(int n, uint8_t slot) {
    Player& p = game.players[n];
    p.flags = kPlayerInUse;
    p.kind = kPlayerKindGaoler;
    p.player_number = static_cast<uint8_t>(n);
    p.packet_slot = slot;
    p.view_type = 1;
  }
  void name_file(const std::string& path) {
    // strncpy fills the rest of the field with zeros, so a shorter name leaves nothing of a longer
    // one behind it.
    std::strncpy(game.packet_recording.file_name, path.c_str(), sizeof game.packet_recording.file_name - 1);
  }
  TempDir dir_;
};

// A file that cannot be opened gives an empty vector, so the callers' size checks fail instead of
// the read.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Packets, ActionAndControlWritesTouchOnlyTheirFields) {
  Packet p{};
  p.pointer_x = 77;
  p.checksum = 9;
  set_packet_action(p, 26, 3, 4);
  // 0xFFFF is passed unsigned but param1 is a signed 16-bit field, so it reads back as -1.
  set_packet_action(p, 87, 0xFFFF, 5);  // a later call in the same frame replaces the first
  // Control bits are added with OR, unlike the action, which is replaced: 0x0100 and 0x8000
  // together give 0x8100.
  packet_add_control(p, 0x0100);
  packet_add_control(p, 0x8000);
  EXPECT_EQ(p.action, 87);
  EXPECT_EQ(+p.param1, -1);
  EXPECT_EQ(+p.param2, 5);
  EXPECT_EQ(+p.control_bits, 0x8100);
  EXPECT_EQ(+p.pointer_x, 77);
  EXPECT_EQ(p.checksum, 9);
}

TEST_F(Packets, AnActionIsCarriedOutInExactlyOneTurn) {
  set_packet_action(game.packets[0], PCKT_SET_MAP_ZOOM, 300, 0);
  // The two bits of 0x60 drive binding27_held and binding28_held. They last for one turn, as the
  // flag byte is cleared along with the action.
  game.packets[0].flag_byte = 0x60;
  process_packets();
  EXPECT_EQ(+game.players[0].map_zoom, 300);
  EXPECT_EQ(game.players[0].binding27_held, 1);
  EXPECT_EQ(game.players[0].binding28_held, 1);
  for (const Packet& p : game.packets) EXPECT_EQ(p.action, 0);
  // Set to another value by hand, so that an action left over in the packet would show as 300
  // again after the next turn.
  game.players[0].map_zoom = 1;
  process_packets();
  EXPECT_EQ(+game.players[0].map_zoom, 1);
  EXPECT_EQ(game.players[0].binding27_held, 0);
}

TEST_F(Packets, ChecksumComparisonSeesOnlyHumanPlayersInUse) {
  struct Case {
    uint8_t second_flags;
    uint8_t first, second;
    bool out_of_sync;
  };
  const Case cases[] = {
      {kPlayerInUse, 5, 5, false},
      {kPlayerInUse, 5, 6, true},
      {kPlayerInUse | kPlayerComputer, 5, 6, false},  // computer players are not compared
      {0, 5, 6, false},
  };
  for (const Case& c : cases) {
    // add_human() marks the player as a human in use; the flags of the case then overwrite that.
    add_human(1, 1);
    game.players[1].flags = c.second_flags;
    game.packets[0].checksum = c.first;
    game.packets[1].checksum = c.second;
    // The flag from an earlier turn is set on purpose: the comparison has to clear it even when
    // the checksums agree or there is nobody to compare.
    game.header.network_flags = kSeedOutOfSync;
    compare_packet_checksums();
    EXPECT_EQ((game.header.network_flags & kOutOfSync) != 0, c.out_of_sync) << int(c.second_flags);
    EXPECT_EQ(game.header.network_flags & kSeedOutOfSync, 0);
  }
}

TEST_F(Packets, OutOfSyncStartsResynchronisationAfterTheActions) {
  add_human(1, 1);
  game.packets[0].checksum = 1;
  game.packets[1].checksum = 2;
  // The action travels in the same packet as the differing checksum. Its zoom of 5 must still
  // arrive, which shows that a mismatch does not drop the turn's actions.
  set_packet_action(game.packets[1], PCKT_SET_MAP_ZOOM, 5, 0);
  process_packets();
  EXPECT_EQ(game.header.network_flags & kOutOfSync, 0);  // resynchronised: the next turn compares afresh
  EXPECT_EQ(+game.players[1].map_zoom, 5);
  EXPECT_STREQ(packet_message, "OUT OF SYNC (GameTurn 0)");
}

TEST_F(Packets, ChatTypingTakesLettersDigitsAndSpaceInUpperCase) {
  Player& p = game.players[0];
  // Each character costs a whole turn, because the packet holds one action and is cleared
  // afterwards. The cast through uint16_t lets a negative code travel in param1 and come out
  // negative again.
  auto type = [&](int16_t code) {
    set_packet_action(game.packets[0], PCKT_CHAT_CHAR, static_cast<uint16_t>(code), 0);
    process_packets();
  };
  type(30);  // not typing yet: not carried out
  EXPECT_STREQ(p.chat_text, "");
  set_packet_action(game.packets[0], PCKT_CHAT_START, 0, 0);
  process_packets();
  for (int16_t code : {30, 2, 57, 12, -5, 48}) type(code);  // a, 1, space, '-', negative, b
  EXPECT_STREQ(p.chat_text, "A1 B");
  type(14);
  EXPECT_STREQ(p.chat_text, "A1 ");
  // The text holds 3 characters here, so 59 of the 80 presses bring it to 62 and the other 21 are
  // dropped.
  for (int i = 0; i < 80; ++i) type(30);
  EXPECT_EQ(std::strlen(p.chat_text), 62u);
  std::memset(p.chat_text, 0, sizeof p.chat_text);
  type(14);  // Backspace on an empty text does nothing
  EXPECT_STREQ(p.chat_text, "");
  // The text is placed directly; PCKT_CHAT_END then has to move it to the message list and leave
  // the player's own text empty.
  std::strcpy(p.chat_text, "HI");
  set_packet_action(game.packets[0], PCKT_CHAT_END, 0, 0);
  process_packets();
  EXPECT_EQ(p.flags & kPlayerChatTyping, 0);
  EXPECT_STREQ(p.chat_text, "");
  EXPECT_EQ(game.gui_values.chat_count, 1);
  EXPECT_STREQ(game.gui_values.chat_messages[0].text, "HI");
}

TEST_F(Packets, NetworkExchangeFillsOtherSlotsAndLosesLeavers) {
  game_kind = kGameKindNetwork;
  game.header.network_flags = kNetworkGame;
  add_human(1, 1);
  // The other machine: a peer on the in-memory transport that zooms its map, then
  // leaves the session in the second turn instead of sending its packet.
  MemoryPeers session(0x03, 0);
  // Counts the exchanges, one for each process_packets() call. Returning false in the second makes
  // the peer leave the session.
  int turns = 0;
  session.answer_exchanges([&turns](int, const uint8_t*, uint32_t, uint8_t* block) {
    if (++turns == 2) return false;
    Packet remote{};
    set_packet_action(remote, PCKT_SET_MAP_ZOOM, 40, 0);
    std::memcpy(block, &remote, sizeof remote);
    return true;
  });
  ASSERT_TRUE(session.run(net_player_info, &net_local_slot, [this] {
    // The exchange works directly on game.packets in blocks of one packet, so what the peer in
    // slot 1 sends lands in game.packets[1], where player 1 reads it. It is set inside the
    // session, before the first turn.
    KyNetwork_ChangeExchangeBuffer(game.packets, sizeof(Packet));
    process_packets();
    EXPECT_EQ(+game.players[1].map_zoom, 40);
    EXPECT_EQ(game.players[1].flags & kPlayerComputer, 0);
    // The peer is gone in this turn, so player 1 is handed to the computer and keeps the zoom of
    // the turn before.
    process_packets();
    EXPECT_NE(game.players[1].flags & kPlayerComputer, 0);
    EXPECT_EQ(+game.players[1].map_zoom, 40);  // a computer player gets no packet processing
  }));
}

TEST_F(Packets, RecordingWritesHeaderAndOneRecordPerTurn) {
  name_file(dir_ / "rec.pkt");
  game.level_campaign.current_level = 0x1203;
  add_human(2, 0);
  game.players[2].flags |= kPlayerComputer;
  game.packet_recording.save_active = 1;
  open_packet_file_for_save();
  ASSERT_EQ(game.packet_recording.file_open, 1);
  for (int turn = 0; turn < 3; ++turn) {
    set_packet_action(game.packets[0], PCKT_SET_MAP_ZOOM, static_cast<uint16_t>(turn + 1), 0);
    game.packets[0].checksum = static_cast<uint8_t>(turn + 10);
    process_packets();
  }
  // The file is read while the recording is still open, so each turn's record must have reached it
  // by the time process_packets() returns.
  const std::vector<uint8_t> bytes = read_file(dir_ / "rec.pkt");
  ASSERT_EQ(bytes.size(), 15u + 3 * 72u);
  const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 15);
  // Bytes 4 and 5 are the level 0x1203, low byte first. Byte 12 has a bit for each player in use
  // (0 and 2, so 0x05), byte 13 a bit for each computer player (2, so 0x04), and byte 14 says that
  // checksums are recorded.
  EXPECT_EQ(header, (std::vector<uint8_t>{0, 0, 0, 0, 3, 0x12, 0, 0, 0, 0, 0, 0, 0x05, 0x04, 1}));
  Packet second;
  // The record of turn 1 starts at 15 + 72 = 87. That turn set the zoom to 1 + 1 = 2 and the
  // checksum to 1 + 10 = 11.
  std::memcpy(&second, &bytes[15 + 72], sizeof second);
  EXPECT_EQ(second.action, PCKT_SET_MAP_ZOOM);
  EXPECT_EQ(+second.param1, 2);
  EXPECT_EQ(second.checksum, 11);
  uint32_t recorded;
  // The checksum of the things follows the four packets, 4 * 17 = 68 bytes into the record.
  std::memcpy(&recorded, &bytes[15 + 72 + 68], 4);
  EXPECT_EQ(static_cast<int32_t>(recorded), things_checksum());
}

// The recording is a new file: a name that is a second link to another file leaves
// that file as it was.
TEST_F(Packets, RecordingReplacesTheFileOfItsName) {
  const std::vector<uint8_t> kept = {1, 2, 3, 4, 5};
  {
    std::ofstream out(dir_ / "other.dat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(kept.data()), std::streamsize(kept.size()));
  }
  // Both names now share one content, so writing into the existing file would change other.dat as
  // well. The recorder has to put a new file under the name.
  std::filesystem::create_hard_link(dir_ / "other.dat", dir_ / "rec.pkt");
  name_file(dir_ / "rec.pkt");
  add_human(0, 0);
  game.packet_recording.save_active = 1;
  open_packet_file_for_save();
  ASSERT_EQ(game.packet_recording.file_open, 1);
  process_packets();
  KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
  game.packet_recording.file_open = 0;
  EXPECT_EQ(read_file(dir_ / "other.dat"), kept);
  EXPECT_EQ(read_file(dir_ / "rec.pkt").size(), 15u + 72u);
}

TEST_F(Packets, ReplayReadsRecordsAndNeverPassesTheEnd) {
  // Two whole records and a torn third one.
  std::vector<uint8_t> file = {0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1};
  // The recorded sum is that of the things as they stand now, so playing these records back raises
  // no report.
  for (int turn = 0; turn < 2; ++turn) {
    std::vector<uint8_t> record(72, 0);
    Packet p{};
    set_packet_action(p, PCKT_SET_MAP_ZOOM, static_cast<uint16_t>(turn + 7), 0);
    std::memcpy(record.data(), &p, sizeof p);
    const int32_t sum = things_checksum();
    std::memcpy(record.data() + 68, &sum, 4);
    file.insert(file.end(), record.begin(), record.end());
  }
  // These 30 bytes are less than a record, and dividing the length after the header by 72 still
  // gives 2 turns.
  file.insert(file.end(), 30, 0xEE);
  dir_.write("replay.pkt", file);
  ErrorCapture errors;
  open_packet_file_for_load((dir_ / "replay.pkt").c_str());
  ASSERT_EQ(game.packet_recording.file_open, 1);
  EXPECT_EQ(+game.packet_recording.turns_in_file, 2u);
  EXPECT_EQ(+game.packet_recording.header.level_number, 4u);
  EXPECT_EQ(+game.packet_recording.log_to_turn, 3);
  load_packets_for_turn(0);
  EXPECT_EQ(+game.packets[0].param1, 7);
  load_packets_for_turn(1);
  EXPECT_EQ(+game.packets[0].param1, 8);
  EXPECT_TRUE(errors.all().empty());
  // With the packets cleared, any byte taken from the torn record would show up as 0xEE.
  std::memset(game.packets, 0, sizeof game.packets);
  load_packets_for_turn(2);
  EXPECT_TRUE(errors.saw("Out of turns to load"));
  EXPECT_EQ(game.packets[0].action, 0);  // the packets stay as they are
}

TEST_F(Packets, ReplayReportsOffsetAndChecksumTroubleAndGoesOn) {
  std::vector<uint8_t> file = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1};
  for (int turn = 0; turn < 3; ++turn) {
    std::vector<uint8_t> record(72, 0);
    record[4] = 0x33;  // the recorded checksum byte of slot 0
    record[5] = PCKT_SET_MAP_ZOOM;
    record[6] = static_cast<uint8_t>(turn + 1);
    // Only the last record carries a wrong sum, so the packet checksum in turn 1 and the sum of
    // the things in turn 2 are reported separately.
    const int32_t sum = turn == 2 ? things_checksum() + 1 : things_checksum();
    std::memcpy(record.data() + 68, &sum, 4);
    file.insert(file.end(), record.begin(), record.end());
  }
  dir_.write("r.pkt", file);
  ErrorCapture errors;
  open_packet_file_for_load((dir_ / "r.pkt").c_str());
  // Differs from the 0x33 in the file, which makes the recorded packet disagree with the one
  // calculated in play.
  game.packets[0].checksum = 0x34;
  // The file still stands at the end of the header, offset 15, while turn 1 begins at 87. The
  // loader reports this and moves to the right record, as param1 of 2 shows.
  load_packets_for_turn(1);  // skips turn 0: the position is wrong
  EXPECT_TRUE(errors.saw("Packet Saving Seek Offset is wrong"));
  EXPECT_EQ(+game.packets[0].param1, 2);
  EXPECT_TRUE(errors.saw("Opps we are really Out Of Sync (GameTurn 0)"));
  load_packets_for_turn(2);
  EXPECT_TRUE(errors.saw("PacketSave checksum - Out of sync (GameTurn 0)"));
  EXPECT_EQ(+game.packets[0].param1, 3);
}

TEST_F(Packets, PausedReplaySkipsEmptyRecords) {
  std::vector<uint8_t> file = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  for (int turn = 0; turn < 5; ++turn) {
    std::vector<uint8_t> record(72, 0);
    // A slot's action is byte 5 of its packet, so slot 1 has it at 17 + 5 = 22.
    if (turn == 3) record[17 + 5] = PCKT_TOGGLE_PAUSE;  // slot 1
    file.insert(file.end(), record.begin(), record.end());
  }
  dir_.write("p.pkt", file);
  ErrorCapture errors;
  open_packet_file_for_load((dir_ / "p.pkt").c_str());
  EXPECT_TRUE(errors.saw("PacketSave checksum not available, disabling"));
  EXPECT_EQ(game.packet_recording.checksum_active, 0);
  game.header.flags12 |= kGamePaused;
  game.replay_turn = 1;
  // Records 1 and 2 are empty, so the paused replay moves on to turn 3, whose pause action can end
  // the pause. Without the skip each empty record would take up a turn.
  load_packets_for_turn(game.replay_turn);
  EXPECT_EQ(+game.replay_turn, 3u);
  EXPECT_EQ(game.packets[1].action, PCKT_TOGGLE_PAUSE);
  game.replay_turn = 4;
  load_packets_for_turn(game.replay_turn);  // the last record: stops there
  EXPECT_EQ(+game.replay_turn, 4u);
}

TEST_F(Packets, MissingOrHeaderlessFilesAreRefused) {
  ErrorCapture errors;
  open_packet_file_for_load((dir_ / "none.pkt").c_str());
  EXPECT_EQ(game.packet_recording.file_open, 0);
  // Loading must not create the file it fails to find.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.pkt"));
  // Three bytes cannot fill the 15-byte header, so the file is refused although it opens.
  dir_.write("short.pkt", std::vector<uint8_t>{0, 0, 0});
  open_packet_file_for_load((dir_ / "short.pkt").c_str());
  EXPECT_EQ(game.packet_recording.file_open, 0);
  EXPECT_TRUE(errors.saw("Cannot open gaoler packet file for load"));
  name_file(dir_ / "no/such/dir/x.pkt");
  open_packet_file_for_save();
  EXPECT_TRUE(errors.saw("Cannot open gaoler packet file for save"));
  EXPECT_EQ(game.packet_recording.file_open, 0);
}

}  // namespace
