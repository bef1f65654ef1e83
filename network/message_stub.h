#pragma once
// The 32-bit stub that opens every network message, the message types and the
// receive mask bits. Messages are little-endian byte strings on every transport,
// so the stub is read and written byte by byte, never through a cast.
#include <cstddef>
#include <cstdint>

// Bits 0-19 length after the stub, 20-23 sequence number, 24-31 type.
inline constexpr uint32_t kStubBytes = 4;
inline constexpr uint32_t kStubLengthMask = 0xFFFFF;
inline constexpr uint32_t kStubSequenceMask = 0xF;

enum MessageType : uint32_t {
  kMsgUserData = 0,
  kMsgAddPlayer = 1,
  kMsgDeletePlayer = 2,
  kMsgReserved = 3,
  kMsgSystemUser = 4,
  kMsgRequestExchangeData = 5,
  kMsgRequestCompositeExchangeData = 6,
  kMsgUnidirectional = 7,
  kMsgUserSystem = 8,
};

// ServiceProvider::Receive type mask. kMaskAll lets every type through.
enum ReceiveMask : uint32_t {
  kMaskUserData = 0x1,
  kMaskAddPlayer = 0x2,
  kMaskDeletePlayer = 0x4,
  kMaskAll = 0x8,
  kMaskRequestExchangeData = 0x10,
  kMaskRequestCompositeExchangeData = 0x20,
  kMaskUnidirectional = 0x40,
  kMaskSystemUser = 0x80,
  kMaskUserSystem = 0x100,
};
// What LookForSystemMessages asks for: add, delete, system user and both requests.
inline constexpr uint32_t kMaskSystemMessages = 0xB6;

// The only system-user sub-type: a player-map request (no data) or answer.
inline constexpr uint8_t SU_PLAYER_MAP_MSG = 0;

// Largest message any reader of this interface takes: a stub, a sub-type byte and
// 1,023 data bytes. Bigger messages are discarded unread.
inline constexpr uint32_t kMaxMessageBytes = 1028;

inline uint32_t read_u32le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void write_u32le(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline uint32_t make_message_stub(uint32_t length, uint32_t type, uint32_t sequence) {
  return (length & kStubLengthMask) | (sequence & kStubSequenceMask) << 20 | type << 24;
}
inline uint32_t stub_length(uint32_t stub) { return stub & kStubLengthMask; }
inline uint32_t stub_sequence(uint32_t stub) { return stub >> 20 & kStubSequenceMask; }
inline uint32_t stub_type(uint32_t stub) { return stub >> 24; }

// Whole size of a message (stub included) as its stub tells it.
inline uint32_t message_size(const void* message) {
  return stub_length(read_u32le(static_cast<const uint8_t*>(message))) + kStubBytes;
}
