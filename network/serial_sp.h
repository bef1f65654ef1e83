#pragma once
// The transport for two players joined by a serial cable, and the CommHandler through
// which it (and the modem transport built on it) reaches its port. Each message is sent
// as a frame: a start code, for guaranteed frames a sequence byte, the message, and a
// 16-bit sum. Frames are found again in the byte stream by ten assemblers that start at
// successive bytes, so noise or a lost byte costs only the frame it touched. The base
// build has a single assembler: after a broken frame it finds the stream again only at
// a start code after the point where it gave that frame up (or at the byte that broke a
// start code, which can only begin another). Bytes that no assembler would take are
// skipped in a scan, and a lone candidate takes its bytes without the others being asked.
#include <cstdint>
#include <vector>

#include "network/service_provider.h"
#include "programs/variant.h"

// The link settings the front end hands to KyNetwork_Init on serial and modem links.
// The four strings are used only on modem links; null means "the handler's default",
// and the modem init points each null entry at the string in force.
struct SerialLinkSettings {
  uint32_t portIndex;      // 0 = COM1
  uint32_t speed;          // bit/s
  uint32_t interruptLine;  // kept for the settings file; the transport ignores it
  uint32_t linkType;       // 1 serial, 2 modem: set by the transport's init
  const char* initString;
  const char* dialPrefix;
  const char* hangUpString;
  const char* answerString;
};

inline constexpr uint32_t kLinkSerial = 1;
inline constexpr uint32_t kLinkModem = 2;

inline constexpr uint8_t kGuaranteedStart[4] = {0x1E, 0xCA, 0x67, 0x72};
inline constexpr uint8_t kPlainStart[4] = {0x1B, 0x9C, 0x52, 0x8F};
inline constexpr uint8_t kAckStart[4] = {0x04, 0x3E, 0xBE, 0x38};

inline constexpr uint32_t kMaxFrameBody = 1024;     // what a sender may put in a frame
inline constexpr uint32_t kMaxReceivedBody = 1025;  // what a receiver accepts; a reader too small for it drops it
inline constexpr uint32_t kMaxGuaranteedFrame = 1035;
inline constexpr uint32_t kFrameAssemblers = variant::kExpansion ? 10 : 1;
inline constexpr uint32_t kResendMs = 2500;
inline constexpr uint32_t kResendLimit = 8;
inline constexpr uint32_t kJoinWaitMs = 10000;
inline constexpr uint32_t kReleaseDrainMs = 1000;
inline constexpr uint32_t kModemLineChars = 80;

// The plain sum of the bytes, wrapping at 16 bits.
uint16_t frame_sum(const uint8_t* bytes, uint32_t size, uint16_t start = 0);

enum class FrameKind : uint8_t { kNone, kGuaranteed, kPlain, kAck };

// Follows one candidate frame byte by byte from its first start-code byte.
struct FrameAssembler {
  enum State : uint8_t { kStartCode, kSequence, kStub, kBody, kSum, kComplete };
  uint8_t inUse = 0;
  State state = kStartCode;
  uint32_t position = 0;
  uint8_t startCode[4] = {};
  uint8_t sequence = 0;
  uint8_t message[4 + kMaxReceivedBody] = {};  // stub and body
  uint32_t bodyLength = 0;
  uint8_t sumBytes[2] = {};

  FrameKind Kind() const;
  uint32_t MessageLength() const { return 4 + bodyLength; }
  // Feeds one byte; frees itself (inUse 0) when the bytes cannot be a frame.
  void Feed(uint8_t byte);
  // Feeds up to `count` bytes of the body at once (state kBody); the bytes taken.
  uint32_t FeedBody(const uint8_t* bytes, uint32_t count);
  // Takes a whole frame at once, as Feed would byte by byte (`frame` starts with a start
  // code, holds `length` bytes and its sum is right); the assembler is then complete.
  void TakeWhole(const uint8_t* frame, uint32_t length);
  // Takes a frame's start code, sequence and stub at once (`length` bytes, all right and
  // the body not too long), as Feed would; the assembler then waits for the body or sum.
  void TakeHeader(const uint8_t* frame, uint32_t length);
  // The message is left as it is: nothing reads it past what the next frame writes.
  void Free();

 private:
  void FeedStartCode(uint8_t byte);
  void FeedSum(uint8_t byte);
  uint16_t Sum() const;
};

class CommHandler;

// A modem's abort check: called while a response is awaited; -7 ends the wait.
using ModemAbortCheck = int (*)(CommHandler* handler);
inline constexpr int kAbortedByUser = -7;

class CommHandler {
 public:
  CommHandler();
  ~CommHandler();
  CommHandler(const CommHandler&) = delete;
  CommHandler& operator=(const CommHandler&) = delete;

  // Remembers the port and opens it: 0 or -1.
  int Init(uint32_t port_index);
  int SetBaud(uint32_t speed);
  // Bytes queued (fewer when the send ring is full), -1 when the port is closed.
  int32_t WriteBytes(const void* data, uint32_t size);
  // The next received byte, tried twice; -1 when none.
  int32_t ReadByte();
  void Close();
  void SetLines(bool dtr, bool rts);
  // Takes the modem strings from the link settings (modem links), or points the
  // record's empty entries at the handler's defaults.
  void ReadSerialDev(SerialLinkSettings* settings);

  // The modem's side (used by the modem transport).
  int modem_send_command(const char* text);
  int modem_wait_connect(uint32_t wait_ms);
  int modem_init();
  int modem_dial(const char* number);
  int modem_hang_up();
  // Builds prefix + number into `out`; false when it does not fit the command
  // length or the number holds anything but dial characters.
  static bool build_dial_command(const char* prefix, const char* number, char* out);
  // The code of a whole response line: 1..7, or 0 for a line that means nothing.
  static int modem_response_code(const char* line);

  uint32_t portIndex = 0;
  bool portOpen = false;
  char lastResponse[kModemLineChars + 1] = {};
  uint32_t responseWaitMs = 10000;
  uint32_t dialWaitMs = 40000;
  char initString[kModemLineChars + 1] = "ATZ";
  char dialPrefix[kModemLineChars + 1] = "ATDT";
  char hangUpString[kModemLineChars + 1] = "ATH";
  char answerString[kModemLineChars + 1] = "ATS0=1";
  char lastCommand[kModemLineChars + 1] = {};
  uint8_t modemConnected = 0;
  ModemAbortCheck initAbort = nullptr;
  ModemAbortCheck dialAbort = nullptr;
  ModemAbortCheck hangUpAbort = nullptr;
  ModemAbortCheck currentAbort = nullptr;

 private:
  // Reads bytes into the line being built; true when a whole line ended.
  bool ReadLine(char* line, uint32_t* length);
};

class SerialSP : public ServiceProvider {
 public:
  // Keeps a copy of the settings; the modem init writes the strings in force back
  // into the caller's record.
  explicit SerialSP(SerialLinkSettings* settings);
  ~SerialSP() override;

  int Start(const char* session_name, const char* player_name, uint32_t max_players, void* options) override;
  int Start(const ServiceProviderSession* session, const char* player_name, void* options) override;
  int Stop() override;
  int Enumerate(const ServiceProviderSession* session, PlayerCallback callback, void* user) override;
  int Enumerate(SessionCallback callback, void* user) override;
  int Init(const uint8_t* application_guid, const uint8_t* service_guid, const ServiceProviderCallbacks* callbacks,
           void* user) override;
  int Release() override;
  int ChangeSettings(uint32_t parameter, const void* value) override;
  int ReadMessage(uint32_t* sender, void* buffer, uint32_t* size) override;
  int PeekMessage(uint32_t* sender, void* buffer, uint32_t* size) override;
  int SendMessage(uint32_t receiver, const void* message, uint32_t mode) override;

  // Bytes read before the port's, as if they had come down the cable (the fuzz
  // harness, the framing tests and the bench).
  void FeedBytes(const uint8_t* bytes, uint32_t size);
  CommHandler* Handler() { return commHandler; }
  uint8_t SendSequence() const { return sendSequence; }
  uint8_t ReceiveSequence() const { return receiveSequence; }

 protected:
  int SendGuaranteed(const uint8_t* message, uint32_t length);
  int SendPlain(const uint8_t* message, uint32_t length);
  int SendAck(uint8_t sequence);
  // Mode 0 reads, 1 peeks.
  int PrivateReceive(uint32_t* sender, void* buffer, uint32_t* size, int mode);
  uint32_t RemoteId() const { return localPlayerId == 0 ? 1 : 0; }

  uint32_t guid[4] = {};
  CommHandler* commHandler = nullptr;
  uint32_t portIndex = 0;
  uint32_t speed = 0;
  SerialLinkSettings linkSettings = {};
  SerialLinkSettings* callerSettings = nullptr;
  uint8_t sendSequence = 0;
  uint8_t receiveSequence = 0;
  uint32_t awaitingAck = 0;
  FrameAssembler assemblers[kFrameAssemblers];
  // Kept by FeedByte and CountInUse: how many assemblers are in use, one of them, and
  // whether one holds a complete frame.
  uint32_t assemblersInUse = 0;
  FrameAssembler* loneAssembler = nullptr;
  bool frameComplete = false;
  std::vector<uint8_t> fedBytes;
  size_t fedRead = 0;

 private:
  // Feeds the next bytes (those fed, else one from the port); false when there were none.
  bool FeedMore();
  // Feeds bytes until one completes a frame; the bytes taken.
  size_t FeedSpan(const uint8_t* bytes, size_t count);
  // The lone assembler past its start code takes bytes that no free one would start on.
  size_t FeedLone(const uint8_t* bytes, size_t count);
  // With every assembler free: a frame whole at `bytes` that would complete with none of
  // the others reaching past a start code is taken in one step; the bytes taken, or 0.
  size_t FeedWhole(const uint8_t* bytes, size_t count);
  // Else, with every assembler free, a frame's start code, sequence and stub in one step
  // when they are there and nothing else would start among them; the bytes taken, or 0.
  size_t FeedHeader(const uint8_t* bytes, size_t count);
  void FeedByte(uint8_t byte);
  void CountInUse();
  // A complete frame's outcome: 1 a message was handed out, 0 none (consumed or
  // nothing complete), -2 the caller's buffer was too small (*size set).
  int TakeFrame(void* buffer, uint32_t* size, int mode);
  int TakeCompleteFrame(void* buffer, uint32_t* size, int mode);
  void HandleReadFrame(FrameAssembler& frame);
};

int GenericSerialInit(const uint8_t* application_guid, const uint8_t* service_guid, void* link_settings);

// The transports' inits, each defined by its transport.
int GenericSerialInit(const uint8_t* application_guid, const uint8_t* service_guid, void* link_settings);
