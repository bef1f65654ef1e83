// "Four realms" with its four players sending the input's packets; the three other
// players are peers on the in-memory transport, so every turn is a real exchange. The level starts
// once, as a four-human network game with the computers playing along, and plays on
// without packets; the game is saved every kSnapshotTurns turns, one save slot for each
// point. An input picks the point its game is loaded from with its first byte, so a
// few turns of it reach as deep into the game as the hundreds of turns before that
// point (read from its file once, then loaded from memory as the file's bytes would
// be). Then come records of 19 bytes: the number of turns to wait (the low four bits:
// 0-15), the player (bits 0-1) and the 17 packet bytes (its checksum byte stays the
// game's own). At most kMaxTurns turns run, kTail past the last packet. Before a turn,
// every packet whose action is not valid is carried out once on its own: it must be
// refused with a report and leave the structure as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/null/audio_null.h"
#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "kernel/UPDATE.h"
#include "kernel/level_start.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/saved_games.h"
#include "platform/Kyfile.h"
#include "core/install_config.h"
#include "network/KyNetwork.h"
#include "network/memory_peers.h"
#include "network/net_player_slots.h"
#include "tools/datakit/demo.h"

namespace {

constexpr uint32_t kMaxTurns = 24;
constexpr uint32_t kTail = 6;
constexpr uint32_t kWaitMask = 0x0F;
constexpr size_t kRecord = 2 + sizeof(Packet);
constexpr int kSnapshots = kSaveSlots;
constexpr uint32_t kSnapshotTurns = 40;

struct Scheduled {
  uint32_t turn;
  int player;
  Packet packet;
};

std::vector<Scheduled> schedule;
std::vector<uint8_t> saves[kSnapshots];
uint32_t current_turn = 0;

int reports_seen = 0;
void count_report(const char*, int, const char*) { ++reports_seen; }

// An invalid action is refused with a report and changes no byte of the structure.
void check_refused(int player, const Packet& packet) {
  Player* p = player_get(player);
  Packet* slot = p != nullptr ? player_packet(*p) : nullptr;
  if (slot == nullptr || packet_action_valid(player, packet)) return;
  static auto before = std::make_unique<uint8_t[]>(sizeof game);
  const Packet kept = *slot;
  *slot = packet;
  std::memcpy(before.get(), &game, sizeof game);
  reports_seen = 0;
  process_global_packet_action(player);
  if (reports_seen == 0 || std::memcmp(before.get(), &game, sizeof game) != 0) std::abort();
  *slot = kept;
}

// The player's packet of this turn from the input; an empty one when it sends none.
Packet packet_for(int player, uint8_t checksum) {
  Packet packet{};
  for (const Scheduled& s : schedule) {
    if (s.turn != current_turn || s.player != player) continue;
    packet = s.packet;
    packet.checksum = checksum;
    check_refused(player, packet);
  }
  packet.checksum = checksum;
  return packet;
}

// The other three machines of the game, in this process.
bool answer(int slot, const uint8_t* game_block, uint32_t size, uint8_t* block) {
  if (size != sizeof(Packet)) return true;
  Packet local;
  std::memcpy(&local, game_block, sizeof local);
  const Packet packet = packet_for(slot, local.checksum);
  std::memcpy(block, &packet, sizeof packet);
  return true;
}

// The game's turns with the input's packets, until `turns` have run or the game ends.
void play_turns(uint32_t turns) {
  leave_level = quit_game = false;
  for (current_turn = 0; current_turn < turns && !leave_level && !quit_game; ++current_turn) {
    Player* local = player_get(local_player_number);
    Packet* packet = local != nullptr ? player_packet(*local) : nullptr;
    if (packet == nullptr) break;
    *packet = packet_for(local_player_number, packet->checksum);
    update_game_turn();
  }
}

// Starts the level and saves it at each point, playing on without packets between.
bool start_level_once() {
  static const bool started = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "gh_fuzz_turn_packets_XXXXXX").string();
    if (!mkdtemp(dir.data()) || !datakit::write_demo_directory(dir).empty()) return false;
    // Set-up reads the creature data text from the current directory; the corpus files
    // are named relative to the one the fuzzer started in.
    const std::filesystem::path started_in = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const bool program_started = datakit::start_program(dir);
    std::filesystem::current_path(started_in);
    if (!program_started) return false;
    host::null::audio_set_recording(false);  // a log growing with every input makes the fuzzer look for leaks
    std::atexit(datakit::end_program);  // before the host's statics go
    set_error_sink(count_report);
    local_player_number = 0;
    game_kind = kGameKindNetwork;
    game.packet_recording.log_from_turn = -1;
    game.level_campaign.current_level = 8;
    game.header.next_level = 8;
    game.header.network_flags |= kNetworkGame;
    game.players[0].kind = kPlayerKindGaoler;
    if (network_start_game() == 0) return false;
    enter_level();
    for (int slot = 0; slot < kSnapshots; ++slot) {
      if (slot > 0) play_turns(kSnapshotTurns);
      if (leave_level || quit_game || save_game(slot) == 0) return false;
      char name[kProgramDirectoryChars + 32];
      saves[slot].resize(sizeof game);
      if (!saved_game_file_name(slot, name, sizeof name) ||
          KyFileLoad(name, saves[slot].data(), sizeof game) != static_cast<int32_t>(sizeof game))
        return false;
    }
    // The file loaded and the bytes loaded give one structure.
    static auto from_file = std::make_unique<uint8_t[]>(sizeof game);
    for (int slot = 0; slot < kSnapshots; ++slot) {
      if (!load_game(slot)) return false;
      std::memcpy(from_file.get(), &game, sizeof game);
      if (!load_saved_structure(saves[slot].data()) || std::memcmp(from_file.get(), &game, sizeof game) != 0)
        std::abort();
    }
    return true;
  }();
  return started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int snapshot = data[0] % kSnapshots;
  schedule.clear();
  uint32_t turn = 0;
  for (++data, --size; size >= kRecord; data += kRecord, size -= kRecord) {
    turn += data[0] & kWaitMask;
    if (turn >= kMaxTurns) break;
    Scheduled s{turn, data[1] & 3, {}};
    std::memcpy(&s.packet, data + 2, sizeof s.packet);
    schedule.push_back(s);
  }
  MemoryPeers session(0x0F, 0);
  session.answer_exchanges(answer);
  bool played = false;
  session.run(net_player_info, &net_local_slot, [&] {
    std::vector<Scheduled> input = std::move(schedule);
    schedule.clear();  // the level starts the same whatever the first input holds
    const bool started = start_level_once();
    schedule = std::move(input);
    if (!started || !load_saved_structure(saves[snapshot].data())) return;
    played = true;
    KyNetwork_ChangeExchangeBuffer(game.packets, sizeof(Packet));  // as the level's start does
    play_turns(schedule.empty() ? 1 : std::min(kMaxTurns, schedule.back().turn + kTail));
  });
  if (!played) std::abort();
  return 0;
}
