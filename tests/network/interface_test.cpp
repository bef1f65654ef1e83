// The interface over one provider: message dispatch by type mask, the player table,
// host migration, system messages and what is refused from a peer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/paged_transfer.h"
#include "tests/network/net_fixture.h"

namespace {

constexpr uint32_t kBlock = 12;

class Interface : public NetTest {
 protected:
  // This machine hosts a session as id 0, alone.
  void host() {
    ASSERT_EQ(network_init_with_provider(new MemoryProvider(net_, 0), 4, blocks_, kBlock, info_), 0);
    uint32_t index = 9;
    ASSERT_EQ(KyNetwork_Create("session", "Host", &index, nullptr), 0);
    EXPECT_EQ(index, 0u);
  }
  void post(uint32_t from, const std::vector<uint8_t>& m) { net_.post(from, 0, m.data(), uint32_t(m.size()), true); }
  uint32_t waiting() {
    uint32_t sender = 0, size = 2048;
    std::vector<uint8_t> buffer(size);
    if (!network_provider()->PeekMessage(&sender, buffer.data(), &size)) return 0;
    return size;
  }
  int slot_of(uint32_t id) {
    for (uint32_t i = 0; i < 4; ++i)
      if (network_player(i)->active && network_player(i)->id == id) return int(i);
    return -1;
  }
  MemoryNetwork net_;
  NetPlayerInfo info_[4];
  uint8_t blocks_[4 * kBlock] = {};
};

TEST_F(Interface, AMaskedTypeStaysFirstAndOneUserDataMessageIsTakenPerCall) {
  host();
  post(5, add_message(5, "Five"));
  post(5, message(kMsgUserData, 0, std::vector<uint8_t>(kBlock - 4, 1)));
  ASSERT_EQ(network_provider()->Receive(kMaskUserData), 0);
  EXPECT_EQ(slot_of(5), -1);  // the add waits first in the queue
  EXPECT_EQ(waiting(), 13u);
  ASSERT_EQ(network_provider()->Receive(kMaskAddPlayer), 0);
  EXPECT_EQ(slot_of(5), 1);
  EXPECT_STREQ(info_[1].name, "Five");
  EXPECT_EQ(waiting(), kBlock);  // the user data is masked out and stays

  post(5, message(kMsgUserData, 0, std::vector<uint8_t>(kBlock - 4, 2)));
  ASSERT_EQ(network_provider()->Receive(kMaskAll), 0);
  EXPECT_EQ(waiting(), kBlock);  // one of the two taken
  ASSERT_EQ(network_provider()->Receive(kMaskAll), 0);
  EXPECT_EQ(waiting(), 0u);
}

// A provider whose list a test fills, with callbacks that note the host changes.
class ListProvider : public MemoryProvider {
 public:
  using MemoryProvider::MemoryProvider;
  using ServiceProvider::AddPlayer;
  using ServiceProvider::AddSession;
  using ServiceProvider::ClearPlayers;
  using ServiceProvider::FindOrAddSession;
  using ServiceProvider::Sessions;
};

std::vector<uint32_t> new_hosts;

TEST_F(Interface, TheLowestRemainingIdBecomesHostWhenTheHostLeaves) {
  struct Case {
    uint32_t host, leaver;
    int new_host;  // -1: no change
  } const cases[] = {{3, 3, 7}, {9, 9, 3}, {3, 7, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaver);
    MemoryNetwork network;
    ListProvider p(network, 100);
    ServiceProviderCallbacks record = kNilCallbacks;
    record.hostMsgCallback = [](uint32_t id, void*) { new_hosts.push_back(id); };
    record.deleteMsgCallback = [](uint32_t, void*) {};
    ASSERT_EQ(p.Init(kApplicationGuid, nullptr, &record, nullptr), 0);
    ASSERT_EQ(p.Start("s", "Me", 4, nullptr), 0);
    p.ClearPlayers();
    for (uint32_t id : {7u, 3u, 9u}) p.AddPlayer(id, "P", 0, id == c.host);
    new_hosts.clear();
    uint8_t leave[8];
    ServiceProvider::BuildDeletePlayerMessage(leave, c.leaver);
    ASSERT_EQ(p.Send(p.LocalPlayerId(), leave), 0);  // removed here, as the exchange does
    if (c.new_host < 0) {
      EXPECT_TRUE(new_hosts.empty());
    } else {
      EXPECT_EQ(new_hosts, std::vector<uint32_t>{uint32_t(c.new_host)});
      for (uint32_t i = 0; i < p.PlayerCount(); ++i)
        EXPECT_EQ(p.Players()[i].isHost, p.Players()[i].id == uint32_t(c.new_host) ? 1u : 0u);
    }
    for (uint32_t i = 0; i < p.PlayerCount(); ++i) EXPECT_NE(p.Players()[i].id, c.leaver);
  }
}

// The session list: a session found by its id is listed once, a new one takes the first
// free place (with its address as four little-endian words), and 32 fill the list.
TEST_F(Interface, SessionsAreListedOnceEachInTheFirstFreePlace) {
  MemoryNetwork network;
  ListProvider p(network, 100);
  ASSERT_EQ(p.Init(kApplicationGuid, nullptr, nullptr, nullptr), 0);
  ServiceProviderSession* first = p.FindOrAddSession(77, "Cavern of a very long name, cut at 31");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, &p.Sessions()[0]);
  EXPECT_EQ(std::string(first->name), "Cavern of a very long name, cut");
  EXPECT_EQ(p.FindOrAddSession(77, "Other"), first);
  ServiceProviderSession* second = p.AddSession("Pit", 0x04030201, 5, 6, 7);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->id, 1u);
  EXPECT_EQ(second->inUse, 1u);
  EXPECT_EQ(second->address[0], 1);
  EXPECT_EQ(second->address[3], 4);
  EXPECT_EQ(second->address[4], 5);
  for (uint32_t id = 2; id < 32; ++id) EXPECT_NE(p.FindOrAddSession(1000 + id, "S"), nullptr);
  EXPECT_EQ(p.FindOrAddSession(5000, "S"), nullptr);
  EXPECT_EQ(p.AddSession("S", 0, 0, 0, 0), nullptr);
}

// Without a record of its own a provider still empties its queue and keeps its list:
// the default record asks for no buffer and only leaves a trace.
TEST_F(Interface, AProviderGivenNoRecordTakesEveryMessageThroughTheDefaults) {
  MemoryNetwork network;
  ListProvider p(network, 0);
  ASSERT_EQ(p.Init(kApplicationGuid, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(p.Start("s", "Me", 4, nullptr), 0);
  p.ClearPlayers();
  p.AddPlayer(0, "Me", 1, 0);
  p.AddPlayer(7, "Seven", 0, 1);
  auto post_from = [&network](uint32_t from, const std::vector<uint8_t>& m) {
    network.post(from, 0, m.data(), uint32_t(m.size()), true);
  };
  post_from(5, add_message(5, "Five"));
  post_from(5, message(kMsgUserData, 3, std::vector<uint8_t>(kBlock - 4, 1)));
  post_from(5, message(kMsgUnidirectional, 0, u32s({1, 2})));
  post_from(5, message(kMsgRequestExchangeData, 4, u32s({5})));
  post_from(5, message(kMsgRequestCompositeExchangeData, 4, u32s({5})));
  post_from(5, message(kMsgSystemUser, 0, {SU_PLAYER_MAP_MSG}));
  post_from(5, message(kMsgDeletePlayer, 0, u32s({5})));
  post_from(7, message(kMsgDeletePlayer, 0, u32s({7})));  // the host leaves
  for (int call = 0; call < 3; ++call) ASSERT_EQ(p.Receive(kMaskAll), 0);  // one user-data-like message a call

  uint32_t sender = 0, size = kMaxMessageBytes;
  uint8_t left[kMaxMessageBytes];
  EXPECT_FALSE(p.PeekMessage(&sender, left, &size));
  ASSERT_EQ(p.PlayerCount(), 1u);
  EXPECT_EQ(p.Players()[0].id, 0u);
  EXPECT_EQ(p.Players()[0].isHost, 1u);
  for (const char* trace : {"NilAddMsgCallback(5, Five)", "NilUserDataMsgCallback(5, 12, 3)",
                            "NilUnidirectionalMsgCallback(5, 12)", "NilRequestExchangeDataMsgCallback(5, 4)",
                            "NilRequestCompositeExchangeDataMsgCallback(5, 4)", "NilSystemUserMsgCallback(5, 1)",
                            "NilDeleteMsgCallback(5)", "NilHostMsgCallback(0)", "NilDeleteMsgCallback(7)"})
    EXPECT_TRUE(debug_saw(trace)) << trace;
}

// A user-system message goes whole, whatever its length and whoever it names, to the
// tenth callback of a record that has one.
std::vector<std::vector<uint8_t>> user_system_seen;

TEST_F(Interface, AUserSystemMessageReachesATenthCallbackWhole) {
  MemoryNetwork network;
  ListProvider p(network, 0);
  ServiceProviderCallbacks record = kNilCallbacks;
  record.userSystemMsgCallback = [](uint32_t sender, uint8_t* copy, void*) {
    const uint32_t size = message_size(copy);
    std::vector<uint8_t> seen(copy, copy + size);
    seen.insert(seen.begin(), uint8_t(sender));
    user_system_seen.push_back(seen);
    delete[] copy;
  };
  ASSERT_EQ(p.Init(kApplicationGuid, nullptr, &record, nullptr), 0);
  ASSERT_EQ(p.Start("s", "Me", 4, nullptr), 0);
  user_system_seen.clear();
  const std::vector<uint8_t> cases[] = {message(kMsgUserSystem, 0, {7, 8, 9}), message(kMsgUserSystem, 0, u32s({6})),
                                        message(kMsgUserSystem, 0, {})};
  for (const std::vector<uint8_t>& m : cases) network.post(5, 0, m.data(), uint32_t(m.size()), true);
  ASSERT_EQ(p.Receive(kMaskUserSystem), 0);
  ASSERT_EQ(user_system_seen.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    std::vector<uint8_t> expected = cases[i];
    expected.insert(expected.begin(), 5);
    EXPECT_EQ(user_system_seen[i], expected) << i;
  }
}

TEST_F(Interface, AFullTableRefusesAPlayerAndKeepsTheHostAndLocalIds) {
  host();
  for (uint32_t id : {11u, 12u, 13u}) post(id, add_message(id, "P"));
  ASSERT_EQ(network_provider()->Receive(kMaskAll), 0);
  ASSERT_EQ(slot_of(13), 3);
  ServiceProviderPlayer late{};
  late.id = 14;
  late.isLocal = late.isHost = 1;
  EXPECT_EQ(AddPlayerToTable(&late), -1);
  EXPECT_EQ(network_host_id(), 0u);
  EXPECT_EQ(network_local_id(), 0u);
  EXPECT_EQ(network_local_index(), 0u);
}

TEST_F(Interface, ASystemMessageCarriesAtMost1023DataBytes) {
  host();
  net_.join(1, "Other");
  std::vector<uint32_t> sizes;
  net_.set_post_hook([&sizes](uint32_t, uint32_t, const uint8_t*, uint32_t size) {
    sizes.push_back(size);
    return true;
  });
  const std::vector<uint8_t> data(1024, 0x41);
  EXPECT_EQ(SendSystemUserMessage(1, SU_PLAYER_MAP_MSG, data.data(), 1023), 0);
  EXPECT_EQ(SendSystemUserMessage(1, SU_PLAYER_MAP_MSG, data.data(), 1024), -1);
  EXPECT_EQ(sizes, std::vector<uint32_t>{1028});
}

TEST_F(Interface, AnUnreadableOrUnknownMessageIsDiscardedAndTheNextOneRead) {
  host();
  std::vector<uint8_t> stub_too_long = message(kMsgAddPlayer, 0, u32s({5, 0}));
  stub_too_long.resize(6);
  const std::vector<uint8_t> cases[] = {
      stub_too_long,                                             // the stub claims more than came
      message(kMsgDeletePlayer, 0, std::vector<uint8_t>(2000)),  // longer than any reader's buffer
      message(kMsgReserved, 0, u32s({5})),
      message(kMsgUserSystem, 0, u32s({5})),  // no callback takes it
      message(9, 0, u32s({5})),
      message(255, 0, {}),
      {0x01, 0x02},  // shorter than a stub
  };
  for (const std::vector<uint8_t>& bad : cases) {
    SCOPED_TRACE(bad.size());
    post(5, bad);
    post(5, add_message(5, "Next"));
    ASSERT_EQ(network_provider()->Receive(kMaskAll), 0);
    EXPECT_EQ(slot_of(5), 1);
    EXPECT_EQ(waiting(), 0u);
    post(5, message(kMsgDeletePlayer, 0, u32s({5})));
    ASSERT_EQ(network_provider()->Receive(kMaskAll), 0);
    ASSERT_EQ(slot_of(5), -1);
  }
}

TEST_F(Interface, PeersMayDeleteOnlyThemselvesAndNamesStayInsideTheirMessage) {
  host();
  post(5, add_message(5, "Five"));
  post(6, add_message(6, "Six"));
  ASSERT_EQ(network_provider()->Receive(kMaskAll), 0);
  post(6, message(kMsgDeletePlayer, 0, u32s({5})));  // 6 is not the host
  ASSERT_EQ(network_provider()->Receive(kMaskAll), 0);
  EXPECT_EQ(slot_of(5), 1);
  uint8_t leave[8];
  ServiceProvider::BuildDeletePlayerMessage(leave, 5);
  ASSERT_EQ(network_provider()->Send(network_local_id(), leave), 0);  // made here
  EXPECT_EQ(slot_of(5), -1);
  EXPECT_EQ(info_[1].active, 0);

  // A name without its NUL, longer than a name: cut at 31 characters.
  std::vector<uint8_t> body = u32s({7});
  body.insert(body.end(), 40, 'N');
  post(7, message(kMsgAddPlayer, 0, body));
  ASSERT_EQ(network_provider()->Receive(kMaskAll), 0);
  ASSERT_EQ(slot_of(7), 1);
  EXPECT_EQ(std::string(network_player(1)->name), std::string(31, 'N'));
}

// Only the host, the player itself or this machine says who is in the session: a peer
// that adds someone else is refused, whatever name it gives.
TEST_F(Interface, PeersMayAddOnlyThemselves) {
  host();
  post(6, add_message(5, "Ghost"));
  post(5, add_message(5, "Five"));
  ASSERT_EQ(network_provider()->Receive(kMaskAll), 0);
  ASSERT_EQ(slot_of(5), 1);
  EXPECT_EQ(std::string(network_player(1)->name), "Five");
  EXPECT_EQ(slot_of(6), -1);
}

// Resend requests name their requester; one that names another player is refused.
TEST_F(Interface, ARequestNamingAnotherPlayerThanItsSenderIsRefused) {
  MemoryNetwork network;
  ListProvider p(network, 0);
  static std::vector<uint32_t> requests;
  requests.clear();
  ServiceProviderCallbacks record = kNilCallbacks;
  record.requestExchangeDataMsgCallback = [](uint32_t requester, uint32_t, void*) { requests.push_back(requester); };
  record.requestCompositeExchangeDataMsgCallback = [](uint32_t requester, uint32_t, void*) {
    requests.push_back(100 + requester);
  };
  ASSERT_EQ(p.Init(kApplicationGuid, nullptr, &record, nullptr), 0);
  ASSERT_EQ(p.Start("s", "Me", 4, nullptr), 0);
  for (uint32_t type : {uint32_t(kMsgRequestExchangeData), uint32_t(kMsgRequestCompositeExchangeData)})
    for (uint32_t named : {2u, 3u}) {
      const std::vector<uint8_t> m = message(type, 4, u32s({named}));
      network.post(2, 0, m.data(), uint32_t(m.size()), false);
    }
  ASSERT_EQ(p.Receive(kMaskAll), 0);
  EXPECT_EQ(requests, (std::vector<uint32_t>{2, 102}));
}

TEST_F(Interface, ThePlayerMapIsTakenOnlyFromTheHostAtItsExactLength) {
  MemoryNetwork network;
  MachineSet machines(network);
  NetPlayer sent[4] = {};
  machines.add([&] {  // the host, speaking raw messages
    ListProvider raw(network, 0);
    ASSERT_EQ(raw.Init(kApplicationGuid, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(raw.Start("s", "Host", 4, nullptr), 0);
    uint8_t request[kMaxMessageBytes];
    uint32_t from = 0, size = sizeof request;
    while (!raw.ReadMessage(&from, request, &size) || stub_type(read_u32le(request)) != kMsgSystemUser)
      size = sizeof request;
    ASSERT_EQ(from, 1u);
    sent[0] = {0, 1, 0, "Host"};
    sent[1] = {1, 1, 0, {}};
    std::memset(sent[1].name, 'J', sizeof sent[1].name);  // no NUL: the reader ends it
    auto map_from = [&](uint32_t sender, uint32_t bytes, const char* first_name) {
      NetPlayer table[4];
      std::memcpy(table, sent, sizeof table);
      std::snprintf(table[0].name, sizeof table[0].name, "%s", first_name);
      std::vector<uint8_t> body{SU_PLAYER_MAP_MSG};
      body.insert(body.end(), reinterpret_cast<uint8_t*>(table), reinterpret_cast<uint8_t*>(table) + bytes);
      const std::vector<uint8_t> m = message(kMsgSystemUser, 0, body);
      network.post(sender, 1, m.data(), uint32_t(m.size()), true);
    };
    map_from(5, sizeof sent, "Stranger");   // not the player asked
    map_from(0, sizeof sent - 1, "Short");  // not the table's length
    map_from(0, sizeof sent, "Host");
  });
  machines.add([&] {
    NetPlayerInfo info[4];
    uint8_t blocks[4 * kBlock];
    ASSERT_EQ(network_init_with_provider(new MemoryProvider(network, 1), 4, blocks, kBlock, info), 0);
    uint32_t index = 9;
    ASSERT_EQ(KyNetwork_Join(nullptr, "Joiner", &index, nullptr), 0);
    EXPECT_EQ(index, 1u);
    EXPECT_STREQ(network_player(0)->name, "Host");
    EXPECT_EQ(std::string(network_player(1)->name), std::string(31, 'J'));
    EXPECT_EQ(network_host_id(), 0u);
    KyNetwork_Stop();
  });
  machines.run();
  EXPECT_TRUE(debug_saw("received unexpected SU_PLAYER_MAP_MSG"));
  EXPECT_TRUE(debug_saw("invalid length 175"));
}

// The join waits 10 seconds for the map.
TEST_F(Interface, AJoinWithoutAPlayerMapGivesUpAfterTenSeconds) {
  MemoryNetwork network;
  MachineSet machines(network);
  ListProvider raw(network, 0);
  ASSERT_EQ(raw.Init(kApplicationGuid, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(raw.Start("s", "Host", 4, nullptr), 0);
  machines.add([&] {
    NetPlayerInfo info[4];
    uint8_t blocks[4 * kBlock];
    ASSERT_EQ(network_init_with_provider(new MemoryProvider(network, 1), 4, blocks, kBlock, info), 0);
    const uint32_t start = host::null::fake_clock_now();
    uint32_t index = 0;
    EXPECT_EQ(KyNetwork_Join(nullptr, "Joiner", &index, nullptr), -1);
    const uint32_t waited = host::null::fake_clock_now() - start;
    EXPECT_GT(waited, 10000u);
    EXPECT_LT(waited, 20001u);
    EXPECT_EQ(network_state().expectingPlayerMap, 0u);
    KyNetwork_Stop();
  });
  machines.run();
}

// The ten seconds count from the call: a transport start that took them leaves none.
TEST_F(Interface, AJoinWhoseStartTookTenSecondsDoesNotWaitForTheMap) {
  struct SlowJoin : MemoryProvider {
    using MemoryProvider::MemoryProvider;
    int Start(const ServiceProviderSession* session, const char* player_name, void* options) override {
      host::null::fake_clock_advance(10500);
      return MemoryProvider::Start(session, player_name, options);
    }
  };
  MemoryNetwork network;
  MachineSet machines(network);
  ListProvider raw(network, 0);
  ASSERT_EQ(raw.Init(kApplicationGuid, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(raw.Start("s", "Host", 4, nullptr), 0);
  machines.add([&] {
    NetPlayerInfo info[4];
    uint8_t blocks[4 * kBlock];
    ASSERT_EQ(network_init_with_provider(new SlowJoin(network, 1), 4, blocks, kBlock, info), 0);
    const uint32_t start = host::null::fake_clock_now();
    uint32_t index = 0;
    EXPECT_EQ(KyNetwork_Join(nullptr, "Joiner", &index, nullptr), -1);
    EXPECT_LT(host::null::fake_clock_now() - start, 11000u);
    EXPECT_EQ(network_state().expectingPlayerMap, 0u);
    KyNetwork_Stop();
  });
  machines.run();
}

TEST_F(Interface, EveryCallNeedsAProviderAndStopDeletesOneWhoseReleaseFails) {
  uint8_t block[kBlock] = {};
  EXPECT_EQ(KyNetwork_Exchange(block), -1);
  EXPECT_EQ(KyNetwork_Send(0, block, 1), -1);
  EXPECT_EQ(KyNetwork_Receive(0, block, 1), -1);
  EXPECT_EQ(KyNetwork_AllowNewPlayers(1), -1);
  EXPECT_EQ(KyNetwork_Stop(), -1);
  EXPECT_EQ(network_init_with_provider(new MemoryProvider(net_, 0), 4, blocks_, 300, info_), -1);  // 4 x 300 > 1,024

  struct FailingRelease : MemoryProvider {
    using MemoryProvider::MemoryProvider;
    int Release() override {
      MemoryProvider::Release();
      return -1;
    }
  };
  ASSERT_EQ(network_init_with_provider(new FailingRelease(net_, 0), 4, blocks_, kBlock, info_), 0);
  EXPECT_EQ(KyNetwork_Stop(), -1);
  EXPECT_EQ(network_provider(), nullptr);
}

}  // namespace
