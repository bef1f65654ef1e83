/*
 * Joins pairs of serial ends by in-memory cables: what is written to one end is added to the
 * inbound bytes of the other. Paths such as "pair:0:a" choose an end, and its index serves as the
 * handle. The program goes through null_ops, while a test can read an end's log, feed it bytes,
 * stall it or empty it by path without opening it. One mutex guards all ends, and the condition
 * variable wakes waiters when bytes arrive, a stall changes, or an end is closed or woken.
 */
#include "host/null/serial_null.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "host/clock.h"

namespace host::null {
namespace {

constexpr int kCables = 8;
constexpr int kEnds = 2 * kCables;

// stalled makes writes take nothing, and woken holds a wake until a wait uses it up. Closing
// clears inbound but keeps the log and the stall.
struct End {
  bool open = false;
  bool stalled = false;
  bool woken = false;
  std::deque<uint8_t> inbound;
  std::vector<SerialEvent> log;
};

std::mutex mutex;
std::condition_variable changed;
End ends[kEnds];

// "pair:N:a" is end 2N, "pair:N:b" end 2N + 1; -1 for any other name.
int end_index(const char* path) {
  int cable = -1;
  char side = 0;
  char rest = 0;
  // Exactly two conversions must succeed. The third one is there to catch trailing text:
  // "pair:3:b" gives 2 and is accepted, "pair:3:bx" gives 3 and is refused.
  if (path == nullptr || std::sscanf(path, "pair:%d:%c%c", &cable, &side, &rest) != 2) return -1;
  if (cable < 0 || cable >= kCables || (side != 'a' && side != 'b')) return -1;
  // "pair:3:b" becomes 2 * 3 + 1 = 7.
  return 2 * cable + (side == 'b' ? 1 : 0);
}

// The range is tested before the array is indexed, so kNoSerial or a stray handle gives null. The
// caller must hold the mutex for as long as it uses the pointer.
End* open_end(SerialHandle h) { return h >= 0 && h < kEnds && ends[h].open ? &ends[h] : nullptr; }

void note(End& e, std::string what) { e.log.push_back({host::clock_ms(), std::move(what)}); }

SerialHandle null_open(const char* path) {
  const int i = end_index(path);
  std::lock_guard lock(mutex);
  if (i < 0 || ends[i].open) return kNoSerial;
  ends[i].open = true;
  // A wake left from the last use must not end the new owner's first wait. Inbound bytes are kept,
  // since the other end may have written before this one was opened.
  ends[i].woken = false;
  note(ends[i], "open");
  return i;
}

void null_close(SerialHandle h) {
  std::lock_guard lock(mutex);
  if (End* e = open_end(h)) {
    note(*e, "close");
    e->open = false;
    e->inbound.clear();
  }
  changed.notify_all();
}

bool null_set_speed(SerialHandle h, uint32_t bps) {
  std::lock_guard lock(mutex);
  End* e = open_end(h);
  if (e != nullptr) note(*e, "speed " + std::to_string(bps));
  return e != nullptr;
}

void null_purge(SerialHandle h) {
  std::lock_guard lock(mutex);
  if (End* e = open_end(h)) {
    // Drops what this end has not read yet; bytes it has already sent stay with the other end.
    e->inbound.clear();
    note(*e, "purge");
  }
}

void null_set_lines(SerialHandle h, bool dtr, bool rts) {
  std::lock_guard lock(mutex);
  if (End* e = open_end(h)) note(*e, std::string("lines dtr=") + (dtr ? "1" : "0") + " rts=" + (rts ? "1" : "0"));
}

// Returns 0 when nothing is waiting and -1 when the handle is not open. It does not block.
int32_t null_read(SerialHandle h, void* buffer, uint32_t capacity) {
  std::lock_guard lock(mutex);
  End* e = open_end(h);
  if (e == nullptr) return -1;
  uint32_t n = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (n < capacity && !e->inbound.empty()) {
    out[n++] = e->inbound.front();
    e->inbound.pop_front();
  }
  return static_cast<int32_t>(n);
}

int32_t null_write(SerialHandle h, const void* data, uint32_t size) {
  std::lock_guard lock(mutex);
  End* e = open_end(h);
  if (e == nullptr) return -1;
 // Returns before the note, so the log holds only writes that were taken.
 if (e->stalled) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  note(*e, "write " + std::string(reinterpret_cast<const char*>(bytes), size));
  // The two ends of a cable differ in the lowest bit: 6 ^ 1 is 7 and 7 ^ 1 is 6.
  End& other = ends[h ^ 1];
  // Kept even while nobody holds the other end open, so a test can play that end.
  other.inbound.insert(other.inbound.end(), bytes, bytes + size);
  changed.notify_all();
  return static_cast<int32_t>(size);
}

// Runs as the wait's condition, with the mutex held. Handles that are not open are skipped, so a
// wait on those alone lasts the full time.
bool ready(const SerialWaitItem* items, int count) {
  for (int i = 0; i < count; ++i) {
    End* e = open_end(items[i].handle);
    if (e == nullptr) continue;
    // A wake counts even if the item asks for neither reading nor writing.
    if (e->woken || (items[i].want_write && !e->stalled) || (items[i].want_read && !e->inbound.empty())) return true;
  }
  return false;
}

void null_wait(const SerialWaitItem* items, int count, uint32_t ms) {
  std::unique_lock lock(mutex);
  // The condition is tested before sleeping and after each notify, and the mutex is free during
  // the sleep so that other threads can write. The time is real time, not the host clock.
  changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return ready(items, count); });
  // Uses up the wakes of all listed ends, whatever ended the wait.
  for (int i = 0; i < count; ++i)
    if (End* e = open_end(items[i].handle)) e->woken = false;
}

// The flag stays set, so a wake that comes before the wait makes that wait return at once.
void null_wake(SerialHandle h) {
  std::lock_guard lock(mutex);
  if (End* e = open_end(h)) e->woken = true;
  changed.notify_all();
}

const SerialOps null_ops{null_open, null_close, null_set_speed, null_purge, null_set_lines,
                         null_read, null_write, null_wait,      null_wake};

void clear_all() {
  std::lock_guard lock(mutex);
  for (End& e : ends) e = End{};
}

}  // namespace

void serial_null_install() {
  // Cleared before the table goes in, so the program starts with closed ends and empty logs.
  // Uninstall does it the other way round.
  clear_all();
  set_serial_ops(&null_ops);
}

void serial_null_uninstall() {
  set_serial_ops(nullptr);
  clear_all();
}

std::vector<SerialEvent> serial_null_log(const char* path) {
  const int i = end_index(path);
  std::lock_guard lock(mutex);
  // Returns a copy made under the lock, so the caller can read it while other threads go on
  // logging.
  return i < 0 ? std::vector<SerialEvent>{} : ends[i].log;
}

// The bytes arrive as if the other end had sent them, but without a log entry and regardless of a
// stall.
void serial_null_inject(const char* path, const void* data, uint32_t size) {
  const int i = end_index(path);
  if (i < 0) return;
  std::lock_guard lock(mutex);
  const auto* bytes = static_cast<const uint8_t*>(data);
  ends[i].inbound.insert(ends[i].inbound.end(), bytes, bytes + size);
  changed.notify_all();
}

void serial_null_stall(const char* path, bool stalled) {
  const int i = end_index(path);
  if (i < 0) return;
  std::lock_guard lock(mutex);
  ends[i].stalled = stalled;
  // Ending a stall can make a waiting writer ready.
  changed.notify_all();
}

// Plays the reader at the named end: taking from "pair:0:b" gives what was written to "pair:0:a".
std::vector<uint8_t> serial_null_take(const char* path) {
  const int i = end_index(path);
  if (i < 0) return {};
  std::lock_guard lock(mutex);
  std::vector<uint8_t> out(ends[i].inbound.begin(), ends[i].inbound.end());
  ends[i].inbound.clear();
  return out;
}

uint32_t serial_null_unread(const char* path) {
  const int i = end_index(path);
  if (i < 0) return 0;
  std::lock_guard lock(mutex);
  return static_cast<uint32_t>(ends[i].inbound.size());
}

}  // namespace host::null
