#pragma once
// Packed files (RNC method 1): an 18-byte big-endian header, then one byte stream that
// holds both 16-bit little-endian bit words and literal bytes.
#include <cstdint>

inline constexpr uint32_t kRncHeaderSize = 18;

// The longest file or unpacked length taken from a file: well above the largest whole
// file the game loads (the game structure), so that size + 512 can never wrap.
inline constexpr uint32_t kKyFileMaxLength = 256u << 20;

// Why a stream was refused (KyRncUnpack's negative results).
enum KyRncError : int32_t {
  kRncBadArguments = -1,     // null buffers, or source and destination overlap unevenly
  kRncBadHeader = -2,        // header cut short, or its lengths do not fit input or buffer
  kRncBadLeeway = -3,        // the leeway does not fit the buffer, or output overtook input
  kRncBadTable = -4,         // a table count over 16
  kRncBadCode = -5,          // bits that match no code of a table
  kRncInputOverrun = -6,     // reading past the end of the packed body
  kRncBadDistance = -7,      // a match reaching back before the start of the output
  kRncOutputOverrun = -8,    // writing past the unpacked length
  kRncShortOutput = -9,      // the chunks end before the unpacked length is reached
};

struct KyRncHeader {
  uint32_t unpacked_length;
  uint32_t packed_length;
  uint16_t unpacked_checksum;
  uint16_t packed_checksum;
  uint8_t leeway;
  uint8_t chunks;
};

// True when data begins with "RNC" and the method byte 1.
bool KyRncIsPacked(const uint8_t* data, uint64_t length);
// Reads the header; false when it is not an RNC method 1 header or is cut short.
bool KyRncReadHeader(const uint8_t* data, uint64_t length, KyRncHeader* header);

// Unpacks src (src_length bytes) into dst (dst_capacity bytes). With src == dst it
// unpacks in place, moving the body up by the header's leeway when needed; otherwise
// the two must not overlap. Returns 0 when src is not packed, the unpacked length, or a
// KyRncError. Nothing in the stream is trusted: every length, table, code, distance and
// the leeway is checked, and a refused stream never reads or writes outside the buffers.
int32_t KyRncUnpack(const uint8_t* src, uint32_t src_length, uint8_t* dst, uint32_t dst_capacity);
