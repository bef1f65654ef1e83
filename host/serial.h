#pragma once
// Serial devices: a terminal device opened raw (every byte passes, 8 data bits, no
// parity, one stop bit), its speed, purge and modem-control lines, and a wait that a
// second thread can cut short. The back end in force is a table of operations, like
// the clock's: the real one drives terminal devices, the tests' in-memory one joins
// ports in pairs. The game names ports by index; the index-to-path table is a setting.
#include <cstdint>

namespace host {

using SerialHandle = int32_t;
inline constexpr SerialHandle kNoSerial = -1;
inline constexpr int kSerialPortCount = 8;

struct SerialWaitItem {
  SerialHandle handle;
  bool want_read;
  bool want_write;
};

struct SerialOps {
  // Opens the device for reading and writing, never as the controlling terminal,
  // raw, 8N1 at 9,600 bit/s, non-blocking; kNoSerial on failure.
  SerialHandle (*open)(const char* path);
  // Restores the settings the device had before open, then closes it.
  void (*close)(SerialHandle h);
  bool (*set_speed)(SerialHandle h, uint32_t bits_per_second);
  // Drops what is waiting in both directions.
  void (*purge)(SerialHandle h);
  // Raises or lowers DTR and RTS; a device without modem lines ignores it.
  void (*set_lines)(SerialHandle h, bool dtr, bool rts);
  // Bytes read or written (0 when none could be now), -1 on a failure of the device.
  int32_t (*read)(SerialHandle h, void* buffer, uint32_t capacity);
  int32_t (*write)(SerialHandle h, const void* data, uint32_t size);
  // Returns when one of the devices can be read or written as its entry asks, when
  // serial_wake was called for one of them, or after `ms` milliseconds.
  void (*wait)(const SerialWaitItem* items, int count, uint32_t ms);
  // Ends a current or next wait on the handle at once; safe from any thread.
  void (*wake)(SerialHandle h);
};

SerialHandle serial_open(const char* path);
void serial_close(SerialHandle h);
bool serial_set_speed(SerialHandle h, uint32_t bits_per_second);
void serial_purge(SerialHandle h);
void serial_set_lines(SerialHandle h, bool dtr, bool rts);
int32_t serial_read(SerialHandle h, void* buffer, uint32_t capacity);
int32_t serial_write(SerialHandle h, const void* data, uint32_t size);
void serial_wait(const SerialWaitItem* items, int count, uint32_t ms);
void serial_wake(SerialHandle h);

// The operations in force; set_serial_ops(nullptr) restores the real devices.
const SerialOps* serial_ops();
void set_serial_ops(const SerialOps* ops);

// The device path of port index 0..7 ("/dev/ttyS0".."/dev/ttyS7" until changed);
// null outside the table.
const char* serial_device_path(int port);
// False for an index outside the table, or an empty or overlong path.
bool serial_set_device_path(int port, const char* path);
// Puts every path back to its default.
void serial_reset_device_paths();

}  // namespace host
