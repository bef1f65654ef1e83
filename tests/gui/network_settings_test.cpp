// The network settings file and the serial settings screen's choices.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/network_settings.h"
#include "kernel/SETUP.h"
#include "support/error_capture.h"
#include "support/temp_dir.h"

namespace {

// Writes SAVE/CONFIG.NET byte by byte in a temporary directory, has it loaded into the global
// network_settings, and checks what the record, the serial screen and the link choice make of it.
// The record has the port at byte 0, the speed at byte 9 and six 20-byte strings from byte 10, 130
// bytes in all. serial_settings_setup() reads the file and fills serial_screen, the choices change
// both, and serial_settings_leave() writes the file back. The last tests check the link choice and
// the network error texts from tables, without a file.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

class NetworkSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.enter();
    std::filesystem::create_directories(dir_ / "SAVE");
    // Text 404 is the player name that the defaults use, as the refused files below show.
    text_strings[404] = "Gaoler";
    // The settings are global, so they are cleared to keep one test's values out of the next.
    network_settings = NetworkSettings{};
  }
  void TearDown() override { text_strings[404] = nullptr; }

  // A file whose bytes are a valid record with port 2, speed 4 and the name "Morg".
  std::vector<uint8_t> good_file() const {
    NetworkSettings s;
    // Starting from the defaults gives the fields not set below valid contents as well.
    network_settings_defaults(s);
    s.port = 2;
    s.speed = 4;
    std::snprintf(s.player_name, sizeof s.player_name, "Morg");
    std::vector<uint8_t> bytes(sizeof s);
    // The file is the record exactly as it lies in memory, so moving, resizing or padding a field
    // changes the file's layout.
    std::memcpy(bytes.data(), &s, sizeof s);
    return bytes;
  }
  TempDir dir_;
};

TEST_F(NetworkSettingsFile, OnlyA130ByteFileIsReadAndTheOthersGiveDefaultsWithoutRewriting) {
  // Size alone decides. At 129 bytes only the last byte of the name field is gone, well behind
  // "Morg" and its terminator, and the file is still refused.
  const struct {
    int size;
    bool read;
  } cases[] = {{129, false}, {130, true}, {131, false}, {0, false}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good_file();
    bytes.resize(size_t(c.size), 0x41);
    dir_.write("SAVE/CONFIG.NET", bytes);
    load_network_settings();
    EXPECT_EQ(network_settings.port, c.read ? 2 : kNoSetting) << c.size;
    EXPECT_EQ(network_settings.speed, c.read ? 4 : kNoSetting) << c.size;
    EXPECT_STREQ(network_settings.player_name, c.read ? "Morg" : "Gaoler") << c.size;
    // A refused file stays on disk as it was; loading puts the defaults in memory only.
    EXPECT_EQ(read_file(dir_ / "SAVE/CONFIG.NET"), bytes) << c.size;
  }
  // A missing file gives the defaults too, and here the remaining fields are checked: the
  // interrupt lines alternate, 4 for even port indexes and 3 for odd ones.
  std::filesystem::remove(dir_ / "SAVE/CONFIG.NET");
  load_network_settings();
  const uint8_t lines[8] = {4, 3, 4, 3, 4, 3, 4, 3};
  EXPECT_EQ(std::memcmp(network_settings.interrupt_lines, lines, 8), 0);
  EXPECT_STREQ(network_settings.modem_init, "ATZ");
  EXPECT_STREQ(network_settings.dial_prefix, "ATDT");
  EXPECT_STREQ(network_settings.hang_up, "ATH");
  EXPECT_STREQ(network_settings.answer, "ATS0=1");
  EXPECT_STREQ(network_settings.phone, "");
}

TEST_F(NetworkSettingsFile, UnterminatedFieldsAreCutAndOutOfRangeChoicesBecomeNone) {
  // Filled with 'x', none of the six strings has a terminator.
  std::vector<uint8_t> bytes(130, 'x');
  bytes[0] = 9;   // no ninth port
  bytes[9] = 8;   // no ninth speed
  dir_.write("SAVE/CONFIG.NET", bytes);
  load_network_settings();
  EXPECT_EQ(network_settings.port, kNoSetting);
  EXPECT_EQ(network_settings.speed, kNoSetting);
  // "ISDN" is in the list but not offered: the screen shows no speed, and a link
  // started again from the file says why it cannot start.
  bytes[0] = 1;
  bytes[9] = 7;
  dir_.write("SAVE/CONFIG.NET", bytes);
  serial_settings_setup();
  // Speed 7 is a valid index, so clamping keeps it in the settings while the screen shows -1, no
  // choice.
  serial_settings_clamp();
  EXPECT_EQ(network_settings.speed, 7);
  EXPECT_EQ(serial_screen.speed, -1);
  EXPECT_FALSE(serial_start_enabled());
  SerialLinkChoice link{};
  ErrorCapture errors;
  EXPECT_FALSE(serial_link_choice(network_settings.port, network_settings.speed, link));
  EXPECT_TRUE(errors.saw("ISDN not supported by Serial"));
  // Each 20-byte field gives up its last byte to a terminator, which leaves 19 of the 'x'
  // characters.
  for (const char* field : {network_settings.modem_init, network_settings.dial_prefix, network_settings.hang_up,
                            network_settings.answer, network_settings.phone, network_settings.player_name})
    EXPECT_EQ(std::strlen(field), 19u);
}

TEST_F(NetworkSettingsFile, SavingUpperCasesTheModemStringsAndKeepsTheOthers) {
  // There is no file yet, so this fills in the defaults, and the fields not changed below are
  // valid when saved.
  load_network_settings();
  std::snprintf(network_settings.modem_init, 20, "atz");
  std::snprintf(network_settings.answer, 20, "ats0=1");
  // The letters in the phone number and the lower-case name are there to show that saving leaves
  // these two fields alone.
  std::snprintf(network_settings.phone, 20, "555-dark");
  std::snprintf(network_settings.player_name, 20, "morg");
  save_network_settings();
  const std::vector<uint8_t> bytes = read_file(dir_ / "SAVE/CONFIG.NET");
  ASSERT_EQ(bytes.size(), 130u);
  // Strings start at byte 10 and take 20 bytes each, so the fourth is at 10 + 3 * 20 = 70, the
  // phone at 90 and the name at 110.
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[10]), "ATZ");
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[70]), "ATS0=1");
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[90]), "555-dark");
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[110]), "morg");
}

TEST_F(NetworkSettingsFile, PortNoneShowsNoSelectionAndKeepsStartDisabled) {
  std::vector<uint8_t> bytes = good_file();
  // The byte 255 stands for no port; the speed of 4 beside it is still taken and shown.
  bytes[0] = 255;
  dir_.write("SAVE/CONFIG.NET", bytes);
  serial_settings_setup();
  EXPECT_EQ(serial_screen.port, -1);
  EXPECT_EQ(serial_screen.speed, 4);
  EXPECT_FALSE(serial_start_enabled());
  // The file already gave a speed, so the port was all that start waited for. The choice goes into
  // the settings at once and reaches the file on leaving the screen.
  serial_choose_port(1);
  EXPECT_TRUE(serial_start_enabled());
  EXPECT_EQ(network_settings.port, 1);
  serial_settings_leave();
  EXPECT_EQ(read_file(dir_ / "SAVE/CONFIG.NET")[0], 1);
}

TEST(SerialLink, TheChosenSpeedGivesItsBitsPerSecondAndThePortItsInterruptLine) {
  network_settings_defaults(network_settings);
  // Ports run from 0 to 7, so 8 and -1 are refused just past each end; speed 7 is refused on a
  // valid port.
  const struct {
    int port, speed;
    bool ok;
    uint32_t bps, line;
  } cases[] = {{0, 0, true, 9600, 4}, {1, 6, true, 115200, 3}, {7, 3, true, 28800, 3},
               {2, 7, false, 0, 0},   {8, 0, false, 0, 0},     {-1, 0, false, 0, 0}};
  for (const auto& c : cases) {
    ErrorCapture errors;
    SerialLinkChoice link{};
    EXPECT_EQ(serial_link_choice(c.port, c.speed, link), c.ok) << c.port << " " << c.speed;
    if (!c.ok) continue;
    EXPECT_EQ(link.port_index, uint32_t(c.port));
    EXPECT_EQ(link.speed_bps, c.bps);
    EXPECT_EQ(link.interrupt_line, c.line);
  }
  ErrorCapture errors;
  SerialLinkChoice link{};
  serial_link_choice(0, 7, link);
  EXPECT_TRUE(errors.saw("ISDN not supported by Serial"));
}

}  // namespace

#include "gui/network_screens.h"

namespace {

TEST(NetworkErrors, EachCodeHasItsTextAndOthersNone) {
  // A text of 0 means the code has none; 3 and -803 lie just outside the runs 4 to 7 and -802 to
  // -800.
  const struct {
    int code, text;
  } cases[] = {{4, 535}, {5, 536},     {6, 537},     {7, 538},     {-1, 539}, {-2, 540},
               {-800, 541}, {-801, 542}, {-802, 543}, {0, 0}, {3, 0}, {-803, 0}};
  for (const auto& c : cases) EXPECT_EQ(network_error_text(c.code), c.text) << c.code;
  ErrorCapture errors;
  // Showing a code without a text leaves exactly one reported error.
  show_network_error(12);
  EXPECT_EQ(errors.all().size(), 1u);
}

}  // namespace
