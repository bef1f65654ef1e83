// The session transport over the in-process twin of the session service: several
// machines on one thread, the others served from the twin's idle hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/null/fake_clock.h"
#include "host/null/session_null.h"
#include "network/KyNetwork.h"
#include "network/session_link.h"
#include "network/session_settings.h"
#include "network/session_sp.h"

namespace {

// What one machine's callbacks were told, in the order of the calls. The lists are not cleared
// between looks, so a test compares them with everything reported since the machine was added.
struct Seen {
  std::vector<std::pair<uint32_t, std::string>> added;
  std::vector<uint32_t> deleted;
  std::vector<uint32_t> hosts;
};

// Starts from the nil table so that callbacks not replaced here keep its entries. The user pointer
// given to Init together with this table must point to a Seen, since the lambdas cast it back
// without a check.
const ServiceProviderCallbacks kRecording = [] {
  ServiceProviderCallbacks c = kNilCallbacks;
  c.addMsgCallback = [](uint32_t id, const char* name, void* user) {
    static_cast<Seen*>(user)->added.emplace_back(id, name);
  };
  c.deleteMsgCallback = [](uint32_t id, void* user) { static_cast<Seen*>(user)->deleted.push_back(id); };
  c.hostMsgCallback = [](uint32_t id, void* user) { static_cast<Seen*>(user)->hosts.push_back(id); };
  return c;
}();

// One simulated machine. It owns its provider and one reference to its link; link is null until
// AddMachine has finished initialising the provider.
struct Machine {
  std::unique_ptr<SessionServiceProvider> provider;
  SessionLink* link = nullptr;
  Seen seen;
};

// Runs several machines on one thread. A call that waits for an answer, such as a join, would
// otherwise wait for machines that cannot run; the idle hook pumps their links meanwhile. Machines
// are told apart by their index in the deque, which is also the number passed to
// session_link_select_machine.
class SessionTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::null::fake_clock_install(1000);
    host::null::session_null_install();
    // The lambda captures nothing, so it can be handed over as a plain function pointer; the
    // fixture reaches it through the second argument.
    host::null::session_null_set_idle([](void* self) { static_cast<SessionTransportTest*>(self)->ServeAll(); }, this);
  }
  // Takes things down in the reverse order of their use: the idle hook goes first so that no pump
  // touches a link being released, and the service and the clock go last because releasing may
  // still use them. Settings and the selected machine are reset so that the next test starts from
  // machine 0.
  void TearDown() override {
    host::null::session_null_set_idle(nullptr, nullptr);
    for (Machine& m : machines) {
      if (m.provider) m.provider->Release();
      session_link_release(m.link);
    }
    machines.clear();
    set_session_settings(nullptr);
    session_link_select_machine(0);
    host::null::session_null_uninstall();
    host::null::fake_clock_uninstall();
  }
  // The link test matters because AddMachine puts the record in the deque before its provider has
  // a link, and the idle hook may run in between.
  void ServeAll() {
    for (Machine& m : machines)
      if (m.link) session_link_pump(m.link);
  }
  // Selects the machine and its settings before Init, so that the provider and link are made for
  // this machine and not for the one added before. The index is the count so far: the first
  // machine is 0, the second 1. The returned reference stays good when more machines are added,
  // because a deque does not move its elements when it grows at the end.
  Machine& AddMachine(const SessionSettings& settings = {}) {
    session_link_select_machine(static_cast<int>(machines.size()));
    set_session_settings(&settings);
    Machine& m = machines.emplace_back();
    m.provider = std::make_unique<SessionServiceProvider>();
    EXPECT_EQ(m.provider->Init(kApplicationGuid, kSessionServiceGuid, &kRecording, &m.seen), 0);
    // Takes the test's own reference to the link of the machine selected above; TearDown gives it
    // back after the provider has released its own.
    m.link = session_link_acquire();
    return m;
  }
  // Hosts a session of four places, the host's own included, so three others can join. A test that
  // needs another size calls Start itself.
  Machine& Host(const char* session, const char* player, const SessionSettings& settings = {}) {
    Machine& m = AddMachine(settings);
    EXPECT_EQ(m.provider->Start(session, player, 4, nullptr), 0);
    return m;
  }
  // Copies each record out of the callback, so the result can be used after Enumerate has
  // returned. It also expects success, so an empty list from here means a search that ran and
  // found nothing.
  static std::vector<ServiceProviderSession> Sessions(Machine& m) {
    std::vector<ServiceProviderSession> found;
    EXPECT_EQ(m.provider->Enumerate(
                  [](const ServiceProviderSession* s, void* user) {
                    static_cast<std::vector<ServiceProviderSession>*>(user)->push_back(*s);
                  },
                  &found),
              0);
    return found;
  }
  // A new machine finds the sessions and joins the one named `session`.
  Machine& Join(const char* session, const char* player, const SessionSettings& settings = {}) {
    // If no session has the name, the machine comes back unconnected and nothing fails here; tests
    // that depend on the join check IsConnected or its effects.
    Machine& m = AddMachine(settings);
    for (const ServiceProviderSession& s : Sessions(m))
      if (std::string(s.name) == session) {
        EXPECT_EQ(m.provider->Start(&s, player, nullptr), 0);
      }
    return m;
  }
  std::deque<Machine> machines;  // stable: callbacks hold each machine's record
};

// The 40 bytes are 31 characters, their terminator and 8 bytes besides the name. A 32nd character
// would leave the terminator no room in a 32-byte name.
TEST_F(SessionTransportTest, NameOf31CharactersMakesA40ByteAddMessageAnd32IsRefused) {
  Host("hall", "keeper");
  const std::string name31(31, 'a');
  Machine& joiner = Join("hall", name31.c_str());
  ASSERT_TRUE(joiner.provider->IsConnected());
  Machine& host = machines[0];
  uint8_t buffer[64];
  uint32_t sender = 0, size = 0;
  // The size goes in as the buffer's room and comes back as the message's length, so it is set
  // again for each try. A look that meets a service notice yields no message, hence up to four
  // tries.
  for (int i = 0; i < 4 && size == 0; ++i) {
    size = sizeof buffer;
    host.provider->PeekMessage(&sender, buffer, &size);
  }
  EXPECT_EQ(size, 40u);
  EXPECT_EQ(sender, joiner.provider->LocalPlayerId());
  // One Receive is enough here because the looks above have already got past the connection notice
  // that stood before the add message.
  EXPECT_EQ(host.provider->Receive(kMaskAll), 0);
  ASSERT_EQ(host.seen.added.size(), 1u);
  EXPECT_EQ(host.seen.added[0].second, name31);

  Machine& second = AddMachine();
  const std::vector<ServiceProviderSession> found = Sessions(second);
  ASSERT_EQ(found.size(), 1u);
  const std::string name32(32, 'b');
  // The refusal must also leave no trace: the provider stays unconnected and counts no players,
  // not even itself.
  EXPECT_EQ(second.provider->Start(&found[0], name32.c_str(), nullptr), -1);
  EXPECT_FALSE(second.provider->IsConnected());
  EXPECT_EQ(second.provider->PlayerCount(), 0u);
}

TEST_F(SessionTransportTest, EnumerationThatFindsNothingReportsNothing) {
  Machine& m = AddMachine();
  EXPECT_TRUE(Sessions(m).empty());
}

// A search that cannot even begin (no socket to ask with) fails; it is no empty result.
TEST_F(SessionTransportTest, AnEnumerationWithoutADiscoverySocketFails) {
  Machine& m = AddMachine();
  // Copies the twin's table and replaces one entry, so the rest of the service works as before and
  // just the opening of the probe socket fails.
  const host::SessionServiceOps* twin = &host::session_service();
  host::SessionServiceOps no_socket = *twin;
  no_socket.probe_open = [](host::SessionAddress, bool) { return host::kNoProbe; };
  host::set_session_service(&no_socket);
  int calls = 0;
  const int result = m.provider->Enumerate([](const ServiceProviderSession*, void* n) { ++*static_cast<int*>(n); },
                                           &calls);
  // The twin goes back before the results are checked. An ASSERT between the two swaps could
  // return early and leave the failing table in force for TearDown.
  host::set_session_service(twin);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(calls, 0);
}

TEST_F(SessionTransportTest, ServiceNoticeAtTheHeadEndsOneReceiveAndTheNextGoesOn) {
  Machine& host = Host("hall", "keeper");
  Join("hall", "digger");
  // Joining pumped the host's link and filled its queue, but callbacks are made from Receive, so
  // nothing has been reported yet.
  ASSERT_TRUE(host.seen.added.empty());
  ASSERT_FALSE(host.link->queue.empty());
  ASSERT_TRUE(host.link->queue.front().system);  // the connection came before the add message
  EXPECT_EQ(host.provider->Receive(kMaskAll), 0);
  EXPECT_TRUE(host.seen.added.empty());
  EXPECT_EQ(host.provider->Receive(kMaskAll), 0);
  ASSERT_EQ(host.seen.added.size(), 1u);
  // The host has id 0, so the first joiner gets 1.
  EXPECT_EQ(host.seen.added[0], std::make_pair(1u, std::string("digger")));
}

// Without a service the provider is set up but reaches nobody: reading finds nothing,
// hosting and sending fail.
TEST_F(SessionTransportTest, AProviderInitialisedWithoutAServiceReadsNothingAndReachesNobody) {
  // This provider is not one of the fixture's machines, so TearDown does not know it and the test
  // releases it itself.
  SessionServiceProvider p;
  Seen seen;
  ASSERT_EQ(p.Init(kApplicationGuid, nullptr, &kRecording, &seen), 0);
  EXPECT_EQ(p.Receive(kMaskAll), 0);
  EXPECT_EQ(p.Start("s", "Me", 4, nullptr), -1);
  const uint8_t message[8] = {4, 0, 0, 2, 5, 0, 0, 0};
  EXPECT_EQ(p.Send(7, message), -1);
  EXPECT_EQ(p.Release(), 0);
}

TEST_F(SessionTransportTest, ChangeSettingsTakesIdsZeroToTwoOnly) {
  Machine& m = AddMachine();
  const uint32_t ms = 5;
  for (uint32_t id : {0u, 1u, 2u}) EXPECT_EQ(m.provider->ChangeSettings(id, &ms), 0) << id;
  // The largest value shows that the bound is compared unsigned: read as signed it would be -1 and
  // pass a test for at most 2.
  for (uint32_t id : {3u, 4u, 0xFFFFFFFFu}) EXPECT_EQ(m.provider->ChangeSettings(id, &ms), -1) << id;
}

TEST_F(SessionTransportTest, GuaranteedAndOnceOnlySendsArriveFromTheRightSender) {
  Machine& host = Host("hall", "keeper");
  Machine& joiner = Join("hall", "digger");
  const uint8_t data[8] = {4, 0, 0, 0, 1, 2, 3, 4};  // a type-0 message of 4 bytes
  for (uint32_t mode : {kSendPlain, kSendGuaranteed}) EXPECT_EQ(joiner.provider->SendMessage(0, data, mode), 0);
  // Mode 2 is neither of the two modes sent above, so it must be refused and add nothing to the
  // count below.
  EXPECT_EQ(joiner.provider->SendMessage(0, data, 2), -1);
  EXPECT_EQ(joiner.provider->SendMessage(7, data, kSendPlain), -1);  // nobody has id 7
  int got = 0;
  // Reads more often than there are messages, because the connection notice and the add message
  // come out of the same queue first. The size of 8, a 4-byte header and 4 bytes of data, picks
  // out the two sent above. The sender starts at 99 so that a read which fails to set it shows up.
  for (int i = 0; i < 8; ++i) {
    uint8_t buffer[16];
    uint32_t sender = 99, size = sizeof buffer;
    if (host.provider->ReadMessage(&sender, buffer, &size) && size == 8) {
      EXPECT_EQ(sender, 1u);
      EXPECT_EQ(std::memcmp(buffer, data, 8), 0);
      ++got;
    }
  }
  EXPECT_EQ(got, 2);
}

TEST_F(SessionTransportTest, TwoHostsOnOneMachineAreListedApart) {
  Host("north", "a");
  Host("south", "b");
  Machine& seeker = AddMachine();
  const std::vector<ServiceProviderSession> found = Sessions(seeker);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(std::string(found[0].name), std::string(found[1].name));
  EXPECT_NE(std::memcmp(found[0].address, found[1].address, 16), 0);
  ASSERT_EQ(seeker.provider->Start(&found[0], "c", nullptr), 0);
  const char* joined = found[0].name;
  // The order in which the sessions are listed is not fixed by the test, so the host to check is
  // chosen by the name that was joined.
  Machine& its_host = std::string(joined) == "north" ? machines[0] : machines[1];
  EXPECT_EQ(its_host.link->peers.size(), 1u);
}

TEST_F(SessionTransportTest, SessionOnAnotherNetworkIsFoundByItsListedAddress) {
  SessionSettings far;
  far.bind_address = 0x0A000005;  // 10.0.0.5
  Host("far", "a", far);
  SessionSettings unlisted;
  unlisted.broadcast_address = 0xC0A801FF;  // 192.168.1.255: not the host's network
  EXPECT_TRUE(Sessions(AddMachine(unlisted)).empty());
  // Keeps the broadcast address that just found nothing, so the listed host address alone accounts
  // for the session being found.
  SessionSettings listed = unlisted;
  listed.hosts[0] = 0x0A000005;
  listed.host_count = 1;
  Machine& joiner = Join("far", "b", listed);
  EXPECT_TRUE(joiner.provider->IsConnected());
  EXPECT_EQ(joiner.provider->LocalPlayerId(), 1u);
}

// Ids follow the order of joining, so here a machine's index is also its id. When 0 leaves, the
// lowest id left is 1.
TEST_F(SessionTransportTest, WhenTheHostLeavesTheLowestIdHostsEverywhere) {
  Host("hall", "keeper");
  Join("hall", "one");
  Join("hall", "two");
  Join("hall", "three");
  // Every service notice ends one look, so the machines look a few times.
  for (int r = 0; r < 16; ++r)
    for (Machine& m : machines) m.provider->Receive(kMaskAll);
  const uint32_t leave = 0;
  machines[0].provider->ChangeSettings(kSessionLeavePause, &leave);
  ASSERT_EQ(machines[0].provider->Stop(), 0);
  for (size_t i = 1; i < machines.size(); ++i) {
    Machine& m = machines[i];
    for (int r = 0; r < 8; ++r) m.provider->Receive(kMaskAll);
    // Machine 1 is among those checked: it must report itself as the new host, once, just as the
    // others do.
    EXPECT_EQ(m.seen.hosts, std::vector<uint32_t>{1u}) << i;
    EXPECT_EQ(m.seen.deleted, std::vector<uint32_t>{0u}) << i;
  }
  // The others still reach each other without the host.
  const uint8_t data[4] = {0, 0, 0, 0};
  // Machine 3 sends to id 1, two joiners that never hosted each other. The message is a header
  // alone, with a data length of 0.
  EXPECT_EQ(machines[3].provider->SendMessage(1, data, kSendGuaranteed), 0);
}

// A connection to a joiner under an id its host never announced makes no member: what
// it sends is dropped, a real joiner given that id by the host is a member all the same,
// and the stranger is let go once a join's time has passed.
TEST_F(SessionTransportTest, AJoinerTakesAsMembersOnlyWhomItsHostAnnounced) {
  Host("hall", "keeper");
  Machine& joiner = Join("hall", "digger");
  const host::SessionServiceOps& ops = host::session_service();
  host::SessionAddress at;
  ASSERT_TRUE(ops.local_address(joiner.link->node, &at));
  // The stranger is a bare node of the service without a provider, so the test decides each
  // connection and packet it sends.
  const host::SessionNode stranger = ops.open({0x0A000009, 0}, 4, 4);
  const int32_t peer = ops.connect(stranger, at, 2);  // the id the host gives next
  ASSERT_GE(peer, 0);
  ServeAll();
  // A packet is one kind byte followed by the message, so the message is built at offset 1 and
  // size + 1 bytes are sent.
  uint8_t add[1 + 64] = {kPacketMessage};
  const uint32_t size = ServiceProvider::BuildAddPlayerMessage(add + 1, 2, "intruder");
  ASSERT_TRUE(ops.send(stranger, uint32_t(peer), add, size + 1, true));
  for (int r = 0; r < 8; ++r) joiner.provider->Receive(kMaskAll);
  EXPECT_TRUE(joiner.seen.added.empty());
  ASSERT_EQ(session_link_members(joiner.link).size(), 1u);  // the host

  Join("hall", "miner");
  for (int r = 0; r < 8; ++r) joiner.provider->Receive(kMaskAll);
  std::vector<uint32_t> ids;
  for (const SessionMember& m : session_link_members(joiner.link)) ids.push_back(m.id);
  // The miner gets id 2 although the stranger's connection claimed it first: the host's
  // announcement decides, not the order of connecting.
  EXPECT_EQ(ids, (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(joiner.seen.added, (std::vector<std::pair<uint32_t, std::string>>{{2, "miner"}}));

  auto stranger_connected = [&] {
    // Three slots in use are the host, the miner and the stranger. The stranger is still connected
    // although it is not a member.
    return std::count_if(joiner.link->peers.begin(), joiner.link->peers.end(),
                         [](const LinkPeer& p) { return p.inUse; }) == 3;
  };
  EXPECT_TRUE(stranger_connected());
  // Steps one millisecond past the limit; the pump that follows is what notices the time and drops
  // the stranger.
  host::null::fake_clock_advance(kJoinAnswerMs + 1);
  session_link_pump(joiner.link);
  EXPECT_FALSE(stranger_connected());
  // TearDown closes what the machines hold, so a node opened by a test is closed by that test.
  ops.close(stranger);
}

// Counts the slots in use rather than the length of the list, because a dropped peer may leave an
// unused slot behind.
size_t connections(const Machine& m) {
  return size_t(std::count_if(m.link->peers.begin(), m.link->peers.end(), [](const LinkPeer& p) { return p.inUse; }));
}
host::SessionAddress node_address(const Machine& m) {
  host::SessionAddress at;
  EXPECT_TRUE(host::session_service().local_address(m.link->node, &at));
  return at;
}
constexpr host::SessionAddress kStranger{0x0A000009, 0};  // 10.0.0.9

// Once joining has closed a joiner takes no connection at all, not even for a join's time.
TEST_F(SessionTransportTest, OnceJoiningHasClosedAJoinerRefusesEveryConnectionAtOnce) {
  Host("hall", "keeper");
  Machine& joiner = Join("hall", "digger");
  // Joining is closed on the joiner's own provider, so the outcome does not hang on word from the
  // host arriving first.
  ASSERT_EQ(joiner.provider->AllowNewPlayers(0), 0);
  const host::SessionServiceOps& ops = host::session_service();
  const host::SessionNode stranger = ops.open(kStranger, 4, 4);
  ASSERT_GE(ops.connect(stranger, node_address(joiner), 2), 0);
  // The clock is not moved, so the connection has to go in this one pump and not by running out of
  // time.
  session_link_pump(joiner.link);
  EXPECT_EQ(connections(joiner), 1u);  // the host's
  ops.close(stranger);
}

// A stranger who connects to a joiner as often as its node takes connections, under ids
// nobody announced, holds only a few of them, and the next player joins all the same.
TEST_F(SessionTransportTest, OneAddressHoldsAFewOfAJoinersConnectionsAndThePlayersStillJoin) {
  Host("hall", "keeper");
  Machine& joiner = Join("hall", "digger");
  const host::SessionServiceOps& ops = host::session_service();
  // The stranger's node has room for as many connections as it tries, so its own limits do not
  // explain the count below.
  const host::SessionNode stranger = ops.open(kStranger, kMaxProviderPlayers, kMaxProviderPlayers);
  // Ids start at 2 because 0 is the host and 1 the joiner itself.
  for (uint32_t id = 2; id < 2 + kMaxProviderPlayers; ++id) ops.connect(stranger, node_address(joiner), id);
  ServeAll();
  EXPECT_EQ(connections(joiner), 1 + kJoiningPerAddress);
  Machine& late = Join("hall", "miner");
  EXPECT_TRUE(late.provider->IsConnected());
  ops.close(stranger);
}

// On the host, joiners from one address that have not said their names are a few at
// once, are no members (a player from elsewhere who joins meanwhile is not sent to them),
// and are let go when they have not said them within a join's time.
TEST_F(SessionTransportTest, TheHostHoldsAFewUnnamedJoinersOfOneAddressForAJoinsTime) {
  Machine& host = AddMachine();
  // Eight places instead of the usual four leave seven free, so the five connections below would
  // fit and the limit for one address is what cuts them down.
  ASSERT_EQ(host.provider->Start("hall", "keeper", 8, nullptr), 0);
  const host::SessionServiceOps& ops = host::session_service();
  const host::SessionNode stranger = ops.open(kStranger, 8, 8);
  // Connecting with kNewPlayerWord asks the host for a place instead of claiming an id, as the
  // strangers on a joiner do.
  for (int i = 0; i < 5; ++i) ops.connect(stranger, node_address(host), kNewPlayerWord);
  ServeAll();
  EXPECT_EQ(connections(host), kJoiningPerAddress);
  Machine& joiner = Join("hall", "digger");
  ASSERT_TRUE(joiner.provider->IsConnected());
  // Had the host announced the unnamed joiners, the digger would list them here too.
  EXPECT_EQ(session_link_members(joiner.link).size(), 1u);  // the host
  host::null::fake_clock_advance(kJoinAnswerMs + 1);
  session_link_pump(host.link);
  ASSERT_EQ(connections(host), 1u);
  EXPECT_EQ(std::string(session_link_members(host.link)[0].name), "digger");
  ops.close(stranger);
}

// Joiners that never say their names keep no player out of a session of four: with a
// stranger's silent ones on the host, players from elsewhere take every place, and a
// silent one that says its name once the places are taken is refused.
TEST_F(SessionTransportTest, SilentJoinersTakeNoPlaceAndOneThatNamesItselfWhenFullIsRefused) {
  Machine& host = Host("hall", "keeper");
  const host::SessionServiceOps& ops = host::session_service();
  const host::SessionNode stranger = ops.open(kStranger, 8, 8);
  std::vector<uint32_t> silent;
  for (uint32_t i = 0; i < kJoiningPerAddress; ++i)
    silent.push_back(uint32_t(ops.connect(stranger, node_address(host), kNewPlayerWord)));
  ServeAll();
  ASSERT_EQ(connections(host), kJoiningPerAddress);
  for (const char* player : {"digger", "miner", "delver"})
    EXPECT_TRUE(Join("hall", player).provider->IsConnected()) << player;
  // The member list leaves out the machine itself, so three members and the keeper fill the four
  // places.
  ASSERT_EQ(session_link_members(host.link).size(), 3u);

  // The hello is a kind byte and a name field of fixed length. The 9 bytes copied are the eight
  // letters and their terminator; the rest stays zero.
  uint8_t hello[1 + kNetNameBytes] = {kPacketHello};
  std::memcpy(hello + 1, "intruder", 9);
  ASSERT_TRUE(ops.send(stranger, silent[0], hello, sizeof hello, true));
  session_link_pump(host.link);
  EXPECT_EQ(session_link_members(host.link).size(), 3u);
  bool refused = false, dropped = false;
  host::SessionEvent e;
  uint8_t packet[64];
  // Drains the stranger's events without waiting until none is left. The refusal, a packet of the
  // kind byte alone, and the disconnect are separate events, so the flags gather over the rounds;
  // events of the other silent connections are passed over.
  while (ops.service(stranger, 0, &e, packet, sizeof packet) && e.kind != host::SessionEventKind::kNothing) {
    if (e.peer != silent[0]) continue;
    refused |= e.kind == host::SessionEventKind::kPacket && e.size == 1 && packet[0] == kPacketRefused;
    dropped |= e.kind == host::SessionEventKind::kDisconnect;
  }
  EXPECT_TRUE(refused && dropped);
  ops.close(stranger);
}

// A discovery query is as long as the largest answer; a shorter one gets no answer.
TEST_F(SessionTransportTest, DiscoveryAnswersOnlyAQueryAsLongAsTheLargestAnswer) {
  Machine& host = Host("hall", "keeper");
  const host::SessionServiceOps& ops = host::session_service();
  const host::ProbeSocket asker = ops.probe_open({0x0A000007, 0}, false);
  // The 20 bytes are the 4-byte tag and the 16-byte game id, a query with its fields filled but no
  // padding. The next is one byte short, and the last has exactly the length needed.
  for (const uint32_t size : {20u, kDiscoveryQueryBytes - 1, kDiscoveryQueryBytes}) {
    std::vector<uint8_t> query(size, 0);
    std::memcpy(query.data(), "GSQ1", 4);
    std::memcpy(query.data() + 4, kApplicationGuid, 16);
    ASSERT_TRUE(ops.probe_send(asker, query.data(), size, {0, host.link->settings.discovery_port}));
    session_link_pump(host.link);
    // One byte longer than the longest query, so an answer that exceeds it would show in the
    // length instead of being cut to fit.
    uint8_t answer[kDiscoveryQueryBytes + 1];
    uint32_t got = 0;
    host::SessionAddress from;
    const bool answered = ops.probe_receive(asker, answer, sizeof answer, &got, &from);
    EXPECT_EQ(answered, size == kDiscoveryQueryBytes) << size;
    if (answered) EXPECT_LE(got, size);
  }
  ops.probe_close(asker);
}

TEST_F(SessionTransportTest, EnumerateServicesReportsTheSessionServiceAsIndexThree) {
  std::vector<std::string> names;
  ASSERT_EQ(KyNetwork_EnumerateServices([](const char* name, void* user) {
              static_cast<std::vector<std::string>*>(user)->push_back(name);
            }, &names), 0);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[3], kSessionServiceName);
  // One 8-byte block for each of the four slots, 32 bytes in all, matching the counts passed to
  // Init.
  uint8_t blocks[4 * 8] = {};
  NetPlayerInfo info[4];
  EXPECT_EQ(KyNetwork_Init(kServiceSessionFirst, kApplicationGuid, 4, blocks, 8, info, nullptr), 0);
  // Stops before TearDown, while the twin of the service is still installed.
  KyNetwork_Stop();
}

TEST(SessionSettingsFile, ReadsItsKeysAndKeepsDefaultsForAnythingElse) {
  const SessionSettings s = parse_session_settings(
      "# the club\n"
      "bind_address = 10.0.0.2\r\n"
      "session_port = 4000\n"
      "discovery_port = 70000\n"   // not a port: the default stays
      "broadcast_address = 10.0.0.255\n"
      "host = 192.168.20.7\n"
      "host = not.an.address\n"
      "host=10.1.1.1\n"
      "port = 5\n");
  EXPECT_EQ(s.bind_address, 0x0A000002u);
  EXPECT_EQ(s.session_port, 4000);
  EXPECT_EQ(s.discovery_port, SessionSettings{}.discovery_port);
  EXPECT_EQ(s.broadcast_address, 0x0A0000FFu);
  ASSERT_EQ(s.host_count, 2);
  EXPECT_EQ(s.hosts[0], 0xC0A81407u);
  EXPECT_EQ(s.hosts[1], 0x0A010101u);
  std::string many;
  // Writes twelve hosts, more than the list holds; the surplus is dropped and the count stops at
  // the limit.
  for (int i = 0; i < 12; ++i) many += "host = 10.0.0." + std::to_string(i + 1) + "\n";
  EXPECT_EQ(parse_session_settings(many).host_count, kMaxListedHosts);
}

TEST(SessionDiscoveryAnswer, MalformedAnswersAreRefusedAndNamesCut) {
  // The smallest valid answer: the tag at 0, the game id at 4, the name in bytes 40 to 71 and the
  // member count at 72. The count is 0, so nothing follows it.
  std::vector<uint8_t> good(73, 0);
  std::memcpy(good.data(), "GSA1", 4);
  std::memcpy(good.data() + 4, kApplicationGuid, 16);
  std::memset(good.data() + 40, 'n', 32);  // a name without its end
  FoundSession s;
  ASSERT_TRUE(decode_discovery_answer(good.data(), 73, kApplicationGuid, &s));
  EXPECT_EQ(std::string(s.name), std::string(31, 'n'));

  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
    size_t size;
  };
  // Each case spoils one thing. The answer with 33 members is given the full 73 + 33 * 43 = 1492
  // bytes, so its length agrees with its count and the limit on members has to refuse it. The last
  // case writes the letter already there and differs in length alone.
  const Case cases[] = {
      {"wrong magic", 0, 'X', 73},
      {"another game", 4, 0xEE, 73},
      {"members it does not hold", 72, 1, 73},
      {"more members than a session holds", 72, 33, 73 + 33 * 43},
      {"cut short", 0, 'G', 72},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    bad.resize(c.size);
    bad[c.offset] = c.value;
    EXPECT_FALSE(decode_discovery_answer(bad.data(), static_cast<uint32_t>(bad.size()), kApplicationGuid, &s))
        << c.what;
  }
}

}  // namespace
