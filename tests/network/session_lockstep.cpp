// session_lockstep: machines that play lock-step turns of made-up blocks over the
// session transport, each in its own process, and print a hash of every turn's
// exchange buffer. Equal output on every machine proves the exchange delivered the
// same blocks to all.
//
//   session_lockstep --spawn N [--turns T] [--limit S]
//       starts one host and N-1 joiners of a fresh session on this machine (on a
//       discovery port of its own), waits for them (at most S seconds, then kills them)
//       and compares their outputs; exit 0 when all agree.
//   session_lockstep --host N | --join  --session NAME [--turns T] [--limit S]
//                    [--bind IP] [--broadcast IP] [--ask IP] [--discovery-port P]
//       one machine: the host waits for N players, a joiner finds the session by name
//       (by broadcast, and by asking the host at IP).
//   Players who go (with --spawn): --host-leaves-after, --kill, --kill-at and --silence
//   as net_lockstep takes them.
#include <cstdio>
#include <string>
#include <vector>

#include "host/session_service.h"
#include "network/KyNetwork.h"
#include "network/session_settings.h"
#include "tests/network/lockstep_machines.h"

namespace {

using namespace lockstep_machines;

constexpr uint32_t kSlots = 4;

struct Options : CommonOptions {
  uint32_t discovery_port = 0;
  std::string ask;
  Options() { bind = "0.0.0.0"; }
};

bool settings_from(const Options& o, SessionSettings* s) {
  if (!host::parse_session_ipv4(o.bind.c_str(), &s->bind_address) ||
      !host::parse_session_ipv4(o.broadcast.c_str(), &s->broadcast_address))
    return false;
  if (!o.ask.empty()) {
    if (!host::parse_session_ipv4(o.ask.c_str(), &s->hosts[0])) return false;
    s->host_count = 1;
  }
  if (o.discovery_port != 0) s->discovery_port = static_cast<uint16_t>(o.discovery_port);
  return true;
}

int start_session_service(uint8_t* buffer, NetPlayerInfo* info) {
  if (KyNetwork_EnumerateServices([](const char*, void*) {}, nullptr) != 0) return -1;
  return KyNetwork_Init(kServiceSessionFirst, kApplicationGuid, kSlots, buffer, kBlock, info, nullptr);
}

int play(const Options& o) {
  SessionSettings settings;
  if (!settings_from(o, &settings)) return 2;
  set_session_settings(&settings);
  uint8_t buffer[kSlots * kBlock] = {};
  NetPlayerInfo info[kSlots] = {};
  if (start_session_service(buffer, info) != 0) {
    std::fprintf(stderr, "session_lockstep: the session transport did not start\n");
    return 1;
  }
  apply_silence(o);
  uint32_t local = 0;
  const Meeting meeting{"session_lockstep", o.join, o.session, uint32_t(o.host_players), kSlots, o.limit_s * 1000, 0, 1};
  if (!meet(meeting, &local)) return 1;
  std::fprintf(stderr, "session_lockstep: slot %u, %u players\n", local, active_players(kSlots));
  play_turns("session_lockstep", local, turns_to_play(o), kSlots, buffer);
  if (stays_for_the_others(o)) serve_until(o.limit_s * 1000, [] { return active_players(kSlots) <= 1; }, 1);
  KyNetwork_Stop();
  return 0;
}

pid_t start_machine(const Options& o, int i, const std::string& session, const std::string& out) {
  std::vector<std::string> args = {o.self, i == 0 ? "--host" : "--join"};
  if (i == 0) args.push_back(std::to_string(o.spawn));
  for (const std::string& a : {std::string("--session"), session, std::string("--turns"), std::to_string(o.turns),
                               std::string("--limit"), std::to_string(o.limit_s), std::string("--discovery-port"),
                               std::to_string(o.discovery_port)})
    args.push_back(a);
  add_leaving_arguments(o, i, &args);
  return start_process(args, out);
}

// Starts the machines, bounds their time and compares what they printed.
int spawn(Options o) {
  char dir_template[] = "/tmp/session_lockstep.XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  const std::string session = "turns" + std::to_string(getpid());
  o.discovery_port = 30000 + uint32_t(getpid()) % 20000;  // apart from other runs on this machine
  std::vector<pid_t> children;
  for (int i = 0; i < o.spawn; ++i)
    children.push_back(start_machine(o, i, session, dir + "/machine" + std::to_string(i) + ".txt"));
  const Ending ending = watch_machines("session_lockstep", o, children, dir);
  if (ending.out_of_time) return 1;
  return compare_machines("session_lockstep", dir, o.spawn, o.turns, ending.failed, true, short_machine(o));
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
    if (taken == 0 && a == "--discovery-port" && more && number(argv[++i], &o.discovery_port) &&
        o.discovery_port < 65536) {}
    else if (a == "--ask" && more) o.ask = argv[++i];
    else {
      std::fprintf(stderr, "session_lockstep: bad argument %s\n", a.c_str());
      return 2;
    }
  }
  if (o.spawn > 0) return spawn(o);
  if ((o.host_players > 0) == o.join || o.session.empty()) return 2;
  alarm(o.limit_s + 15);  // a machine never outlives its limit
  setvbuf(stdout, nullptr, _IOLBF, 0);
  return play(o);
}
