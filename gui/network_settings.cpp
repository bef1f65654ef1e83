/*
 * Keeps the network settings record in memory, moves it to and from its file as raw bytes, and
 * runs the choice of serial port and speed on top of it. Setup loads the record and copies its
 * choices into the screen state, where -1 stands for the record's 255. Choosing a row updates both
 * copies, so leaving only has to write the record. Starting turns the screen's two indexes into
 * link values and hands them to the network service.
 */
#include "gui/network_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/frontend_widgets.h"
#include "gui/network_screens.h"
#include "core/report_error.h"
#include "platform/Kyfile.h"

const char* const kSerialSpeeds[kSerialSpeedCount] = {"9600",  "14400", "19200",  "28800",
                                                      "38400", "57600", "115200", "ISDN"};
const char* const kSerialPortNames[kSerialPorts] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};

NetworkSettings network_settings;
SerialScreen serial_screen;

namespace {

constexpr const char* kFileName = "SAVE\\CONFIG.NET";
constexpr int kPlayerNameText = 404;

template <size_t N>
void set_field(char (&field)[N], const char* text) {
  // Text too long for the field is cut to N - 1 characters and still terminated; the "%s" keeps a
  // percent sign in the text from being read as a format.
  std::snprintf(field, N, "%s", text);
}
template <size_t N>
void terminate(char (&field)[N]) {
  field[N - 1] = '\0';
}
template <size_t N>
void upper_case(char (&field)[N]) {
  // Runs over the whole array, past the terminator too; the cast matters because toupper is
  // undefined for negative char values.
  for (char& c : field) c = char(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

void network_settings_defaults(NetworkSettings& s) {
  s = NetworkSettings{};
  s.port = kNoSetting;
  // Alternates by index: COM1 (0) gets 4, COM2 (1) gets 3, COM3 (2) gets 4 again.
  for (int i = 0; i < kSerialPorts; ++i) s.interrupt_lines[i] = i % 2 == 0 ? 4 : 3;
  s.speed = kNoSetting;
  set_field(s.modem_init, "ATZ");
  set_field(s.dial_prefix, "ATDT");
  set_field(s.hang_up, "ATH");
  set_field(s.answer, "ATS0=1");
  set_field(s.player_name, frontend_text(kPlayerNameText));
}

bool parse_network_settings(const uint8_t* data, int64_t size, NetworkSettings& out) {
  if (size != int64_t(sizeof out)) return false;
  std::memcpy(&out, data, sizeof out);
  terminate(out.modem_init);
  terminate(out.dial_prefix);
  terminate(out.hang_up);
  terminate(out.answer);
  terminate(out.phone);
  terminate(out.player_name);
  if (out.port >= kSerialPorts) out.port = kNoSetting;
  // ISDN stays in the record: the screen does not offer it, a link started again with it says so.
  if (out.speed >= kSerialSpeedCount) out.speed = kNoSetting;
  return true;
}

void load_network_settings() {
  uint8_t bytes[sizeof(NetworkSettings)];
  // The size is compared before loading, so a longer file is rejected rather than loaded in part.
  if (KyFileSize(kFileName) != int32_t(sizeof bytes) || KyFileLoad(kFileName, bytes, sizeof bytes) != int32_t(sizeof bytes) ||
      !parse_network_settings(bytes, sizeof bytes, network_settings))
    network_settings_defaults(network_settings);
}

void save_network_settings() {
  NetworkSettings& s = network_settings;
  upper_case(s.modem_init);
  upper_case(s.dial_prefix);
  upper_case(s.hang_up);
  upper_case(s.answer);
  const KyFileHandle h = KyFileOpen(kFileName, 0);
  if (h < 0) return;
  KyFileWrite(h, &s, sizeof s);
  KyFileClose(h);
}

bool serial_link_choice(int port, int speed, SerialLinkChoice& out) {
  if (port < 0 || port >= kSerialPorts || speed < 0 || speed >= kSerialSpeedCount) return false;
  // Must come before the conversion below, where strtoul would turn "ISDN" into speed 0.
  if (std::strcmp(kSerialSpeeds[speed], "ISDN") == 0) {
    report_error("FRONTEND", __LINE__, "ISDN not supported by Serial");
    return false;
  }
  out.port_index = uint32_t(port);
  out.speed_bps = uint32_t(std::strtoul(kSerialSpeeds[speed], nullptr, 10));
  out.interrupt_line = network_settings.interrupt_lines[port];
  return true;
}

// --- the serial settings screen ------------------------------------------------------------

void serial_settings_setup() {
  load_network_settings();
  serial_screen = SerialScreen{};
  serial_screen.port = network_settings.port == kNoSetting ? -1 : network_settings.port;
  serial_screen.speed = network_settings.speed == kNoSetting ? -1 : network_settings.speed;
}

namespace {
void clamp_scroll(int& scroll, int count) {
  // The upper limit goes first, so that a count of 0 gives -1 here and is then raised to 0.
  if (scroll > count - 1) scroll = count - 1;
  if (scroll < 0) scroll = 0;
}
}  // namespace

void serial_settings_clamp() {
  clamp_scroll(serial_screen.port_scroll, kSerialPorts);
  clamp_scroll(serial_screen.speed_scroll, kSerialSpeedsOffered);
  if (serial_screen.port >= kSerialPorts) serial_screen.port = -1;
  // A stored speed of 7 (ISDN) becomes no selection here, but the record keeps 7 and saves it
  // again unless another speed is chosen.
  if (serial_screen.speed >= kSerialSpeedsOffered) serial_screen.speed = -1;
}

void serial_choose_port(int row) {
  // Rows count from the top visible entry: scroll 2 and row 1 give index 3, COM4.
  const int port = serial_screen.port_scroll + row;
  if (row < 0 || port >= kSerialPorts) return;
  serial_screen.port = port;
  network_settings.port = uint8_t(port);
}

void serial_choose_speed(int row) {
  const int speed = serial_screen.speed_scroll + row;
  if (row < 0 || speed >= kSerialSpeedsOffered) return;
  serial_screen.speed = speed;
  network_settings.speed = uint8_t(speed);
}

bool serial_start_enabled() { return serial_screen.port >= 0 && serial_screen.speed >= 0; }

void start_serial_service() {
  SerialLinkChoice link{};
  if (!serial_start_enabled() || !serial_link_choice(serial_screen.port, serial_screen.speed, link)) return;
  start_network_service(0, &link);
}

void serial_settings_leave() { save_network_settings(); }
