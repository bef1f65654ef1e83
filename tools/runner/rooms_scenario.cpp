// The rooms scenario of kit level 10 (gh_runner --rooms): player 0's hand carries its
// creatures one by one into its rooms; then, by packet, it builds a training slab beside
// its training room, sells that room's middle column (splitting it with its trainee
// inside) and builds a lone temple slab. Player 1 drops a creature into its own
// training room; the other players send nothing.
#include "tools/runner/runner.h"

#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "kernel/player_actions.h"
#include "rooms/ROOM.h"
#include "rooms/room_kinds.h"

namespace runner {

namespace {

constexpr int kPlayer = 0;
constexpr int kWorkStateHand = 1, kWorkStateBuildRoom = 2, kWorkStateSell = 23;

// The first creature of the kind that the player owns, not in its hand; 0 none.
uint16_t own_creature(int kind, int owner = kPlayer) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && !(t.flags & kThingInLimbo) && t.thing_class == kThingCreature &&
        t.owner == owner && t.model == kind)
      return static_cast<uint16_t>(i);
  }
  return 0;
}

void point_at_slab(Packet& packet, int sx, int sy) {
  packet.pointer_x = static_cast<uint16_t>((sx * 3 + 1) * 256 + 128);
  packet.pointer_y = static_cast<uint16_t>((sy * 3 + 1) * 256 + 128);
}

// The training room's top-left slab, read once at the start (the block layout of level 10).
int training_x = -1, training_y = -1;

}  // namespace

const RoomsScenarioDrop kRoomsScenarioDrops[kRoomsScenarioDropCount] = {
    {10, 30, kRoomTraining}, {14, 25, kRoomTorture},   {18, 15, kRoomTemple}, {22, 16, kRoomScavenger},
    {26, 19, kRoomBarracks}, {30, 20, kRoomGuardPost}, {34, 24, kRoomPrison}, {38, 18, kRoomResearch},
};

const RoomsScenarioSecondDrop kRoomsScenarioSecondPlayer{1, {12, 24, kRoomTraining}};

void rooms_packet(uint32_t turn, int player, Packet& packet) {
  packet.action = PCKT_NONE;
  packet.param1 = packet.param2 = 0;
  packet.control_bits = kControlMapPosition;
  packet.flag_byte = 0;
  point_at_slab(packet, 2, 2);
  if (player == kRoomsScenarioSecondPlayer.owner) {
    const RoomsScenarioDrop& d = kRoomsScenarioSecondPlayer.drop;
    if (turn == d.turn) {
      if (const uint16_t creature = own_creature(d.creature_kind, player))
        set_packet_action(packet, PCKT_PICK_UP_THING, creature, 0);
    } else if (turn == d.turn + 1) {
      if (const Room* room = first_player_room_of_kind(player, d.room_kind))
        set_packet_action(packet, PCKT_DROP_THING_AT, room->centre_x, room->centre_y);
    }
  }
  if (player != kPlayer) return;
  if (turn == 0) {
    const Room* training = first_player_room_of_kind(kPlayer, kRoomTraining);
    training_x = training ? (training->centre_x / 3) - 1 : -1;
    training_y = training ? (training->centre_y / 3) - 1 : -1;
  }
  for (const RoomsScenarioDrop& d : kRoomsScenarioDrops) {
    if (turn == d.turn) {
      if (const uint16_t creature = own_creature(d.creature_kind))
        set_packet_action(packet, PCKT_PICK_UP_THING, creature, 0);
    } else if (turn == d.turn + 1) {
      if (const Room* room = first_player_room_of_kind(kPlayer, d.room_kind))
        set_packet_action(packet, PCKT_DROP_THING_AT, room->centre_x, room->centre_y);
    }
  }
  if (training_x < 0) return;
  switch (turn) {
    case 300: set_packet_action(packet, PCKT_SET_WORK_STATE, kWorkStateBuildRoom, kRoomTraining); break;
    case 301:  // a slab on the path below the training room joins it
      point_at_slab(packet, training_x + 1, training_y + 3);
      packet.control_bits |= kControlLeftDown;
      break;
    case 302: set_packet_action(packet, PCKT_SET_WORK_STATE, kWorkStateSell, 0); break;
    case 303: case 304: case 305:  // the middle column from the top: the last sale splits the room
      point_at_slab(packet, training_x + 1, training_y + int(turn - 303));
      packet.control_bits |= kControlLeftDown;
      break;
    case 306: set_packet_action(packet, PCKT_SET_WORK_STATE, kWorkStateBuildRoom, kRoomTemple); break;
    case 307:  // a lone temple slab on the path left of the training room
      point_at_slab(packet, training_x - 1, training_y + 1);
      packet.control_bits |= kControlLeftDown;
      break;
    case 308: set_packet_action(packet, PCKT_SET_WORK_STATE, kWorkStateHand, 0); break;
    default: break;
  }
}

}  // namespace runner
