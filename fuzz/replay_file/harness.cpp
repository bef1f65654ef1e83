// Replaying a packet file: the input is the file. It is opened for replay, its
// players are taken from the header as a replay start does, and every recorded turn
// is loaded and its packets carried out.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fresh_game.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/level_start.h"
#include "kernel/thing_delete.h"
#include "platform/Kyfile.h"

namespace {

// A scratch directory for the file, removed when the program ends.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/gh_fuzz_replay_file_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    path = dir;
  }
  ~ScratchDir() {
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The first call makes the directory; later inputs reuse the same path and overwrite the file.
const std::string& file_path() {
  static ScratchDir dir;
  static const std::string path = dir.path + "/replay.pkt";
  return path;
}

void reset_game() {
  fuzz::clear_game();
  free_all_structures();
  init_thing_tables();
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  game.packet_recording.checksum_active = 1;
  game.packet_recording.log_from_turn = -1;
  game.packet_recording.quit_turn = -1;
  local_player_number = 0;
  // The replay loop stops on either flag, so one left set by the previous input would end this one
  // after a single turn.
  leave_level = false;
  quit_game = false;
  game_kind = kGameKindOnePlayer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened for replay.
  std::ofstream(file_path(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  reset_game();
  std::strncpy(game.packet_recording.file_name, file_path().c_str(), sizeof game.packet_recording.file_name - 1);
  game.packet_recording.load_active = 1;
  open_packet_file_for_load(game.packet_recording.file_name);
  if (!game.packet_recording.file_open) return 0;
  const PacketFileHeader& header = game.packet_recording.header;
  for (int i = 0; i < kPlayerCount; ++i) {
    // Bit i stands for player i: a mask of 5 brings in players 0 and 2.
    if (!((header.players_mask >> i) & 1)) continue;
    Player& p = game.players[i];
    p.flags = kPlayerInUse;
    if ((header.computer_mask >> i) & 1) p.flags |= kPlayerComputer;
    p.player_number = static_cast<uint8_t>(i);
    p.kind = kPlayerKindGaoler;
    // Players from 4 up all share packet slot 0.
    p.packet_slot = static_cast<uint8_t>(i < 4 ? i : 0);
    // View types run from 1 to 4 and wrap, so player 5 gets 2.
    p.view_type = static_cast<uint8_t>(1 + i % 4);
  }
  // A count of 10 gives 11 passes, turns 0 to 10; the cap of 400 bounds the run whatever the
  // count.
  for (uint32_t turn = 0; turn <= game.packet_recording.turns_in_file && turn < 400; ++turn) {
    game.replay_turn = turn;
    load_packets_for_turn(game.replay_turn);
    process_packets();
    if (leave_level || quit_game) break;
  }
  // Each input opens its own handle, so skipping this would pile them up over a long run.
  KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
  return 0;
}
