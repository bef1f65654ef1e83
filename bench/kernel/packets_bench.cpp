// One turn's packet processing for four human players with a recording being made,
// against the bare file append that recording a turn needs; and a replay's turn read
// against a bare 72-byte read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kernel/PACKET.h"
#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "kernel/level_start.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "kernel/thing_delete.h"
#include "platform/Kyfile.h"

namespace {

// A scratch directory, removed when the program ends.
struct ScratchDir {
  std::string path;
  // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
  ScratchDir() {
    char pattern[] = "/tmp/gh_bench_packets_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    path = pattern;
  }
  ~ScratchDir() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The directory is made on the first call and shared by all later ones, so each file in it needs a
// name of its own.
std::string scratch_file(const char* name) {
  static ScratchDir dir;
  return dir.path + "/" + name;
}

// Starts from a zeroed game, so anything a benchmark needs beyond this, such as the recording's
// file name, has to be set after the call. Players 0 to 3 each use the packet slot of their own
// number, and the hero and neutral numbers, 4 and 5, stay clear of them.
void four_players() {
  std::memset(&game, 0, sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  free_all_structures();
  init_thing_tables();
  local_player_number = 0;
  game_kind = kGameKindOnePlayer;
  game.packet_recording.checksum_active = 1;
  for (int i = 0; i < 4; ++i) {
    Player& p = game.players[i];
    p.flags = kPlayerInUse;
    p.kind = kPlayerKindGaoler;
    p.player_number = static_cast<uint8_t>(i);
    p.packet_slot = static_cast<uint8_t>(i);
    p.view_type = 1;
  }
}

void fill_packets(uint32_t turn) {
  for (int i = 0; i < 4; ++i) {
    Packet& p = game.packets[i];
    // The zoom runs from 100 to 299 and differs between the players: turn 1 gives 101 to 104, and
    // turn 199 gives player 1 100 again.
    set_packet_action(p, PCKT_SET_MAP_ZOOM, static_cast<uint16_t>(100 + (turn + i) % 200), 0);
    packet_add_control(p, kControlMapPosition | kControlLeftHeld);
    // Wraps at 65,536: turn 2,114 gives 65,534 and turn 2,115 gives 29.
    p.pointer_x = static_cast<uint16_t>(turn * 31);
    p.pointer_y = static_cast<uint16_t>(turn * 17);
  }
}

// Mean time of one append: a seek to the end and a 72-byte write. Opening and closing the file
// stay outside the timed part.
double seconds_per_append(int reps) {
  const KyFileHandle file = KyFileOpen(scratch_file("reference.bin").c_str(), 0);
  uint8_t record[72] = {};
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < reps; ++r) {
    record[0] = static_cast<uint8_t>(r);
    KyFileSeek(file, 0, 2);
    KyFileWrite(file, record, sizeof record);
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / reps;
  KyFileClose(file);
  return s;
}

void BM_ProcessPacketsRecording(benchmark::State& state) {
  four_players();
  // The name goes into the game structure before the open below, which takes no argument.
  std::snprintf(game.packet_recording.file_name, sizeof game.packet_recording.file_name, "%s",
                scratch_file("record.pkt").c_str());
  game.packet_recording.save_active = 1;
  open_packet_file_for_save();
  const double reference = seconds_per_append(2000);
  uint32_t turn = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    fill_packets(++turn);
    process_packets();
  }
  // The mean includes fill_packets as well as process_packets.
  const double per_turn =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  // Closed here because the next four_players zeroes the structure, and a handle still open in it
  // would be lost.
  KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
  game.packet_recording.file_open = 0;
  state.counters["turns_per_s"] = 1.0 / per_turn;
  state.counters["ratio_vs_append"] = per_turn / reference;
}
BENCHMARK(BM_ProcessPacketsRecording)->Unit(benchmark::kMicrosecond);

void BM_ReplayTurnRead(benchmark::State& state) {
  four_players();
  const std::string name = scratch_file("replay.pkt");
  {
    const KyFileHandle file = KyFileOpen(name.c_str(), 0);
    // The file is this 15-byte header and then 4,096 records of 72 bytes, so turn t starts at 15 +
    // 72 * t: turn 2 at byte 159.
    uint8_t header[15] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0, 0};
    KyFileWrite(file, header, sizeof header);
    uint8_t record[72] = {};
    for (int t = 0; t < 4096; ++t) KyFileWrite(file, record, sizeof record);
    // The writer is closed before the same file is opened for reading.
    KyFileClose(file);
  }
  const KyFileHandle raw = KyFileOpen(name.c_str(), 2);
  uint8_t buffer[72];
  const auto ref_start = std::chrono::steady_clock::now();
  for (int t = 0; t < 4096; ++t) {
    // Seeks even though the records follow one another, so the reference is a seek and a read for
    // each turn.
    KyFileSeek(raw, 15 + 72 * t, 0);
    KyFileRead(raw, buffer, sizeof buffer);
  }
  const double reference = std::chrono::duration<double>(std::chrono::steady_clock::now() - ref_start).count() / 4096;
  KyFileClose(raw);
  open_packet_file_for_load(name.c_str());
  uint32_t turn = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // The benchmark may run more turns than the file holds. After turn 4,095 the counter, the
    // stored position and the file itself all go back to the first record, at byte 15; they have
    // to move together, or turn numbers and records would no longer match.
    if (turn == 4096) {
      turn = 0;
      game.packet_recording.file_position = 15 + 0 * 72;
      KyFileSeek(static_cast<KyFileHandle>(game.packet_recording.file_handle), 15, 0);
    }
    load_packets_for_turn(turn++);
  }
  const double per_turn =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
  game.packet_recording.file_open = 0;
  state.counters["ratio_vs_read"] = per_turn / reference;
}
BENCHMARK(BM_ReplayTurnRead)->Unit(benchmark::kMicrosecond);

}  // namespace
