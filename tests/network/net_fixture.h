/*
 * Tests derive from a fixture that sets up clock and debug capture, build peer messages by nesting
 * u32s inside message, and run their bodies on several machines. run_session hands the same body
 * to the peers and to slot 0 of a MemoryPeers, while two_player_session takes both sides through
 * KyNetwork's own create, join and stop calls. The captured texts sit in one vector shared by the
 * whole process, so each SetUp empties it.
 */
#pragma once
// Network tests run on the fake clock, with the network's debug texts captured, and
// build raw messages byte by byte, as a peer would send them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/null/fake_clock.h"
#include "network/KyNetwork.h"
#include "network/memory_peers.h"
#include "network/memory_transport.h"
#include "network/net_debug.h"
#include "network/network_state.h"

inline std::vector<std::string>& debug_texts() {
  static std::vector<std::string> texts;
  return texts;
}

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::null::fake_clock_install(1000);
    debug_texts().clear();
    set_net_debug_sink([](const char* text) { debug_texts().emplace_back(text); });
  }
  void TearDown() override {
    // The network stops first, while the fake clock and the sink are still in place for whatever
    // stopping does.
    KyNetwork_Stop();
    set_net_debug_sink(nullptr);
    host::null::fake_clock_uninstall();
  }
  static bool debug_saw(const std::string& part) {
    for (const std::string& t : debug_texts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
};

inline std::vector<uint8_t> message(uint32_t type, uint32_t sequence, std::vector<uint8_t> body) {
  std::vector<uint8_t> m(4);
  // The stub counts the body alone, without its own four bytes: add_message(5, "Bob") has a body
  // of 4 + 3 + 1 = 8, so the stub says 8 and the vector holds 12.
  write_u32le(m.data(), make_message_stub(uint32_t(body.size()), type, sequence));
  m.insert(m.end(), body.begin(), body.end());
  return m;
}

inline std::vector<uint8_t> u32s(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
  return out;
}

inline std::vector<uint8_t> add_message(uint32_t id, const std::string& name) {
  std::vector<uint8_t> body = u32s({id});
  body.insert(body.end(), name.begin(), name.end());
  body.push_back(0);
  return message(kMsgAddPlayer, 0, body);
}

// Every machine of a session of `slots` runs `body` with its slot; slot 0 hosts.
inline bool run_session(MemoryPeers& session, const std::function<void(int slot)>& body) {
  NetPlayerInfo info[4];
  int slot0 = -1;
  session.run_peers([&body](MemoryPeers&, int slot) { body(slot); });
  return session.run(info, &slot0, [&body] { body(0); });
}

// Two machines in the two-player mode over the in-memory transport: side 0 hosts.
inline void two_player_session(MemoryNetwork& network, MachineSet& machines, uint32_t block,
                               const std::function<void(int side)>& body) {
  static bool created = false;
  // A static's initializer runs only once per process; without this reset a second session's
  // joiner would not wait for its host.
  created = false;
  for (int side = 0; side < 2; ++side) {
    machines.add([&network, &machines, &body, block, side] {
      NetPlayerInfo info[2];
      std::vector<uint8_t> lobby(2 * block);
      if (side == 1)
        while (!created) machines.yield();
      ASSERT_EQ(network_init_with_provider(new MemoryProvider(network, uint32_t(side)), 2, lobby.data(), block, info), 0);
      network_enter_two_player_mode();
      // 9 is no valid side, so the check below shows that create or join wrote the index.
      uint32_t index = 9;
      if (side == 0) {
        ASSERT_EQ(KyNetwork_Create("cable", "Host", &index, nullptr), 0);
        // Set only after the create succeeded, which releases the joiner; the host then keeps
        // receiving until player 1 is active, so its body starts with both in.
        created = true;
        while (!network_player(1)->active) network_provider()->Receive(kMaskAll);
      } else {
        ASSERT_EQ(KyNetwork_Join(nullptr, "Other", &index, nullptr), 0);
      }
      EXPECT_EQ(index, uint32_t(side));
      body(side);
      KyNetwork_Stop();
    });
  }
  machines.run();
}
