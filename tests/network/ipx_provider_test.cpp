// The datagram transport on the in-process network: discovery, joining, data and the
// checks on who may send what. The clock runs fast (ScaledClock), so the transport's
// waits of seconds pass in a moment.
#include <gtest/gtest.h>

#include "host/datagram_injector.h"
#include "host/null/datagram_null.h"
#include "host/null/fake_clock.h"
#include "network/datagram_settings.h"
#include "tests/network/ipx_fixture.h"

namespace {

using namespace ipx_test;
using namespace ipx;

// Gives each test the fast clock and the in-process network before its body opens a socket, and
// takes them away in the reverse order afterwards. The machines and peers are locals of the test
// body, so they are destroyed, and their providers released, while both are still installed.
class IPXTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    ScaledClock::install();
    host::null::datagram_null_install();
  }
  void TearDown() override {
    host::null::datagram_null_uninstall();
    ScaledClock::uninstall();
  }
};

// Joins `peer` to the host at `host_at` by hand; the slot the host gave, or -1.
int join_by_hand(RawPeer& peer, host::DatagramAddress host_at, const char* name = "raw") {
  // The host's answer to this query carries the session number that the join must repeat, so the
  // two exchanges cannot be swapped or merged.
  const auto query = RawPeer::Packet<IPXQueryHost>(kTagQueryHost);
  peer.Send(&query, sizeof query, host_at);
  std::vector<uint8_t> reply;
  // Next waits up to two seconds of real time. A host that does not answer therefore shows up as
  // -1, here or at the second wait below.
  if (!peer.Next(kTagHostInfo, &reply)) return -1;
  const auto session_number = reinterpret_cast<const IPXHostInfo*>(reply.data())->session_number;
  const IPXConnectJoin join = peer.Join(session_number, name);
  peer.Send(&join, sizeof join, host_at);
  if (!peer.Next(kTagNewPlayer, &reply)) return -1;
  return int(reinterpret_cast<const IPXNewPlayer*>(reply.data())->slot.id);
}

// Collects the first byte after the four-byte stub from each message of `type`, in order of
// arrival. The tests put an index or counter there to tell messages apart; where just the number
// of messages matters, the size of the result is used. A message of that type must be at least
// five bytes long.
std::vector<uint8_t> bodies(const std::vector<Message>& messages, uint32_t type) {
  std::vector<uint8_t> out;
  for (const Message& m : messages)
    if (m.type() == type) out.push_back(m.bytes[4]);
  return out;
}

// --- Discovery -------------------------------------------------------------------

TEST_F(IPXTransport, TwoHostsOnOneMachineAreListedApartByNode) {
  Machine north, south, client;
  ASSERT_EQ(north.Host("north"), 0);
  ASSERT_EQ(south.Host("south"), 0);
  std::vector<ServiceProviderSession> found;
  // The list is assigned inside the condition, so `found` keeps the very list that had two
  // entries.
  ASSERT_TRUE(eventually([&] { return (found = client.Sessions()).size() == 2; }));
  IPXAddress a, b;
  std::memcpy(&a, found[0].address, 16);
  std::memcpy(&b, found[1].address, 16);
  EXPECT_NE(std::memcmp(a.node, b.node, 6), 0);
  EXPECT_EQ(std::memcmp(a.node, b.node, 4), 0);  // the same machine's address, other ports
  std::vector<std::string> names{found[0].name, found[1].name};
  // The order in which the two hosts are listed is not part of the test, so the names are sorted
  // before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"north", "south"}));
}

// One thread plays both machines here, on the fake clock, so every step of the
// discovery is visible and time moves only when the test says.
TEST_F(IPXTransport, ASilentSessionDisappearsAndTheHostAdvertisesAgain) {
  host::null::fake_clock_install(100000);
  // The listener is open before the host starts, or it would miss the advertisement sent on
  // starting. It shares the discovery port with the providers, hence the reuse flag.
  RawPeer listener({host::kAnyAddress, kDiscoverySocket}, true);
  IPXServiceProvider host({host::kLoopbackAddress, kBroadcast}, 4), client({host::kLoopbackAddress, kBroadcast}, 4);
  ASSERT_EQ(host.Init(kGuid, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(client.Init(kGuid, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(host.Start("cellar", "host", 4, nullptr), 0);
  // RawPeer compares these four bytes with the start of each datagram. The cast is needed because
  // 0xBE does not fit a signed char and would be a narrowing error in the braces.
  const char kResponse[] = {0, 2, 0x08, char(0xBE)};
  EXPECT_EQ(listener.Count(kResponse, 20), 1);  // advertised once on starting

  // Counts the sessions the client lists now. Count and Next measure real time, so the listener's
  // 20 ms windows still end while the fake clock stands still.
  auto listed = [&] {
    int n = 0;
    client.Enumerate([](const ServiceProviderSession*, void* u) { ++*static_cast<int*>(u); }, &n);
    return n;
  };
  // The host has no thread here and handles waiting packets when it is called. The peek is made
  // for that effect, and its results are ignored.
  auto serve = [&] {
    uint32_t size = 0, sender = 0;
    host.PeekMessage(&sender, nullptr, &size);
  };
  // Looking and serving alternate, so that a query from the client can be answered before the next
  // look. After nine servings without a listing `rounds` reaches 10 and the assertion below fails.
  int rounds = 0;
  while (listed() == 0 && ++rounds < 10) serve();
  ASSERT_LT(rounds, 10);
  // Stops 50 ms short of the limit; the next advance of 100 ms goes 50 ms past it. The host must
  // not be served in between, since a fresh answer could renew the session.
  host::null::fake_clock_advance(kSessionForgottenAfter - 50);
  EXPECT_EQ(listed(), 1);  // heard from 7 s ago at most: still there
  host::null::fake_clock_advance(100);
  EXPECT_EQ(listed(), 0);

  listener.Count(kResponse, 20);  // the answers to the client's queries
  // The advances so far add up to kSessionForgottenAfter + 50, so this one brings the total to
  // kReadvertiseAfter - 150, too early for an advertisement. The 300 ms that follow bring it to
  // kReadvertiseAfter + 150, when one is due.
  host::null::fake_clock_advance(kReadvertiseAfter - kSessionForgottenAfter - 200);
  serve();
  EXPECT_EQ(listener.Count(kResponse, 20), 0);
  host::null::fake_clock_advance(300);
  serve();
  EXPECT_EQ(listener.Count(kResponse, 20), 1);
  host.Release();
  client.Release();
}

// --- Joining ---------------------------------------------------------------------

TEST_F(IPXTransport, JoinersSeeTheHostsSlotOrder) {
  Machine host, a, b, c;
  ASSERT_EQ(host.Host(), 0);
  // The joins run one after another, each returning before the next starts, which is what fixes
  // the slots as 1, 2 and 3.
  ASSERT_EQ(a.Join("ash"), 0);
  ASSERT_EQ(b.Join("birch"), 0);
  ASSERT_EQ(c.Join("cedar"), 0);
  auto order = [](const std::vector<ServiceProviderPlayer>& players) {
    std::vector<std::pair<uint32_t, std::string>> o;
    for (const auto& p : players) o.emplace_back(p.id, p.name);
    return o;
  };
  const auto expected = std::vector<std::pair<uint32_t, std::string>>{{0, "host"}, {1, "ash"}, {2, "birch"}, {3, "cedar"}};
  // The first joiner learns of slots 2 and 3 after its own join has returned, so its list is
  // polled instead of being read once.
  ASSERT_TRUE(eventually([&] { return order(host.Players()) == expected && order(a.Players()) == expected; }));
  EXPECT_EQ(order(b.Players()), expected);
  EXPECT_EQ(order(c.Players()), expected);
  const auto seen_by_b = b.Players();
  for (const auto& p : seen_by_b) {
    EXPECT_EQ(p.isLocal != 0, p.id == 2);
    EXPECT_EQ(p.isHost != 0, p.id == 0);
  }
  // The first joiner heard of the later ones through the host's session-add packets.
  EXPECT_EQ(bodies(a.Received(), kMsgAddPlayer).size(), 2u);
}

TEST_F(IPXTransport, ARepeatedJoinGetsTheSameSlotAndAFullSessionRefuses) {
  Machine host, late;
  // With a limit of two, the host in slot 0 and one joiner in slot 1 fill the session.
  ASSERT_EQ(host.Host("pair", "host", 2), 0);
  RawPeer joiner, stranger;
  ASSERT_EQ(join_by_hand(joiner, host.address()), 1);
  ASSERT_EQ(join_by_hand(joiner, host.address()), 1);  // its HVNP was lost, say: the same slot again
  EXPECT_EQ(host.Players().size(), 2u);
  // The stranger is refused by silence: a wait in join_by_hand runs out and gives -1.
  EXPECT_EQ(join_by_hand(stranger, host.address()), -1);
  EXPECT_EQ(late.Join("late"), -1);
  EXPECT_EQ(host.Players().size(), 2u);
}

// A machine outside the session reads its player list from the host, page by page.
TEST_F(IPXTransport, APlayerListIsReadWithoutJoining) {
  Machine host, guest, onlooker;
  ASSERT_EQ(host.Host(), 0);
  ASSERT_EQ(guest.Join("guest"), 0);
  std::vector<ServiceProviderSession> found;
  ASSERT_TRUE(eventually([&] { return !(found = onlooker.Sessions()).empty(); }));
  std::vector<std::pair<std::string, uint32_t>> players;
  // The provider belongs to the onlooker's thread, so the call goes through Run. The callback
  // captures nothing and reaches the list through the user pointer; the name is copied into a
  // string before the callback returns.
  const int result = onlooker.Run([&] {
    return onlooker.provider().Enumerate(&found[0], [](const ServiceProviderPlayer* p, void* u) {
      static_cast<std::vector<std::pair<std::string, uint32_t>>*>(u)->emplace_back(p->name, p->isHost);
    }, &players);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(players, (std::vector<std::pair<std::string, uint32_t>>{{"host", 1}, {"guest", 0}}));
  EXPECT_EQ(host.Players().size(), 2u);  // asking did not join
}

// --- Data ------------------------------------------------------------------------

TEST_F(IPXTransport, AMessageMustFitTheDataPacket) {
  Machine host, client;
  ASSERT_EQ(host.Host(), 0);
  ASSERT_EQ(client.Join("guest"), 0);
  struct Case {
    uint32_t body;  // bytes after the stub
    int result;
  };
  // The packet holds 530 bytes of a message, stub included.
  for (const Case c : {Case{526, 0}, Case{527, -1}, Case{531, -1}}) {
    // The four extra bytes are the stub: a body of 526 makes 530 bytes and just fits, while 527
    // makes 531 and is refused.
    std::vector<uint8_t> message(c.body + 4, 0);
    write_u32le(message.data(), make_message_stub(c.body, kMsgUnidirectional, 0));
    // Keeps the low byte of the length, so 526 is marked 14, 527 would be 15 and 531 would be 19.
    // A refused message that got through would be recognised by its mark.
    message[4] = uint8_t(c.body);
    for (const uint32_t mode : {kSendPlain, kSendGuaranteed})
      EXPECT_EQ(host.Run([&] { return host.provider().SendMessage(1, message.data(), mode); }), c.result) << c.body;
  }
  ASSERT_TRUE(eventually([&] { return bodies(client.Received(), kMsgUnidirectional).size() >= 2; }));
  const auto got = client.Received();
  // The two entries are the plain and the guaranteed copy of the one length that fits. The wait
  // above accepts two or more, so this comparison is what rules out extra copies.
  ASSERT_EQ(bodies(got, kMsgUnidirectional), (std::vector<uint8_t>{uint8_t(526), uint8_t(526)}));
  EXPECT_EQ(got.back().bytes.size(), 530u);
}

TEST_F(IPXTransport, GuaranteedMessagesArriveOnceAndInOrderThroughLoss) {
  Machine host, client;
  ASSERT_EQ(host.Host(), 0);
  ASSERT_EQ(client.Join("guest"), 0);
  // Joining may already have left messages in the client's list, and the wait below counts
  // messages of all types, so it starts from this number.
  const size_t before = client.Received().size();
  // Installed after the join, so the faults fall on the data and its acknowledgements and not on
  // the setup.
  host::datagram_injector_install({3, 30, 20});
  for (uint8_t i = 0; i < 40; ++i) {
    uint8_t message[8] = {};
    write_u32le(message, make_message_stub(4, kMsgUnidirectional, 0));
    message[4] = i;
    ASSERT_EQ(host.Run([&] { return host.provider().SendMessage(1, message, kSendGuaranteed); }), 0) << int(i);
  }
  ASSERT_TRUE(eventually([&] { return client.Received().size() >= before + 40; }));
  host::datagram_injector_uninstall();
  std::vector<uint8_t> expected(40);
  for (uint8_t i = 0; i < 40; ++i) expected[i] = i;
  // Comparing the whole list catches a lost, repeated or reordered message, which the count in the
  // wait above would not.
  EXPECT_EQ(bodies(client.Received(), kMsgUnidirectional), expected);
  // Makes sure the run really lost datagrams; without that the test could pass on a perfect
  // network.
  EXPECT_GT(host::datagram_injector_counts().lost, 0u);
}

// Sequences the receiver sees, and whether each is delivered: a repeat of the last is
// only acknowledged; a jump (the sender gave one up) is delivered and followed.
TEST_F(IPXTransport, DuplicatesAreDeliveredOnceAndAGapDoesNotWedgeTheReceiver) {
  Machine host;
  ASSERT_EQ(host.Host(), 0);
  RawPeer member;
  ASSERT_EQ(join_by_hand(member, host.address()), 1);
  struct Step {
    uint8_t sequence;
    bool delivered;
  };
  // A packet counts as a repeat when its sequence equals the one before it, not when it is lower
  // or was seen earlier. So 2 after 3 is delivered, and so is the 3 that follows it.
  const Step steps[] = {{0, true}, {0, false}, {1, true}, {3, true}, {3, false}, {2, true}, {3, true}, {4, true}};
  std::vector<uint8_t> expected;
  uint8_t counter = 10;
  for (const Step& s : steps) {
    // The counter rises for each packet, repeats included, and Data copies it into the message
    // body. The first packet carries 11, and the delivered ones come out as 11, 13, 14, 16, 17,
    // 18.
    const auto p = RawPeer::Data(kTagData, 1, ++counter, s.sequence, 4);
    member.Send(&p, sizeof p, host.address());
    std::vector<uint8_t> ack;
    // Waiting for the acknowledgement before the next step keeps the packets in order, and shows
    // that a repeat is acknowledged too.
    ASSERT_TRUE(member.Next(kTagDataAck, &ack)) << int(s.sequence);
    EXPECT_EQ(reinterpret_cast<const IPXDataAck*>(ack.data())->counter, counter);
    if (s.delivered) expected.push_back(counter);
  }
  ASSERT_TRUE(eventually([&] { return bodies(host.Received(), kMsgSystemUser).size() >= expected.size(); }));
  EXPECT_EQ(bodies(host.Received(), kMsgSystemUser), expected);
}

// --- Who may send what -----------------------------------------------------------

TEST_F(IPXTransport, PacketsFromTheWrongAddressOrForTheWrongSlotAreDropped) {
  Machine host, client;
  ASSERT_EQ(host.Host(), 0);
  ASSERT_EQ(client.Join("guest"), 0);
  RawPeer member, stranger;
  ASSERT_EQ(join_by_hand(member, host.address()), 2);
  // The client must know the member before the forged packets go out, since the player counts and
  // the single arrival checked at the end include it.
  ASSERT_TRUE(eventually([&] { return client.Players().size() == 3; }));
  const host::DatagramAddress host_at = host.address(), client_at = client.address();
  // The slots are copied by value on the host's thread, so the test can use them later without
  // touching the provider.
  IPXSlot client_slot = host.Run([&] { return *host.provider().Slot(1); });
  IPXSlot member_slot = host.Run([&] { return *host.provider().Slot(2); });

  auto session = [](const char* tag, uint32_t sender, const IPXSlot& slot) {
    auto p = RawPeer::Packet<IPXSessionPacket>(tag, sender);
    p.header.counter = 99;
    p.slot = slot;
    return p;
  };
  // The member's own record under the unused slot number 3. If the client accepted the add, its
  // list would grow from three players to four.
  IPXSlot newcomer = member_slot;
  newcomer.id = 3;
  struct Case {
    const char* what;
    RawPeer* from;
    host::DatagramAddress to;
    std::vector<uint8_t> packet;
  };
  // Turns a packet into raw bytes. A smaller `size` cuts off its end, as the short data packet
  // below does; a larger one would read past the packet.
  auto bytes = [](const auto& p, size_t size = sizeof(p)) {
    const auto* b = reinterpret_cast<const uint8_t*>(&p);
    return std::vector<uint8_t>(b, b + size);
  };
  // The data packets carry the counters 1 to 5, which end up in their bodies, so a wrongly
  // delivered one can be told from the honest packet's 42.
  const Case cases[] = {
      {"data claiming the member, from a stranger", &stranger, host_at, bytes(RawPeer::Data(kTagDataPlain, 2, 1, 0, 4))},
      {"data claiming the client, from the member", &member, host_at, bytes(RawPeer::Data(kTagDataPlain, 1, 2, 0, 4))},
      {"data from a sender outside the table", &member, host_at, bytes(RawPeer::Data(kTagDataPlain, 9, 3, 0, 4))},
      {"data from sender 2^32-1", &member, host_at, bytes(RawPeer::Data(kTagData, 0xFFFFFFFFu, 4, 0, 4))},
      {"data one byte short", &member, host_at, bytes(RawPeer::Data(kTagDataPlain, 2, 5, 0, 4), 541)},
      {"a delete from a stranger claiming the host", &stranger, client_at, bytes(session(kTagSessionDelete, 0, member_slot))},
      {"a delete of the host by the member", &member, host_at, bytes(session(kTagSessionDelete, 2, *host.Run([&] { return host.provider().Slot(0); })))},
      {"a delete of the client by the member", &member, client_at, bytes(session(kTagSessionDelete, 2, client_slot))},
      {"an add from the member", &member, client_at, bytes(session(kTagSessionAdd, 2, newcomer))},
      {"a join claiming the client's address", &stranger, host_at, [&] {
         auto j = stranger.Join(1, "thief");
         // The record inside the join now names the client while the datagram itself comes from
         // the stranger's socket.
         j.address = client_slot.address;
         return bytes(j);
       }()},
  };
  for (const Case& c : cases) c.from->Send(c.packet.data(), uint32_t(c.packet.size()), c.to);
  // Then one honest packet each way, which must arrive after them.
  const auto honest = RawPeer::Data(kTagDataPlain, 2, 42, 0, 4);
  member.Send(&honest, sizeof honest, host_at);
  ASSERT_TRUE(eventually([&] { return !bodies(host.Received(), kMsgSystemUser).empty(); }));
  // Exactly one entry, 42, means none of the forged data was delivered before the honest packet.
  EXPECT_EQ(bodies(host.Received(), kMsgSystemUser), std::vector<uint8_t>{42});
  EXPECT_EQ(host.Players().size(), 3u);
  EXPECT_EQ(client.Players().size(), 3u);
  EXPECT_TRUE(bodies(client.Received(), kMsgDeletePlayer).empty());
  EXPECT_EQ(bodies(client.Received(), kMsgAddPlayer).size(), 1u);  // the member's own arrival
  std::vector<uint8_t> ignored;
  // Silence can be shown only by waiting, so each check gives an answer 100 ms of real time to
  // turn up.
  EXPECT_FALSE(stranger.Next(kTagNewPlayer, &ignored, 100));
  EXPECT_FALSE(stranger.Next(kTagSessionAck, &ignored, 100));
}

// A player that never acknowledges a session packet is dropped by its sender, and
// the others are told.
// A session add goes again to every player, an acknowledging one too, until all
// have answered: a player whose acknowledgement was lost still hears it.
TEST_F(IPXTransport, ASessionAddIsRepeatedToEveryPlayerUntilAllHaveAnswered) {
  Machine host;
  ASSERT_EQ(host.Host(), 0);
  const host::DatagramAddress at = host.address();
  RawPeer first, silent, last;
  // Waits for the next session add sent to `peer` and answers it with the add's own counter and
  // the peer's slot number and address. False when no add comes within the two seconds of Next.
  auto acknowledge = [&at](RawPeer& peer, uint32_t id) {
    std::vector<uint8_t> add;
    if (!peer.Next(kTagSessionAdd, &add)) return false;
    auto ack = RawPeer::Packet<IPXSessionPacket>(kTagSessionAck, id);
    ack.header.counter = reinterpret_cast<const IPXSessionPacket*>(add.data())->header.counter;
    ack.slot.id = id;
    ack.slot.address = peer.record();
    peer.Send(&ack, sizeof ack, at);
    return true;
  };
  ASSERT_EQ(join_by_hand(first, at), 1);
  ASSERT_EQ(join_by_hand(silent, at), 2);
  // This answers the add that announces slot 2.
  ASSERT_TRUE(acknowledge(first, 1));
  ASSERT_EQ(join_by_hand(last, at), 3);
  ASSERT_TRUE(acknowledge(first, 1));  // the add of slot 3; slot 2 keeps silent
  // Count stops once 400 ms of real time, 1.6 s on the transport's clock, pass without another
  // add. Five or more after the acknowledgement show that the first peer is still being sent to
  // while slot 2 is silent.
  EXPECT_GE(first.Count(kTagSessionAdd, 400), 5);
}

TEST_F(IPXTransport, ASilentPlayerIsDropped) {
  Machine host, later;
  ASSERT_EQ(host.Host(), 0);
  RawPeer silent;
  ASSERT_EQ(join_by_hand(silent, host.address()), 1);
  ASSERT_EQ(later.Join("later"), 0);  // the host's session-add to the silent player goes unanswered
  // Three players were in once the second join returned, so two on both sides means the silent one
  // has gone.
  ASSERT_TRUE(eventually([&] { return host.Players().size() == 2 && later.Players().size() == 2; }))
      << host.Players().size() << " " << later.Players().size() << " " << host::null::fake_clock_now();
  for (Machine* m : {&host, &later}) {
    const auto players = m->Players();
    EXPECT_EQ(players[0].id, 0u);
    // The remaining player keeps slot number 2; the gap at 1 is not closed by renumbering.
    EXPECT_EQ(players[1].id, 2u);
  }
  // The shorter player list and the delete message are seen separately, so the message gets a wait
  // of its own.
  ASSERT_TRUE(eventually([&] { return !bodies(later.Received(), kMsgDeletePlayer).empty(); }));
  for (const Message& m : later.Received()) {
    if (m.type() == kMsgDeletePlayer) {
      // The id is read from the four bytes after the stub. A message too short to hold one gives
      // 2^32-1 and fails here.
      EXPECT_EQ(m.id(), 1u);
    }
  }
}

}  // namespace

TEST(DatagramSettingsFile, ReadsItsTwoAddressesAndKeepsDefaultsForAnythingElse) {
  const DatagramSettings s = parse_datagram_settings(
      "# the LAN\n"
      "  bind_address =192.168.1.20 \r\n"
      "broadcast_address = 300.1.1.1\n"  // not an address: the default stays
      "port = 9\n"
      "bind_address\n");
  EXPECT_EQ(s.bind_address, 0xC0A80114u);
  EXPECT_EQ(s.broadcast_address, DatagramSettings{}.broadcast_address);
  // The text has no line end, so a last line without one must be read as well.
  EXPECT_EQ(parse_datagram_settings("broadcast_address=192.168.1.255").broadcast_address, 0xC0A801FFu);
}
