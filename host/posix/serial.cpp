// The real serial devices over the system's terminal devices, set raw at the speed
// asked, and the switch that puts the tests' paired ports in their place.
#include "host/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace host {
namespace {

// An open device: its descriptor, the pipe that ends a wait early and the settings to
// put back on close. Handles index this table, so a stale handle finds nothing.
struct Device {
  int fd = -1;
  int wake_read = -1;
  int wake_write = -1;
  bool have_saved = false;
  termios saved{};
};

constexpr int kMaxDevices = 16;
Device devices[kMaxDevices];
std::mutex devices_mutex;

Device* device(SerialHandle h) {
  if (h < 0 || h >= kMaxDevices || devices[h].fd < 0) return nullptr;
  return &devices[h];
}

speed_t speed_constant(uint32_t bps) {
  switch (bps) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;  // 14,400 and 28,800 have no constant: the nearest above serves
  }
}

speed_t nearest_speed(uint32_t bps) {
  if (const speed_t exact = speed_constant(bps)) return exact;
  static constexpr uint32_t kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};
  for (const uint32_t rate : kRates)
    if (rate >= bps) return speed_constant(rate);
  return B230400;
}

// A device that is not a terminal (a socket, a pipe) takes no settings; that is no
// failure, so tests can put a byte pipe where a port would be.
bool apply_raw(int fd, speed_t speed) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return errno == ENOTTY || errno == EINVAL;
  cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

SerialHandle real_open(const char* path) {
  if (path == nullptr || *path == '\0') return kNoSerial;
  const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kNoSerial;
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    ::close(fd);
    return kNoSerial;
  }
  std::lock_guard lock(devices_mutex);
  for (int i = 0; i < kMaxDevices; ++i) {
    Device& d = devices[i];
    if (d.fd >= 0) continue;
    d.have_saved = tcgetattr(fd, &d.saved) == 0;
    if (!apply_raw(fd, B9600)) break;
    d.fd = fd;
    d.wake_read = wake[0];
    d.wake_write = wake[1];
    return i;
  }
  ::close(fd);
  ::close(wake[0]);
  ::close(wake[1]);
  return kNoSerial;
}

void real_close(SerialHandle h) {
  std::lock_guard lock(devices_mutex);
  Device* d = device(h);
  if (d == nullptr) return;
  if (d->have_saved) tcsetattr(d->fd, TCSANOW, &d->saved);
  ::close(d->fd);
  ::close(d->wake_read);
  ::close(d->wake_write);
  *d = Device{};
}

bool real_set_speed(SerialHandle h, uint32_t bps) {
  Device* d = device(h);
  return d != nullptr && apply_raw(d->fd, nearest_speed(bps));
}

void real_purge(SerialHandle h) {
  if (Device* d = device(h)) tcflush(d->fd, TCIOFLUSH);
}

void real_set_lines(SerialHandle h, bool dtr, bool rts) {
  Device* d = device(h);
  if (d == nullptr) return;
  // A pseudo-terminal or a pipe answers "not a tty" here: it has no lines to set.
  int raise = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int lower = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (raise != 0) ioctl(d->fd, TIOCMBIS, &raise);
  if (lower != 0) ioctl(d->fd, TIOCMBIC, &lower);
}

int32_t real_read(SerialHandle h, void* buffer, uint32_t capacity) {
  Device* d = device(h);
  if (d == nullptr) return -1;
  for (;;) {
    const ssize_t n = ::read(d->fd, buffer, capacity);
    if (n >= 0) return static_cast<int32_t>(n);
    if (errno == EINTR) continue;
    // A pseudo-terminal whose other side is not open yet reads as EIO: nothing yet.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EIO ? 0 : -1;
  }
}

int32_t real_write(SerialHandle h, const void* data, uint32_t size) {
  Device* d = device(h);
  if (d == nullptr) return -1;
  for (;;) {
    const ssize_t n = ::write(d->fd, data, size);
    if (n >= 0) return static_cast<int32_t>(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

void drain_wake(int fd) {
  char scratch[64];
  while (::read(fd, scratch, sizeof scratch) > 0) {
  }
}

void real_wait(const SerialWaitItem* items, int count, uint32_t ms) {
  constexpr int kMaxWait = 8;
  pollfd fds[2 * kMaxWait];
  Device* waited[kMaxWait];
  int used = 0;
  for (int i = 0; i < count && used < kMaxWait; ++i) {
    Device* d = device(items[i].handle);
    if (d == nullptr) continue;
    const short events = static_cast<short>((items[i].want_read ? POLLIN : 0) | (items[i].want_write ? POLLOUT : 0));
    fds[2 * used] = {d->fd, events, 0};
    fds[2 * used + 1] = {d->wake_read, POLLIN, 0};
    waited[used++] = d;
  }
  int n;
  do {
    n = poll(fds, static_cast<nfds_t>(2 * used), static_cast<int>(ms));
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return;
  bool hung_up = false;
  for (int i = 0; i < used; ++i) {
    if ((fds[2 * i + 1].revents & POLLIN) != 0) drain_wake(waited[i]->wake_read);
    const short r = fds[2 * i].revents;
    if ((r & (POLLHUP | POLLERR)) != 0 && (r & (POLLIN | POLLOUT)) == 0) hung_up = true;
  }
  // A pseudo-terminal whose other side is closed reports a hang-up at once, every
  // time: pace the caller instead of letting it spin.
  if (hung_up) poll(nullptr, 0, static_cast<int>(ms < 25 ? ms : 25));
}

void real_wake(SerialHandle h) {
  Device* d = device(h);
  if (d == nullptr) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(d->wake_write, &byte, 1);
}

const SerialOps real_ops{real_open,  real_close, real_set_speed, real_purge, real_set_lines,
                         real_read, real_write, real_wait,      real_wake};
std::atomic<const SerialOps*> current{&real_ops};

constexpr size_t kPathBytes = 256;
char paths[kSerialPortCount][kPathBytes];
bool paths_set = false;
std::mutex paths_mutex;

void fill_default_paths() {
  for (int i = 0; i < kSerialPortCount; ++i) std::snprintf(paths[i], kPathBytes, "/dev/ttyS%d", i);
  paths_set = true;
}

}  // namespace

const SerialOps* serial_ops() { return current.load(); }
void set_serial_ops(const SerialOps* ops) { current.store(ops ? ops : &real_ops); }

SerialHandle serial_open(const char* path) { return current.load()->open(path); }
void serial_close(SerialHandle h) { current.load()->close(h); }
bool serial_set_speed(SerialHandle h, uint32_t bps) { return current.load()->set_speed(h, bps); }
void serial_purge(SerialHandle h) { current.load()->purge(h); }
void serial_set_lines(SerialHandle h, bool dtr, bool rts) { current.load()->set_lines(h, dtr, rts); }
int32_t serial_read(SerialHandle h, void* buffer, uint32_t capacity) {
  return current.load()->read(h, buffer, capacity);
}
int32_t serial_write(SerialHandle h, const void* data, uint32_t size) {
  return current.load()->write(h, data, size);
}
void serial_wait(const SerialWaitItem* items, int count, uint32_t ms) { current.load()->wait(items, count, ms); }
void serial_wake(SerialHandle h) { current.load()->wake(h); }

const char* serial_device_path(int port) {
  if (port < 0 || port >= kSerialPortCount) return nullptr;
  std::lock_guard lock(paths_mutex);
  if (!paths_set) fill_default_paths();
  return paths[port];
}

bool serial_set_device_path(int port, const char* path) {
  if (port < 0 || port >= kSerialPortCount || path == nullptr) return false;
  const size_t length = std::strlen(path);
  if (length == 0 || length >= kPathBytes) return false;
  std::lock_guard lock(paths_mutex);
  if (!paths_set) fill_default_paths();
  std::memcpy(paths[port], path, length + 1);
  return true;
}

void serial_reset_device_paths() {
  std::lock_guard lock(paths_mutex);
  fill_default_paths();
}

}  // namespace host
