#pragma once
// What the lock-step process tests share, whatever their transport: a machine plays
// turns of made-up blocks and prints a hash of every turn's exchange buffer, and the
// program that spawned the machines as processes bounds their time and compares what
// they printed. Each test program is one source file, so all of it is inline here.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/clock.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"

namespace lockstep_machines {

inline constexpr uint32_t kBlock = 17;  // the game's packet

inline uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}

inline uint32_t active_players(uint32_t slots) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < slots; ++i)
    if (const NetPlayer* p = network_player(i); p && p->active) ++n;
  return n;
}

// Serves the transport until `done` or the time is up, pausing `pause_ms` between looks.
template <class Done>
bool serve_until(uint32_t ms, Done done, uint32_t pause_ms) {
  const uint32_t start = host::clock_ms();
  while (!done()) {
    if (host::clock_ms() - start > ms) return false;
    if (ServiceProvider* p = network_provider()) p->Receive(kMaskAll);
    if (pause_ms > 0) host::sleep_ms(pause_ms);
  }
  return true;
}

// Looks for the session called `name` for at most `ms`, pausing `pause_ms` between looks.
inline bool find_session(const std::string& name, ServiceProviderSession* out, uint32_t ms, uint32_t pause_ms) {
  struct Found {
    const std::string* name;
    ServiceProviderSession session;
    bool any;
  } f{&name, {}, false};
  const uint32_t start = host::clock_ms();
  while (!f.any && host::clock_ms() - start < ms) {
    KyNetwork_EnumerateSessions([](const ServiceProviderSession* s, void* u) {
      auto* found = static_cast<Found*>(u);
      if (!found->any && *found->name == s->name) {
        found->session = *s;
        found->any = true;
      }
    }, &f);
    if (pause_ms > 0) host::sleep_ms(pause_ms);
  }
  *out = f.session;
  return f.any;
}

// The host makes the session and waits until `players` are in; a joiner finds it by name
// and joins it. False, said on standard error, when that fails.
struct Meeting {
  const char* program;
  bool join;
  std::string session;
  uint32_t players;      // the host's
  uint32_t slots;
  uint32_t limit_ms;     // how long the host waits
  uint32_t look_pause_ms, serve_pause_ms;
};
inline bool meet(const Meeting& m, uint32_t* local) {
  if (!m.join) {
    if (KyNetwork_Create(m.session.c_str(), "host", local, nullptr) != 0) return false;
    return serve_until(m.limit_ms, [&] { return active_players(m.slots) >= m.players; }, m.serve_pause_ms);
  }
  ServiceProviderSession s{};
  if (!find_session(m.session, &s, 20000, m.look_pause_ms)) {
    std::fprintf(stderr, "%s: no session %s\n", m.program, m.session.c_str());
    return false;
  }
  const std::string me = "joiner" + std::to_string(getpid());
  if (KyNetwork_Join(&s, me.c_str(), local, nullptr) != 0) {
    std::fprintf(stderr, "%s: the join failed\n", m.program);
    return false;
  }
  return true;
}

// The turns: each machine's block is made from the turn and its slot; every turn's line
// is "turn hash" of the whole exchange buffer (`slots` blocks). `before_turn`, when
// given, hears of each turn before its exchange.
inline void play_turns(const char* program, uint32_t local, uint32_t turns, uint32_t slots, const uint8_t* buffer,
                       void (*before_turn)(uint32_t turn) = nullptr) {
  uint8_t block[kBlock];
  for (uint32_t turn = 0; turn < turns; ++turn) {
    if (before_turn != nullptr) before_turn(turn);
    std::memset(block, 0, sizeof block);
    for (uint32_t i = 4; i < kBlock; ++i) block[i] = uint8_t(mix(turn * 131 + local, i));
    if (KyNetwork_Exchange(block) != 0) std::fprintf(stderr, "%s: exchange %u failed\n", program, turn);
    uint64_t h = turn;
    for (uint32_t s = 0; s < slots; ++s)
      for (uint32_t i = 4; i < kBlock; ++i) h = mix(h, buffer[s * kBlock + i]);
    std::printf("%u %016llx\n", turn, static_cast<unsigned long long>(h));
  }
  std::fflush(stdout);
}

inline std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs `args` (the program first) as a process whose standard output goes to `out`.
inline pid_t start_process(std::vector<std::string> args, const std::string& out) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!out.empty() && !freopen(out.c_str(), "w", stdout)) _exit(3);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(3);
  }
  return pid;
}

struct Ending {
  int failed = 0;          // machines that did not exit with 0 (the one killed on purpose aside)
  bool out_of_time = false;  // the rest were killed
};

// Kills machine `pid` with SIGKILL once its output `out` holds `lines` lines (or after
// `limit_ms`): a player that vanishes without a word.
inline void kill_at_line(pid_t pid, const std::string& out, uint32_t lines, uint32_t limit_ms) {
  const uint32_t start = host::clock_ms();
  while (host::clock_ms() - start < limit_ms) {
    std::ifstream f(out);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines) break;
    host::sleep_ms(5);
  }
  kill(pid, SIGKILL);
}

// Waits for the machines, for at most `limit_ms`; then kills those still running.
inline Ending wait_for_machines(const char* program, const std::vector<pid_t>& machines, uint32_t limit_ms,
                                pid_t killed = 0) {
  Ending e;
  std::vector<pid_t> running = machines;
  const uint32_t start = host::clock_ms();
  while (!running.empty()) {
    int status = 0;
    const pid_t done = waitpid(-1, &status, WNOHANG);
    const auto it = std::find(running.begin(), running.end(), done);
    if (done > 0 && it != running.end()) {
      running.erase(it);
      if (done != killed && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) ++e.failed;
      continue;
    }
    if (host::clock_ms() - start > limit_ms) {
      std::fprintf(stderr, "%s: out of time, stopping the machines\n", program);
      for (const pid_t p : running) kill(p, SIGKILL);
      for (const pid_t p : running) waitpid(p, nullptr, 0);
      e.out_of_time = true;
      return e;
    }
    host::sleep_ms(20);
  }
  return e;
}

// Compares the machines' outputs (dir/machine<i>.txt), says how they came out and, when
// `tidy`, removes them and the directory; 0 when all agree over every turn. Machine
// `short_one` (when not -1) left or was killed early: its turns must be the first
// turns of the others.
inline int compare_machines(const char* program, const std::string& dir, int machines, uint32_t turns, int failed,
                            bool tidy, int short_one = -1) {
  auto output = [&](int i) { return dir + "/machine" + std::to_string(i) + ".txt"; };
  const int reference = short_one == 0 ? 1 : 0;
  const std::string first = slurp(output(reference));
  int differ = 0;
  for (int i = 0; i < machines; ++i) {
    if (i == reference) continue;
    const std::string other = slurp(output(i));
    differ += i == short_one ? first.compare(0, other.size(), other) != 0 : other != first;
  }
  const size_t lines = size_t(std::count(first.begin(), first.end(), '\n'));
  std::printf("%s: %d machines, %zu turns each, %d failed, %d differ\n", program, machines, lines, failed, differ);
  if (tidy) {
    for (int i = 0; i < machines; ++i) std::remove(output(i).c_str());
    rmdir(dir.c_str());
  }
  return failed == 0 && differ == 0 && lines == turns ? 0 : 1;
}

inline bool number(const char* text, uint32_t* out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || v > 100000000ul) return false;
  *out = uint32_t(v);
  return true;
}

// The switches every lock-step test program takes; each program adds its own.
struct CommonOptions {
  int spawn = 0;
  int host_players = 0;
  bool join = false;
  std::string session;
  uint32_t turns = 100;
  uint32_t limit_s = 120;
  std::string bind, broadcast = "127.255.255.255";
  std::string self;
  // Players who go: the host leaves cleanly after `host_leaves_after` turns; machine
  // `kill` is killed once it has printed `kill_at` turns; `silence_ms` shortens the
  // time after which a silent peer is given up.
  uint32_t host_leaves_after = 0;
  int kill = -1;
  uint32_t kill_at = 0;
  uint32_t silence_ms = 0;
};

// The arguments a spawned machine takes for the players who go.
inline void add_leaving_arguments(const CommonOptions& o, int machine, std::vector<std::string>* args) {
  if (o.silence_ms > 0) args->insert(args->end(), {"--silence", std::to_string(o.silence_ms)});
  if (machine == 0 && o.host_leaves_after > 0)
    args->insert(args->end(), {"--host-leaves-after", std::to_string(o.host_leaves_after)});
}

// The turns this machine plays.
inline uint32_t turns_to_play(const CommonOptions& o) {
  return !o.join && o.host_leaves_after > 0 ? std::min(o.turns, o.host_leaves_after) : o.turns;
}

// The machine that hosts at the end (and does not leave early) stays until the others
// have gone, so that one whose last composite was lost can still ask for it.
inline bool stays_for_the_others(const CommonOptions& o) {
  return network_local_id() == network_host_id() && (o.join || o.host_leaves_after == 0);
}

// After KyNetwork_Init.
inline void apply_silence(const CommonOptions& o) {
  if (o.silence_ms > 0) KyNetwork_SetSilenceLimit(o.silence_ms);
}

// Starts the spawned machines' watch: machine `o.kill` is killed at its turn; the
// others are waited for. Returns how they ended.
inline Ending watch_machines(const char* program, const CommonOptions& o, const std::vector<pid_t>& machines,
                             const std::string& dir) {
  pid_t killed = 0;
  if (o.kill >= 0 && o.kill < int(machines.size())) {
    killed = machines[size_t(o.kill)];
    kill_at_line(killed, dir + "/machine" + std::to_string(o.kill) + ".txt", o.kill_at, o.limit_s * 1000);
  }
  return wait_for_machines(program, machines, o.limit_s * 1000, killed);
}

// Which machine's output may end early: the killed one, or the host that left.
inline int short_machine(const CommonOptions& o) { return o.kill >= 0 ? o.kill : o.host_leaves_after > 0 ? 0 : -1; }

// Takes argv[*i] (and its value) when it is a common switch: 1 taken, 0 not one of
// them, -1 one of them with a missing or bad value.
inline int take_common_option(int argc, char** argv, int* i, uint32_t slots, CommonOptions* o) {
  const std::string a = argv[*i];
  const bool more = *i + 1 < argc;
  uint32_t v = 0;
  auto value = [&] { return more ? argv[++*i] : nullptr; };
  if (a == "--join") {
    o->join = true;
    return 1;
  }
  static const char* const kValued[] = {"--spawn", "--host",  "--session", "--turns", "--limit", "--bind",
                                        "--broadcast", "--host-leaves-after", "--kill", "--kill-at", "--silence"};
  if (std::find_if(std::begin(kValued), std::end(kValued), [&](const char* k) { return a == k; }) == std::end(kValued))
    return 0;
  const char* text = value();
  if (text == nullptr) return -1;
  if (a == "--session") o->session = text;
  else if (a == "--bind") o->bind = text;
  else if (a == "--broadcast") o->broadcast = text;
  else if (!number(text, &v)) return -1;
  else if (a == "--spawn" && v >= 2 && v <= slots) o->spawn = int(v);
  else if (a == "--host" && v >= 1 && v <= slots) o->host_players = int(v);
  else if (a == "--turns") o->turns = v;
  else if (a == "--limit") o->limit_s = v;
  else if (a == "--host-leaves-after") o->host_leaves_after = v;
  else if (a == "--kill" && v < slots) o->kill = int(v);
  else if (a == "--kill-at") o->kill_at = v;
  else if (a == "--silence") o->silence_ms = v;
  else return -1;
  return 1;
}

}  // namespace lockstep_machines
