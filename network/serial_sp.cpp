#include "network/serial_sp.h"

#include <algorithm>
#include <cstring>

#include "host/clock.h"
#include "network/KyNetwork.h"
#include "network/serial_ports.h"

uint16_t frame_sum(const uint8_t* bytes, uint32_t size, uint16_t start) {
  uint32_t sum = start;
  for (uint32_t i = 0; i < size; ++i) sum += bytes[i];
  return static_cast<uint16_t>(sum);
}

// --- Frame assembler -----------------------------------------------------------

namespace {

// The first bytes of the three start codes: a free assembler starts on nothing else.
constexpr bool is_first_start_byte(uint8_t b) { return b == 0x1E || b == 0x1B || b == 0x04; }

const uint8_t* start_code_of(uint8_t first) {
  switch (first) {
    case 0x1E: return kGuaranteedStart;
    case 0x1B: return kPlainStart;
    case 0x04: return kAckStart;
    default: return nullptr;
  }
}

// Whether any of the bytes is a start code's first, eight at a time (the last eight
// overlapping): a byte equal to c leaves a zero byte in w ^ c, and (v - 0x01..) & ~v &
// 0x80.. is nonzero exactly when v has a zero byte.
bool holds_first_start_byte(const uint8_t* bytes, uint32_t size) {
  if (size < 8) {
    for (uint32_t i = 0; i < size; ++i)
      if (is_first_start_byte(bytes[i])) return true;
    return false;
  }
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kTops = 0x8080808080808080;
  auto zero_byte = [](uint64_t v) { return (v - kOnes) & ~v & kTops; };
  auto any_first = [&](const uint8_t* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    return zero_byte(w ^ 0x1E * kOnes) | zero_byte(w ^ 0x1B * kOnes) | zero_byte(w ^ 0x04 * kOnes);
  };
  uint64_t found = any_first(bytes + size - 8);
  for (uint32_t i = 0; i + 8 < size; i += 8) found |= any_first(bytes + i);
  return found != 0;
}

// Whether a candidate started at any byte of `bytes[1, size)` would get past its start
// code within them (a full start code there); that candidate could complete first.
bool holds_inner_start_code(const uint8_t* bytes, uint32_t size) {
  if (!holds_first_start_byte(bytes + 1, size - 1)) return false;
  for (uint32_t i = 1; i + 4 <= size; ++i)
    if (is_first_start_byte(bytes[i]) && std::memcmp(bytes + i, start_code_of(bytes[i]), 4) == 0) return true;
  return false;
}

// A frame's bytes before its body: start code, sequence (not in a plain frame) and stub
// (not in an acknowledgement).
uint32_t header_length(uint8_t first) { return first == kAckStart[0] ? 5 : first == kPlainStart[0] ? 8 : 9; }

// The body's length that a message's stub gives.
uint32_t stub_body_length(const uint8_t* stub) { return stub[0] | stub[1] << 8 | (stub[2] & 0x0F) << 16; }

// The header's length when the header at `bytes` is all there, its start code right and
// its body no longer than a receiver takes; else 0.
uint32_t good_header_length(const uint8_t* bytes, size_t count) {
  const uint8_t* code = start_code_of(bytes[0]);
  if (code == nullptr) return 0;
  const uint32_t length = header_length(bytes[0]);
  if (count < length || std::memcmp(bytes, code, 4) != 0) return 0;
  return length == 5 || stub_body_length(bytes + length - 4) <= kMaxReceivedBody ? length : 0;
}

// The length of the good frame at `bytes` (all there, its sum right), or 0.
uint32_t whole_frame_length(const uint8_t* bytes, size_t count) {
  const uint32_t header = good_header_length(bytes, count);
  if (header == 0) return 0;
  const uint32_t length = header + 2 + (header == 5 ? 0 : stub_body_length(bytes + header - 4));
  if (count < length) return 0;
  const uint16_t sum = frame_sum(bytes, length - 2);
  return bytes[length - 2] == uint8_t(sum) && bytes[length - 1] == uint8_t(sum >> 8) ? length : 0;
}

}  // namespace

FrameKind FrameAssembler::Kind() const {
  switch (startCode[0]) {
    case 0x1E: return FrameKind::kGuaranteed;
    case 0x1B: return FrameKind::kPlain;
    case 0x04: return FrameKind::kAck;
    default: return FrameKind::kNone;
  }
}

uint16_t FrameAssembler::Sum() const {
  uint16_t sum = frame_sum(startCode, 4);
  if (Kind() != FrameKind::kPlain) sum = static_cast<uint16_t>(sum + sequence);
  if (Kind() != FrameKind::kAck) sum = frame_sum(message, MessageLength(), sum);
  return sum;
}

void FrameAssembler::FeedStartCode(uint8_t byte) {
  const uint8_t* code = start_code_of(position == 0 ? byte : startCode[0]);
  if (code == nullptr || code[position] != byte) {
    Free();
    return;
  }
  inUse = 1;
  startCode[position++] = byte;
  if (position < 4) return;
  position = 0;
  state = Kind() == FrameKind::kPlain ? kStub : kSequence;
}

void FrameAssembler::FeedSum(uint8_t byte) {
  sumBytes[position++] = byte;
  if (position < 2) return;
  const uint16_t received = static_cast<uint16_t>(sumBytes[0] | sumBytes[1] << 8);
  if (received == Sum())
    state = kComplete;
  else
    Free();
}

void FrameAssembler::Free() {
  inUse = 0;
  state = kStartCode;
  position = 0;
  std::memset(startCode, 0, sizeof startCode);
  sequence = 0;
  bodyLength = 0;
  sumBytes[0] = sumBytes[1] = 0;
}

namespace {

// Bodies are mostly a few dozen bytes: eight at a time (the last eight overlapping)
// is quicker than the string move a compiler picks for a copy of unknown length.
void copy_short(uint8_t* to, const uint8_t* from, uint32_t count) {
  if (count < 8) {
    for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
    return;
  }
  for (uint32_t i = 0; i + 8 < count; i += 8) std::memcpy(to + i, from + i, 8);
  std::memcpy(to + count - 8, from + count - 8, 8);
}

}  // namespace

uint32_t FrameAssembler::FeedBody(const uint8_t* bytes, uint32_t count) {
  const uint32_t taken = std::min(count, MessageLength() - position);
  copy_short(message + position, bytes, taken);
  position += taken;
  if (position == MessageLength()) {
    position = 0;
    state = kSum;
  }
  return taken;
}

void FrameAssembler::TakeWhole(const uint8_t* frame, uint32_t length) {
  std::memcpy(startCode, frame, 4);
  const FrameKind kind = Kind();
  const uint32_t header = kind == FrameKind::kPlain ? 4 : 5;
  if (kind != FrameKind::kPlain) sequence = frame[4];
  if (kind != FrameKind::kAck) {
    bodyLength = length - header - 6;
    copy_short(message, frame + header, 4 + bodyLength);
  }
  sumBytes[0] = frame[length - 2];
  sumBytes[1] = frame[length - 1];
  position = 2;
  state = kComplete;
  inUse = 1;
}

void FrameAssembler::TakeHeader(const uint8_t* frame, uint32_t length) {
  std::memcpy(startCode, frame, 4);
  inUse = 1;
  position = 0;
  state = kSum;
  if (Kind() != FrameKind::kPlain) sequence = frame[4];
  if (Kind() == FrameKind::kAck) return;
  std::memcpy(message, frame + length - 4, 4);
  bodyLength = stub_body_length(message);
  if (bodyLength == 0) return;
  position = 4;
  state = kBody;
}

void FrameAssembler::Feed(uint8_t byte) {
  switch (state) {
    case kStartCode:
      FeedStartCode(byte);
      return;
    case kSequence:
      sequence = byte;
      position = 0;
      state = Kind() == FrameKind::kAck ? kSum : kStub;
      return;
    case kStub:
      message[position++] = byte;
      if (position < 4) return;
      bodyLength = stub_body_length(message);
      if (bodyLength > kMaxReceivedBody) {
        Free();  // longer than a receiver takes: nothing to wait for
        return;
      }
      state = bodyLength == 0 ? kSum : kBody;
      if (bodyLength == 0) position = 0;
      return;
    case kBody:
      message[position++] = byte;
      if (position == MessageLength()) {
        position = 0;
        state = kSum;
      }
      return;
    case kSum:
      FeedSum(byte);
      return;
    case kComplete:
      return;
  }
}

// --- CommHandler ---------------------------------------------------------------

CommHandler::CommHandler() = default;

CommHandler::~CommHandler() { Close(); }

int CommHandler::Init(uint32_t port_index) {
  portIndex = port_index;
  serial_ports_load_settings();
  if (serial_port_open(port_index) != 0) return -1;
  portOpen = true;
  return 0;
}

int CommHandler::SetBaud(uint32_t speed) { return portOpen ? serial_port_set_speed(portIndex, speed) : -1; }

int32_t CommHandler::WriteBytes(const void* data, uint32_t size) {
  return portOpen ? serial_port_write(portIndex, data, size) : -1;
}

int32_t CommHandler::ReadByte() {
  if (!portOpen) return -1;
  const int32_t b = serial_port_read_byte(portIndex);
  return b >= 0 ? b : serial_port_read_byte(portIndex);
}

void CommHandler::Close() {
  if (!portOpen) return;
  serial_port_close(portIndex);
  portOpen = false;
}

void CommHandler::SetLines(bool dtr, bool rts) {
  if (portOpen) serial_port_set_lines(portIndex, dtr, rts);
}

namespace {

// A string the caller gave is taken; an entry left empty is pointed at the default in
// force, so the caller sees every string the modem will be sent.
void take_modem_string(const char*& entry, char* own) {
  if (entry == nullptr) {
    entry = own;
    return;
  }
  std::strncpy(own, entry, kModemLineChars);
  own[kModemLineChars] = '\0';
}

}  // namespace

void CommHandler::ReadSerialDev(SerialLinkSettings* settings) {
  if (settings == nullptr) return;
  if (settings->linkType != kLinkModem) return;
  take_modem_string(settings->initString, initString);
  take_modem_string(settings->dialPrefix, dialPrefix);
  take_modem_string(settings->hangUpString, hangUpString);
  take_modem_string(settings->answerString, answerString);
}

// --- SerialSP --------------------------------------------------------------------

SerialSP::SerialSP(SerialLinkSettings* settings) : callerSettings(settings) {
  if (settings != nullptr) linkSettings = *settings;
  portIndex = linkSettings.portIndex;
  speed = linkSettings.speed;
}

SerialSP::~SerialSP() {
  if (commHandler != nullptr) Release();
}

int SerialSP::Init(const uint8_t* application_guid, const uint8_t* /*service_guid*/,
                   const ServiceProviderCallbacks* callbacks, void* user) {
  sendSequence = 0;
  receiveSequence = 0;
  awaitingAck = 0;
  for (FrameAssembler& a : assemblers) a.Free();
  CountInUse();
  ServiceProvider::Init(callbacks, user);
  if (application_guid != nullptr) std::memcpy(guid, application_guid, sizeof guid);
  delete commHandler;
  commHandler = new CommHandler;
  if (callerSettings != nullptr) {
    commHandler->ReadSerialDev(callerSettings);
    linkSettings = *callerSettings;
  } else {
    commHandler->ReadSerialDev(&linkSettings);
  }
  if (commHandler->Init(portIndex) != 0 || commHandler->SetBaud(speed) != 0) return -1;
  initialised = 1;
  return 0;
}

int SerialSP::Release() {
  if (commHandler != nullptr) {
    if (connected) Stop();
    // Keep reading a while so the other end's last guaranteed frames are acknowledged.
    const uint32_t start = host::clock_ms();
    while (host::clock_ms() - start <= kReleaseDrainMs) {
      Receive(kMaskAll);
      host::sleep_ms(1);
    }
    commHandler->Close();
    delete commHandler;
    commHandler = nullptr;
  }
  return ServiceProvider::Release();
}

int SerialSP::Start(const char* session_name, const char* player_name, uint32_t max_players, void* /*options*/) {
  if (max_players != 2) return -1;
  std::strncpy(name, session_name != nullptr ? session_name : "", kNetNameBytes - 1);
  name[kNetNameBytes - 1] = '\0';
  if (connected) Stop();
  localPlayerId = 0;
  ClearPlayers();
  AddPlayer(0, player_name, 1, 1);
  connected = 1;
  return 0;
}

int SerialSP::Start(const ServiceProviderSession* /*session*/, const char* player_name, void* /*options*/) {
  if (connected) Stop();
  localPlayerId = 1;
  ClearPlayers();
  uint8_t add[64];
  if (player_name != nullptr && std::strlen(player_name) >= kNetNameBytes) return -1;  // over 40 bytes
  const uint32_t length = BuildAddPlayerMessage(add, 1, player_name != nullptr ? player_name : "");
  if (length > 40 || SendMessage(0, add, kSendGuaranteed) != 0) return -1;
  const uint32_t start = host::clock_ms();
  while (playerCount == 0) {
    if (host::clock_ms() - start > kJoinWaitMs) return -1;
    LookForSystemMessages();
    host::sleep_ms(1);
  }
  AddPlayer(1, player_name, 1, 0);
  connected = 1;
  return 0;
}

int SerialSP::Stop() {
  if (!initialised || !connected) return -1;
  uint8_t message[8];
  BuildDeletePlayerMessage(message, localPlayerId);
  BroadcastSystemMessage(message);
  connected = 0;
  ClearPlayers();
  return 0;
}

int SerialSP::Enumerate(SessionCallback callback, void* user) {
  ServiceProviderSession session{};
  session.inUse = 1;
  std::strcpy(session.name, "SERIAL_SESSION");
  if (callback != nullptr) callback(&session, user);
  return 0;
}

int SerialSP::Enumerate(const ServiceProviderSession* /*session*/, PlayerCallback callback, void* user) {
  if (!connected) {
    ServiceProviderPlayer remote{};
    std::strcpy(remote.name, "REMOTE_PLAYER");
    if (callback != nullptr) callback(&remote, user);
    return 0;
  }
  LookForSystemMessages();
  return EnumeratePlayersFromTable(callback, user);
}

int SerialSP::ChangeSettings(uint32_t /*parameter*/, const void* /*value*/) { return 0; }

int SerialSP::SendMessage(uint32_t /*receiver*/, const void* message, uint32_t mode) {
  const auto* bytes = static_cast<const uint8_t*>(message);
  const uint32_t length = message_size(message);
  if (mode == kSendGuaranteed) return SendGuaranteed(bytes, length);
  if (mode == kSendPlain) return SendPlain(bytes, length);
  return -1;
}

int SerialSP::SendGuaranteed(const uint8_t* message, uint32_t length) {
  if (length + 7 > kMaxGuaranteedFrame) return -1;
  uint8_t frame[kMaxGuaranteedFrame];
  std::memcpy(frame, kGuaranteedStart, 4);
  frame[4] = sendSequence;
  std::memcpy(frame + 5, message, length);
  const uint16_t sum = frame_sum(frame, 5 + length);
  frame[5 + length] = static_cast<uint8_t>(sum);
  frame[6 + length] = static_cast<uint8_t>(sum >> 8);
  const uint32_t frame_length = length + 7;
  if (commHandler == nullptr || commHandler->WriteBytes(frame, frame_length) != static_cast<int32_t>(frame_length))
    return -1;
  awaitingAck = 1;
  uint32_t sent_at = host::clock_ms();
  uint32_t repeats = 0;
  for (;;) {
    Receive(kMaskAll);
    if (!awaitingAck) return 0;
    if (host::clock_ms() - sent_at > kResendMs) {
      if (repeats == kResendLimit ||
          commHandler->WriteBytes(frame, frame_length) != static_cast<int32_t>(frame_length)) {
        // The frame may have arrived with only its acknowledgements lost: the receiver
        // then expects the next sequence and would drop a new message under this one
        // as a repeat.
        awaitingAck = 0;
        ++sendSequence;
        return -1;
      }
      ++repeats;
      sent_at = host::clock_ms();
    }
    host::sleep_ms(1);
  }
}

int SerialSP::SendPlain(const uint8_t* message, uint32_t length) {
  if (commHandler == nullptr || length > 4 + kMaxFrameBody) return -1;
  const uint16_t sum = frame_sum(message, length, frame_sum(kPlainStart, 4));
  const uint8_t sum_bytes[2] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)};
  if (commHandler->WriteBytes(kPlainStart, 4) != 4) return -1;
  if (commHandler->WriteBytes(message, length) != static_cast<int32_t>(length)) return -1;
  if (commHandler->WriteBytes(sum_bytes, 2) != 2) return -1;
  return 0;
}

int SerialSP::SendAck(uint8_t sequence) {
  uint8_t frame[7];
  std::memcpy(frame, kAckStart, 4);
  frame[4] = sequence;
  const uint16_t sum = frame_sum(frame, 5);
  frame[5] = static_cast<uint8_t>(sum);
  frame[6] = static_cast<uint8_t>(sum >> 8);
  return commHandler != nullptr && commHandler->WriteBytes(frame, 7) == 7 ? 0 : -1;
}

void SerialSP::FeedByte(uint8_t byte) {
  bool started = false;
  for (FrameAssembler& a : assemblers) {
    if (a.inUse) {
      const bool in_start_code = a.state == FrameAssembler::kStartCode;
      a.Feed(byte);
      // No start code holds another's first byte after its own first, so the byte that
      // broke one can only begin a frame itself. Dropping it would lose every repeat of
      // a frame that follows one ending in a first byte (a sum of 0x04xx, say).
      if (in_start_code && !a.inUse && !started) {
        started = true;
        a.Feed(byte);
      }
    } else if (!started) {
      started = true;
      a.Feed(byte);
    }
  }
  CountInUse();
}

void SerialSP::CountInUse() {
  assemblersInUse = 0;
  frameComplete = false;
  for (FrameAssembler& a : assemblers) {
    if (!a.inUse) continue;
    ++assemblersInUse;
    loneAssembler = &a;
    if (a.state == FrameAssembler::kComplete) frameComplete = true;
  }
}

size_t SerialSP::FeedLone(const uint8_t* bytes, size_t count) {
  FrameAssembler& a = *loneAssembler;
  size_t i = 0;
  while (i < count && (kFrameAssemblers == 1 || !is_first_start_byte(bytes[i]))) {
    if (a.state == FrameAssembler::kBody) {
      // With several assemblers, the body only up to a first byte: the scan stops at the
      // body's end, where the assembler takes no more.
      const size_t left = std::min<size_t>(count - i, a.MessageLength() - a.position);
      size_t run = left;
      if (kFrameAssemblers > 1 && holds_first_start_byte(bytes + i + 1, static_cast<uint32_t>(left - 1)))
        for (run = 1; run < left && !is_first_start_byte(bytes[i + run]);) ++run;
      i += a.FeedBody(bytes + i, static_cast<uint32_t>(run));
    } else {
      const bool in_start_code = a.state == FrameAssembler::kStartCode;
      a.Feed(bytes[i]);
      if (in_start_code && !a.inUse) a.Feed(bytes[i]);  // as in FeedByte
      ++i;
    }
    if (!a.inUse) {
      assemblersInUse = 0;
      break;
    }
    if (a.state == FrameAssembler::kComplete) {
      frameComplete = true;
      break;
    }
  }
  return i;
}

size_t SerialSP::FeedWhole(const uint8_t* bytes, size_t count) {
  const uint32_t length = whole_frame_length(bytes, count);
  // With one assembler the frame's own candidate takes every byte; with several, one
  // started inside the frame that stops within its start code is freed when the frame
  // is taken, as FeedByte's would be.
  if (length == 0 || (kFrameAssemblers > 1 && holds_inner_start_code(bytes, length))) return 0;
  assemblers[0].TakeWhole(bytes, length);
  assemblersInUse = 1;
  loneAssembler = &assemblers[0];
  frameComplete = true;
  return length;
}

size_t SerialSP::FeedHeader(const uint8_t* bytes, size_t count) {
  const uint32_t length = good_header_length(bytes, count);
  if (length == 0) return 0;
  for (uint32_t i = 1; i < length; ++i)
    if (is_first_start_byte(bytes[i])) return 0;  // another candidate would start there
  assemblers[0].TakeHeader(bytes, length);
  assemblersInUse = 1;
  loneAssembler = &assemblers[0];
  return length;
}

// Feeds what FeedByte would, byte by byte, but lets the lone assembler take the bytes
// that no free assembler starts on (every byte, with one assembler) without the others
// being asked, and skips the bytes that nothing starts on while none is in use.
size_t SerialSP::FeedSpan(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  while (i < count && !frameComplete) {
    if (assemblersInUse == 0) {
      while (i < count && !is_first_start_byte(bytes[i])) ++i;
      if (i == count) break;
      const size_t whole = FeedWhole(bytes + i, count - i);
      i += whole;
      if (whole > 0) break;
      const size_t header = FeedHeader(bytes + i, count - i);
      i += header;
      if (header > 0) continue;
      assemblers[0].Feed(bytes[i++]);  // all are free: the first one starts
      assemblersInUse = 1;
      loneAssembler = &assemblers[0];
      continue;
    }
    const size_t taken = assemblersInUse == 1 ? FeedLone(bytes + i, count - i) : 0;
    if (taken == 0) FeedByte(bytes[i++]);
    i += taken;
  }
  return i;
}

void SerialSP::FeedBytes(const uint8_t* bytes, uint32_t size) {
  if (fedRead == fedBytes.size()) {
    fedBytes.clear();
    fedRead = 0;
  }
  fedBytes.insert(fedBytes.end(), bytes, bytes + size);
}

bool SerialSP::FeedMore() {
  if (fedRead < fedBytes.size()) {
    fedRead += FeedSpan(fedBytes.data() + fedRead, fedBytes.size() - fedRead);
    return true;
  }
  const int32_t byte = commHandler != nullptr ? commHandler->ReadByte() : -1;
  if (byte < 0) return false;
  // Only the far end writes to the line: any byte is word from it, even one inside a
  // frame that a damaged length keeps the assembler waiting on for many seconds.
  NoteHeard(RemoteId());
  const uint8_t one = static_cast<uint8_t>(byte);
  FeedSpan(&one, 1);
  return true;
}

// What a frame read (not peeked) does beside handing out its message.
void SerialSP::HandleReadFrame(FrameAssembler& frame) {
  const bool guaranteed = frame.Kind() == FrameKind::kGuaranteed;
  const uint32_t type = stub_type(read_u32le(frame.message));
  frame.Free();
  if (guaranteed) {
    SendAck(receiveSequence);
    ++receiveSequence;
  }
  if (type == kMsgDeletePlayer) {
    sendSequence = 0;
    receiveSequence = 0;
    awaitingAck = 0;
  } else if (type == kMsgAddPlayer && FindPlayer(0) != nullptr) {
    // The host's answer, which lets the joining side finish its Start.
    uint8_t add[64];
    BuildAddPlayerMessage(add, 0, FindPlayer(0)->name);
    SendMessage(1, add, kSendGuaranteed);
  }
}

int SerialSP::TakeFrame(void* buffer, uint32_t* size, int mode) {
  if (!frameComplete) return 0;  // nothing to take, and the counts already hold
  const int taken = TakeCompleteFrame(buffer, size, mode);
  CountInUse();
  return taken;
}

int SerialSP::TakeCompleteFrame(void* buffer, uint32_t* size, int mode) {
  if (!frameComplete) return 0;
  FrameAssembler* frame = nullptr;
  for (FrameAssembler& a : assemblers) {
    if (a.inUse && a.state == FrameAssembler::kComplete) {
      frame = &a;
      break;
    }
  }
  if (frame == nullptr) return 0;
  for (FrameAssembler& a : assemblers)
    if (&a != frame && a.inUse) a.Free();  // they started inside the frame that completed
  if (frame->Kind() == FrameKind::kAck) {
    if (frame->sequence == sendSequence && awaitingAck) {
      awaitingAck = 0;
      ++sendSequence;
    }
    frame->Free();
    return 0;
  }
  if (frame->Kind() == FrameKind::kGuaranteed && frame->sequence != receiveSequence) {
    // Only the frame just before the one expected is a repeat (its acknowledgement was
    // lost). After a sender gave up on a frame that had in fact arrived, the next
    // sequence seen is further on: take it as the new expected one instead of
    // dropping every later message as a repeat.
    if (static_cast<uint8_t>(frame->sequence + 1) == receiveSequence) {
      SendAck(frame->sequence);
      frame->Free();
      return 0;
    }
    receiveSequence = frame->sequence;
  }
  const uint32_t length = frame->MessageLength();
  if (buffer != nullptr && *size < length) {
    *size = length;
    return -2;
  }
  if (buffer != nullptr) std::memcpy(buffer, frame->message, length);
  *size = length;
  if (mode == 0) HandleReadFrame(*frame);
  return 1;
}

int SerialSP::PrivateReceive(uint32_t* sender, void* buffer, uint32_t* size, int mode) {
  if (sender != nullptr) *sender = RemoteId();
  const uint32_t room = *size;
  for (;;) {
    *size = room;
    const int taken = TakeFrame(buffer, size, mode);
    if (taken == 1) return 1;
    if (taken == -2) return 0;
    if (!FeedMore()) {
      *size = 0;
      return 0;
    }
  }
}

int SerialSP::ReadMessage(uint32_t* sender, void* buffer, uint32_t* size) {
  uint32_t none = 0;
  return PrivateReceive(sender, buffer, size != nullptr ? size : &none, 0);
}

int SerialSP::PeekMessage(uint32_t* sender, void* buffer, uint32_t* size) {
  uint32_t none = 0;
  return PrivateReceive(sender, buffer, size != nullptr ? size : &none, 1);
}

int GenericSerialInit(const uint8_t* application_guid, const uint8_t* service_guid, void* link_settings) {
  auto* settings = static_cast<SerialLinkSettings*>(link_settings);
  if (settings != nullptr) settings->linkType = kLinkSerial;
  network_enter_two_player_mode();
  return network_install_provider(new SerialSP(settings), application_guid, service_guid);
}
