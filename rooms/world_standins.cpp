// Stand-ins for the room and dungeon services the map code calls, until rooms and
// dungeons are built. The room fields are read at their offsets in the record.
#include <cstring>

#include "world/world_services.h"

namespace {

// Copies the bytes instead of casting the pointer, because fields such as the one at offset 23
// aren't aligned for their type. T must be trivially copyable.
template <typename T>
T read_at(const void* record, std::size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
  return value;
}

template <typename T>
void write_at(void* record, std::size_t offset, T value) {
  std::memcpy(static_cast<uint8_t*>(record) + offset, &value, sizeof value);
}

// Byte offsets into the room record. They must match its layout, as the compiler can't check them.
constexpr std::size_t kTotalCapacity = 14;
constexpr std::size_t kUsedCapacity = 16;
constexpr std::size_t kStoredTotal = 23;
constexpr std::size_t kFirstSlab = 55;
constexpr std::size_t kSlabCountField = 59;

}  // namespace

int32_t room_total_capacity(const Room& room) { return read_at<uint16_t>(&room, kTotalCapacity); }
int32_t room_used_capacity(const Room& room) { return read_at<uint16_t>(&room, kUsedCapacity); }
// A negative delta lowers the value. Only the low 16 bits are stored, so the sum has to stay
// within 0 to 65535.
void room_add_used_capacity(Room& room, int32_t delta) {
  write_at<uint16_t>(&room, kUsedCapacity,
                     static_cast<uint16_t>(room_used_capacity(room) + delta));
}
int32_t room_stored_total(const Room& room) { return read_at<int32_t>(&room, kStoredTotal); }
// The sum is made unsigned to avoid undefined signed overflow.
void room_add_stored_total(Room& room, int32_t delta) {
  write_at<int32_t>(&room, kStoredTotal,
                    static_cast<int32_t>(static_cast<uint32_t>(room_stored_total(room)) +
                                         static_cast<uint32_t>(delta)));
}
uint32_t room_first_slab(const Room& room) { return read_at<uint16_t>(&room, kFirstSlab); }
int32_t room_slab_count(const Room& room) { return read_at<uint16_t>(&room, kSlabCountField); }

// Does nothing, so a room's efficiency stays as it was.
void update_room_efficiency(Room&) {}
// Leaves the room unchanged and returns 0 whatever the arguments.
int update_room_capacity(Room&, int) { return 0; }

// Like the two setters below, keeps only the low 16 bits of the value.
void set_room_total_capacity(Room& room, int32_t value) {
  write_at<uint16_t>(&room, kTotalCapacity, static_cast<uint16_t>(value));
}
void set_room_first_slab(Room& room, uint32_t slab) {
  write_at<uint16_t>(&room, kFirstSlab, static_cast<uint16_t>(slab));
}
void set_room_slab_count(Room& room, int32_t value) {
  write_at<uint16_t>(&room, kSlabCountField, static_cast<uint16_t>(value));
}
