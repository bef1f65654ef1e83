/*
 * Drives a modem with AT commands so that two machines can run the serial transport over a phone
 * line. CommHandler sends a command, then reads lines until one has a known response code, the
 * user aborts or the wait ends. ModemSP builds both Start paths on that: it copies the options
 * into the handler, whose waits and abort checks the later steps use, initialises the modem,
 * answers or dials, and then starts the SerialSP session. Stop ends the session before it hangs
 * up.
 */
#include "network/modem_sp.h"

#include <cctype>
#include <cstring>

#include "host/clock.h"
#include "network/KyNetwork.h"

// --- CommHandler: the modem's side ----------------------------------------------

namespace {

struct ResponseRow {
  const char* line;
  int code;
};

// Replies may be words or digits, and both map to the ModemResult numbers. The whole line must
// match, so "1", "10", "11" and "12" each need a row.
constexpr ResponseRow kResponses[] = {
    {"OK", 1},           {"0", 1},
    {"CONNECT 300", 2},  {"CONNECT 600", 2},         {"CONNECT 0600", 2},        {"CONNECT 2400", 2},
    {"CONNECT 4800", 2}, {"CONNECT 7200", 2},        {"CONNECT 9600", 2},        {"CONNECT 12000", 2},
    {"CONNECT 14400", 2}, {"CONNECT 16800", 2},      {"CONNECT 19200", 2},       {"CONNECT 21600", 2},
    {"CONNECT 24000", 2}, {"CONNECT 26400", 2},      {"CONNECT 28800", 2},       {"CONNECT 38400", 2},
    {"CONNECT 57600", 2}, {"CONNECT 115200", 2},     {"CONNECT 75TX/1200RX", 2}, {"CONNECT 1200TX/75RX", 2},
    {"CONNECT", 2},      {"1", 2},                   {"5", 2},                   {"10", 2},
    {"11", 2},           {"12", 2},
    {"RING", 3},         {"2", 3},
    {"BUSY", 4},         {"7", 4},
    {"ERROR", 5},        {"4", 5},
    {"NO CARRIER", 6},   {"3", 6},
    {"NO DIALTONE", 7},  {"NO DIAL TONE", 7},        {"6", 7},
};

// Ignores letter case. The last test holds only when both strings end together, so "CONNECT" does
// not equal "CONNECT 300".
bool same_text(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// A line shorter than the word fails at its terminator, so nothing past it is read.
bool begins_with_connect(const char* line) {
  static constexpr char kConnect[] = "CONNECT";
  for (int i = 0; kConnect[i] != '\0'; ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != kConnect[i]) return false;
  return true;
}

// strchr also finds the terminator, so a caller must stop before '\0', as build_dial_command does.
bool is_dial_character(char c) {
  return (c >= '0' && c <= '9') || c == ' ' || std::strchr("*#,WPT!@wpt", c) != nullptr;
}

// `out` needs kModemLineChars + 1 bytes: strncpy writes no terminator when the text fills the
// limit.
void copy_line(char* out, const char* text) {
  std::strncpy(out, text, kModemLineChars);
  out[kModemLineChars] = '\0';
}

}  // namespace

// A speed without a row, such as "CONNECT 33600", still gives 2 by its first word; 0 means the
// line is no response.
int CommHandler::modem_response_code(const char* line) {
  for (const ResponseRow& row : kResponses)
    if (same_text(line, row.line)) return row.code;
  return begins_with_connect(line) ? 2 : 0;
}

// All checks come before the first write, so `out` is untouched when this returns false.
bool CommHandler::build_dial_command(const char* prefix, const char* number, char* out) {
  if (prefix == nullptr || number == nullptr) return false;
  for (const char* c = number; *c != '\0'; ++c)
    if (!is_dial_character(*c)) return false;
  const size_t length = std::strlen(prefix) + std::strlen(number);
  if (length > kModemLineChars - 1) return false;  // the CR must fit the command too
  std::strcpy(out, prefix);
  std::strcat(out, number);
  return true;
}

// Returns 0 only when the text and its CR were written whole. lastCommand is set before the write,
// so it also names a command that failed.
int CommHandler::modem_send_command(const char* text) {
  char command[kModemLineChars + 2];
  const size_t length = std::strlen(text);
  if (length > kModemLineChars) return -1;
  std::memcpy(command, text, length);
  command[length] = '\r';
  copy_line(lastCommand, text);
  return WriteBytes(command, static_cast<uint32_t>(length + 1)) == static_cast<int32_t>(length + 1) ? 0 : -1;
}

// Keeps a partial line in the caller's buffer between calls: false means no byte is waiting, and
// the next call goes on at *length. After true the caller must reset *length to 0, or the next
// byte would land past a full buffer.
bool CommHandler::ReadLine(char* line, uint32_t* length) {
  for (;;) {
    const int32_t byte = ReadByte();
    if (byte < 0) return false;
    if (byte == '\n') continue;
    if (byte == '\r') return true;
    line[(*length)++] = static_cast<char>(byte);
    line[*length] = '\0';
    if (*length == kModemLineChars) return true;
  }
}

int CommHandler::modem_wait_connect(uint32_t wait_ms) {
  char line[kModemLineChars + 1] = {};
  uint32_t length = 0;
  const uint32_t start = host::clock_ms();
  for (;;) {
    const bool whole_line = ReadLine(line, &length);
    if (whole_line) {
      // For "\r\nOK\r\n" the first CR ends an empty line with code 0, the LF is skipped, and "OK"
      // then returns 1.
      const int code = modem_response_code(line);
      if (code != 0) {
        copy_line(lastResponse, line);
        return code;
      }
      length = 0;  // a line that means nothing: read on
      line[0] = '\0';
    }
    // After every line too: a stream of lines that mean nothing (noise, a chatty modem)
    // still ends at the user's abort or at the wait's end.
    if (currentAbort != nullptr && currentAbort(this) == kAbortedByUser) return kAbortedByUser;
    if (host::clock_ms() - start > wait_ms) return -1;
    // Sleeps only when no line was complete, so lines already waiting are read without a pause.
    if (!whole_line) host::sleep_ms(1);
  }
}

int CommHandler::modem_init() {
  currentAbort = initAbort;
  if (modem_send_command(initString) != 0) return -1;
  return modem_wait_connect(responseWaitMs);
}

// A refused number returns -1 with nothing sent, the same result as a silent modem.
int CommHandler::modem_dial(const char* number) {
  currentAbort = dialAbort;
  char command[kModemLineChars + 1];
  if (!build_dial_command(dialPrefix, number, command)) return -1;
  if (modem_send_command(command) != 0) return -1;
  const int result = modem_wait_connect(dialWaitMs);
  if (result == 2) modemConnected = 1;
  return result;
}

// Runs each step whatever the modem answers; an abort ends only the current wait. With 10 s waits
// and a silent modem it takes about 32 s: 2.05 s of sleeps and three waits. The result is always
// -1 and tells callers nothing.
int CommHandler::modem_hang_up() {
  currentAbort = hangUpAbort;
  host::sleep_ms(1000);
  SetLines(false, true);
  host::sleep_ms(50);
  SetLines(true, true);
  modem_send_command("+++");
  host::sleep_ms(1000);
  modem_wait_connect(responseWaitMs);
  modem_send_command(hangUpString);
  modem_wait_connect(responseWaitMs);
  modem_send_command("ATS0=0");
  modem_wait_connect(responseWaitMs);
  modemConnected = 0;
  SetLines(false, false);
  return -1;
}

// --- ModemSP ---------------------------------------------------------------------

ModemSP::~ModemSP() {
  // In this destructor the virtual calls still reach ModemSP::Stop and its hang-up; from the base
  // destructor they would not.
  if (commHandler != nullptr) Release();
}

void ModemSP::ApplyOptions(const ModemOptions* options) {
  // Zero or negative seconds select the default; 5 becomes 5000 ms.
  commHandler->responseWaitMs =
      options->responseWaitSeconds > 0 ? static_cast<uint32_t>(options->responseWaitSeconds) * 1000 : 10000;
  commHandler->dialWaitMs =
      options->dialWaitSeconds > 0 ? static_cast<uint32_t>(options->dialWaitSeconds) * 1000 : 40000;
  commHandler->initAbort = options->initAbort;
  commHandler->dialAbort = options->dialAbort;
}

void ModemSP::StoreResponse(ModemOptions* options, int32_t code) {
  std::memcpy(options->lastResponse, commHandler->lastResponse, kModemLineChars - 1);
  options->lastResponse[kModemLineChars - 1] = '\0';
  options->resultCode = code;
}

bool ModemSP::InitModem(ModemOptions* options) {
  commHandler->SetLines(true, true);
  const int result = commHandler->modem_init();
  // Neither case brought a response line, so only the code is stored; the handler's text would be
  // an older one.
  if (result == kModemAborted || result == kModemNoResponse) {
    options->resultCode = result;
    return false;
  }
  if (result != kModemOk) {
    StoreResponse(options, result);
    return false;
  }
  return true;
}

int ModemSP::Start(const char* session_name, const char* player_name, uint32_t max_players, void* options_word) {
  auto* options = static_cast<ModemOptions*>(options_word);
  if (options == nullptr || !initialised || commHandler == nullptr) return -1;
  if (connected) Stop();
  ApplyOptions(options);
  if (!InitModem(options)) return -1;
  commHandler->modem_send_command(commHandler->answerString);
  // modem_init left initAbort as the current check, so it governs this wait too.
  const int reply = commHandler->modem_wait_connect(commHandler->responseWaitMs);
  if (reply == kModemNoResponse) {
    options->resultCode = kModemNoResponse;
    return -1;
  }
  if (reply != kModemOk && reply != kModemConnect && reply != kModemRing) {
    StoreResponse(options, reply);
    return -1;
  }
  const int result = SerialSP::Start(session_name, player_name, max_players, nullptr);
  if (result != 0) {
    // Here a reply other than OK is CONNECT or RING, so the call is dropped before the modem is
    // initialised again.
    if (reply != kModemOk) commHandler->modem_hang_up();
    commHandler->modem_init();
  }
  return result;
}

int ModemSP::Start(const ServiceProviderSession* session, const char* player_name, void* options_word) {
  auto* options = static_cast<ModemOptions*>(options_word);
  if (options == nullptr || !initialised || commHandler == nullptr) return -1;
  if (connected) Stop();
  ApplyOptions(options);
  if (!InitModem(options)) return -1;
  char number[kModemLineChars];
  // The number may fill its array without a terminator, so the copy adds one.
  std::memcpy(number, options->phoneNumber, kModemLineChars - 1);
  number[kModemLineChars - 1] = '\0';
  const int dialled = commHandler->modem_dial(number);
  if (dialled == kModemAborted || dialled == kModemNoResponse) {
    options->resultCode = dialled;
    commHandler->modem_hang_up();
    return -1;
  }
  StoreResponse(options, dialled);
  if (dialled != kModemConnect) return -1;  // BUSY, ERROR, NO CARRIER...: the modem is left as it is
  if (SerialSP::Start(session, player_name, nullptr) != 0) {
    // The stored text still reports the successful connect, so it is cleared and the code
    // replaced.
    options->lastResponse[0] = '\0';
    options->resultCode = kModemJoinFailed;
    commHandler->modem_hang_up();
    return -1;
  }
  return 0;
}

int ModemSP::Stop() {
  if (!connected) return 0;
  const int result = SerialSP::Stop();
  if (commHandler != nullptr) commHandler->modem_hang_up();
  return result;
}

int ModemSP::Release() {
  // Stop must come before the base release, as the hang-up needs the handler.
  if (connected) Stop();
  return SerialSP::Release();
}

int GenericModemInit(const uint8_t* application_guid, const uint8_t* service_guid, void* link_settings) {
  auto* settings = static_cast<SerialLinkSettings*>(link_settings);
  if (settings != nullptr) settings->linkType = kLinkModem;
  network_enter_two_player_mode();
  return network_install_provider(new ModemSP(settings), application_guid, service_guid);
}
