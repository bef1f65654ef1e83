#pragma once
// A game's session over the in-memory transport, for tests, fuzzing and the
// runner: the calling code is one machine (the game), the other slots are peers
// that answer each of the game's exchanges, or run a body of their own (the paged
// transfers of a resynchronisation). Slot 0 hosts; the others join in slot order,
// and the slots outside the game leave again before it starts, as players leave a
// lobby (when slot 0 leaves, the host moves on).
#include <cstdint>
#include <functional>

#include "network/KyNetwork.h"
#include "network/memory_transport.h"

class MemoryPeers {
 public:
  // Bit i of `slots`: slot i takes part; the game's machine has slot `game_slot`.
  MemoryPeers(uint8_t slots, int game_slot, const MemoryFaults& faults = {});

  // Fills a peer's block for the game's running exchange (the game's own block
  // beside it, both `block_size` bytes with the stub first); false: the peer leaves
  // the session instead.
  using Answer = std::function<bool(int slot, const uint8_t* game_block, uint32_t block_size, uint8_t* block)>;
  void answer_exchanges(Answer answer) { answer_ = std::move(answer); }
  // Instead of answering exchanges, each peer runs this once it has joined.
  using PeerBody = std::function<void(MemoryPeers& peers, int slot)>;
  void run_peers(PeerBody body) { peer_body_ = std::move(body); }

  // Joins every machine to the session (the game's slot table is `game_info`, its
  // slot is written to `*game_local_slot`), then runs `game` on the game's machine
  // while the peers play; returns once the game and every peer have ended.
  // False when the session could not be made.
  bool run(NetPlayerInfo* game_info, int* game_local_slot, const std::function<void()>& game);

  bool game_done() const { return game_done_; }
  void yield() { machines_.yield(); }
  void take_turns() { machines_.take_turns(); }
  MemoryNetwork& network() { return network_; }
  uint32_t game_slot() const { return uint32_t(game_slot_); }

 private:
  bool join_session(int slot, NetPlayerInfo* info);
  bool wait_for_players(int wanted, int left);
  void answer_loop(int slot);

  MemoryNetwork network_;
  MachineSet machines_{network_};
  uint8_t slots_;
  int machines_count_ = 0;  // slots 0 .. the highest taking part
  int players_ = 0;         // slots taking part
  int game_slot_;
  Answer answer_;
  PeerBody peer_body_;
  int joined_ = 0;
  int left_ = 0;
  int seen_all_ = 0;  // machines whose table has held every machine
  bool failed_ = false;
  bool game_done_ = false;
  const struct NetworkState* game_state_ = nullptr;
};
