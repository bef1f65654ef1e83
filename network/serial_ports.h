#pragma once
// The table of serial ports behind every CommHandler: eight slots (COM1 to COM8),
// each with a 2,048-byte send ring and receive ring under the slot's mutex, and one
// reader thread that moves bytes between the rings and the devices. The game thread
// only touches the rings, so a slow device never blocks a turn. Device paths come
// from the host's port table (host/serial.h), a setting the user can edit.
#include <cstdint>

inline constexpr uint32_t kSerialPortSlots = 8;
inline constexpr uint32_t kSerialRingBytes = 2048;

// Opens port `index` (0 = COM1), raw at 9,600 bit/s with DTR and RTS raised, and starts
// the reader thread when it is not running. 0, or -1 when the index is outside the
// table, the slot is open already or the device cannot be opened.
int serial_port_open(uint32_t index);
// Purges, restores the device's settings and closes it; the thread ends with the last port.
void serial_port_close(uint32_t index);
int serial_port_set_speed(uint32_t index, uint32_t bits_per_second);
void serial_port_set_lines(uint32_t index, bool dtr, bool rts);
void serial_port_purge(uint32_t index);
// Queues bytes for sending: the number queued, fewer than `size` when the send ring
// lacks room (pending bytes are never overwritten); -1 when the port is not open.
int32_t serial_port_write(uint32_t index, const void* data, uint32_t size);
// The next received byte, or -1 when none waits.
int32_t serial_port_read_byte(uint32_t index);
bool serial_port_is_open(uint32_t index);

// The device behind each port is a setting: SAVE\SERIAL.CFG, if present, holds lines
// "com<n> = <device path>" (n from 1 to 8; '#' starts a comment) that replace the
// defaults /dev/ttyS0../dev/ttyS7. Lines that say anything else are ignored. Returns
// the number of ports set.
inline constexpr const char* kSerialSettingsFile = "SAVE\\SERIAL.CFG";
int serial_ports_apply_settings(const char* text, uint32_t length);
int serial_ports_load_settings();
