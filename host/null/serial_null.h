#pragma once
// The tests' serial devices: ports of one process joined in pairs as by a null-modem
// cable. "pair:N:a" and "pair:N:b" (N from 0 to 7) are the two ends of cable N; a byte
// written at one end is read at the other. Each end keeps a log of what was done to it
// (speed, purge, modem lines, writes), stamped with host::clock_ms, so a test can check
// an order of operations and its pauses. Safe to use from several threads.
#include <cstdint>
#include <string>
#include <vector>

#include "host/serial.h"

namespace host::null {

void serial_null_install();
void serial_null_uninstall();

struct SerialEvent {
  uint32_t ms;
  std::string what;  // "speed 9600", "purge", "lines dtr=1 rts=0", "write <bytes>"
};

// The log of one end ("pair:0:a"), oldest first; empty for an end never opened.
std::vector<SerialEvent> serial_null_log(const char* path);
// Bytes waiting to be read at an end, as if they had come down the cable.
void serial_null_inject(const char* path, const void* data, uint32_t size);
// A stalled end takes no bytes: its writes return 0, as a device whose buffer is full.
void serial_null_stall(const char* path, bool stalled);
// Takes what was written at the other end and not yet read at this one.
std::vector<uint8_t> serial_null_take(const char* path);
// How many bytes wait at an end for its reader to take them.
uint32_t serial_null_unread(const char* path);

}  // namespace host::null
