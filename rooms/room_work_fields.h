#pragma once
// The research and manufacture work fields of a creature's control record (its bytes
// from offset 711): the cycle counter and phase of a researcher, the facing it turns
// to, and a worker's substate, countdown, place to stand and machine cell.
#include <cstdint>
#include <cstring>

#include "core/records/person.h"

struct RoomWork {
  uint8_t counter = 0;
  uint8_t phase = 0;
  uint16_t facing = 0;
  uint8_t substate = 0;
  uint16_t countdown = 0;
  uint16_t spot_cell = 0;     // y × 256 + x
  uint16_t machine_cell = 0;  // y × 256 + x
};

inline RoomWork room_work(const Person& person) {
  const uint8_t* p = person.role_711;
  RoomWork w;
  w.counter = p[0];
  w.phase = p[1];
  w.facing = uint16_t(p[2] | p[3] << 8);
  w.substate = p[4];
  w.countdown = uint16_t(p[5] | p[6] << 8);
  w.spot_cell = uint16_t(p[7] | p[8] << 8);
  w.machine_cell = uint16_t(p[9] | p[10] << 8);
  return w;
}

inline void set_room_work(Person& person, const RoomWork& w) {
  uint8_t* p = person.role_711;
  const uint8_t bytes[11] = {w.counter,
                             w.phase,
                             uint8_t(w.facing),
                             uint8_t(w.facing >> 8),
                             w.substate,
                             uint8_t(w.countdown),
                             uint8_t(w.countdown >> 8),
                             uint8_t(w.spot_cell),
                             uint8_t(w.spot_cell >> 8),
                             uint8_t(w.machine_cell),
                             uint8_t(w.machine_cell >> 8)};
  std::memcpy(p, bytes, sizeof bytes);
}
