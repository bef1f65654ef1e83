/*
 * Runs a game and its peers as several machines in one process, one body per slot, over the
 * in-memory transport. The bodies join in slot order and wait until every table holds every
 * machine; slots outside the game then leave, the game runs, and the peers answer its exchanges
 * until it ends. The counters and flags the bodies share have no lock, because MachineSet lets
 * only one machine run at a time, so a loop that waits on them must hand the turn on.
 */
#include "network/memory_peers.h"

#include <cstdio>
#include <cstring>

#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/network_state.h"

namespace {
constexpr uint32_t kLobbyBlockBytes = 12;
constexpr uint32_t kSessionSlots = 4;
}  // namespace

// Slots 0 to the highest set bit all get a machine. Mask 0b0101 gives machines_count_ 3 and
// players_ 2: slot 1 joins only so that slot 2 gets index 2, then leaves.
MemoryPeers::MemoryPeers(uint8_t slots, int game_slot, const MemoryFaults& faults)
    : slots_(slots & 0x0F), game_slot_(game_slot) {
  for (int i = 0; i < int(kSessionSlots); ++i) {
    if (!(slots_ >> i & 1)) continue;
    machines_count_ = i + 1;
    ++players_;
  }
  network_.set_faults(faults);
}

// Polls until this machine's table shows `wanted` players, every machine has seen
// all the others join, and `left` machines have left again.
bool MemoryPeers::wait_for_players(int wanted, int left) {
  for (;;) {
    int active = 0;
    for (uint32_t i = 0; i < kSessionSlots; ++i) active += network_player(i)->active != 0;
    if (failed_) return false;
    if (active == wanted && seen_all_ == machines_count_ && left_ == left) return true;
    network_provider()->Receive(kMaskAll);
  }
}

// Makes this machine's interface, then hosts (slot 0) or joins after the slot
// before it, and waits until its table holds every player.
bool MemoryPeers::join_session(int slot, NetPlayerInfo* info) {
  // Each machine has its own thread, so thread_local gives each its own lobby blocks, which
  // outlive this call.
  static thread_local uint8_t lobby[kSessionSlots * kLobbyBlockBytes];
  if (network_init_with_provider(new MemoryProvider(network_, uint32_t(slot)), kSessionSlots, lobby,
                                 kLobbyBlockBytes, info) != 0)
    return false;
  while (joined_ < slot && !failed_) yield();
  if (failed_) return false;
  char name[24];
  std::snprintf(name, sizeof name, "Player %d", slot + 1);
  uint32_t index = 0;
  const int started = slot == 0 ? KyNetwork_Create("memory", name, &index, nullptr)
                                : KyNetwork_Join(nullptr, name, &index, nullptr);
  // failed_ ends the wait loops of the other machines, which would otherwise wait for a join that
  // never comes.
  if (started != 0 || index != uint32_t(slot)) {
    failed_ = true;
    return false;
  }
  ++joined_;
  // Nobody leaves before every table holds everyone: a leave that overtook a join
  // would give the joiner another slot on some machines.
  for (;;) {
    int active = 0;
    for (uint32_t i = 0; i < kSessionSlots; ++i) active += network_player(i)->active != 0;
    if (failed_) return false;
    if (active == machines_count_) break;
    network_provider()->Receive(kMaskAll);
  }
  ++seen_all_;
  return true;
}

void MemoryPeers::answer_loop(int slot) {
  uint8_t blocks[kMaxExchangeBytes] = {};
  const NetworkState& own = network_state();
  for (;;) {
    // A peer owes an answer while the game has a block in and both have completed equally many
    // exchanges. With both at 5 it answers and moves to 6, then waits here until the game reaches
    // 6 and starts the next. game_done_ is tested first, so the game's state is not read after its
    // end.
    while (!game_done_ &&
           !(game_state_->localBlock != nullptr && game_state_->exchangesCompleted == own.exchangesCompleted))
      yield();
    if (game_done_) return;
    const uint32_t size = game_state_->exchangeBlockSize;
    if (own.exchangeBlockSize != size || own.exchangeBuffer != blocks) KyNetwork_ChangeExchangeBuffer(blocks, size);
    // The peer's block sits inside its own exchange buffer: slot 2 with 64-byte blocks starts at
    // byte 128.
    uint8_t* block = blocks + uint32_t(slot) * size;
    std::memset(block, 0, size);
    if (!answer_ || !answer_(slot, game_state_->localBlock, size, block)) return;
    KyNetwork_Exchange(block);
  }
}

bool MemoryPeers::run(NetPlayerInfo* game_info, int* game_local_slot, const std::function<void()>& game) {
  if (!(slots_ >> game_slot_ & 1) || players_ < 2) return false;
  const int leavers = machines_count_ - players_;
  for (int slot = 0; slot < machines_count_; ++slot) {
    machines_.add([this, slot, leavers, game_info, game_local_slot, &game] {
      if (!(slots_ >> slot & 1)) {
        NetPlayerInfo info[kSessionSlots];
        if (join_session(slot, info))
          while (seen_all_ < machines_count_ && !failed_) network_provider()->Receive(kMaskAll);
        KyNetwork_Stop();
        ++left_;
        return;
      }
      if (slot == game_slot_) {
        const bool joined = join_session(slot, game_info) && wait_for_players(players_, leavers);
        // Set even when the join failed, so that peers waiting for it go on and then find
        // game_done_.
        game_state_ = &network_state();
        if (joined) {
          *game_local_slot = int(network_local_index());
          game();
        }
        game_done_ = true;
        KyNetwork_Stop();
        return;
      }
      NetPlayerInfo info[kSessionSlots];
      if (join_session(slot, info) && wait_for_players(players_, leavers)) {
        while (game_state_ == nullptr && !failed_) yield();
        if (peer_body_) peer_body_(*this, slot);
        else answer_loop(slot);
      }
      KyNetwork_Stop();
    });
  }
  machines_.run();
  return !failed_;
}
