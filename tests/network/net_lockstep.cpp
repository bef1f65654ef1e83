// net_lockstep: machines that play lock-step turns of made-up blocks over the datagram
// transport, each in its own process, and print a hash of every turn's exchange buffer.
// Equal output on every machine proves the exchange delivered the same blocks to all.
//
//   net_lockstep --spawn N [--turns T] [--loss P] [--reorder P] [--limit S] [--keep DIR]
//       starts one host and N-1 joiners of a fresh session on this machine, waits for
//       them (at most S seconds, then kills them) and compares their outputs; exit 0
//       when all agree.
//   net_lockstep --host N | --join  --session NAME [--turns T] [--bind IP] [--broadcast IP]
//                [--loss P --reorder P --seed S] [--limit S]
//       one machine: the host waits for N players, a joiner finds the session by name.
//       Loss and reordering start once every player is in.
//   Players who go (with --spawn): --host-leaves-after T (the host leaves cleanly after
//   T turns), --kill I --kill-at T (machine I is killed with SIGKILL after T turns);
//   --silence MS shortens the time after which a silent peer is given up;
//   --host-dies-at T --reaching K: the host kills itself with SIGKILL in the middle of
//   broadcasting turn T's composite, which reached its K-th receiver only.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/datagram.h"
#include "host/datagram_injector.h"
#include "network/KyNetwork.h"
#include "network/datagram_settings.h"
#include "network/ipx_packets.h"
#include "tests/network/lockstep_machines.h"

namespace {

using namespace lockstep_machines;

constexpr uint32_t kSlots = 4;

struct Options : CommonOptions {
  uint32_t loss = 0, reorder = 0, seed = 1;
  uint32_t host_dies_at = 0, reaching = 0;
  std::string keep;
  Options() { bind = "127.0.0.1"; }
};

// The host's death in the middle of a broadcast, as SIGKILL strikes between two sends:
// the datagrams below the sockets are watched, and the composite of the fatal turn
// goes out only to the K-th receiver it is sent to, the ones before it are lost, and
// the process ends right after it.
struct Death {
  uint32_t turn = 0, reaching = 0;
  uint32_t playing = 0;      // the turn being played
  uint32_t composites = 0;   // sent in the fatal turn
  const host::DatagramOps* inner = nullptr;
  host::DatagramOps ops{};
};
Death death;

bool is_composite(const void* data, uint32_t size) {
  if (size != sizeof(IPXDataPacket)) return false;
  const auto* p = static_cast<const IPXDataPacket*>(data);
  return message_size(p->message) == kSlots * kBlock && stub_type(read_u32le(p->message)) == kMsgUserData;
}

bool send_until_death(host::DatagramSocket s, const void* data, uint32_t size, host::DatagramAddress to) {
  if (death.playing != death.turn || !is_composite(data, size)) return death.inner->send(s, data, size, to);
  if (++death.composites < death.reaching) return true;
  death.inner->send(s, data, size, to);
  raise(SIGKILL);
  return true;
}

void arm_death(const Options& o) {
  if (o.host_dies_at == 0 || o.join) return;
  death.turn = o.host_dies_at;
  death.reaching = o.reaching;
  death.inner = host::datagram_ops();
  death.ops = *death.inner;
  death.ops.send = send_until_death;
  host::set_datagram_ops(&death.ops);
}

int play(const Options& o) {
  DatagramSettings settings;
  if (!host::parse_ipv4(o.bind.c_str(), &settings.bind_address) ||
      !host::parse_ipv4(o.broadcast.c_str(), &settings.broadcast_address))
    return 2;
  set_datagram_settings(&settings);
  host::datagram_injector_install({o.seed, 0, 0});
  arm_death(o);
  uint8_t buffer[kSlots * kBlock] = {};
  NetPlayerInfo info[kSlots] = {};
  if (KyNetwork_Init(kServiceDatagram, kApplicationGuid, kSlots, buffer, kBlock, info, nullptr) != 0) {
    std::fprintf(stderr, "net_lockstep: the datagram transport did not start\n");
    return 1;
  }
  apply_silence(o);
  uint32_t local = 0;
  const Meeting meeting{"net_lockstep", o.join, o.session, uint32_t(o.host_players), kSlots, o.limit_s * 1000, 20, 0};
  if (!meet(meeting, &local)) return 1;
  std::fprintf(stderr, "net_lockstep: slot %u, %u players\n", local, active_players(kSlots));
  host::datagram_injector_set(o.loss, o.reorder);
  play_turns("net_lockstep", local, turns_to_play(o), kSlots, buffer, [](uint32_t turn) { death.playing = turn; });
  host::datagram_injector_set(0, 0);
  if (stays_for_the_others(o)) serve_until(o.limit_s * 1000, [] { return active_players(kSlots) <= 1; }, 0);
  KyNetwork_Stop();
  host::datagram_injector_uninstall();
  return 0;
}

// Starts the machines, bounds their time and compares what they printed.
int spawn(const Options& o) {
  char dir_template[] = "/tmp/net_lockstep.XXXXXX";
  const std::string dir = o.keep.empty() ? std::string(mkdtemp(dir_template)) : o.keep;
  const std::string session = "turns" + std::to_string(getpid());
  std::vector<pid_t> children;
  for (int i = 0; i < o.spawn; ++i) {
    std::vector<std::string> args = {o.self, i == 0 ? "--host" : "--join"};
    if (i == 0) args.push_back(std::to_string(o.spawn));
    for (const auto& a : {std::string("--session"), session, std::string("--turns"), std::to_string(o.turns),
                          std::string("--loss"), std::to_string(o.loss), std::string("--reorder"),
                          std::to_string(o.reorder), std::string("--seed"), std::to_string(o.seed + i),
                          std::string("--limit"), std::to_string(o.limit_s)})
      args.push_back(a);
    add_leaving_arguments(o, i, &args);
    if (i == 0 && o.host_dies_at > 0)
      args.insert(args.end(), {"--host-dies-at", std::to_string(o.host_dies_at), "--reaching", std::to_string(o.reaching)});
    children.push_back(start_process(args, dir + "/machine" + std::to_string(i) + ".txt"));
  }
  const bool host_dies = o.host_dies_at > 0;
  const Ending ending = host_dies ? wait_for_machines("net_lockstep", children, o.limit_s * 1000, children[0])
                                  : watch_machines("net_lockstep", o, children, dir);
  if (ending.out_of_time) return 1;
  const std::string host_out = slurp(dir + "/machine0.txt");
  if (host_dies && uint32_t(std::count(host_out.begin(), host_out.end(), '\n')) != o.host_dies_at) {
    std::fprintf(stderr, "net_lockstep: the host did not die in turn %u\n", o.host_dies_at);
    return 1;
  }
  return compare_machines("net_lockstep", dir, o.spawn, o.turns, ending.failed, o.keep.empty(),
                          host_dies ? 0 : short_machine(o));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.self = argv[0];
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const int taken = take_common_option(argc, argv, &i, kSlots, &o);
    const bool more = i + 1 < argc;
    if (taken == 1) continue;
    if (taken == 0 && a == "--loss" && more && number(argv[++i], &o.loss) && o.loss <= 100) {}
    else if (a == "--reorder" && more && number(argv[++i], &o.reorder) && o.reorder <= 100) {}
    else if (a == "--seed" && more && number(argv[++i], &o.seed)) {}
    else if (a == "--keep" && more) o.keep = argv[++i];
    else if (a == "--host-dies-at" && more && number(argv[++i], &o.host_dies_at)) {}
    else if (a == "--reaching" && more && number(argv[++i], &o.reaching) && o.reaching >= 1) {}
    else {
      std::fprintf(stderr, "net_lockstep: bad argument %s\n", a.c_str());
      return 2;
    }
  }
  if (o.spawn > 0) return spawn(o);
  if ((o.host_players > 0) == o.join || o.session.empty()) return 2;
  alarm(o.limit_s + 15);  // a machine never outlives its limit
  setvbuf(stdout, nullptr, _IOLBF, 0);  // a machine stopped for lack of time still shows how far it came
  return play(o);
}
