// Arbitrary messages from arbitrary senders into a running exchange, a running paged
// receive and a running paged send, over the in-memory transport. The input's first
// byte chooses this machine's part: bit 0 clear, the host of four players (the others
// are ids 1-3, speaking only through the input); set, a client that joined a host
// (id 0) which answers its join and then speaks only through the input. The rest is
// records {sender (one byte, taken modulo 8), length (u16), bytes}; the messages are
// queued before each of the three calls. Whatever arrives, every call must end, and
// the player table must stay well formed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/clock.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/memory_transport.h"
#include "network/paged_transfer.h"

namespace {

constexpr uint32_t kBlock = 17;
constexpr uint32_t kPlayers = 4;

// Every call waits out its time-outs against silent players (a hundred growing resends
// before an exchange gives up), so time passes in thousands of steps an input: sleeps
// advance this clock and no more, for no thread here waits on a real one.
std::atomic<uint32_t> now_ms{0};
const host::ClockOps kClock{[] { return now_ms.load(); }, [](uint32_t ms) { now_ms.fetch_add(ms); }};

struct Message {
  uint32_t sender;
  std::vector<uint8_t> bytes;
};

std::vector<Message> parse(const uint8_t* data, size_t size) {
  std::vector<Message> out;
  while (size >= 3) {
    const uint32_t sender = data[0] % 8;
    size_t length = size_t(data[1]) | size_t(data[2]) << 8;
    data += 3, size -= 3;
    if (length > size) length = size;
    out.push_back({sender, std::vector<uint8_t>(data, data + length)});
    data += length, size -= length;
  }
  return out;
}

void deliver(MemoryNetwork& network, uint32_t to, const std::vector<Message>& messages) {
  for (const Message& m : messages)
    if (m.sender != to) network.post(m.sender, to, m.bytes.data(), uint32_t(m.bytes.size()), true);
}

void check_table() {
  if (network_local_index() >= network_max_players()) std::abort();
  for (uint32_t i = 0; i < network_max_players(); ++i)
    if (std::memchr(network_player(i)->name, 0, kNetNameBytes) == nullptr) std::abort();
}

// This machine's three calls, each with the input's messages queued before it.
void run_calls(MemoryNetwork& network, uint32_t own_id, const std::vector<Message>& messages) {
  uint8_t buffer[kPlayers * kBlock] = {};
  KyNetwork_ChangeExchangeBuffer(buffer, kBlock);
  deliver(network, own_id, messages);
  KyNetwork_Exchange(buffer + network_local_index() * kBlock);
  check_table();
  std::vector<uint8_t> block(4096);
  deliver(network, own_id, messages);
  KyNetwork_Receive(own_id == 0 ? 1 : 0, block.data(), uint32_t(block.size()));
  deliver(network, own_id, messages);
  KyNetwork_Send(own_id == 0 ? 2 : 0, block.data(), 1500);
  check_table();
}

void as_host(const std::vector<Message>& messages) {
  MemoryNetwork network;
  MachineSet machines(network);
  machines.add([&] {
    NetPlayerInfo info[kPlayers];
    uint8_t lobby[kPlayers * kBlock];
    if (network_init_with_provider(new MemoryProvider(network, 0), kPlayers, lobby, kBlock, info) != 0) std::abort();
    uint32_t index;
    if (KyNetwork_Create("fuzz", "Host", &index, nullptr) != 0) std::abort();
    for (uint32_t id = 1; id < kPlayers; ++id) {
      network.join(id, "Peer");
      uint8_t add[40];
      const uint32_t n = ServiceProvider::BuildAddPlayerMessage(add, id, "Peer");
      network.post(id, 0, add, n, true);
    }
    network_provider()->Receive(kMaskAll);
    run_calls(network, 0, messages);
    KyNetwork_Stop();
  });
  machines.run();
}

void as_client(const std::vector<Message>& messages) {
  MemoryNetwork network;
  MachineSet machines(network);
  struct Raw : MemoryProvider {
    using MemoryProvider::MemoryProvider;
  } raw(network, 0);  // outlives its machine: the silent host stays in the session
  machines.add([&] {  // the host: answers the join with its map, then falls silent for good
    raw.Init(kApplicationGuid, nullptr, nullptr, nullptr);
    raw.Start("fuzz", "Host", kPlayers, nullptr);
    uint8_t m[kMaxMessageBytes];
    for (;;) {
      uint32_t from = 0, size = sizeof m;
      if (raw.ReadMessage(&from, m, &size) && stub_type(read_u32le(m)) == kMsgSystemUser) break;
    }
    NetPlayer table[kPlayers] = {{0, 1, 0, "Host"}, {1, 1, 0, "Client"}, {}, {}};
    uint8_t answer[5 + sizeof table];
    ServiceProvider::EncodeMessageStub(answer, 1 + sizeof table, kMsgSystemUser, 0);
    answer[4] = SU_PLAYER_MAP_MSG;
    std::memcpy(answer + 5, table, sizeof table);
    network.post(0, 1, answer, sizeof answer, true);
  });
  machines.add([&] {
    NetPlayerInfo info[kPlayers];
    uint8_t lobby[kPlayers * kBlock];
    if (network_init_with_provider(new MemoryProvider(network, 1), kPlayers, lobby, kBlock, info) != 0) std::abort();
    uint32_t index;
    if (KyNetwork_Join(nullptr, "Client", &index, nullptr) != 0 || index != 1) std::abort();
    run_calls(network, 1, messages);
    KyNetwork_Stop();
  });
  machines.run();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  now_ms = 0;
  host::set_clock(&kClock);
  const std::vector<Message> messages = parse(data + 1, size - 1);
  if (data[0] & 1) as_client(messages);
  else as_host(messages);
  host::set_clock(nullptr);
  return 0;
}
