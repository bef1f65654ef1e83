/*
 * Builds packet-file seeds in memory by joining a 15-byte header to a run of turn records. Actions
 * come from one shared table, are turned into raw packets, grouped four to a turn, then padded to
 * the record size. The same call gives the same bytes, since nothing here is random. Two seeds
 * stop short on purpose, one inside a record and one inside the header.
 */
#include "tools/datakit/packet_fuzz_seeds.h"

#include <cstdint>
#include <cstring>

#include "core/packet_record.h"

namespace datakit {

namespace {

struct Action {
  uint8_t action;
  int16_t p1, p2;
  uint16_t control;
};

// A sample of actions of every kind: valid ones, refused ones and camera or button bits.
const Action kActions[] = {
    {26, 40, 50, 0},     {28, 300, 0, 0},    {36, 2, 4, 0},       {37, 5, 0, 0},     {80, 4, 0, 0},
    {81, 10, 10, 0},     {84, 1, 0, 0},      {85, 1, 0, 0},       {86, 2, 0, 0},     {87, 100, 200, 0},
    {90, 3, 0, 0},       {91, 20, 30, 0},    {95, 3, -0x6EEE, 0},  {96, 3, 4, 0},     {104, 2, 0, 0},
    {106, 6, 0, 0},      {108, 3, 0, 0},     {118, 1, 0, 0},      {119, 2, 0, 0},    {120, 1, 0, 0},
    {13, 0, 0, 0},       {121, 30, 0, 0},    {121, 14, 0, 0},     {14, 0, 0, 0},     {22, 0, 0, 0},
    {82, 0, 0, 0},       {33, 4, 0, 0},      {39, 3, 0, 0},       {32, 4, 0, 0},     {41, 0, 0, 0},
    {107, 0, 0, 0},      {26, 300, -1, 0},   {84, 149, 0, 0},     {200, 1, 1, 0},    {0, 0, 0, 0x8505},
    {0, 0, 0, 0x1400},   {5, 0, 0, 0},       {1, 0, 0, 0},
};

std::string packet_bytes(const Action& a, uint8_t checksum) {
  // Zeroing first gives any field not set below a fixed value in the seed.
  Packet p{};
  p.checksum = checksum;
  p.action = a.action;
  p.param1 = a.p1;
  p.param2 = a.p2;
  p.pointer_x = 0x4080;
  p.pointer_y = 0x4080;
  p.control_bits = a.control;
  p.flag_byte = 0x22;
  // The explicit size keeps zero bytes, which a plain C string would stop at.
  return std::string(reinterpret_cast<const char*>(&p), sizeof p);
}

std::string header(uint8_t level, uint8_t players, uint8_t computers, uint8_t checksums) {
  std::string h(15, '\0');
  h[4] = static_cast<char>(level);
  h[12] = static_cast<char>(players);
  h[13] = static_cast<char>(computers);
  h[14] = static_cast<char>(checksums);
  return h;
}

// Turns of four slots each; slot s of turn t carries action (t * 4 + s) of the list.
std::string turns(size_t first, size_t count, size_t slots_used) {
  std::string out;
  const size_t n = sizeof kActions / sizeof kActions[0];
  for (size_t t = 0; t < count; ++t) {
    for (size_t s = 0; s < 4; ++s) {
      const Action none{0, 0, 0, 0};
      // Unused slots still get a packet with action 0, so a turn keeps its length. With first 5
      // and three slots, turn 1 starts at entry 8; turn 11 reaches 38 and wraps to 0.
      out += packet_bytes(s < slots_used ? kActions[(first + t * slots_used + s) % n] : none, 0x5A);
    }
  }
  return out;
}

std::string records(size_t first, size_t count, size_t slots_used) {
  std::string all = turns(first, count, slots_used);
  std::string out;
  // The stride of 68 is four packets of 17 bytes, so it must follow any change to Packet; four
  // zero bytes make 72.
  for (size_t t = 0; t < count; ++t) out += all.substr(t * 68, 68) + std::string(4, '\0');
  return out;
}

}  // namespace

FuzzSeeds replay_file_fuzz_seeds() {
  // The torn seed ends with 40 bytes of a 72-byte record. The short header passes its length, 7,
  // because its text begins with a zero byte.
  return {
      {"one_player", header(1, 0x11, 0x10, 0) + records(0, 20, 1)},
      {"three_players", header(2, 0x07, 0x04, 0) + records(5, 12, 3)},
      {"checksums", header(1, 0x01, 0x00, 1) + records(0, 4, 1)},
      {"torn_record", header(1, 0x03, 0x00, 0) + records(10, 3, 2) + std::string(40, '\x7F')},
      {"header_only", header(3, 0x01, 0x00, 0)},
      {"short_header", std::string("\0\0\0\0\1\0\0", 7)},
  };
}

}  // namespace datakit
