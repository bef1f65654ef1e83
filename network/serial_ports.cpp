#include "network/serial_ports.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/serial.h"
#include "network/settings_lines.h"

namespace {

// A ring of pending bytes: `head` is the oldest, `count` how many wait.
struct Ring {
  uint8_t bytes[kSerialRingBytes]{};
  uint32_t head = 0;
  uint32_t count = 0;

  uint32_t room() const { return kSerialRingBytes - count; }
  void push(const uint8_t* data, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) bytes[(head + count + i) % kSerialRingBytes] = data[i];
    count += size;
  }
  uint8_t pop() {
    const uint8_t b = bytes[head];
    head = (head + 1) % kSerialRingBytes;
    --count;
    return b;
  }
  // The oldest pending bytes that lie in one piece (the rest follow from the start).
  uint32_t contiguous() const { return count < kSerialRingBytes - head ? count : kSerialRingBytes - head; }
  void drop(uint32_t n) {
    head = (head + n) % kSerialRingBytes;
    count -= n;
  }
  void clear() { head = count = 0; }
};

struct PortSlot {
  host::SerialHandle handle = host::kNoSerial;
  std::mutex mutex;
  Ring receive;
  Ring send;
  uint32_t speed = 9600;
};

// A program that ends with a port still open stops the thread here rather than
// destroying it running; it outlives neither the table nor its mutex, made before it.
struct ReaderThread {
  std::thread thread;
  std::atomic<bool> stop{false};
  ~ReaderThread() {
    stop.store(true);
    if (thread.joinable()) thread.join();
  }
};

// Every member has a constant first value, so the table is made at compile time: made by
// a constructor at start, it wrote a page of each slot's rings in every program.
PortSlot slots[kSerialPortSlots];
std::mutex table_mutex;  // opening and closing, against the thread's walk of the table
ReaderThread reader;

PortSlot* open_slot(uint32_t index) {
  return index < kSerialPortSlots && slots[index].handle != host::kNoSerial ? &slots[index] : nullptr;
}

// Moves what it can between one port's device and its rings; true when a byte moved.
bool service_port(PortSlot& slot) {
  std::lock_guard lock(slot.mutex);
  if (slot.handle == host::kNoSerial) return false;
  bool moved = false;
  while (slot.receive.room() > 0) {
    uint8_t buffer[256];
    const uint32_t want = slot.receive.room() < sizeof buffer ? slot.receive.room() : sizeof buffer;
    const int32_t n = host::serial_read(slot.handle, buffer, want);
    if (n <= 0) break;
    slot.receive.push(buffer, static_cast<uint32_t>(n));
    moved = true;
  }
  while (slot.send.count > 0) {
    const int32_t n =
        host::serial_write(slot.handle, slot.send.bytes + slot.send.head, slot.send.contiguous());
    if (n <= 0) break;
    slot.send.drop(static_cast<uint32_t>(n));
    moved = true;
  }
  return moved;
}

void reader_main() {
  while (!reader.stop.load()) {
    host::SerialWaitItem items[kSerialPortSlots];
    int count = 0;
    {
      std::lock_guard table(table_mutex);
      for (PortSlot& slot : slots) {
        std::lock_guard lock(slot.mutex);
        if (slot.handle == host::kNoSerial) continue;
        items[count++] = {slot.handle, slot.receive.room() > 0, slot.send.count > 0};
      }
    }
    // The 25 ms bound keeps a port whose wake was missed moving; a wake ends it at once.
    host::serial_wait(items, count, 25);
    if (reader.stop.load()) break;
    std::lock_guard table(table_mutex);
    for (PortSlot& slot : slots) service_port(slot);
  }
}

bool any_open() {
  for (const PortSlot& slot : slots)
    if (slot.handle != host::kNoSerial) return true;
  return false;
}

}  // namespace

int serial_port_open(uint32_t index) {
  if (index >= kSerialPortSlots) return -1;
  std::lock_guard table(table_mutex);
  PortSlot& slot = slots[index];
  if (slot.handle != host::kNoSerial) return -1;
  const host::SerialHandle h = host::serial_open(host::serial_device_path(static_cast<int>(index)));
  if (h == host::kNoSerial) return -1;
  host::serial_purge(h);
  host::serial_set_speed(h, 9600);
  host::serial_set_lines(h, true, true);
  {
    std::lock_guard lock(slot.mutex);
    slot.handle = h;
    slot.receive.clear();
    slot.send.clear();
    slot.speed = 9600;
  }
  if (!reader.thread.joinable()) {
    reader.stop.store(false);
    reader.thread = std::thread(reader_main);
  }
  return 0;
}

void serial_port_close(uint32_t index) {
  std::thread ending;
  {
    std::lock_guard table(table_mutex);
    PortSlot* slot = open_slot(index);
    if (slot == nullptr) return;
    {
      std::lock_guard lock(slot->mutex);
      host::serial_purge(slot->handle);
      host::serial_wake(slot->handle);
      host::serial_close(slot->handle);
      slot->handle = host::kNoSerial;
      slot->receive.clear();
      slot->send.clear();
    }
    if (!any_open() && reader.thread.joinable()) {
      reader.stop.store(true);
      ending = std::move(reader.thread);
    }
  }
  // The thread's wait is bounded by 25 ms and every port it waited on was woken or closed.
  if (ending.joinable()) ending.join();
}

int serial_port_set_speed(uint32_t index, uint32_t bits_per_second) {
  PortSlot* slot = open_slot(index);
  if (slot == nullptr) return -1;
  std::lock_guard lock(slot->mutex);
  slot->speed = bits_per_second;
  return host::serial_set_speed(slot->handle, bits_per_second) ? 0 : -1;
}

void serial_port_set_lines(uint32_t index, bool dtr, bool rts) {
  if (PortSlot* slot = open_slot(index)) {
    std::lock_guard lock(slot->mutex);
    host::serial_set_lines(slot->handle, dtr, rts);
  }
}

void serial_port_purge(uint32_t index) {
  if (PortSlot* slot = open_slot(index)) {
    std::lock_guard lock(slot->mutex);
    host::serial_purge(slot->handle);
    slot->receive.clear();
    slot->send.clear();
  }
}

int32_t serial_port_write(uint32_t index, const void* data, uint32_t size) {
  PortSlot* slot = open_slot(index);
  if (slot == nullptr) return -1;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::lock_guard lock(slot->mutex);
  // With nothing pending the device takes what it can at once; the reader thread is
  // only needed for what it cannot take yet.
  uint32_t written = 0;
  if (slot->send.count == 0) {
    const int32_t n = host::serial_write(slot->handle, bytes, size);
    if (n > 0) written = static_cast<uint32_t>(n);
  }
  const uint32_t rest = size - written;
  const uint32_t queued = rest < slot->send.room() ? rest : slot->send.room();
  slot->send.push(bytes + written, queued);
  if (queued > 0) host::serial_wake(slot->handle);
  return static_cast<int32_t>(written + queued);
}

int32_t serial_port_read_byte(uint32_t index) {
  PortSlot* slot = open_slot(index);
  if (slot == nullptr) return -1;
  std::lock_guard lock(slot->mutex);
  if (slot->receive.count == 0) return -1;
  const bool was_full = slot->receive.room() == 0;
  const uint8_t b = slot->receive.pop();
  // Only a full ring stopped the thread's reading; otherwise it is reading already.
  if (was_full) host::serial_wake(slot->handle);
  return b;
}

bool serial_port_is_open(uint32_t index) { return open_slot(index) != nullptr; }

namespace {

// A setting "com<n> = <path>", the key in any letter case.
bool apply_setting(std::string_view key, std::string_view path) {
  if (key.size() != 4 || (key[0] | 0x20) != 'c' || (key[1] | 0x20) != 'o' || (key[2] | 0x20) != 'm' ||
      key[3] < '1' || key[3] > '8' || path.empty() || path.size() >= 256)
    return false;
  return host::serial_set_device_path(key[3] - '1', std::string(path).c_str());
}

}  // namespace

int serial_ports_apply_settings(const char* text, uint32_t length) {
  int set = 0;
  read_setting_lines({text, length}, [&](std::string_view key, std::string_view path) { set += apply_setting(key, path); });
  return set;
}

int serial_ports_load_settings() {
  const std::string text = load_setting_text(kSerialSettingsFile);
  return serial_ports_apply_settings(text.data(), static_cast<uint32_t>(text.size()));
}
