// A null-modem cable between two processes on one machine: two pseudo-terminal pairs
// whose master sides are copied to each other, with seeded noise, lost and corrupted
// bytes. With --modem each end has a Hayes-style modem in front of it that answers AT
// commands and connects the two lines when one dials and the other answers.
//
//   gh_serial_bridge [--seed N] [--corrupt PPM] [--corrupt-gap BYTES] [--drop PPM]
//                    [--noise PPM] [--modem] [--numeric] [--busy]
//
// The frames' 16-bit sum finds any one changed byte in a frame, but not two whose
// changes cancel (one byte up by d, another down by d). --corrupt-gap N leaves at least
// N bytes unchanged after a changed one in each direction, so no frame of up to N + 1
// bytes holds two; the random stream is drawn as without it.
//
// Prints the two slave device paths, one a line, then copies until standard input
// closes or it is killed. A test gives each process one path as its serial port.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

struct Options {
  uint32_t seed = 1;
  uint32_t corrupt_ppm = 0;
  uint32_t corrupt_gap = 0;
  uint32_t drop_ppm = 0;
  uint32_t noise_ppm = 0;
  bool modem = false;
  bool numeric = false;
  bool busy = false;
};

// One end's modem: in command mode it reads lines and answers them; online it passes
// bytes to the other end, until "+++".
struct Modem {
  bool online = false;
  bool answering = false;
  std::string line;
  int plus_count = 0;
  int64_t last_byte_ms = 0;  // the escape counts only after a pause, as on a real modem
};

int64_t now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

struct End {
  int master = -1;
  int slave = -1;  // kept open so the master never reads as hung up between clients
  char path[128] = {};
  Modem modem;
  uint32_t unchanged = UINT32_MAX;  // bytes carried to this end since one was changed
};

Options options;
std::mt19937 random_bytes;
End ends[2];

bool chance(uint32_t ppm) { return ppm != 0 && random_bytes() % 1000000 < ppm; }

void write_all(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      poll(nullptr, 0, 1);
    }
  }
}

void reply(End& end, const char* word, const char* number) {
  const std::string text = std::string("\r\n") + (options.numeric ? number : word) + "\r\n";
  write_all(end.master, text.data(), text.size());
}

// What the line between the ends does to one byte: lost, changed, or passed with noise.
void carry(End& to, uint8_t byte) {
  if (chance(options.noise_ppm)) {
    const uint8_t noise = static_cast<uint8_t>(random_bytes());
    write_all(to.master, &noise, 1);
  }
  if (chance(options.drop_ppm)) return;
  const bool hit = chance(options.corrupt_ppm);
  const uint8_t mask = hit ? static_cast<uint8_t>(1 + random_bytes() % 255) : 0;
  if (hit && to.unchanged >= options.corrupt_gap) {
    byte ^= mask;
    to.unchanged = 0;
  } else if (to.unchanged < UINT32_MAX) {
    ++to.unchanged;
  }
  write_all(to.master, &byte, 1);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void command(int self, const std::string& raw) {
  End& end = ends[self];
  End& other = ends[1 - self];
  const std::string cmd = upper(raw);
  if (cmd.empty()) return;
  if (cmd.rfind("ATD", 0) == 0) {
    if (options.busy || !other.modem.answering) {
      reply(end, options.busy ? "BUSY" : "NO CARRIER", options.busy ? "7" : "3");
      return;
    }
    reply(other, "RING", "2");
    reply(other, "CONNECT 9600", "12");
    reply(end, "CONNECT 9600", "12");
    end.modem.online = other.modem.online = true;
    return;
  }
  if (cmd == "ATS0=1") end.modem.answering = true;
  if (cmd == "ATS0=0" || cmd == "ATZ") end.modem.answering = false;
  if (cmd.rfind("AT", 0) == 0 || cmd == "+++") {
    reply(end, "OK", "0");
    return;
  }
  reply(end, "ERROR", "4");
}

void from_end(int self, const uint8_t* bytes, ssize_t n) {
  End& end = ends[self];
  End& other = ends[1 - self];
  for (ssize_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (!options.modem || end.modem.online) {
      if (options.modem) {
        const bool after_pause = now_ms() - end.modem.last_byte_ms >= 500;
        end.modem.plus_count = b == '+' && (end.modem.plus_count > 0 || after_pause) ? end.modem.plus_count + 1 : 0;
        end.modem.last_byte_ms = now_ms();
        if (end.modem.plus_count == 3) {  // back to command mode; the line drops
          end.modem.online = other.modem.online = false;
          end.modem.line = "+++";
          continue;
        }
      }
      carry(other, b);
      continue;
    }
    if (b == '\r') {
      command(self, end.modem.line);
      end.modem.line.clear();
    } else if (b != '\n' && end.modem.line.size() < 80) {
      end.modem.line.push_back(static_cast<char>(b));
    }
  }
}

bool open_end(End& end) {
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&end.master, &end.slave, end.path, &raw, nullptr) != 0) return false;
  fcntl(end.master, F_SETFL, fcntl(end.master, F_GETFL) | O_NONBLOCK);
  return true;
}

uint32_t number_after(int& i, int argc, char** argv) {
  if (i + 1 >= argc) {
    std::fprintf(stderr, "gh_serial_bridge: %s needs a number\n", argv[i]);
    std::exit(2);
  }
  return static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seed") options.seed = number_after(i, argc, argv);
    else if (a == "--corrupt") options.corrupt_ppm = number_after(i, argc, argv);
    else if (a == "--corrupt-gap") options.corrupt_gap = number_after(i, argc, argv);
    else if (a == "--drop") options.drop_ppm = number_after(i, argc, argv);
    else if (a == "--noise") options.noise_ppm = number_after(i, argc, argv);
    else if (a == "--modem") options.modem = true;
    else if (a == "--numeric") options.numeric = true;
    else if (a == "--busy") options.busy = true;
    else {
      std::fprintf(stderr, "gh_serial_bridge: unknown switch %s\n", argv[i]);
      return 2;
    }
  }
  random_bytes.seed(options.seed);
  if (!open_end(ends[0]) || !open_end(ends[1])) {
    std::perror("gh_serial_bridge: openpty");
    return 1;
  }
  std::printf("%s\n%s\n", ends[0].path, ends[1].path);
  std::fflush(stdout);
  for (;;) {
    pollfd fds[3] = {{ends[0].master, POLLIN, 0}, {ends[1].master, POLLIN, 0}, {0, POLLIN, 0}};
    if (poll(fds, 3, 1000) < 0 && errno != EINTR) return 1;
    if ((fds[2].revents & (POLLIN | POLLHUP)) != 0) {
      char scratch[64];
      if (read(0, scratch, sizeof scratch) <= 0) return 0;
    }
    for (int e = 0; e < 2; ++e) {
      if ((fds[e].revents & POLLIN) == 0) continue;
      uint8_t buffer[4096];
      const ssize_t n = read(ends[e].master, buffer, sizeof buffer);
      if (n > 0) from_end(e, buffer, n);
    }
  }
}
