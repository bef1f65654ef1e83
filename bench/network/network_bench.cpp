// One lock-step exchange of four players over the in-memory transport against
// copying the same bytes through the same queues by hand; and a paged transfer of a
// base-build game structure between two machines against memcpy in 512-byte pieces.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "host/null/fake_clock.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/memory_peers.h"
#include "network/memory_transport.h"
#include "network/network_state.h"
#include "network/paged_transfer.h"

namespace {

// Times two network paths and reports each as a ratio to a plain copy of the same bytes, timed
// just before it. For the exchange, one thread plays every player by switching states with
// network_select_state, so each network call acts on the state selected last. The session is set
// up once, and the copy by hand uses its queues too. The transfer makes a new session for each
// pass.
constexpr uint32_t kBlock = 17;  // a packet
constexpr int kPlayers = 4;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Four machines joined to one session, each with its own interface state, so that one
// thread can play them all in turn once they are set up.
struct FourMachines {
  MemoryNetwork network;
  NetworkState states[kPlayers];
  NetPlayerInfo info[kPlayers][kPlayers];
  uint8_t buffers[kPlayers][kPlayers * kBlock] = {};

  // The shared count joined puts the machines in order: slot 0 creates the session, while slot 2,
  // say, yields until two are in. The result is false if any start, create or join failed.
  bool set_up() {
    int joined = 0;
    bool ok = true;
    MachineSet machines(network);
    for (int slot = 0; slot < kPlayers; ++slot)
      machines.add([&, slot] {
        network_select_state(&states[slot]);
        ok &= network_init_with_provider(new MemoryProvider(network, uint32_t(slot)), kPlayers, buffers[slot], kBlock,
                                         info[slot]) == 0;
        while (joined < slot) machines.yield();
        uint32_t index;
        ok &= (slot == 0 ? KyNetwork_Create("bench", "P", &index, nullptr) : KyNetwork_Join(nullptr, "P", &index, nullptr)) == 0;
        ++joined;
        // Joining is not enough to leave: each machine keeps receiving until its own state shows
        // all four players active and the last one has joined.
        for (;;) {
          int active = 0;
          for (uint32_t i = 0; i < kPlayers; ++i) active += network_player(i)->active != 0;
          if (active == kPlayers && joined == kPlayers) break;
          network_provider()->Receive(kMaskAll);
        }
        network_select_state(nullptr);
      });
    machines.run();
    return ok;
  }
  // Players 1 to 3 start first and complete last, around the host's full exchange, because on a
  // single thread no one could send a block while the host was waiting for it.
  void exchange(uint32_t turn) {
    for (int slot = 1; slot < kPlayers; ++slot) {
      network_select_state(&states[slot]);
      // Each player's block lies at its slot's place in its own buffer: slot 2 writes byte 2 x 17
      // + 5 = 39. Only the low 8 bits are kept, so turn 256 writes 0.
      buffers[slot][slot * kBlock + 5] = uint8_t(turn);
      KyNetwork_StartExchange(buffers[slot] + slot * kBlock);
    }
    network_select_state(&states[0]);
    KyNetwork_Exchange(buffers[0]);
    for (int slot = 1; slot < kPlayers; ++slot) {
      network_select_state(&states[slot]);
      KyNetwork_CompleteExchange(buffers[slot] + slot * kBlock);
    }
    network_select_state(nullptr);
  }
  ~FourMachines() {
    for (NetworkState& s : states) {
      network_select_state(&s);
      KyNetwork_Stop();
    }
    network_select_state(nullptr);
  }
};

// The same bytes by hand: three blocks to the host, the composite to the three.
void exchange_by_hand(MemoryNetwork& network, uint8_t (*buffers)[kPlayers * kBlock]) {
  for (uint32_t slot = 1; slot < kPlayers; ++slot)
    network.post(slot, 0, buffers[slot] + slot * kBlock, kBlock, false);
  // Blocks are placed by sender, so their order of arrival does not matter. Every post here has
  // its take, which leaves nothing extra queued for the exchanges timed later.
  for (uint32_t n = 1; n < kPlayers; ++n) {
    uint32_t from = 0, size = kBlock;
    uint8_t block[kBlock];
    network.take(0, &from, block, &size, true);
    std::memcpy(buffers[0] + from * kBlock, block, kBlock);
  }
  for (uint32_t slot = 1; slot < kPlayers; ++slot) network.post(0, slot, buffers[0], sizeof buffers[0], false);
  for (uint32_t slot = 1; slot < kPlayers; ++slot) {
    uint32_t from = 0, size = sizeof buffers[slot];
    network.take(slot, &from, buffers[slot], &size, true);
  }
}

void BM_FourPlayerExchange(benchmark::State& state) {
  host::null::fake_clock_install(0);
  auto machines = std::make_unique<FourMachines>();
  if (!machines->set_up()) {
    state.SkipWithError("the session could not be made");
    return;
  }
  constexpr int kReference = 20000;
  const auto ref_start = std::chrono::steady_clock::now();
  for (int i = 0; i < kReference; ++i) exchange_by_hand(machines->network, machines->buffers);
  const double reference = seconds_since(ref_start) / kReference;
  uint32_t turn = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) machines->exchange(++turn);
  const double per_exchange = seconds_since(start) / double(state.iterations());
  state.counters["ratio_vs_by_hand"] = per_exchange / reference;
  // The destructor stops the four networks, and this makes it run while the fake clock is still
  // installed.
  machines.reset();
  host::null::fake_clock_uninstall();
}
BENCHMARK(BM_FourPlayerExchange)->Unit(benchmark::kMicrosecond);

constexpr uint32_t kStructureBytes = 1382437;

void BM_PagedTransferOfAGameStructure(benchmark::State& state) {
  host::null::fake_clock_install(0);
  std::vector<uint8_t> data(kStructureBytes), received(kStructureBytes);
  // i * 31 repeats every 256 bytes, so adding i >> 9 makes neighbouring 512-byte pieces differ:
  // byte 0 holds 0 and byte 512 holds 1.
  for (uint32_t i = 0; i < kStructureBytes; ++i) data[i] = uint8_t(i * 31 + (i >> 9));
  constexpr int kReference = 20;
  uint8_t piece[512];
  const auto ref_start = std::chrono::steady_clock::now();
  for (int r = 0; r < kReference; ++r)
    for (uint32_t at = 0; at < kStructureBytes; at += 512) {
      // The structure is 2,700 whole pieces and a last one of 37 bytes.
      const uint32_t n = std::min<uint32_t>(512, kStructureBytes - at);
      std::memcpy(piece, data.data() + at, n);
      std::memcpy(received.data() + at, piece, n);
      benchmark::DoNotOptimize(piece);
    }
  const double reference = seconds_since(ref_start) / kReference;
  double total = 0;
  for (auto _ : state) {
    MemoryPeers session(0x03, 0);
    int32_t got = 0;
    session.run_peers([&](MemoryPeers&, int) { got = KyNetwork_Receive(0, received.data(), kStructureBytes); });
    NetPlayerInfo info[4];
    int slot = 0;
    // Set inside the callback around the send alone, so making the session stays out of the ratio,
    // though not out of the time the benchmark itself reports.
    double took = 0;
    session.run(info, &slot, [&] {
      const auto start = std::chrono::steady_clock::now();
      KyNetwork_Send(1, data.data(), kStructureBytes);
      took = seconds_since(start);
    });
    total += took;
    if (got != int32_t(kStructureBytes)) state.SkipWithError("the transfer failed");
  }
  state.counters["ratio_vs_memcpy_pieces"] = total / double(state.iterations()) / reference;
  host::null::fake_clock_uninstall();
}
BENCHMARK(BM_PagedTransferOfAGameStructure)->Unit(benchmark::kMillisecond);

}  // namespace
