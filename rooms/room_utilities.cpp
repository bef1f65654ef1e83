// Room utilities and the per-turn room update.
#include "core/local_player.h"
#include "rooms/room_utilities.h"

#include <algorithm>
#include <cstdlib>

#include "core/GameStructure.h"
#include "core/player.h"
#include "core/records/person.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/INITS.h"
#include "kernel/thing_create.h"
#include "rooms/ROOM.h"
#include "rooms/hatchery.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_walk.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// Runs the rooms' work of each turn and answers questions about rooms for other code. The update
// walks the room slots, grows hatchery food, adds each room to the local player's packet checksum
// and moves a sparkle round its edge, then refreshes each dungeon's room total. The sparkle's
// slab, direction and phase live in the room record, so it goes on from turn to turn. The other
// functions score rooms, scale creature values, choose the ambient sound and check stored indices.
constexpr uint8_t kSpellSpeedFlag = 0x02;  // Person spell_flags: spell 11
constexpr int kAmbientSlabs = 120;


// The share of treasure capacity in use, in 256ths over all the player's treasure rooms: 30 of 45
// gives 7680 / 45 = 170.
int used_ratio_part(int player) {
  int used = 0;
  int total = 0;
  for_each_room_of_kind(player, kRoomTreasure, [&](const Room& r) {
    used += r.used_capacity;
    total += r.total_capacity;
    return true;
  });
  return total == 0 ? 0 : (used * 256) / total;
}

// Without a local packet the sum goes into a static byte that nothing else reads, so update_rooms
// can add to the reference without a test.
uint8_t& packet_checksum_sink() {
  static uint8_t none = 0;
  Player* local = player_get(local_player_number);
  Packet* packet = local ? player_packet(*local) : nullptr;
  return packet ? packet->checksum : none;
}

// (dx, dy) of the sparkle by 3 × direction + phase.
constexpr int16_t kSparkleOffsets[12][2] = {
    {-256, 256}, {-256, 0},  {-256, -256}, {-256, -256}, {0, -256},  {256, -256},
    {256, -256}, {256, 0},   {256, 256},   {256, 256},   {0, 256},   {-256, 256},
};
// Directions run up, right, down, left, so +1 turns right and +3 turns left. kSlabStep and the
// rows of kSparkleOffsets must keep this order.
constexpr int kCellStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
constexpr int kSlabStep[4] = {-kSlabsPerSide, 1, kSlabsPerSide, -1};

int sparkle_element_kind(const Room& room) {
  if (room.owner >= 0 && room.owner <= 3) return 55 + room.owner;
  // Neutral rooms step through the four players' kinds, one each turn.
  if (is_neutral_number(room.owner)) return 55 + static_cast<int>(game.game_turn % 4);
  return 0;
}

bool slab_in_room(int slab, const Room& room) {
  // The range test comes first because move_sparkle passes -1 for a cell off the map.
  return slab > 0 && slab < kSlabCount && game.slab_map[slab].room == room.index;
}

void create_sparkle(const Room& room) {
  const int kind = sparkle_element_kind(room);
  if (kind == 0) return;
  // Direction 2 in phase 1 reads row 7, (256, 0): the middle cell of the slab's right side, on the
  // way down.
  const int row = 3 * (room.sparkle_direction & 3) + room.sparkle_phase % 3;
  const uint32_t slab = room.sparkle_slab;
  Coord3d pos{static_cast<uint16_t>(slab_number_x(slab) * 768 + 384 + kSparkleOffsets[row][0]),
              static_cast<uint16_t>(slab_number_y(slab) * 768 + 384 + kSparkleOffsets[row][1]), 0};
  Thing* element = create_effect_element(pos, kind, room.owner);
  if (!element) return;
  element->pos.z = static_cast<uint16_t>(get_floor_height(element->pos) + 10);
  // Only the size above 80 is scaled: 180 at efficiency 128 becomes 80 + 100 * 128 / 256 = 130.
  element->sprite_size =
      static_cast<uint16_t>(80 + ((element->sprite_size - 80) * static_cast<int>(room.efficiency)) / 256);
}

// Follows the room's edge with the outside on the left. If the slab ahead is not in the room, it
// turns right on the same slab; if the slab ahead and to the left is, it moves there diagonally
// and turns left; otherwise it goes straight on. It must run in phase 2, when the sparkle is on
// the last cell of its side and one cell ahead lies in the next slab.
void move_sparkle(Room& room) {
  const int d = room.sparkle_direction & 3;
  const int slab = room.sparkle_slab;
  const int row = 3 * d + room.sparkle_phase % 3;
  const int cell_x = (slab_number_x(slab) * 768 + 384 + kSparkleOffsets[row][0]) >> 8;
  const int cell_y = (slab_number_y(slab) * 768 + 384 + kSparkleOffsets[row][1]) >> 8;
  const int ax = cell_x + kCellStep[d][0];
  const int ay = cell_y + kCellStep[d][1];
  // From slab (2, 3), heading up in phase 2, the sparkle is on cell (6, 9); the cell ahead is (6,
  // 8), in slab (2, 2).
  const int ahead = ax >= 0 && ay >= 0 && ax < 255 && ay < 255 ? (ay / 3) * kSlabsPerSide + ax / 3 : -1;
  if (!slab_in_room(ahead, room)) {
    room.sparkle_direction = static_cast<uint8_t>((d + 1) % 4);
    return;
  }
  const int left = (d + 3) % 4;
  const int bx = ax + kCellStep[left][0];
  const int by = ay + kCellStep[left][1];
  const int beyond = bx >= 0 && by >= 0 && bx < 255 && by < 255 ? (by / 3) * kSlabsPerSide + bx / 3 : -1;
  if (slab_in_room(beyond, room)) {
    room.sparkle_slab = static_cast<uint16_t>(slab + kSlabStep[d] + kSlabStep[left]);
    room.sparkle_direction = static_cast<uint8_t>(left);
  } else {
    room.sparkle_slab = static_cast<uint16_t>(slab + kSlabStep[d]);
  }
}

}  // namespace

// The bonuses multiply, rounding down at each step: with all four, 100 becomes 200, 266, 354 and
// then 424. Neutral creatures have no dungeon and can get only the first two.
int32_t scale_creature_value(const Thing& creature, int32_t value) {
  const Person* person = person_of(creature);
  if (!person) return value;
  if (person->spell_flags & kSpellSpeedFlag) value *= 2;
  if (person->slap_haste_turns != 0) value = value * 4 / 3;
  const Dungeon* dungeon = is_neutral_number(creature.owner) ? nullptr : dungeon_get(creature.owner);
  // The model is tested before it indexes the 32 counters.
  if (dungeon && creature.model < 32 && dungeon->tortured_of_kind[creature.model] > 0) value = value * 4 / 3;
  if (dungeon && dungeon->obey_start_turn != 0) value = value * 6 / 5;
  return value;
}

int room_need_score(int room_kind, int player, int creature_kind) {
  const Dungeon* dungeon = dungeon_get(player);
  const int c = dungeon && creature_kind >= 0 && creature_kind < 32 ? dungeon->creatures_of_kind[creature_kind] : 0;
  if (room_kind > 16 || room_kind < 0) return 0;
  const int s = sum_player_room_values_of_kind(player, room_kind);
  switch (room_kind) {
    case kRoomNone:
    case kRoomHeart:
    case kRoomLair:
    case kRoomBridge: return -c;
    // A full treasury scores s / 3 and a half full one half of that: s = 90 gives 90 * 128 / 768 =
    // 15. The creatures already owned are not subtracted here, unlike in the other cases.
    case kRoomTreasure: return s * used_ratio_part(player) / 768;
    case kRoomWorkshop:
    case kRoomHatchery: return s / 4 - c;
    default: return s / 3 - c;
  }
}

// The larger of the two axis distances, in 256ths of a cell: from (2560, 1280) to centre cell (8,
// 4) it is max(512, 256) = 512.
int32_t distance_to_room(const Coord3d& pos, const Room& room) {
  const int32_t dx = std::abs(static_cast<int32_t>(pos.x) - room.centre_x * 256);
  const int32_t dy = std::abs(static_cast<int32_t>(pos.y) - room.centre_y * 256);
  return std::max(dx, dy);
}

void play_ambient_room_sound() {
  if (!sound_layer_on()) return;
  Player* local = player_get(local_player_number);
  const Camera* camera = local ? player_camera(*local) : nullptr;
  if (!camera) return;
  const int sx = (camera->x >> 8) / 3;
  const int sy = (camera->y >> 8) / 3;
  // The order of spiral_offsets sets the priority: the first slab of the local player whose room
  // kind has a sample wins and ends the search.
  for (int i = 0; i < kAmbientSlabs; ++i) {
    const int cx = (sx + spiral_offsets[i].dx) * 3;
    const int cy = (sy + spiral_offsets[i].dy) * 3;
    if (cx < 0 || cy < 0 || cx > 253 || cy > 253) continue;
    if (!(map_element_at(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)).flags & kCellRoom)) continue;
    const SlabMap& slab = slab_at_cell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
    if (slab_owner(slab) != local->player_number) continue;
    const Room* room = room_get(slab.room);
    const int sample = room ? room_kind_sprites(room->kind).ambient_sample : 0;
    if (sample == 0) continue;
    set_room_ambient_sound(Coord3d{static_cast<uint16_t>(cx * 256), static_cast<uint16_t>(cy * 256), 256},
                           sample);
    return;
  }
  // Reached when no slab qualified; sample 0 replaces the sound set earlier.
  set_room_ambient_sound(Coord3d{}, 0);
}

void room_sparkle_step(Room& room) {
  if (room.kind == kRoomHeart) return;
  create_sparkle(room);
  // The sparkle is created before the move, so the last cell of a side is shown before the slab or
  // direction changes.
  if (room.sparkle_phase == 2) move_sparkle(room);
  room.sparkle_phase = static_cast<uint8_t>((room.sparkle_phase + 1) % 3);
}

void update_rooms() {
  const bool sparkles = game.header.flags13 & kRoomSparklesOn;
  uint8_t& checksum = packet_checksum_sink();
  for (int r = 1; r < kRoomSlots; ++r) {
    Room& room = game.rooms[r];
    if (!(room.flags & kRoomInUse)) continue;
    if (room.kind == kRoomHatchery) hatchery_grow_food(room);
    // The sum wraps at 8 bits: 250 plus a room of 9 slabs centred on (10, 20) gives 289, stored as
    // 33. A change to what is added alters the checksum.
    checksum = static_cast<uint8_t>(checksum + static_cast<uint8_t>(room.slab_count) + room.centre_x + room.centre_y);
    if (sparkles && room.kind != kRoomHeart) room_sparkle_step(room);
  }
  for (int player = 0; player < kPlayerCount; ++player) {
    Dungeon* dungeon = dungeon_get(player);
    if (!dungeon) continue;
    int total = 0;
    // Kinds 0 and 1 and the heart stay out of the total, which is stored in one byte.
    for (int kind = 2; kind < kRoomKinds; ++kind)
      if (kind != kRoomHeart) total += count_player_rooms_of_kind(player, kind);
    dungeon->room_total = static_cast<uint8_t>(total);
  }
}

void reset_room_update_positions() {}

int room_centre_cell(int index, int* x, int* y) {
  *x = 0;
  *y = 0;
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  const Room* room = index > 0 ? room_get(static_cast<uint32_t>(index)) : nullptr;
  if (!room || !(room->flags & kRoomInUse)) return 0;
  *x = room->centre_x;
  *y = room->centre_y;
  return 1;
}

int room_indices_valid() {
  for (int r = 1; r < kRoomSlots; ++r) {
    const Room& room = game.rooms[r];
    if (!(room.flags & kRoomInUse)) continue;
    // The index must equal the slot, since slab_in_room compares it with the room number held by
    // the slabs.
    if (room.index != r || room.kind >= kRoomKinds || room.owner < 0 || room.owner > kNeutralPlayer ||
        room.first_slab >= kSlabCount || room.last_slab >= kSlabCount || room.sparkle_slab >= kSlabCount ||
        room.first_creature >= kThingSlots || room.sparkle_direction > 3 || room.sparkle_phase > 2)
      return 0;
    if (room.kind == kRoomEntrance && (room_prev_entrance(room) >= kRoomSlots || room_next_entrance(room) >= kRoomSlots))
      return 0;
  }
  if (game.level_values.entrance_head >= kRoomSlots) return 0;
  for (const SlabMap& slab : game.slab_map)
    if (slab.room >= kRoomSlots || slab.next_slab >= kSlabCount) return 0;
  for (int p = 1; p < kPersonSlots; ++p) {
    const Person& person = game.persons[p];
    // 0xFFFF is accepted besides real slots, but only for the two work room fields; target_room
    // must be below kRoomSlots.
    auto room_ok = [](uint16_t r) { return r < kRoomSlots || r == 0xFFFF; };
    if (!room_ok(person.work_room) || !room_ok(person.previous_work_room) || person.target_room >= kRoomSlots ||
        person.room_next >= kThingSlots || person.room_prev >= kThingSlots)
      return 0;
  }
  return room_kind_indices_valid();
}
