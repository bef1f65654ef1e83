// The script of kit level 18: each human Gaoler, in its own mirrored half of the map,
// possesses the creature in the lava pocket and stays on its corpse when it burns to
// death, leaves it, rides along in a chicken and leaves it, then picks a creature up
// with the hand, drops it under the low ceiling, picks it up again, drops it under the
// full height and slaps it. Everything it reads of the game is synchronised, so every
// machine writes the same packets.
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "kernel/player_actions.h"
#include "tools/datakit/kit_levels.h"
#include "tools/runner/runner.h"

namespace runner {

namespace {

constexpr uint8_t kTargetThing = 3 << 1;  // pointer target kind in the flag byte
constexpr uint8_t kTargetSlab = 1 << 1;
constexpr uint16_t kWorkStateHand = 1;
constexpr uint16_t kWorkStatePossess = 11;
constexpr int kBurningKind = 5;
constexpr int kHandledKind = 2;
constexpr int kChickenModel = 10;

int own_x(int player, int sx) { return player == 0 ? sx : datakit::kPossessionAndHandWidth - 1 - sx; }

// The player's first thing in use of that class and model; null when it has none.
const Thing* own_thing(int player, uint8_t thing_class, int model) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == thing_class && t.owner == player && t.model == model) return &t;
  }
  return nullptr;
}

void point_at_thing(Packet& packet, const Thing* t) {
  if (t == nullptr) return;
  packet.pointer_x = t->pos.x;
  packet.pointer_y = t->pos.y;
  packet.flag_byte = kTargetThing;
}

// The centre of a map cell of the slab: row 0 the north row, 1 the middle one.
void point_at_slab(Packet& packet, int player, const int slab[2], int row = 1) {
  packet.pointer_x = static_cast<uint16_t>((3 * own_x(player, slab[0]) + 1) * 256 + 128);
  packet.pointer_y = static_cast<uint16_t>((3 * slab[1] + row) * 256 + 128);
  packet.flag_byte = kTargetSlab;
}

void work_state(Packet& packet, uint16_t state) { set_packet_action(packet, PCKT_SET_WORK_STATE, state, 0); }

// A click of a button over two turns: pressed on the first, released on the second.
void click(uint32_t turn, uint32_t at, Packet& packet, uint32_t down, uint32_t released) {
  packet.control_bits |= turn == at ? down : released;
}

// In a creature or a chicken: nothing but leaving it at the set turn.
void inside(uint32_t turn, int player, Packet& packet) {
  const Player& p = game.players[player];
  packet.control_bits = 0;
  packet.pointer_x = packet.pointer_y = 127;
  if (turn == kHandLeavePossession && p.view_type == 2)
    set_packet_action(packet, PCKT_LEAVE_POSSESSION, p.controlled_thing, 0);
  if (turn == kHandLeaveRideAlong && p.view_type == 3)
    set_packet_action(packet, PCKT_LEAVE_RIDE_ALONG, p.controlled_thing, 0);
}

}  // namespace

void hand_packet(uint32_t turn, int player, Packet& packet) {
  set_packet_action(packet, PCKT_NONE, 0, 0);
  packet.flag_byte = 0;
  if (game.players[player].view_type != 1) return inside(turn, player, packet);
  packet.control_bits = kControlMapPosition;
  const datakit::PossessionAndHandPlaces places;
  const int resting[2] = {7, 5};
  point_at_slab(packet, player, resting);
  const Thing* handled = own_thing(player, kThingCreature, kHandledKind);
  switch (turn) {
    case 2: work_state(packet, kWorkStatePossess); break;
    case 4: case 5:
      point_at_thing(packet, own_thing(player, kThingCreature, kBurningKind));
      click(turn, 4, packet, kControlLeftDown, kControlLeftReleased);
      break;
    case kHandRideAlong: work_state(packet, kWorkStatePossess); break;
    case kHandRideAlong + 2: case kHandRideAlong + 3:
      point_at_thing(packet, own_thing(player, kThingObject, kChickenModel));
      click(turn, kHandRideAlong + 2, packet, kControlLeftDown, kControlLeftReleased);
      break;
    case kHandPickUp - 2: work_state(packet, kWorkStateHand); break;
    case kHandPickUp: case kHandPickUp + 1:
    case kHandPickUpAgain: case kHandPickUpAgain + 1:
      point_at_thing(packet, handled);
      click(turn, turn <= kHandPickUp + 1 ? kHandPickUp : kHandPickUpAgain, packet, kControlLeftDown, kControlLeftReleased);
      break;
    case kHandLowDrop: case kHandLowDrop + 1:
      point_at_slab(packet, player, places.low_drop, 0);
      click(turn, kHandLowDrop, packet, kControlRightDown, kControlRightReleased);
      break;
    case kHandHighDrop: case kHandHighDrop + 1:
      point_at_slab(packet, player, places.high_drop);
      click(turn, kHandHighDrop, packet, kControlRightDown, kControlRightReleased);
      break;
    case kHandSlap: case kHandSlap + 1:
      point_at_thing(packet, handled);
      click(turn, kHandSlap, packet, kControlRightDown, kControlRightReleased);
      break;
    default: break;
  }
}

}  // namespace runner
