#pragma once
// The network settings file SAVE\CONFIG.NET (130 bytes, read and written whole: the
// serial port and speed, the ports' interrupt lines, the modem strings, the phone
// number and the network name) and the serial settings screen (state 16) that edits
// the port and the speed. The record is the file's bytes, so it packs to 130.
#include <cstdint>

#pragma pack(push, 1)
struct NetworkSettings {
  uint8_t port;  // 0..7 COM1..COM8, 255 none
  uint8_t interrupt_lines[8];
  uint8_t speed;  // index into kSerialSpeeds, 255 none
  char modem_init[20];
  char dial_prefix[20];
  char hang_up[20];
  char answer[20];
  char phone[20];
  char player_name[20];
};
static_assert(sizeof(NetworkSettings) == 130);
#pragma pack(pop)

inline constexpr uint8_t kNoSetting = 255;
inline constexpr int kSerialPorts = 8;
inline constexpr int kSerialSpeedsOffered = 7;  // "ISDN", the eighth, is never offered
inline constexpr int kSerialSpeedCount = 8;
extern const char* const kSerialSpeeds[kSerialSpeedCount];
extern const char* const kSerialPortNames[kSerialPorts];

extern NetworkSettings network_settings;

// Loads the file; a missing file, or one not exactly 130 bytes, gives the defaults in
// memory (the file is left as it is). Every text field ends with a terminator.
void load_network_settings();
// The file's bytes as a record, terminated and with its choices in range; false
// (nothing written) unless exactly 130 bytes.
bool parse_network_settings(const uint8_t* data, int64_t size, NetworkSettings& out);
// Upper-cases the four modem strings in place and writes the 130 bytes; a file that
// cannot be created is silently not written.
void save_network_settings();
void network_settings_defaults(NetworkSettings& s);

// The part of the serial link record the front end fills (the transport sets the
// link type; the modem strings stay null on a cable).
struct SerialLinkChoice {
  uint32_t port_index;
  uint32_t speed_bps;
  uint32_t interrupt_line;
};
// The link for the chosen port and speed; false (reported) for a speed the cable
// cannot use or a choice outside the lists.
bool serial_link_choice(int port, int speed, SerialLinkChoice& out);

// The serial settings screen: selection (-1 none) and the lists' scroll positions.
struct SerialScreen {
  int port = -1, speed = -1;
  int port_scroll = 0, speed_scroll = 0;
};
extern SerialScreen serial_screen;
void serial_settings_setup();
void serial_settings_clamp();
// Start: a port and a speed chosen; starts service 0 with the link.
bool serial_start_enabled();
void start_serial_service();
void serial_choose_port(int row);
void serial_choose_speed(int row);
// Leaving the screen saves the file.
void serial_settings_leave();
