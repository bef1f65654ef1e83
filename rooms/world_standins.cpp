// Stand-ins for the dungeon services the map code calls, until dungeons are built.
// The dungeon fields are read at their offsets in the record.
#include <cstring>

#include "world/world_services.h"

namespace {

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

constexpr std::size_t kDungeonTotalGold = 2809;

Dungeon* dungeon_of(int player) {
  return player >= 0 && player < kPlayerCount ? &game.dungeons[player] : nullptr;
}

}  // namespace

int32_t dungeon_total_gold(int player) {
  const Dungeon* d = dungeon_of(player);
  return d ? read_at<int32_t>(d, kDungeonTotalGold) : 0;
}
void dungeon_add_total_gold(int player, int32_t amount) {
  Dungeon* d = dungeon_of(player);
  if (!d) return;
  write_at<int32_t>(d, kDungeonTotalGold,
                    static_cast<int32_t>(static_cast<uint32_t>(dungeon_total_gold(player)) +
                                         static_cast<uint32_t>(amount)));
}

Coord3d player_heart_position(int player) {
  Coord3d pos{};
  const Dungeon* d = dungeon_of(player);
  if (!d || d->heart_thing == 0 || d->heart_thing >= kThingSlots) return pos;
  return game.things[d->heart_thing].pos;
}

