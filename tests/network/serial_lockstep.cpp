// serial_lockstep: two machines that play lock-step turns of made-up blocks over a
// serial cable (or two modems), each in its own process, and print a hash of every
// turn's exchange buffer. Equal output on both proves the exchange delivered the same
// blocks to both.
//
//   serial_lockstep --bridge PATH [--turns T] [--corrupt PPM] [--corrupt-gap BYTES]
//                   [--drop PPM] [--noise PPM] [--modem] [--numeric] [--seed S] [--limit S]
//       starts gh_serial_bridge (PATH) and the two machines on its two ends, bounds their
//       time and compares their outputs; exit 0 when both agree over every turn.
//       With --kill-joiner-at T the joining machine is killed with SIGKILL once it has
//       printed T turns, and the host must play every turn alone after it; --silence MS
//       shortens the time after which the silent joiner is given up.
//   serial_lockstep --host DEVICE | --join DEVICE [--turns T] [--modem] [--limit S]
//                   [--silence MS] [--alone]
//       one machine on the device; with --alone it plays on when the other has gone.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/serial.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/modem_sp.h"
#include "network/serial_sp.h"
#include "tests/network/lockstep_machines.h"

namespace {

constexpr uint32_t kBlock = 17;  // the game's packet
constexpr uint32_t kSlots = 2;

struct Options {
  std::string bridge;
  std::string device;
  bool host = false;
  bool join = false;
  bool modem = false;
  bool numeric = false;
  uint32_t turns = 100;
  uint32_t corrupt = 0, corrupt_gap = 0, drop = 0, noise = 0, seed = 1;
  uint32_t limit_s = 120;
  uint32_t kill_joiner_at = 0, silence_ms = 0;
  bool alone = false;
  std::string self;
};

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}

uint32_t active_players() {
  uint32_t n = 0;
  for (uint32_t i = 0; i < kSlots; ++i)
    if (const NetPlayer* p = network_player(i); p && p->active) ++n;
  return n;
}

template <class Done>
bool serve_until(uint32_t ms, Done done) {
  const uint32_t start = host::clock_ms();
  while (!done()) {
    if (host::clock_ms() - start > ms) return false;
    if (ServiceProvider* p = network_provider()) p->Receive(kMaskAll);
    host::sleep_ms(1);
  }
  return true;
}

int connect(const Options& o, uint32_t* local) {
  ModemOptions modem{};
  modem.responseWaitSeconds = 5;
  modem.dialWaitSeconds = 10;
  std::strcpy(modem.phoneNumber, "5550100");
  void* options = o.modem ? &modem : nullptr;
  if (o.host) {
    if (KyNetwork_Create("cable", "host", local, options) != 0) {
      std::fprintf(stderr, "serial_lockstep: hosting failed (modem result %d)\n", modem.resultCode);
      return 1;
    }
    return serve_until(o.limit_s * 1000, [] { return active_players() >= kSlots; }) ? 0 : 1;
  }
  // The answering side must be ready before the call; a modem that finds no answer
  // gives NO CARRIER, so the caller tries again.
  ServiceProviderSession session{};
  const uint32_t start = host::clock_ms();
  while (KyNetwork_Join(&session, "joiner", local, options) != 0) {
    if (host::clock_ms() - start > o.limit_s * 1000) {
      std::fprintf(stderr, "serial_lockstep: the join failed (modem result %d)\n", modem.resultCode);
      return 1;
    }
    host::sleep_ms(200);
  }
  return 0;
}

int play(const Options& o) {
  host::serial_set_device_path(0, o.device.c_str());
  uint8_t buffer[kSlots * kBlock] = {};
  NetPlayerInfo info[kSlots] = {};
  SerialLinkSettings link{0, 115200, 4, 0, nullptr, nullptr, nullptr, nullptr};
  const uint32_t service = o.modem ? kServiceModem : kServiceSerial;
  if (KyNetwork_Init(service, kApplicationGuid, kSlots, buffer, kBlock, info, &link) != 0) {
    std::fprintf(stderr, "serial_lockstep: the port %s did not open\n", o.device.c_str());
    return 1;
  }
  if (o.silence_ms > 0) KyNetwork_SetSilenceLimit(o.silence_ms);
  uint32_t local = 0;
  if (connect(o, &local) != 0) return 1;
  std::fprintf(stderr, "serial_lockstep: slot %u, %u players\n", local, active_players());
  uint8_t block[kBlock];
  // One closing turn past the last printed one: the other machine sends its block for
  // it only after it has finished every printed turn, so this one does not leave while
  // the other still waits out its retries for a printed turn's block.
  for (uint32_t turn = 0; turn <= o.turns; ++turn) {
    std::memset(block, 0, sizeof block);
    for (uint32_t i = 4; i < kBlock; ++i) block[i] = uint8_t(mix(turn * 131 + local, i));
    if (KyNetwork_Exchange(block) != 0) std::fprintf(stderr, "serial_lockstep: exchange %u failed\n", turn);
    if (turn == o.turns) break;
    if (active_players() < kSlots && !o.alone) {  // the exchange ended without the other's block
      std::fprintf(stderr, "serial_lockstep: the other machine left during turn %u\n", turn);
      return 1;
    }
    uint64_t h = turn;
    for (uint32_t s = 0; s < kSlots; ++s)
      for (uint32_t i = 4; i < kBlock; ++i) h = mix(h, buffer[s * kBlock + i]);
    std::printf("%u %016llx\n", turn, static_cast<unsigned long long>(h));
  }
  std::fflush(stdout);
  // Both ends keep answering a while, so the other's closing exchange is served too.
  serve_until(1500, [] { return false; });
  KyNetwork_Stop();
  return 0;
}

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

pid_t start_machine(const Options& o, const char* role, const std::string& device, const std::string& out) {
  std::vector<std::string> args = {o.self, role, device, "--turns", std::to_string(o.turns), "--limit",
                                   std::to_string(o.limit_s), "--silence", std::to_string(o.silence_ms)};
  if (o.modem) args.push_back("--modem");
  if (o.kill_joiner_at > 0 && role == std::string("--host")) args.push_back("--alone");
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(out.c_str(), "w", stdout)) _exit(3);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(o.self.c_str(), argv.data());
    _exit(3);
  }
  return pid;
}

// The bridge, its two device paths, the two machines, their outputs compared.
int spawn(const Options& o) {
  int to_bridge[2], from_bridge[2];
  if (pipe(to_bridge) != 0 || pipe(from_bridge) != 0) return 1;
  std::vector<std::string> args = {o.bridge,
                                   "--seed", std::to_string(o.seed),
                                   "--corrupt", std::to_string(o.corrupt),
                                   "--corrupt-gap", std::to_string(o.corrupt_gap),
                                   "--drop", std::to_string(o.drop),
                                   "--noise", std::to_string(o.noise)};
  if (o.modem) args.push_back("--modem");
  if (o.numeric) args.push_back("--numeric");
  const pid_t bridge = fork();
  if (bridge == 0) {
    dup2(to_bridge[0], 0);
    dup2(from_bridge[1], 1);
    close(to_bridge[1]);
    close(from_bridge[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(o.bridge.c_str(), argv.data());
    _exit(3);
  }
  close(to_bridge[0]);
  close(from_bridge[1]);
  FILE* paths = fdopen(from_bridge[0], "r");
  char a[128] = {}, b[128] = {};
  if (paths == nullptr || std::fscanf(paths, "%127s %127s", a, b) != 2) {
    std::fprintf(stderr, "serial_lockstep: the bridge gave no devices\n");
    return 1;
  }
  char dir_template[] = "/tmp/serial_lockstep.XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  const pid_t machines[2] = {start_machine(o, "--host", a, dir + "/host.txt"),
                             start_machine(o, "--join", b, dir + "/join.txt")};
  const uint32_t start = host::clock_ms();
  if (o.kill_joiner_at > 0) lockstep_machines::kill_at_line(machines[1], dir + "/join.txt", o.kill_joiner_at, o.limit_s * 1000);
  int failed = 0, running = 2;
  while (running > 0) {
    int status = 0;
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done == machines[0] || done == machines[1]) {
      --running;
      const bool killed = done == machines[1] && o.kill_joiner_at > 0;
      if (!killed && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) ++failed;
      continue;
    }
    if (host::clock_ms() - start > o.limit_s * 1000) {
      std::fprintf(stderr, "serial_lockstep: out of time, stopping the machines\n");
      kill(machines[0], SIGKILL);
      kill(machines[1], SIGKILL);
      ++failed;
      break;
    }
    host::sleep_ms(20);
  }
  close(to_bridge[1]);  // the bridge ends when its input closes
  kill(bridge, SIGTERM);
  while (waitpid(-1, nullptr, 0) > 0) {
  }
  const std::string host_out = slurp(dir + "/host.txt");
  const std::string join_out = slurp(dir + "/join.txt");
  const size_t lines = size_t(std::count(host_out.begin(), host_out.end(), '\n'));
  // A joiner killed on purpose printed the first turns of the host's.
  const bool alike = o.kill_joiner_at > 0 ? host_out.compare(0, join_out.size(), join_out) == 0 : host_out == join_out;
  std::printf("serial_lockstep: %zu turns, %d failed, %s\n", lines, failed, alike ? "identical" : "they differ");
  const bool agree = failed == 0 && alike && lines == o.turns;
  if (agree) {
    std::remove((dir + "/host.txt").c_str());
    std::remove((dir + "/join.txt").c_str());
    rmdir(dir.c_str());
  } else {
    std::printf("serial_lockstep: the outputs are kept in %s\n", dir.c_str());
  }
  return agree ? 0 : 1;
}

bool number(const char* text, uint32_t* out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || v > 100000000ul) return false;
  *out = uint32_t(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.self = argv[0];
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--bridge" && more) o.bridge = argv[++i];
    else if (a == "--host" && more) o.host = true, o.device = argv[++i];
    else if (a == "--join" && more) o.join = true, o.device = argv[++i];
    else if (a == "--modem") o.modem = true;
    else if (a == "--numeric") o.numeric = true;
    else if (a == "--turns" && more && number(argv[++i], &o.turns)) {}
    else if (a == "--corrupt" && more && number(argv[++i], &o.corrupt)) {}
    else if (a == "--corrupt-gap" && more && number(argv[++i], &o.corrupt_gap)) {}
    else if (a == "--drop" && more && number(argv[++i], &o.drop)) {}
    else if (a == "--noise" && more && number(argv[++i], &o.noise)) {}
    else if (a == "--seed" && more && number(argv[++i], &o.seed)) {}
    else if (a == "--limit" && more && number(argv[++i], &o.limit_s)) {}
    else if (a == "--kill-joiner-at" && more && number(argv[++i], &o.kill_joiner_at)) {}
    else if (a == "--silence" && more && number(argv[++i], &o.silence_ms)) {}
    else if (a == "--alone") o.alone = true;
    else {
      std::fprintf(stderr, "serial_lockstep: bad argument %s\n", a.c_str());
      return 2;
    }
  }
  if (!o.bridge.empty()) return spawn(o);
  if (o.host == o.join) return 2;
  alarm(o.limit_s + 15);  // a machine never outlives its limit
  setvbuf(stdout, nullptr, _IOLBF, 0);
  return play(o);
}
