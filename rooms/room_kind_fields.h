#pragma once
// The room kinds' per-state fields of a creature's control record: the bytes from
// offset 711 that research and manufacture use in their own states. Each field is
// valid only in the states named beside it (creatures/person_fields.cpp lists them),
// so the sets never meet.
#include <cstdint>
#include <cstring>

#include "core/records/person.h"
#include "core/thing.h"

namespace room_kind_field {
inline uint32_t get(const Person& p, int at, int bytes) {
  uint32_t v = 0;
  std::memcpy(&v, p.role_711 + at, std::size_t(bytes));
  return v;
}
inline void put(Person& p, int at, int bytes, uint32_t v) { std::memcpy(p.role_711 + at, &v, std::size_t(bytes)); }
inline Coord3d get_coord(const Person& p, int at) {
  Coord3d c;
  std::memcpy(&c, p.role_711 + at, sizeof c);
  return c;
}
inline void put_coord(Person& p, int at, const Coord3d& c) { std::memcpy(p.role_711 + at, &c, sizeof c); }
}  // namespace room_kind_field

// A field of `bytes` bytes at 711 + `at`.
struct RoomKindField {
  int at;
  int bytes;
  uint32_t operator()(const Person& p) const { return room_kind_field::get(p, at, bytes); }
  void set(Person& p, uint32_t v) const { room_kind_field::put(p, at, bytes, v); }
};

// Lair sulking (24, 61).
inline constexpr RoomKindField kSulkCounter{0, 4};
// Hatchery (19, 138): the food chosen.
inline constexpr RoomKindField kChosenFood{0, 4};
// Training (32, 33) and scavenging (46, 47): the fee counter.
inline constexpr RoomKindField kFeeCounter{0, 4};
inline constexpr RoomKindField kPostCountdown{4, 1};
inline constexpr RoomKindField kBoutCountdown{5, 1};
inline constexpr RoomKindField kPostCellX{6, 1};
inline constexpr RoomKindField kPostCellY{7, 1};
inline constexpr RoomKindField kPartner{8, 2};
inline constexpr RoomKindField kPartnerCreated{10, 4};
inline constexpr int kTrainingTargetAt = 14;  // Coord3d
// Torture (42, 43, 109, 110).
inline constexpr RoomKindField kTortureSubstate{0, 1};
inline constexpr RoomKindField kTortureDevice{1, 2};
inline constexpr RoomKindField kTortureStart{3, 4};
inline constexpr RoomKindField kTortureDamageTurn{7, 4};
inline constexpr RoomKindField kTortureSearchTurn{11, 4};
inline constexpr RoomKindField kTortureSoundTurn{15, 4};
// Prison (40, 41).
inline constexpr RoomKindField kPrisonTurn{0, 4};
inline constexpr RoomKindField kPrisonSoundTurn{4, 4};
// Temple praying (82, 83).
inline constexpr RoomKindField kPrayerCounter{0, 4};
// Scavenged transport and arrival (93, 94).
inline constexpr RoomKindField kTransportCountdown{0, 1};
inline constexpr RoomKindField kTransportNewOwner{1, 1};
inline constexpr RoomKindField kTransportOldOwner{2, 1};
inline constexpr RoomKindField kTransportCellX{3, 1};
inline constexpr RoomKindField kTransportCellY{4, 1};
// Party following (85).
inline constexpr RoomKindField kFailedMoves{0, 1};
inline constexpr RoomKindField kLastMoveTurn{1, 4};
// Guard post (104, 105) and chicken-spelled walking (133, 134): a target position.
inline constexpr int kWalkTargetAt = 0;  // Coord3d

inline Coord3d room_kind_target(const Person& p, int at) { return room_kind_field::get_coord(p, at); }
inline void set_room_kind_target(Person& p, int at, const Coord3d& c) { room_kind_field::put_coord(p, at, c); }

// The sinking flag of a creature in the temple pool.
inline constexpr uint8_t kThingSinking = 0x04;
