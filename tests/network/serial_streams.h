#pragma once
// Serial frames as a test builds them, and damaged streams of them read through a
// provider fed whole or one byte at a time (the network and the base build's tests).
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "network/serial_sp.h"

using Bytes = std::vector<uint8_t>;

inline Bytes message(uint32_t type, const std::string& body) {
  Bytes m(4 + body.size());
  write_u32le(m.data(), make_message_stub(static_cast<uint32_t>(body.size()), type, 0));
  std::memcpy(m.data() + 4, body.data(), body.size());
  return m;
}

inline Bytes frame_of(const uint8_t* start, const Bytes& middle) {
  Bytes f(start, start + 4);
  f.insert(f.end(), middle.begin(), middle.end());
  const uint16_t sum = frame_sum(f.data(), static_cast<uint32_t>(f.size()));
  f.push_back(static_cast<uint8_t>(sum));
  f.push_back(static_cast<uint8_t>(sum >> 8));
  return f;
}

inline Bytes plain_frame(const Bytes& m) { return frame_of(kPlainStart, m); }
inline Bytes guaranteed_frame(uint8_t sequence, const Bytes& m) {
  Bytes middle{sequence};
  middle.insert(middle.end(), m.begin(), m.end());
  return frame_of(kGuaranteedStart, middle);
}
inline Bytes ack_frame(uint8_t sequence) { return frame_of(kAckStart, Bytes{sequence}); }

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Twelve frames (plain, guaranteed, acknowledgements; bodies full of start codes' first
// bytes, some holding a start code or a whole frame, one from the stub's last byte), then
// up to five bytes changed, lost, doubled or a first byte put in.
inline Bytes damaged_stream(std::mt19937& random) {
  auto byte = [&] { return static_cast<uint8_t>(random()); };
  const uint8_t firsts[] = {0x1E, 0x1B, 0x04};
  Bytes stream;
  for (int f = 0; f < 12; ++f) {
    std::string body(random() % 40, '\0');
    for (char& c : body) c = static_cast<char>(random() % 4 == 0 ? firsts[random() % 3] : byte());
    if (random() % 6 == 0) body.insert(random() % (body.size() + 1), reinterpret_cast<const char*>(kPlainStart), 4);
    const Bytes inner = plain_frame(message(0, "inner"));
    const uint32_t kind = random() % 5;
    if (kind == 4) {  // a whole frame inside a body, from the body's start or the stub's last byte
      const bool from_stub = random() % 2 == 0;
      Bytes m = message(0, std::string(inner.begin() + (from_stub ? 1 : 0), inner.end()) + body);
      if (from_stub) m[3] = inner[0];
      stream = stream + plain_frame(m);
      continue;
    }
    stream = stream + (kind == 0 ? guaranteed_frame(uint8_t(f), message(0, body))
                       : kind == 1 ? ack_frame(uint8_t(f))
                                   : plain_frame(message(0, body)));
  }
  for (int change = random() % 6; change > 0; --change) {
    const size_t at = random() % stream.size();
    switch (random() % 4) {
      case 0: stream[at] ^= static_cast<uint8_t>(1 + random() % 255); break;
      case 1: stream.erase(stream.begin() + long(at)); break;
      case 2: stream.insert(stream.begin() + long(at), firsts[random() % 3]); break;
      case 3: stream.insert(stream.begin() + long(at), stream[at]); break;
    }
  }
  return stream;
}

// The bodies of the messages a provider hands out, in order.
inline std::vector<std::string> read_all(SerialSP& sp) {
  std::vector<std::string> out;
  uint8_t buffer[1100];
  for (;;) {
    uint32_t sender = 0;
    uint32_t size = sizeof buffer;
    if (!sp.ReadMessage(&sender, buffer, &size)) return out;
    out.emplace_back(reinterpret_cast<char*>(buffer) + 4, size - 4);
  }
}

inline std::vector<std::string> messages_fed_whole(const Bytes& stream) {
  SerialSP sp(nullptr);
  sp.FeedBytes(stream.data(), static_cast<uint32_t>(stream.size()));
  return read_all(sp);
}

// Each byte read before the next is fed, as a port gives them.
inline std::vector<std::string> messages_fed_byte_by_byte(const Bytes& stream) {
  SerialSP sp(nullptr);
  std::vector<std::string> out;
  for (const uint8_t b : stream) {
    sp.FeedBytes(&b, 1);
    for (std::string& m : read_all(sp)) out.push_back(std::move(m));
  }
  return out;
}
