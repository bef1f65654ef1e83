#include "kernel/structure_check.h"

#include "core/STRUCTS.h"
#include "render/camera.h"
#include "rooms/room_utilities.h"

int game_structure_indices_valid() {
  const FreeThings& free = game.free_things;
  if (free.used > kMaxThingsInUse) return 0;
  for (int k = free.used; k < kMaxThingsInUse; ++k) {
    if (free.entries[k] == 0 || free.entries[k] >= kThingSlots) return 0;
  }
  for (int l = 0; l < kThingListCount; ++l) {
    const int32_t limit = l >= kListStaticLights ? kLightSlots : kThingSlots;
    if (game.thing_lists[l].head < 0 || game.thing_lists[l].head >= limit) return 0;
  }
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse)) continue;
    if (t.index != i || t.class_next >= kThingSlots || t.class_prev >= kThingSlots ||
        t.mapwho_next >= kThingSlots || t.mapwho_prev >= kThingSlots || t.person >= kPersonSlots ||
        t.light >= kLightSlots)
      return 0;
  }
  for (const Player& p : game.players) {
    if (p.packet_slot >= kPacketSlots || p.current_camera >= 4 || p.controlled_thing >= kThingSlots) return 0;
    if (!saved_zoom_in_range(p.saved_zoom)) return 0;
    for (const Camera& camera : p.cameras)
      if (!camera_in_range(camera)) return 0;
  }
  for (int r = 1; r < kRoomSlots; ++r) {
    const Room& room = game.rooms[r];
    if (room.next_of_kind >= kRoomSlots || room.prev_of_kind >= kRoomSlots) return 0;
  }
  for (const Dungeon& d : game.dungeons) {
    for (int k = 0; k < kRoomKinds; ++k)
      if (d.first_room_of_kind[k] >= kRoomSlots) return 0;
    if (d.creature_list >= kThingSlots || d.imp_list >= kThingSlots || d.heart_thing >= kThingSlots) return 0;
  }
  return room_indices_valid();
}
